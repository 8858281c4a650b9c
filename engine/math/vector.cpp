/*
 * Gives the engine's four-float Vector its arithmetic, with x, y and z used as a 3D vector and w
 * carried along only by the component-wise operators and Transform. Lengths, dots and crosses
 * ignore w. Spherical angles are phi, measured from +y, and theta, measured from +x towards +z.
 * The setters and Rotate read the current radius and angles, wrap the new angle into [0, 2π) and
 * rebuild x, y and z. Matrices are read as 16 floats, column-major, with the translation in
 * elements 12 to 14.
 */
#include <zelvans/math.h>

#include <cmath>
#include <cstdio>

#include "math/det_math.h"

namespace {

// Compared with squared lengths and a dot product, not with single components: two unit vectors
// are equal when their dot product lies within 0.0001 of 1.
constexpr float kEqualityTolerance = 0.0001f;
// GetPhi returns 0 when the squared length is below this, that is, when the length is below about
// 0.0316.
constexpr double kPolarThreshold = 0.001;
// GetTheta returns 0 when x² + z² is below this, that is, when the distance from the y axis is
// below 0.01.
constexpr double kAzimuthThreshold = 0.0001;
// The float nearest to 2π; ZeroToTwoPi and GetTheta both wrap with this same value.
constexpr float kTwoPi = 6.2831855f;
// Above this magnitude ZeroToTwoPi reduces with a double fmod before its stepping loops.
constexpr float kLargeAngle = 1.0e6f;

// x, y and z at distance r, polar angle phi from +y, azimuth theta from +x
// towards +z.
void PlaceOnSphere(Vector& v, float r, float phi, float theta) {
    float sinPhi, cosPhi, sinTheta, cosTheta;
    zelvans::det::SinCos(phi, &sinPhi, &cosPhi);
    zelvans::det::SinCos(theta, &sinTheta, &cosTheta);
    v.x = r * sinPhi * cosTheta;
    v.y = r * cosPhi;
    v.z = r * sinPhi * sinTheta;
}

}  // namespace

Vector::Vector() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}

Vector::Vector(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

void Vector::SetValue(float x_, float y_, float z_, float w_) {
    x = x_;
    y = y_;
    z = z_;
    w = w_;
}

// Reads three floats only; w keeps its value.
void Vector::SetValue(float* p) {
    x = p[0];
    y = p[1];
    z = p[2];
}

// Treats x as the first of four consecutive floats, so 0 to 3 reach x, y, z and w; nothing checks
// i.
void Vector::Set(int i, float f) {
    (&x)[i] = f;
}

float Vector::Get(int i) const {
    return (&x)[i];
}

// The const is cast away: writes through this pointer change the vector.
float* Vector::Get() const {
    return const_cast<float*>(&x);
}

float Vector::operator()(unsigned i) const {
    return (&x)[i];
}

Vector& Vector::operator+=(const Vector& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    w += v.w;
    return *this;
}

Vector& Vector::operator-=(const Vector& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    w -= v.w;
    return *this;
}

Vector& Vector::operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    w *= s;
    return *this;
}

Vector& Vector::operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    w /= s;
    return *this;
}

Vector Vector::operator-() {
    return Vector(-x, -y, -z, -w);
}

void Vector::MultAddValue(const Vector& v, float s) {
    x += v.x * s;
    y += v.y * s;
    z += v.z * s;
    w += v.w * s;
}

// Min and Max work per component on x, y and z only, so repeated calls over a set of points give
// the corners of its bounding box.
void Vector::Min(const Vector& v) {
    if (v.x < x) x = v.x;
    if (v.y < y) y = v.y;
    if (v.z < z) z = v.z;
}

void Vector::Max(const Vector& v) {
    if (v.x > x) x = v.x;
    if (v.y > y) y = v.y;
    if (v.z > z) z = v.z;
}

