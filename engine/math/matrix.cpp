/*
 * 4x4 float matrices stored as 16 floats with element (r, c) at m[4r + c], and the free functions
 * that build and combine them. Rotations take their sines and cosines from zelvans::det, so every
 * machine builds the same bits. Products go through MultiplyRows, whose fixed summation order
 * makes its row path and the element loop agree exactly. Builders write into the caller's matrix
 * and return it, so calls can be nested.
 */
#include <zelvans/math.h>
#include <zelvans/platform.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "math/det_math.h"
#include "math/matrix_rows.h"

namespace zelvans {

// out = the product with b applied first: row i is the sum over k of
// b(i,k) x row k of a. Each element adds its four terms in k order from 0,
// as the element-by-element definition does, so the results are the same to
// the bit; whole rows at a time let the compiler use vector registers, and
// the temporary makes out == a or out == b safe.
void MultiplyRows(float* out, const float* a, const float* b) {
    float product[16];
    for (unsigned i = 0; i < 4; ++i) {
        float row[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (unsigned k = 0; k < 4; ++k) {
            const float factor = b[4 * i + k];
            // With a the identity, row k of a is unit vector k, so row i of the result is just row
            // i of b.
            for (unsigned j = 0; j < 4; ++j) row[j] += factor * a[4 * k + j];
        }
        for (unsigned j = 0; j < 4; ++j) product[4 * i + j] = row[j];
    }
    std::memcpy(out, product, sizeof product);
}

}  // namespace zelvans

Matrix::Matrix() {
    MatrixIdentity(this);
}

// p must point at 16 floats, taken in storage order.
Matrix::Matrix(const float* p) {
    std::memcpy(m, p, sizeof m);
}

void Matrix::Zero() {
    for (float& e : m) e = 0.0f;
}

void Matrix::Set(const Matrix& b) {
    std::memcpy(m, b.m, sizeof m);
}

// No range check: r and c must be below 4.
float& Matrix::operator()(unsigned r, unsigned c) {
    return m[4 * r + c];
}

float Matrix::operator()(unsigned r, unsigned c) const {
    return m[4 * r + c];
}

Matrix& Matrix::operator*=(const Matrix& b) {
    // Row i of this matrix becomes the sum over k of b(i,k) times its old row k; the temporary in
    // MultiplyRows lets the matrix be both input and output.
    zelvans::MultiplyRows(m, m, b.m);
    return *this;
}

// Hands out storage order unchanged; GetRowMajor below writes the transpose. out must hold 16
// floats.
float* Matrix::GetColumnMajor(float* out) {
    std::memcpy(out, m, sizeof m);
    return out;
}

float* Matrix::GetRowMajor(float* out) {
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) out[4 * c + r] = m[4 * r + c];
    return out;
}

void Matrix::Print() {
    zelvans::platform::Platform& platform = zelvans::platform::Current();
    platform.DebugOutput("Printing Zelvan matrix\n");
    // One element and its tab per call; each row ends with a newline and the matrix with a blank
    // line.
    char text[64];
    for (unsigned r = 0; r < 4; ++r) {
        for (unsigned c = 0; c < 4; ++c) {
            std::snprintf(text, sizeof text, "%f\t", static_cast<double>(m[4 * r + c]));
            platform.DebugOutput(text);
        }
        platform.DebugOutput("\n");
    }
    platform.DebugOutput("\n");
}

Matrix* MatrixIdentity(Matrix* out) {
    // i % 5 == 0 picks indices 0, 5, 10 and 15, the diagonal.
    for (unsigned i = 0; i < 16; ++i) out->m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    return out;
}

Matrix* MatrixMultiply(Matrix* out, const Matrix* a, const Matrix* b) {
    if (out == a || out == b) {
        // An output that is also an input sees its own partial sums; callers
        // may rely on exactly that, so it keeps the element-by-element loop.
        for (unsigned i = 0; i < 4; ++i) {
            for (unsigned j = 0; j < 4; ++j) {
                float& element = out->m[4 * i + j];
                element = 0.0f;
                for (unsigned k = 0; k < 4; ++k) element += b->m[4 * i + k] * a->m[4 * k + j];
            }
        }
        return out;
    }
    zelvans::MultiplyRows(out->m, a->m, b->m);
    return out;
}

Matrix* MatrixTranspose(Matrix* out, const Matrix* in) {
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) out->m[4 * r + c] = in->m[4 * c + r];
    return out;
}

Matrix* MatrixScaling(Matrix* out, float sx, float sy, float sz) {
    // Starts from the identity so that only the diagonal carries the scales.
    MatrixIdentity(out);
    out->m[0] = sx;
    out->m[5] = sy;
    out->m[10] = sz;
    return out;
}

Matrix* MatrixTranslation(Matrix* out, float tx, float ty, float tz) {
    // Only elements 12 to 15 are written; the rest of *out keeps what it held, so the caller sets
    // it up first.
    out->m[12] = tx;
    out->m[13] = ty;
    out->m[14] = tz;
    out->m[15] = 1.0f;
    return out;
}

