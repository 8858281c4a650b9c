/*
 * Axis-aligned boxes and oriented positions. A Box starts inverted by InverseSuperSize and then
 * grows point by point or box by box through Resize. A Position keeps a location, a viewing
 * direction and an up vector that SetUpVector holds perpendicular to the direction, so the
 * direction must be set before the up vector.
 */
#include <zelvans/math.h>

namespace {
constexpr float kBoxSentinel = 100000.0f;
}

Box::Box() = default;

Box::Box(const Vector& a, const Vector& b) : min(a), max(b) {}

void Box::Set(const Vector& a, const Vector& b) {
    min = a;
    max = b;
}

void Box::Resize(const Vector& p) {
    min.Min(p);
    max.Max(p);
}

void Box::Resize(const Box& b) {
    min.Min(b.min);
    max.Max(b.max);
}

// min lies above max on every axis, so the first Resize(p) leaves min = max = p. This holds for
// coordinates below 100000 (for min) and above -100000 (for max).
void Box::InverseSuperSize() {
    min.SetValue(kBoxSentinel, kBoxSentinel, kBoxSentinel, 0.0f);
    max.SetValue(-kBoxSentinel, -kBoxSentinel, -kBoxSentinel, 0.0f);
}

Vector Box::Center() {
    Vector c = min;
    c += max;
    c *= 0.5f;
    return c;
}

// Inclusive: a point on a face counts as inside.
bool Box::IsInside(const Vector& p) {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
}

Position::Position() = default;

Position::Position(const Vector& location_, const Vector& orientation_, const Vector& up_)
    : location(location_), orientation(orientation_), up(up_) {
    // Runs after orientation is set, so it can project up_ against it.
    SetUpVector(up_);
}

const Vector& Position::GetLocationVector() const {
    return location;
}

const Vector& Position::GetOrientationVector() const {
    return orientation;
}

const Vector& Position::GetUpVector() const {
    return up;
}

void Position::SetLocation(float* p) {
    location.x = p[0];
    location.y = p[1];
    location.z = p[2];
}

void Position::SetLocation(float x, float y, float z) {
    location.x = x;
    location.y = y;
    location.z = z;
}

void Position::SetOrientation(const Vector& v) {
    orientation = v;
}

void Position::SetOrientation(float x, float y, float z) {
    orientation.SetValue(x, y, z, 0.0f);
}

// Keeps the part of u perpendicular to the viewing direction, unit length.
void Position::SetUpVector(const Vector& u) {
    // d x (u x d) is u minus its part along d, scaled by |d| squared; Normalize removes the scale.
    const Vector side = u.Cross(orientation);
    up = orientation.Cross(side);
    up.Normalize();
}

void Position::Translate(float x, float y, float z) {
    location += Vector(x, y, z, 0.0f);
}

void Position::Translate(const Vector& v) {
    location += v;
}

void Position::Translate(const Vector& direction, float distance) {
    Vector step(direction.x, direction.y, direction.z, 0.0f);
    // If Normalize fails the location stays; otherwise the step is exactly distance long, whatever
    // the direction's length.
    if (!step.Normalize()) return;
    step *= distance;
    location += step;
}

void Position::ChangePitch(float angle) {
    const Vector right = orientation.Cross(up);
    right.Rotate(orientation, angle);
    right.Rotate(up, angle);
    orientation.Normalize();
    up.Normalize();
}

void Position::RotateByAngles(float dTheta, float dPhi) {
    up.Rotate(dTheta, dPhi);
    orientation.Rotate(dTheta, dPhi);
    orientation.Normalize();
    up.Normalize();
}
