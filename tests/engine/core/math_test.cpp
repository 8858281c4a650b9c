/*
 * Checks the engine's Vector, Matrix, Quaternion, Box and Position types against hand-worked
 * cases. Each test builds values with constructors or the Matrix* builder functions, applies one
 * operation, and compares the components through the tolerance helpers below. Several cases pin
 * behaviour that the names don't show: equality compares lengths and direction rather than
 * components, some Vector operations clear w while others keep or change it, and MatrixMultiply
 * applies its second operand first. Display is captured from stdout, and Print is captured from
 * the fake platform's debug output, so a ScopedFakePlatform must be alive around that call.
 */
#include <gtest/gtest.h>
#include <zelvans/math.h>

#include <cmath>
#include <limits>
#include <string>

#include "fake_platform.h"

namespace {

// Two pi rounded to float; the expected ZeroToTwoPi results are worked out with this same
// constant.
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.14159265f;

// All four components are compared, w included, because several tests check that w is cleared or
// kept; pass a tolerance of 0 for exact matches.
void ExpectVector(const Vector& v, float x, float y, float z, float w, float tolerance = 1e-5f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
    EXPECT_NEAR(v.w, w, tolerance);
}

// Compares the 16 stored elements in storage order and names the failing index.
void ExpectMatrixNear(const Matrix& a, const Matrix& b, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

// A zero-length Normalize returns false and leaves the vector as it was, w included. On success w
// becomes 0: (3,0,4) has length 5, so the result is (0.6,0,0.8,0). SetMagnitude on a zero vector
// also clears w.
TEST(VectorTest, NormalizeRejectsZeroLengthAndClearsW) {
    Vector zero(0, 0, 0, 5);
    EXPECT_FALSE(zero.Normalize());
    ExpectVector(zero, 0, 0, 0, 5, 0);

    Vector v(3, 0, 4, 7);
    EXPECT_TRUE(v.Normalize());
    ExpectVector(v, 0.6f, 0, 0.8f, 0);

    Vector m(0, 0, 0, 9);
    m.SetMagnitude(2);
    ExpectVector(m, 0, 0, 0, 0, 0);
    Vector n(0, 3, 0, 9);
    n.SetMagnitude(2);
    ExpectVector(n, 0, 2, 0, 0);
}

// Vectors with the same xyz are equal whatever their w. Two orthogonal unit vectors have equal
// lengths but are unequal, so direction is checked through the dot product. The two sqrt cases put
// the length tolerance between 0.00005 and 0.001 in squared length.
TEST(VectorTest, EqualityComparesLengthsAndDotProductNotComponents) {
    EXPECT_TRUE(Vector(1, 2, 3, 0) == Vector(1, 2, 3, 9));
    EXPECT_FALSE(Vector(1, 0, 0, 0) == Vector(0, 1, 0, 0));
    EXPECT_TRUE(Vector(1, 0, 0, 0) != Vector(0, 1, 0, 0));
    // Squared lengths 1 and 1.00005, same direction.
    const float s = std::sqrt(1.00005f);
    EXPECT_TRUE(Vector(1, 0, 0, 0) == Vector(s, 0, 0, 0));
    // Squared lengths that differ by 0.001 are not equal.
    const float t = std::sqrt(1.001f);
    EXPECT_FALSE(Vector(1, 0, 0, 0) == Vector(t, 0, 0, 0));
}

// The cross product is right-handed (x × y = +z, y × x = −z), and the result's w is 0 even though
// both inputs have w 4.
TEST(VectorTest, CrossIsRightHandedAndClearsW) {
    Vector x(1, 0, 0, 4), y(0, 1, 0, 4);
    ExpectVector(x.Cross(y), 0, 0, 1, 0, 0);
    ExpectVector(y.Cross(x), 0, 0, -1, 0, 0);
}

// Min and Max touch only xyz, so w stays 7 against −100 and 100. The operators +=, *=, unary minus
// and MultAddValue act on all four components: w goes (4+1)·2 = 10, then 10 + 0.5·1 = 10.5.
// SetValue copies three floats and keeps w 3, which operator()(3) then reads.
TEST(VectorTest, MinMaxAndArithmeticTouchTheDocumentedComponents) {
    Vector a(1, 5, 3, 7);
    a.Min(Vector(2, 4, -1, -100));
    ExpectVector(a, 1, 4, -1, 7, 0);
    a.Max(Vector(9, 0, 0, 100));
    ExpectVector(a, 9, 4, 0, 7, 0);

    Vector b(1, 2, 3, 4);
    b += Vector(1, 1, 1, 1);
    b *= 2;
    ExpectVector(b, 4, 6, 8, 10, 0);
    ExpectVector(-b, -4, -6, -8, -10, 0);
    b.MultAddValue(Vector(1, 1, 1, 1), 0.5f);
    ExpectVector(b, 4.5f, 6.5f, 8.5f, 10.5f, 0);

    float p[3] = {7, 8, 9};
    Vector c(0, 0, 0, 3);
    c.SetValue(p);
    ExpectVector(c, 7, 8, 9, 3, 0);
    EXPECT_EQ(c(3), 3.0f);
    EXPECT_EQ(c.Get()[1], 8.0f);
}

// Phi is measured from +Y (0 on +Y, π/2 on +X), and a vector this short gets exactly 0. Theta runs
// over [0, 2π): 0 on the Y axis, π/2 on +Z and 3π/2 on −Z.
TEST(VectorTest, SphericalAngles) {
    EXPECT_EQ(Vector(0, 0.01f, 0.01f, 0).GetPhi(), 0.0f);
    EXPECT_NEAR(Vector(0, 1, 0, 0).GetPhi(), 0.0f, 1e-6);
    EXPECT_NEAR(Vector(1, 0, 0, 0).GetPhi(), kPi / 2, 1e-6);
    EXPECT_EQ(Vector(0, 5, 0, 0).GetTheta(), 0.0f);
    EXPECT_NEAR(Vector(0, 0, 1, 0).GetTheta(), kPi / 2, 1e-6);
    EXPECT_NEAR(Vector(0, 0, -1, 0).GetTheta(), 3 * kPi / 2, 1e-5);

    Vector v(1, 2, 3, 0);
    Vector before = v;
    // Feeding each getter's result back into its setter must reproduce (1,2,3) within 1e-5.
    v.SetTheta(v.GetTheta());
    v.SetPhi(v.GetPhi());
    ExpectVector(v, before.x, before.y, before.z, 0, 1e-5f);

    // Too short to have a polar angle: moved onto +Y.
    Vector shortOne(0.01f, 0.01f, 0.01f, 0);
    shortOne.SetPhi(shortOne.GetPhi());
    EXPECT_NEAR(shortOne.x, 0, 1e-7);
    EXPECT_NEAR(shortOne.z, 0, 1e-7);
    EXPECT_GT(shortOne.y, 0);

    // Turning (1,0,0) by a quarter turn of theta brings it to +Z.
    Vector r(1, 0, 0, 6);
    r.Rotate(kPi / 2, 0);
    ExpectVector(r, 0, 0, 1, 6, 1e-6f);
}

// Worked cases: −0.5 becomes 2π − 0.5, and 13 becomes 13 − 2·2π ≈ 0.434. 2π itself maps to 0, so
// the upper bound is excluded.
TEST(VectorTest, ZeroToTwoPiTerminatesForEveryInput) {
    Vector v;
    struct Case {
        float in, out;
    } cases[] = {{-0.5f, kTwoPi - 0.5f}, {13.0f, 13.0f - kTwoPi - kTwoPi}, {0.0f, 0.0f}, {kTwoPi, 0.0f}};
    for (const Case& c : cases) {
        float a = c.in;
        v.ZeroToTwoPi(&a);
        EXPECT_NEAR(a, c.out, 1e-5) << c.in;
    }
    // Values the float steps of two pi cannot change would loop forever.
    for (float huge : {1e20f, -1e20f, 3e9f}) {
        float a = huge;
        v.ZeroToTwoPi(&a);
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, kTwoPi);
    }
    // Infinity must come back unchanged as infinity, with the call returning.
    float inf = std::numeric_limits<float>::infinity();
    v.ZeroToTwoPi(&inf);
    EXPECT_TRUE(std::isinf(inf));
}

// The axis (0,0,2) isn't unit length, yet a quarter turn still takes (1,0,0) to (0,1,0) with w
// kept at 5. Rotation about the axis is counter-clockwise.
TEST(VectorTest, RotateAboutAxisIsCounterClockwise) {
    Vector axis(0, 0, 2, 0);
    Vector v(1, 0, 0, 5);
    axis.Rotate(v, kPi / 2);
    ExpectVector(v, 0, 1, 0, 5, 1e-6f);
    // A zero axis is divided by 1, not by 0.
    float m[9];
    // GetRotMatrix fills nine floats, a 3×3 matrix.
    Vector(0, 0, 0, 0).GetRotMatrix(m, 1.0f);
    for (float e : m) EXPECT_FALSE(std::isnan(e));
}

TEST(VectorTest, TransformAndItsInverseForARigidMatrix) {
    Matrix t;
    MatrixTranslation(&t, 10, 20, 30);
    Vector p(1, 2, 3, 0);
    // Transform treats the vector as a point: w goes from 0 to 1 and the translation is added.
    p.Transform(t);
    ExpectVector(p, 11, 22, 33, 1, 0);

    Matrix r;
    MatrixRotationYawPitchRoll(&r, 0.3f, -0.7f, 1.1f);
    // This writes the translation over the rotation matrix and leaves its rotation part alone.
    // Undoing the transform therefore takes the translation off first, then the rotation.
    MatrixTranslation(&r, 4, -5, 6);
    Vector q(1, 2, 3, 0);
    q.Transform(r);
    q.InverseTranslation(r);
    q.InverseRotation(r);
    ExpectVector(q, 1, 2, 3, 1, 1e-5f);
}

TEST(VectorTest, DisplayPrintsFourComponents) {
    ::testing::internal::CaptureStdout();
    Vector(1, -2, 0.5f, 4).Display();
    // Three decimals per component, between angle brackets, followed by a newline.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "< 1.000 -2.000 0.500 4.000 >\n");
}

// At π/2 each builder turns one axis onto the next (y→z, z→x, x→y), and the transformed point has
// w 1.
TEST(MatrixTest, RotationsTurnAxesCounterClockwise) {
    struct Case {
        Matrix* (*build)(Matrix*, float);
        Vector from, to;
    } cases[] = {{MatrixRotationX, Vector(0, 1, 0, 0), Vector(0, 0, 1, 1)},
                 {MatrixRotationY, Vector(0, 0, 1, 0), Vector(1, 0, 0, 1)},
                 {MatrixRotationZ, Vector(1, 0, 0, 0), Vector(0, 1, 0, 1)}};
    for (const Case& c : cases) {
        Matrix m;
        c.build(&m, kPi / 2);
        Vector p = c.from;
        p.Transform(m);
        ExpectVector(p, c.to.x, c.to.y, c.to.z, c.to.w, 1e-6f);
    }
}

// MatrixRotationAxis at an angle matches the single-axis builder at the negated angle, so the two
// turn in opposite senses. The unnormalized axis (0,3,0) gives the same matrix as a unit axis.
TEST(MatrixTest, AxisRotationIsTheInverseOfTheAxisBuilders) {
    const float angle = 0.6f;
    Vector axes[] = {Vector(1, 0, 0, 0), Vector(0, 3, 0, 0), Vector(0, 0, 1, 0)};
    Matrix* (*builders[])(Matrix*, float) = {MatrixRotationX, MatrixRotationY, MatrixRotationZ};
    for (int i = 0; i < 3; ++i) {
        Matrix a, b;
        MatrixRotationAxis(&a, &axes[i], angle);
        builders[i](&b, -angle);
        ExpectMatrixNear(a, b);
    }
}

// Yaw matches the Z builder and roll the X builder, each with the angle negated.
TEST(MatrixTest, YawPitchRollComposesZThenYThenX) {
    // Yaw alone is a rotation about z through the quaternion builder.
    Matrix ypr, z;
    MatrixRotationYawPitchRoll(&ypr, 0.4f, 0, 0);
    MatrixRotationZ(&z, -0.4f);
    ExpectMatrixNear(ypr, z);
    Matrix roll, x;
    MatrixRotationYawPitchRoll(&roll, 0, 0, 0.4f);
    MatrixRotationX(&x, -0.4f);
    ExpectMatrixNear(roll, x);
}

TEST(MatrixTest, MultiplyAppliesSecondOperandFirst) {
    Matrix rotation, translation, out;
    MatrixRotationZ(&rotation, kPi / 2);
    // MatrixIdentity returns its argument, so its result can be passed straight to
    // MatrixTranslation.
    MatrixTranslation(MatrixIdentity(&translation), 1, 0, 0);
    // out = rotation × translation. Transforming the origin gives (0,1,0), not (1,0,0), so
    // translation is applied first.
    MatrixMultiply(&out, &rotation, &translation);
    // Translate (0,0,0) to (1,0,0), then rotate to (0,1,0).
    Vector p;
    p.Transform(out);
    ExpectVector(p, 0, 1, 0, 1, 1e-6f);

    // *= must give exactly the same bits as MatrixMultiply with the left operand first.
    Matrix self = rotation;
    self *= translation;
    ExpectMatrixNear(self, out, 0);
}

// Translation writes only elements 12–14, row 3 through operator(). The first twelve elements stay
// as the rotation made them, and element 15 stays 1.
TEST(MatrixTest, TranslationKeepsTheRotationAndIdentityDefaults) {
    Matrix m;
    MatrixRotationZ(&m, 0.5f);
    Matrix rotation = m;
    MatrixTranslation(&m, 1, 2, 3);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(m.m[i], rotation.m[i]);
    EXPECT_EQ(m(3, 0), 1.0f);
    EXPECT_EQ(m(3, 1), 2.0f);
    EXPECT_EQ(m(3, 2), 3.0f);
    EXPECT_EQ(m(3, 3), 1.0f);

    Matrix identity;
    // A default-constructed Matrix is the identity: indices 0, 5, 10 and 15 satisfy i % 5 == 0.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(identity.m[i], i % 5 == 0 ? 1.0f : 0.0f);
    Matrix s;
    MatrixScaling(&s, 2, 3, 4);
    EXPECT_EQ(s.m[0], 2.0f);
    EXPECT_EQ(s.m[5], 3.0f);
    EXPECT_EQ(s.m[10], 4.0f);
}

// GetColumnMajor returns the elements in storage order, so storage is already column-major.
// GetRowMajor returns the transpose, and MatrixTranspose swaps operator() indices.
TEST(MatrixTest, ColumnAndRowMajorAndTranspose) {
    float values[16];
    for (int i = 0; i < 16; ++i) values[i] = static_cast<float>(i);
    Matrix m(values);
    float column[16], row[16];
    m.GetColumnMajor(column);
    m.GetRowMajor(row);
    Matrix t;
    MatrixTranspose(&t, &m);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(column[4 * r + c], values[4 * r + c]);
            EXPECT_EQ(row[4 * c + r], values[4 * r + c]);
            EXPECT_EQ(t(r, c), m(c, r));
        }
    }
}