// Equal when both squared lengths and the dot product agree within the
// tolerance: same length and same direction, without per-component checks.
bool Vector::operator==(const Vector& v) const {
    const float a = Dot(*this);
    const float b = Dot(v);
    const float c = v.Dot(v);
    return b - kEqualityTolerance < a && b + kEqualityTolerance > a && c - kEqualityTolerance < a &&
           c + kEqualityTolerance > a;
}

bool Vector::operator!=(const Vector& v) const {
    return !(*this == v);
}

// Ignores w, like every length computed from it.
float Vector::Dot(const Vector& v) const {
    return x * v.x + y * v.y + z * v.z;
}

// The three results are held in locals before anything is written, so out may be this or v; w of
// out is set to 0.
void Vector::Cross(const Vector& v, Vector* out) const {
    const float cx = y * v.z - z * v.y;
    const float cy = z * v.x - x * v.z;
    const float cz = x * v.y - y * v.x;
    out->SetValue(cx, cy, cz, 0.0f);
}

Vector Vector::Cross(const Vector& v) const {
    Vector out;
    Cross(v, &out);
    return out;
}

float Vector::MagnitudeSquared() const {
    return Dot(*this);
}

float Vector::Magnitude() const {
    return std::sqrt(MagnitudeSquared());
}

// False for a zero or NaN length, and the vector is then left untouched; on success w is also
// cleared.
bool Vector::Normalize() {
    const float length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.0f)) return false;
    x /= length;
    y /= length;
    z /= length;
    w = 0.0f;
    return true;
}

// If Normalize fails, x, y and z stay as they were, so for finite m a zero vector stays zero; w is
// cleared either way.
void Vector::SetMagnitude(float m) {
    Normalize();
    x *= m;
    y *= m;
    z *= m;
    w = 0.0f;
}

float Vector::DistanceSquared(const Vector& v) {
    const float dx = x - v.x;
    const float dy = y - v.y;
    const float dz = z - v.z;
    return dx * dx + dy * dy + dz * dz;
}

float Vector::Distance(const Vector& v) {
    return std::sqrt(DistanceSquared(v));
}

// The cosine is the dot product divided by the product of both lengths, then passed to det::Acos.
float Vector::GetAngleBetween(const Vector& v) {
    return zelvans::det::Acos(Dot(v) / (v.Magnitude() * Magnitude()));
}

float Vector::GetPhi() const {
    const float squared = x * x + y * y + z * z;
    if (static_cast<double>(squared) < kPolarThreshold) return 0.0f;
    return zelvans::det::Acos(y / Magnitude());
}

// Example: (0, 0, -1) gives x² + z² = 1 and acos(0) = π/2; z is negative, so the result is 2π −
// π/2 = 3π/2.
float Vector::GetTheta() const {
    const float squared = x * x + z * z;
    if (static_cast<double>(squared) < kAzimuthThreshold) return 0.0f;
    const float theta = zelvans::det::Acos(x / std::sqrt(squared));
    return z < 0.0f ? kTwoPi - theta : theta;
}

// Keeps the radius and azimuth. A vector close to the y axis has theta 0 there, so it moves into
// the x-y plane: (0, 2, 0) with phi π/2 becomes (2, 0, 0).
void Vector::SetPhi(float phi) {
    ZeroToTwoPi(&phi);
    const float theta = GetTheta();
    const float r = Magnitude();
    PlaceOnSphere(*this, r, phi, theta);
}

// Rewrites only x and z from r·sin(phi); y keeps its value, which already equals r·cos(phi).
void Vector::SetTheta(float theta) {
    ZeroToTwoPi(&theta);
    const float phi = GetPhi();
    const float r = Magnitude();
    float sinPhi, cosPhi, sinTheta, cosTheta;
    zelvans::det::SinCos(phi, &sinPhi, &cosPhi);
    zelvans::det::SinCos(theta, &sinTheta, &cosTheta);
    x = r * sinPhi * cosTheta;
    z = r * sinPhi * sinTheta;
}