Matrix* MatrixRotationX(Matrix* out, float angle) {
    float s, c;
    // Angle 0 gives s = 0, c = 1 and so the identity; pi / 2 gives m[6] = 1 and m[9] = -1, up to
    // rounding.
    zelvans::det::SinCos(angle, &s, &c);
    MatrixIdentity(out);
    out->m[5] = c;
    out->m[6] = s;
    out->m[9] = -s;
    out->m[10] = c;
    return out;
}

Matrix* MatrixRotationY(Matrix* out, float angle) {
    float s, c;
    zelvans::det::SinCos(angle, &s, &c);
    MatrixIdentity(out);
    out->m[0] = c;
    out->m[2] = -s;
    out->m[8] = s;
    out->m[10] = c;
    return out;
}

Matrix* MatrixRotationZ(Matrix* out, float angle) {
    float s, c;
    zelvans::det::SinCos(angle, &s, &c);
    MatrixIdentity(out);
    out->m[0] = c;
    out->m[1] = s;
    out->m[4] = -s;
    out->m[5] = c;
    return out;
}

// The quaternion's fields are set directly: the float constructor would
// normalize, which this builder must not do.
Matrix* MatrixRotationAxis(Matrix* out, const Vector* axis, float angle) {
    // A rotation quaternion carries the sine and cosine of half the angle.
    const float half = angle * 0.5f;
    float s, w;
    zelvans::det::SinCos(half, &s, &w);
    // Dividing by the length means the axis need not be unit length, but it must be nonzero.
    const float length = axis->Magnitude();
    Quaternion q;
    q.x = axis->x * s / length;
    q.y = axis->y * s / length;
    q.z = axis->z * s / length;
    q.w = w;
    return MatrixRotationQuaternion(out, &q);
}

Matrix* MatrixRotationYawPitchRoll(Matrix* out, float yaw, float pitch, float roll) {
    // Each angle enters as its half; q is the product of the three single-axis quaternions written
    // out term by term.
    const float h1 = yaw * 0.5f;
    const float h2 = pitch * 0.5f;
    const float h3 = roll * 0.5f;
    float c1, s1, c2, s2, c3, s3;
    zelvans::det::SinCos(h1, &s1, &c1);
    zelvans::det::SinCos(h2, &s2, &c2);
    zelvans::det::SinCos(h3, &s3, &c3);
    Quaternion q;
    q.x = c1 * c2 * s3 - s1 * s2 * c3;
    q.y = s1 * c2 * s3 + c1 * s2 * c3;
    q.z = s1 * c2 * c3 - c1 * s2 * s3;
    q.w = c1 * c2 * c3 + s1 * s2 * s3;
    // Three unit quaternions multiply to a unit one in exact arithmetic; Normalize removes the
    // float rounding before the matrix is built.
    q.Normalize();
    return MatrixRotationQuaternion(out, &q);
}

Matrix* MatrixRotationQuaternion(Matrix* out, const Quaternion* q) {
    // Terms are formed in double and rounded once per element. q must be unit length for a pure
    // rotation, and (0, 0, 0, 1) gives the identity. The last row and column are cleared apart
    // from e[15] = 1.
    const double x = q->x, y = q->y, z = q->z, w = q->w;
    float* e = out->m;
    e[0] = static_cast<float>(1.0 - 2.0 * (y * y + z * z));
    e[1] = static_cast<float>(2.0 * (x * y - w * z));
    e[2] = static_cast<float>(2.0 * (x * z + w * y));
    e[3] = 0.0f;
    e[4] = static_cast<float>(2.0 * (x * y + w * z));
    e[5] = static_cast<float>(1.0 - 2.0 * (x * x + z * z));
    e[6] = static_cast<float>(2.0 * (y * z - w * x));
    e[7] = 0.0f;
    e[8] = static_cast<float>(2.0 * (x * z - w * y));
    e[9] = static_cast<float>(2.0 * (y * z + w * x));
    e[10] = static_cast<float>(1.0 - 2.0 * (x * x + y * y));
    e[11] = 0.0f;
    e[12] = 0.0f;
    e[13] = 0.0f;
    e[14] = 0.0f;
    e[15] = 1.0f;
    return out;
}

// A general inverse by cofactors. A singular matrix leaves *out untouched and
// reports a determinant of 0; determinant may be null.
Matrix* MatrixInverse(Matrix* out, float* determinant, const Matrix* in) {
    const float* a = in->m;
    float inv[16];
    // inv holds the cofactors transposed (the adjugate), so inv / det is the inverse. All of a is
    // read before out is written, so out may equal in.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];

    // Cofactor expansion along row 0: a[0] to a[3] times their cofactors inv[0], inv[4], inv[8]
    // and inv[12].
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    if (determinant) *determinant = det;
    // An infinite or NaN determinant counts as singular too.
    if (det == 0.0f || !std::isfinite(det)) {
        if (determinant) *determinant = 0.0f;
        return out;
    }
    // One reciprocal and then 16 multiplies.
    const float scale = 1.0f / det;
    for (unsigned i = 0; i < 16; ++i) out->m[i] = inv[i] * scale;
    return out;
}