// A rotation plus translation has determinant 1, and m × inverse must give the identity.
TEST(MatrixTest, InverseUndoesARigidTransformAndRefusesSingular) {
    Matrix m, inverse, product;
    MatrixRotationYawPitchRoll(&m, 0.2f, 1.0f, -0.4f);
    MatrixTranslation(&m, 3, -1, 2);
    float det = 0;
    MatrixInverse(&inverse, &det, &m);
    EXPECT_NEAR(det, 1.0f, 1e-5);
    MatrixMultiply(&product, &m, &inverse);
    ExpectMatrixNear(product, Matrix(), 1e-5f);

    // For a singular input, MatrixInverse returns the output pointer, sets det to 0 and leaves the
    // output exactly as it was (the scale-7 matrix).
    Matrix singular;
    singular.Zero();
    Matrix untouched;
    MatrixScaling(&untouched, 7, 7, 7);
    Matrix out = untouched;
    EXPECT_EQ(MatrixInverse(&out, &det, &singular), &out);
    EXPECT_EQ(det, 0.0f);
    ExpectMatrixNear(out, untouched, 0);
}

// Print writes a header line, then four rows of %f values each ending in a tab and newline, then a
// blank line.
TEST(MatrixTest, PrintGoesToTheDebuggerOutput) {
    zelvans::testing::ScopedFakePlatform platform;
    Matrix().Print();
    std::string expected = "Printing Zelvan matrix\n";
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) expected += r == c ? "1.000000\t" : "0.000000\t";
        expected += "\n";
    }
    expected += "\n";
    EXPECT_EQ(platform->debugOutput, expected);
}

