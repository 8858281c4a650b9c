// Vector, Matrix, Quaternion, Box and Position: the value types that carry
// every position, direction and transform of the engine, the renderer and the
// editor. Their field order is part of the binary contract with the renderer.
//
// Conventions: angles in radians, Y up, points are row vectors (p' = p * M, so
// a matrix's translation lives in elements 12, 13, 14), element (r, c) of a
// Matrix is stored at index 4 * r + c.
#pragma once

#include <zelvans/export.h>

class ZELVANS_API Vector {
public:
    float x, y, z, w;

    Vector();
    Vector(float x, float y, float z, float w);

    void SetValue(float x, float y, float z, float w);
    // Copies p[0..2] into xyz; w unchanged.
    void SetValue(float* p);
    void Set(int i, float f);
    float Get(int i) const;
    // Address of the four floats.
    float* Get() const;
    // Component i; the index is not range checked.
    float operator()(unsigned i) const;

    Vector(const Vector&) = default;
    Vector& operator=(const Vector&) = default;
    Vector& operator+=(const Vector& v);
    Vector& operator-=(const Vector& v);
    Vector& operator*=(float s);
    Vector& operator/=(float s);
    Vector operator-();
    void MultAddValue(const Vector& v, float s);
    void Min(const Vector& v);
    void Max(const Vector& v);
    // Compares squared lengths and the dot product within 0.0001; w ignored.
    bool operator==(const Vector& v) const;
    bool operator!=(const Vector& v) const;

    float Dot(const Vector& v) const;
    void Cross(const Vector& v, Vector* out) const;
    Vector Cross(const Vector& v) const;
    float MagnitudeSquared() const;
    float Magnitude() const;
    // Unit length on xyz and w = 0; false (vector unchanged) for zero length.
    bool Normalize();
    void SetMagnitude(float m);
    float DistanceSquared(const Vector& v);
    float Distance(const Vector& v);
    float GetAngleBetween(const Vector& v);

    // Polar angle from +Y and azimuth in XZ from +X towards +Z.
    float GetPhi() const;
    float GetTheta() const;
    void SetPhi(float phi);
    void SetTheta(float theta);
    // Turns the vector on its sphere.
    void Rotate(float dTheta, float dPhi);
    void ZeroToTwoPi(float* angle);
    // Rotates v about this vector as axis (right-hand rule).
    void Rotate(Vector& v, float angle) const;
    // Nine floats: the rotation about this axis.
    void GetRotMatrix(float* m, float angle) const;

    void Transform(const class Matrix& M);
    void InverseRotation(const class Matrix& M);
    void InverseTranslation(const class Matrix& M);
    // "< x y z w >" to standard output.
    void Display() const;
};

class ZELVANS_API Matrix {
public:
    float m[16];

    // Identity.
    Matrix();
    // Copies 16 floats in storage order.
    explicit Matrix(const float* p);

    void Zero();
    void Set(const Matrix& b);
    Matrix(const Matrix&) = default;
    Matrix& operator=(const Matrix&) = default;
    float& operator()(unsigned r, unsigned c);
    float operator()(unsigned r, unsigned c) const;
    // this = MatrixMultiply(this, b): b applied first, then the old this.
    Matrix& operator*=(const Matrix& b);
    // Storage order, as a column-major graphics interface loads it.
    float* GetColumnMajor(float* out);
    // The transpose.
    float* GetRowMajor(float* out);
    // To the debugger output.
    void Print();
};

class ZELVANS_API Quaternion {
public:
    double x, y, z, w;

    // (0, 0, 0, 1).
    Quaternion();
    // Widened to double, then normalized.
    Quaternion(float x, float y, float z, float w);

    void Reset();
    void Normalize();
    Quaternion(const Quaternion&) = default;
    Quaternion& operator=(const Quaternion&) = default;
    // The rotation this followed by b.
    Quaternion operator*(const Quaternion& b) const;
};

class ZELVANS_API Box {
public:
    Vector min;
    Vector max;

    Box();
    Box(const Vector& a, const Vector& b);

    void Set(const Vector& a, const Vector& b);
    void Resize(const Vector& p);
    void Resize(const Box& b);
    // An empty box (min 100000, max -100000) that the first Resize replaces.
    void InverseSuperSize();
    Vector Center();
    // Both ends included.
    bool IsInside(const Vector& p);
    Box(const Box&) = default;
    Box& operator=(const Box&) = default;
};

class ZELVANS_API Position {
public:
    Vector location;
    // The direction looked along.
    Vector orientation;
    Vector up;

    Position();
    Position(const Vector& location, const Vector& orientation, const Vector& up);

    const Vector& GetLocationVector() const;
    const Vector& GetOrientationVector() const;
    const Vector& GetUpVector() const;
    void SetLocation(float* p);
    void SetLocation(float x, float y, float z);
    void SetOrientation(const Vector& v);
    void SetOrientation(float x, float y, float z);
    void SetUpVector(const Vector& u);
    void Translate(float x, float y, float z);
    void Translate(const Vector& v);
    void Translate(const Vector& direction, float distance);
    void ChangePitch(float angle);
    void RotateByAngles(float dTheta, float dPhi);
    Position(const Position&) = default;
    Position& operator=(const Position&) = default;
};

// Each writes *out and returns out.
ZELVANS_API Matrix* MatrixIdentity(Matrix* out);
// Applies b first, then a; out must be neither a nor b.
ZELVANS_API Matrix* MatrixMultiply(Matrix* out, const Matrix* a, const Matrix* b);
// out must not be m.
ZELVANS_API Matrix* MatrixTranspose(Matrix* out, const Matrix* m);
ZELVANS_API Matrix* MatrixScaling(Matrix* out, float sx, float sy, float sz);
// Writes only elements 12, 13, 14 and 15.
ZELVANS_API Matrix* MatrixTranslation(Matrix* out, float tx, float ty, float tz);
ZELVANS_API Matrix* MatrixRotationX(Matrix* out, float angle);
ZELVANS_API Matrix* MatrixRotationY(Matrix* out, float angle);
ZELVANS_API Matrix* MatrixRotationZ(Matrix* out, float angle);
ZELVANS_API Matrix* MatrixRotationAxis(Matrix* out, const Vector* axis, float angle);
ZELVANS_API Matrix* MatrixRotationYawPitchRoll(Matrix* out, float yaw, float pitch, float roll);
ZELVANS_API Matrix* MatrixRotationQuaternion(Matrix* out, const Quaternion* q);
// Exported for compatibility; nothing in the engine calls it.
ZELVANS_API Matrix* MatrixInverse(Matrix* out, float* determinant, const Matrix* m);
