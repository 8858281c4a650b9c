/// @file
/// Vector, Matrix, Quaternion, Box and Position: the value types that carry
/// every position, direction and transform of the engine, the renderer and the
/// editor. Their field order is part of the binary contract with the renderer.
///
/// Conventions: angles in radians, Y up, points are row vectors (p' = p * M, so
/// a matrix's translation lives in elements 12, 13, 14), element (r, c) of a
/// Matrix is stored at index 4 * r + c.
#pragma once

#include <zelvans/export.h>

/// Four floats: a point or direction in xyz (w is 0 for directions, 1 after Transform).
class ZELVANS_API Vector {
public:
    float x;  ///< first component
    float y;  ///< second component (up)
    float z;  ///< third component
    float w;  ///< fourth component

    /// (0, 0, 0, 0).
    Vector();
    /// The four components as given.
    Vector(float x, float y, float z, float w);

    /// Sets all four components.
    void SetValue(float x, float y, float z, float w);
    /// Copies p[0..2] into xyz; w unchanged.
    void SetValue(float* p);
    /// Sets component i (0 = x ... 3 = w).
    void Set(int i, float f);
    /// Component i (0 = x ... 3 = w).
    float Get(int i) const;
    /// Address of the four floats.
    float* Get() const;
    /// Component i; the index is not range checked.
    float operator()(unsigned i) const;

    /// Copies all four components.
    Vector(const Vector&) = default;
    /// Copies all four components.
    Vector& operator=(const Vector&) = default;
    /// Adds v, all four components.
    Vector& operator+=(const Vector& v);
    /// Subtracts v, all four components.
    Vector& operator-=(const Vector& v);
    /// Scales all four components.
    Vector& operator*=(float s);
    /// Divides all four components (no check for 0).
    Vector& operator/=(float s);
    /// All four components negated.
    Vector operator-();
    /// Adds v times s, all four components.
    void MultAddValue(const Vector& v, float s);
    /// xyz: the smaller of each pair; w unchanged.
    void Min(const Vector& v);
    /// xyz: the larger of each pair; w unchanged.
    void Max(const Vector& v);
    /// Compares squared lengths and the dot product within 0.0001; w ignored.
    bool operator==(const Vector& v) const;
    /// Not operator==.
    bool operator!=(const Vector& v) const;

    /// Dot product of xyz.
    float Dot(const Vector& v) const;
    /// *out = this x v on xyz, w 0.
    void Cross(const Vector& v, Vector* out) const;
    /// this x v on xyz, w 0.
    Vector Cross(const Vector& v) const;
    /// x² + y² + z².
    float MagnitudeSquared() const;
    /// Length of xyz.
    float Magnitude() const;
    /// Unit length on xyz and w = 0; false (vector unchanged) for zero length.
    bool Normalize();
    /// Normalize, then xyz times m; w 0.
    void SetMagnitude(float m);
    /// Squared distance between the xyz points.
    float DistanceSquared(const Vector& v);
    /// Distance between the xyz points.
    float Distance(const Vector& v);
    /// Angle to v in radians, 0 to pi; open for a zero vector.
    float GetAngleBetween(const Vector& v);

    /// Polar angle from +Y, radians, 0 to pi.
    float GetPhi() const;
    /// Azimuth in XZ from +X towards +Z, radians, 0 to two pi.
    float GetTheta() const;
    /// Keeps length and azimuth, sets the polar angle (brought into 0 to two pi).
    void SetPhi(float phi);
    /// Keeps length and polar angle, sets the azimuth (brought into 0 to two pi).
    void SetTheta(float theta);
    /// Turns the vector on its sphere.
    void Rotate(float dTheta, float dPhi);
    /// Brings *angle (radians) into [0, two pi).
    void ZeroToTwoPi(float* angle);
    /// Rotates v about this vector as axis (right-hand rule).
    void Rotate(Vector& v, float angle) const;
    /// Nine floats: the rotation about this axis.
    void GetRotMatrix(float* m, float angle) const;

    /// The point xyz times M (row vector), w becomes 1.
    void Transform(const class Matrix& M);
    /// xyz times the transpose of M's upper-left 3 x 3 (undoes a pure rotation).
    void InverseRotation(const class Matrix& M);
    /// Subtracts M's translation (elements 12, 13, 14) from xyz.
    void InverseTranslation(const class Matrix& M);
    /// "< x y z w >" to standard output.
    void Display() const;
};

/// A 4 x 4 transform; points are row vectors, so p' = p * M.
class ZELVANS_API Matrix {
public:
    float m[16];  ///< element (row r, column c) at 4 * r + c; translation in 12, 13, 14

    /// Identity.
    Matrix();
    /// Copies 16 floats in storage order.
    explicit Matrix(const float* p);

    /// All 16 elements 0.
    void Zero();
    /// Copies all 16 elements of b.
    void Set(const Matrix& b);
    /// Copies all 16 elements.
    Matrix(const Matrix&) = default;
    /// Copies all 16 elements.
    Matrix& operator=(const Matrix&) = default;
    /// Element (r, c), index 4 * r + c, not range checked.
    float& operator()(unsigned r, unsigned c);
    /// Element (r, c), index 4 * r + c, not range checked.
    float operator()(unsigned r, unsigned c) const;
    /// this = MatrixMultiply(this, b): b applied first, then the old this.
    Matrix& operator*=(const Matrix& b);
    /// Writes the 16 elements to out in storage order (as OpenGL loads them); returns out.
    float* GetColumnMajor(float* out);
    /// Writes the transpose to out (16 floats); returns out.
    float* GetRowMajor(float* out);
    /// Writes the 16 elements to the debugger output.
    void Print();
};