// The constructor normalizes (0,0,0,2) to w 1. a is a quarter turn about z (sin and cos of π/4),
// so a × a is a half turn; the sign of z isn't checked.
TEST(QuaternionTest, ConstructorNormalizesAndProductComposes) {
    Quaternion q(0, 0, 0, 2);
    EXPECT_EQ(q.w, 1.0);
    EXPECT_EQ(q.x, 0.0);

    // Two quarter turns about z make a half turn.
    const float h = std::sin(kPi / 4);
    Quaternion a(0, 0, h, std::cos(kPi / 4));
    Quaternion b = a * a;
    EXPECT_NEAR(std::fabs(b.z), 1.0, 1e-6);
    EXPECT_NEAR(b.w, 0.0, 1e-6);
    Quaternion r;
    r.x = 5;
    r.Reset();
    EXPECT_EQ(r.x, 0.0);
    EXPECT_EQ(r.w, 1.0);
}

// InverseSuperSize sets min to +100000 and max to −100000, so the first Resize with a point makes
// min and max both that point. Center averages all four components (w (0+2)/2 = 1). IsInside
// includes the boundary. Resize with a box grows this box to the union, w included.
TEST(BoxTest, InverseSuperSizeResizeCenterAndInside) {
    Box box;
    box.InverseSuperSize();
    ExpectVector(box.min, 100000, 100000, 100000, 0, 0);
    ExpectVector(box.max, -100000, -100000, -100000, 0, 0);
    box.Resize(Vector(1, 2, 3, 0));
    ExpectVector(box.min, 1, 2, 3, 0, 0);
    ExpectVector(box.max, 1, 2, 3, 0, 0);

    Box b(Vector(0, 0, 0, 0), Vector(2, 4, 6, 2));
    ExpectVector(b.Center(), 1, 2, 3, 1, 0);
    EXPECT_TRUE(b.IsInside(Vector(2, 1, 1, 0)));
    EXPECT_TRUE(b.IsInside(Vector(0, 0, 0, 0)));
    EXPECT_FALSE(b.IsInside(Vector(2.001f, 1, 1, 0)));
    Box c(Vector(-1, 1, 1, 0), Vector(1, 5, 1, 0));
    b.Resize(c);
    ExpectVector(b.min, -1, 0, 0, 0, 0);
    ExpectVector(b.max, 2, 5, 6, 2, 0);
}