// Both angles are wrapped into [0, 2π). A phi beyond π makes its sine negative, which carries the
// point over to the far side of the y axis.
void Vector::Rotate(float dTheta, float dPhi) {
    const float r = Magnitude();
    float phi = GetPhi() + dPhi;
    float theta = GetTheta() + dTheta;
    ZeroToTwoPi(&phi);
    ZeroToTwoPi(&theta);
    PlaceOnSphere(*this, r, phi, theta);
}

// Example: -1 becomes -1 + 6.2831855 = 5.2831855. NaN and infinities come back unchanged.
void Vector::ZeroToTwoPi(float* angle) {
    // An infinity would never leave the loops, and above a million the float
    // steps of two pi stop changing the value or take too long: reduce first.
    if (!std::isfinite(*angle)) return;
    // fmod keeps the sign of its input, so a negative remainder still needs the second loop to add
    // one more step.
    if (std::fabs(*angle) > kLargeAngle) {
        *angle = static_cast<float>(std::fmod(static_cast<double>(*angle), static_cast<double>(kTwoPi)));
    }
    while (*angle >= kTwoPi) *angle -= kTwoPi;
    while (*angle < 0.0f) *angle += kTwoPi;
}

// Fills a 3×3 column-major rotation by angle about this vector's direction. A zero vector is
// divided by 1 instead, so a, b and c are all 0 and m becomes cos(angle) times the identity.
void Vector::GetRotMatrix(float* m, float angle) const {
    float length = Magnitude();
    if (length == 0.0f) length = 1.0f;
    const float a = x / length;
    const float b = y / length;
    const float c = z / length;
    float s, co;
    zelvans::det::SinCos(angle, &s, &co);
    const float t = 1.0f - co;
    m[0] = t * a * a + co;
    m[1] = t * a * b + s * c;
    m[2] = t * a * c - s * b;
    m[3] = t * a * b - s * c;
    m[4] = t * b * b + co;
    m[5] = t * b * c + s * a;
    m[6] = t * a * c + s * b;
    m[7] = t * b * c - s * a;
    m[8] = t * c * c + co;
}

// Rotates v in place about this vector as the axis; v's old components are copied first so that
// each new one uses the old values.
void Vector::Rotate(Vector& v, float angle) const {
    float m[9];
    GetRotMatrix(m, angle);
    const float vx = v.x, vy = v.y, vz = v.z;
    v.x = m[0] * vx + m[3] * vy + m[6] * vz;
    v.y = m[1] * vx + m[4] * vy + m[7] * vz;
    v.z = m[2] * vx + m[5] * vy + m[8] * vz;
}

// Multiplies (x, y, z, 1) by the column-major M: the incoming w is ignored, and the new w comes
// from M's fourth row.
void Vector::Transform(const Matrix& M) {
    const float* e = M.m;
    const float px = x, py = y, pz = z;
    x = e[0] * px + e[4] * py + e[8] * pz + e[12];
    y = e[1] * px + e[5] * py + e[9] * pz + e[13];
    z = e[2] * px + e[6] * py + e[10] * pz + e[14];
    w = e[3] * px + e[7] * py + e[11] * pz + e[15];
}

// Multiplies by the transpose of M's upper 3×3 block, which is its inverse when that block is a
// pure rotation; translation is not touched.
void Vector::InverseRotation(const Matrix& M) {
    const float* e = M.m;
    const float px = x, py = y, pz = z;
    x = e[0] * px + e[1] * py + e[2] * pz;
    y = e[4] * px + e[5] * py + e[6] * pz;
    z = e[8] * px + e[9] * py + e[10] * pz;
}

// Transform computes R·p + t, so undoing it takes InverseTranslation first and InverseRotation
// after it.
void Vector::InverseTranslation(const Matrix& M) {
    x -= M.m[12];
    y -= M.m[13];
    z -= M.m[14];
}

// Prints all four components, w included, to three decimals.
void Vector::Display() const {
    std::printf("< ");
    for (int i = 0; i < 4; ++i) std::printf("%3.3f ", static_cast<double>(Get(i)));
    std::printf(">\n");
}