/// A rotation as a unit quaternion, in doubles.
class ZELVANS_API Quaternion {
public:
    double x;  ///< vector part, x
    double y;  ///< vector part, y
    double z;  ///< vector part, z
    double w;  ///< scalar part

    /// (0, 0, 0, 1).
    Quaternion();
    /// Widened to double, then normalized.
    Quaternion(float x, float y, float z, float w);

    /// (0, 0, 0, 1): no rotation.
    void Reset();
    /// Divides all four by the length; open for a zero quaternion.
    void Normalize();
    /// Copies the four values.
    Quaternion(const Quaternion&) = default;
    /// Copies the four values.
    Quaternion& operator=(const Quaternion&) = default;
    /// The rotation this followed by b.
    Quaternion operator*(const Quaternion& b) const;
};

/// An axis-aligned box given by two corners.
class ZELVANS_API Box {
public:
    Vector min;  ///< smallest x, y, z
    Vector max;  ///< largest x, y, z

    /// Both corners (0, 0, 0, 0).
    Box();
    /// min = a, max = b, as given (not sorted).
    Box(const Vector& a, const Vector& b);

    /// min = a, max = b, as given (not sorted).
    void Set(const Vector& a, const Vector& b);
    /// Grows the box to contain the point p (xyz).
    void Resize(const Vector& p);
    /// Grows the box to contain b.
    void Resize(const Box& b);
    /// An empty box (min 100000, max -100000) that the first Resize replaces.
    void InverseSuperSize();
    /// (min + max) / 2, all four components.
    Vector Center();
    /// Whether p (xyz) lies in the box, faces included.
    bool IsInside(const Vector& p);
    /// Copies both corners.
    Box(const Box&) = default;
    /// Copies both corners.
    Box& operator=(const Box&) = default;
};

/// Where something stands and where it looks: of models, cameras and lights.
class ZELVANS_API Position {
public:
    Vector location;     ///< the point, world units
    Vector orientation;  ///< the direction looked along (a model's heading)
    Vector up;           ///< the up direction

    /// Three zero vectors.
    Position();
    /// Copies the three, then SetUpVector(up).
    Position(const Vector& location, const Vector& orientation, const Vector& up);

    /// The location.
    const Vector& GetLocationVector() const;
    /// The orientation.
    const Vector& GetOrientationVector() const;
    /// The up vector.
    const Vector& GetUpVector() const;
    /// Location = (p[0], p[1], p[2]); w unchanged.
    void SetLocation(float* p);
    /// Location = (x, y, z); w unchanged.
    void SetLocation(float x, float y, float z);
    /// Orientation = v (not normalized; up not adjusted).
    void SetOrientation(const Vector& v);
    /// Orientation = (x, y, z, 0) (not normalized; up not adjusted).
    void SetOrientation(float x, float y, float z);
    /// Up = the part of u perpendicular to the orientation, unit length.
    void SetUpVector(const Vector& u);
    /// Moves the location by (x, y, z).
    void Translate(float x, float y, float z);
    /// Moves the location by v.
    void Translate(const Vector& v);
    /// Moves the location `distance` units along `direction`; a zero direction moves nothing.
    void Translate(const Vector& direction, float distance);
    /// Tilts orientation and up together about their side axis (orientation x up) by `angle` radians.
    void ChangePitch(float angle);
    /// Turns the orientation on its sphere by dTheta (azimuth) and dPhi (polar), radians.
    void RotateByAngles(float dTheta, float dPhi);
    /// Copies the three vectors.
    Position(const Position&) = default;
    /// Copies the three vectors.
    Position& operator=(const Position&) = default;
};

/// *out = the identity; returns out. (Every Matrix function writes *out and returns out.)
ZELVANS_API Matrix* MatrixIdentity(Matrix* out);
/// Applies b first, then a; out must be neither a nor b.
ZELVANS_API Matrix* MatrixMultiply(Matrix* out, const Matrix* a, const Matrix* b);
/// out must not be m.
ZELVANS_API Matrix* MatrixTranspose(Matrix* out, const Matrix* m);
/// *out = a scaling by sx, sy, sz.
ZELVANS_API Matrix* MatrixScaling(Matrix* out, float sx, float sy, float sz);
/// Writes only elements 12, 13, 14 and 15.
ZELVANS_API Matrix* MatrixTranslation(Matrix* out, float tx, float ty, float tz);
/// *out = a rotation of `angle` radians about X.
ZELVANS_API Matrix* MatrixRotationX(Matrix* out, float angle);
/// *out = a rotation of `angle` radians about Y.
ZELVANS_API Matrix* MatrixRotationY(Matrix* out, float angle);
/// *out = a rotation of `angle` radians about Z.
ZELVANS_API Matrix* MatrixRotationZ(Matrix* out, float angle);
/// *out = a rotation of `angle` radians about the axis (normalized here; open for a zero axis).
ZELVANS_API Matrix* MatrixRotationAxis(Matrix* out, const Vector* axis, float angle);
/// *out = the rotation of yaw (about Y), pitch (about X) and roll (about Z), radians, through a quaternion.
ZELVANS_API Matrix* MatrixRotationYawPitchRoll(Matrix* out, float yaw, float pitch, float roll);
/// *out = the rotation of the unit quaternion q.
ZELVANS_API Matrix* MatrixRotationQuaternion(Matrix* out, const Quaternion* q);
/// Kept for compatibility: returns out and writes neither *out nor *determinant.
ZELVANS_API Matrix* MatrixInverse(Matrix* out, float* determinant, const Matrix* m);