// The up vector (0,1,1) is made perpendicular to the orientation (0,0,−1) and normalized to
// (0,1,0). The orientation is kept as given.
TEST(PositionTest, UpVectorIsMadePerpendicular) {
    Position p(Vector(1, 2, 3, 0), Vector(0, 0, -1, 0), Vector(0, 1, 1, 0));
    ExpectVector(p.GetUpVector(), 0, 1, 0, 0, 1e-6f);
    ExpectVector(p.GetOrientationVector(), 0, 0, -1, 0, 0);
}

// Translate(x,y,z) and Translate(Vector) add, ending at (2,3,4) with w 1. Translate(Vector, d)
// moves d along the vector's direction: (0,0,5) moves +2 in z, and a zero direction doesn't move
// at all. SetLocation also leaves w at 1.
TEST(PositionTest, TranslateVariants) {
    Position p;
    p.Translate(1, 2, 3);
    p.Translate(Vector(1, 1, 1, 1));
    ExpectVector(p.location, 2, 3, 4, 1, 0);
    p.Translate(Vector(0, 0, 5, 9), 2);
    ExpectVector(p.location, 2, 3, 6, 1, 0);
    p.Translate(Vector(0, 0, 0, 9), 2);
    ExpectVector(p.location, 2, 3, 6, 1, 0);
    p.SetLocation(7, 8, 9);
    ExpectVector(p.location, 7, 8, 9, 1, 0);
}

TEST(PositionTest, ChangePitchTurnsOrientationAndUpTogether) {
    Position p(Vector(), Vector(0, 0, -1, 0), Vector(0, 1, 0, 0));
    // A quarter pitch takes the orientation to +Y and the up vector to +Z, keeping the two
    // perpendicular.
    p.ChangePitch(kPi / 2);
    // right = (0,0,-1) x (0,1,0) = (1,0,0): looking down -Z, pitching up.
    ExpectVector(p.orientation, 0, 1, 0, 0, 1e-6f);
    ExpectVector(p.up, 0, 0, 1, 0, 1e-6f);
    EXPECT_NEAR(p.orientation.Dot(p.up), 0.0f, 1e-6);
}

}  // namespace
