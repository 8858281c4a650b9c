// Building joint matrices from local poses in one batch: the trigonometry of
// all joints first, then each joint's rotation in closed form and its product
// with the parent as an affine one.
#include <zelvans/joint.h>
#include <zelvans/model.h>

#include "animation/pose.h"
#include "animation/rotation_order.h"
#include "math/sin_cos.h"

// SSE is part of every x86-64 target, and of 32-bit ones built for it.
#if defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1)
#define ZELVANS_POSE_SSE 1
#include <xmmintrin.h>
#else
#define ZELVANS_POSE_SSE 0
#endif

namespace zelvans {

void RotationFromSinCos(unsigned char order, const float c[3], const float s[3], float rows[3][3]) {
    const float cx = c[0], cy = c[1], cz = c[2], sx = s[0], sy = s[1], sz = s[2];
    // Each case is Rz Ry Rx (or its permutation) multiplied out, with the
    // axis matrices of MatrixRotationX, Y and Z.
    switch (order) {
        case 1:  // x, then y, then z
            rows[0][0] = cy * cz, rows[0][1] = cx * sz + sx * sy * cz, rows[0][2] = sx * sz - cx * sy * cz;
            rows[1][0] = -cy * sz, rows[1][1] = cx * cz - sx * sy * sz, rows[1][2] = sx * cz + cx * sy * sz;
            rows[2][0] = sy, rows[2][1] = -sx * cy, rows[2][2] = cx * cy;
            return;
        case 2:  // x, z, y
            rows[0][0] = cy * cz, rows[0][1] = sx * sy + cx * cy * sz, rows[0][2] = sx * cy * sz - cx * sy;
            rows[1][0] = -sz, rows[1][1] = cx * cz, rows[1][2] = sx * cz;
            rows[2][0] = sy * cz, rows[2][1] = cx * sy * sz - sx * cy, rows[2][2] = cx * cy + sx * sy * sz;
            return;
        case 3:  // y, x, z
            rows[0][0] = cy * cz + sx * sy * sz, rows[0][1] = cx * sz, rows[0][2] = sx * cy * sz - sy * cz;
            rows[1][0] = sx * sy * cz - cy * sz, rows[1][1] = cx * cz, rows[1][2] = sy * sz + sx * cy * cz;
            rows[2][0] = cx * sy, rows[2][1] = -sx, rows[2][2] = cx * cy;
            return;
        case 4:  // y, z, x
            rows[0][0] = cy * cz, rows[0][1] = sz, rows[0][2] = -sy * cz;
            rows[1][0] = sx * sy - cx * cy * sz, rows[1][1] = cx * cz, rows[1][2] = sx * cy + cx * sy * sz;
            rows[2][0] = cx * sy + sx * cy * sz, rows[2][1] = -sx * cz, rows[2][2] = cx * cy - sx * sy * sz;
            return;
        case 5:  // z, x, y
            rows[0][0] = cy * cz - sx * sy * sz, rows[0][1] = cy * sz + sx * sy * cz, rows[0][2] = -cx * sy;
            rows[1][0] = -cx * sz, rows[1][1] = cx * cz, rows[1][2] = sx;
            rows[2][0] = sy * cz + sx * cy * sz, rows[2][1] = sy * sz - sx * cy * cz, rows[2][2] = cx * cy;
            return;
        case 6:  // z, y, x
            rows[0][0] = cy * cz, rows[0][1] = cy * sz, rows[0][2] = -sy;
            rows[1][0] = sx * sy * cz - cx * sz, rows[1][1] = cx * cz + sx * sy * sz, rows[1][2] = sx * cy;
            rows[2][0] = sx * sz + cx * sy * cz, rows[2][1] = cx * sy * sz - sx * cz, rows[2][2] = cx * cy;
            return;
        default:  // no rotation
            rows[0][0] = 1.0f, rows[0][1] = 0.0f, rows[0][2] = 0.0f;
            rows[1][0] = 0.0f, rows[1][1] = 1.0f, rows[1][2] = 0.0f;
            rows[2][0] = 0.0f, rows[2][1] = 0.0f, rows[2][2] = 1.0f;
            return;
    }
}

namespace {

// The parent whose finalMatrix a joint's local transform is applied into, or
// null for a root (SetFinalMatrix's rule).
const float* ParentMatrix(const CZelvansModelAnimated& model, unsigned j) {
    const unsigned parent = model.joints[j]->parentIndex;
    if (parent == NO_INDEX || parent == j || parent >= model.numJoints || model.joints[parent] == nullptr)
        return nullptr;
    return model.joints[parent]->finalMatrix.m;
}

// out = the local transform (rotation rows r, translation t; last column
// 0, 0, 0, 1) applied first, then the parent's matrix p, as *= computes it,
// leaving out the terms that multiply the local matrix's zeros.
void ComposeAffine(const float r[3][3], const float t[3], const float* p, float* out) {
#if ZELVANS_POSE_SSE
    if (p == nullptr) {
        for (int i = 0; i < 3; ++i) _mm_storeu_ps(out + 4 * i, _mm_setr_ps(r[i][0], r[i][1], r[i][2], 0.0f));
        _mm_storeu_ps(out + 12, _mm_setr_ps(t[0], t[1], t[2], 1.0f));
        return;
    }
    const __m128 p0 = _mm_loadu_ps(p), p1 = _mm_loadu_ps(p + 4), p2 = _mm_loadu_ps(p + 8), p3 = _mm_loadu_ps(p + 12);
    for (int i = 0; i < 3; ++i) {
        __m128 row = _mm_mul_ps(_mm_set1_ps(r[i][0]), p0);
        row = _mm_add_ps(row, _mm_mul_ps(_mm_set1_ps(r[i][1]), p1));
        row = _mm_add_ps(row, _mm_mul_ps(_mm_set1_ps(r[i][2]), p2));
        _mm_storeu_ps(out + 4 * i, row);
    }
    __m128 row = _mm_mul_ps(_mm_set1_ps(t[0]), p0);
    row = _mm_add_ps(row, _mm_mul_ps(_mm_set1_ps(t[1]), p1));
    row = _mm_add_ps(row, _mm_mul_ps(_mm_set1_ps(t[2]), p2));
    _mm_storeu_ps(out + 12, _mm_add_ps(row, p3));
#else
    if (p == nullptr) {
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < 3; ++k) out[4 * i + k] = r[i][k];
            out[4 * i + 3] = 0.0f;
        }
        for (int k = 0; k < 3; ++k) out[12 + k] = t[k];
        out[15] = 1.0f;
        return;
    }
    float product[16];
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 4; ++k) product[4 * i + k] = r[i][0] * p[k] + r[i][1] * p[4 + k] + r[i][2] * p[8 + k];
    }
    for (int k = 0; k < 4; ++k) product[12 + k] = t[0] * p[k] + t[1] * p[4 + k] + t[2] * p[8 + k] + p[12 + k];
    for (int e = 0; e < 16; ++e) out[e] = product[e];
#endif
}

}  // namespace

void PoseJoints(CZelvansModelAnimated& model, const LocalPoses& poses, unsigned count) {
    if (count > MAX_JOINTS) count = MAX_JOINTS;
    float sines[MAX_JOINTS][3], cosines[MAX_JOINTS][3];
    SinCosMany(&poses.angles[0][0], 3 * static_cast<std::size_t>(count), &sines[0][0], &cosines[0][0]);
    for (unsigned j = 0; j < count; ++j) {
        CZelvansJoint* joint = model.joints[j];
        if (joint == nullptr) continue;
        float rotation[3][3];
        RotationFromSinCos(joint->rotationOrder, cosines[j], sines[j], rotation);
        ComposeAffine(rotation, poses.positions[j], ParentMatrix(model, j), joint->finalMatrix.m);
    }
}

}  // namespace zelvans
