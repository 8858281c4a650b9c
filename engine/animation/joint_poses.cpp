// Building joint matrices from local poses in one batch: the trigonometry of
// all joints first, then each joint's rotation applied straight to its
// parent's rows, four columns at a time.
#include <zelvans/joint.h>
#include <zelvans/model.h>

#include "animation/pose.h"
#include "math/sin_cos.h"
#include "math/vector_paths.h"

// SSE is part of every x86-64 target, and of 32-bit ones built for it.
// ZELVANS_NO_SIMD builds the portable path alone, so that it can be tested
// on a machine that has the vector one.
#if !defined(ZELVANS_NO_SIMD) && \
    (defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1))
#define ZELVANS_POSE_SSE 1
#include <xmmintrin.h>
#else
#define ZELVANS_POSE_SSE 0
#endif

// With GCC or Clang on x86-64 the joint loop also has an AVX build, chosen at
// run time: the same operations in the three-operand encoding, which saves
// the register copies (no fused multiply-add, so the same bits).
#if ZELVANS_POSE_SSE && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZELVANS_POSE_AVX 1
#define ZELVANS_POSE_INLINE inline __attribute__((always_inline))
#else
#define ZELVANS_POSE_AVX 0
#define ZELVANS_POSE_INLINE inline
#endif

namespace zelvans {
namespace {

// The parent whose finalMatrix a joint's local transform is applied into, or
// null for a root (SetFinalMatrix's rule).
ZELVANS_POSE_INLINE const float* ParentMatrix(const CZelvansModelAnimated& model, unsigned j) {
    const unsigned parent = model.joints[j]->parentIndex;
    if (parent == NO_INDEX || parent == j || parent >= model.numJoints || model.joints[parent] == nullptr)
        return nullptr;
    return model.joints[parent]->finalMatrix.m;
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

#if ZELVANS_POSE_SSE
using Row = __m128;
ZELVANS_POSE_INLINE Row LoadRow(const float* p) {
    return _mm_loadu_ps(p);
}
ZELVANS_POSE_INLINE void StoreRow(float* out, Row r) {
    _mm_storeu_ps(out, r);
}
ZELVANS_POSE_INLINE Row Mul(float f, Row r) {
    return _mm_mul_ps(_mm_set1_ps(f), r);
}
ZELVANS_POSE_INLINE Row Add(Row a, Row b) {
    return _mm_add_ps(a, b);
}
ZELVANS_POSE_INLINE Row Sub(Row a, Row b) {
    return _mm_sub_ps(a, b);
}
#else
struct Row {
    float e[4];
};
ZELVANS_POSE_INLINE Row LoadRow(const float* p) {
    return {{p[0], p[1], p[2], p[3]}};
}
ZELVANS_POSE_INLINE void StoreRow(float* out, Row r) {
    for (int k = 0; k < 4; ++k) out[k] = r.e[k];
}
ZELVANS_POSE_INLINE Row Mul(float f, Row r) {
    for (float& e : r.e) e *= f;
    return r;
}
ZELVANS_POSE_INLINE Row Add(Row a, Row b) {
    for (int k = 0; k < 4; ++k) a.e[k] += b.e[k];
    return a;
}
ZELVANS_POSE_INLINE Row Sub(Row a, Row b) {
    for (int k = 0; k < 4; ++k) a.e[k] -= b.e[k];
    return a;
}
#endif

// The first three rows of a matrix being turned.
struct Rows {
    Row r[3];
};

// ApplyRotationOrder's MixRows on rows p and q: (c a + s b, c b - s a).
ZELVANS_POSE_INLINE void Mix(Row& a, Row& b, float c, float s) {
    const Row mixedA = Add(Mul(c, a), Mul(s, b));
    const Row mixedB = Sub(Mul(c, b), Mul(s, a));
    a = mixedA;
    b = mixedB;
}

// *= with the rotation about one axis (0 = x, 1 = y, 2 = z), as
// ApplyRotationOrder applies it.
template <int kAxis>
ZELVANS_POSE_INLINE void Turn(Rows& m, const float c[3], const float s[3]) {
    if (kAxis == 0) Mix(m.r[1], m.r[2], c[0], s[0]);
    if (kAxis == 1) Mix(m.r[0], m.r[2], c[1], -s[1]);
    if (kAxis == 2) Mix(m.r[0], m.r[1], c[2], s[2]);
}

// The joint's rotation in its order applied to the parent's first three rows:
// the rotation part of (local x parent) without building the local matrix.
ZELVANS_POSE_INLINE void TurnInOrder(unsigned char order, Rows& m, const float c[3], const float s[3]) {
    switch (order) {
        case 1:
            Turn<0>(m, c, s), Turn<1>(m, c, s), Turn<2>(m, c, s);
            return;
        case 2:
            Turn<0>(m, c, s), Turn<2>(m, c, s), Turn<1>(m, c, s);
            return;
        case 3:
            Turn<1>(m, c, s), Turn<0>(m, c, s), Turn<2>(m, c, s);
            return;
        case 4:
            Turn<1>(m, c, s), Turn<2>(m, c, s), Turn<0>(m, c, s);
            return;
        case 5:
            Turn<2>(m, c, s), Turn<0>(m, c, s), Turn<1>(m, c, s);
            return;
        case 6:
            Turn<2>(m, c, s), Turn<1>(m, c, s), Turn<0>(m, c, s);
            return;
        default:
            return;  // no rotation
    }
}

// out = the local transform (the rotation of `order`, then translation t)
// applied first, then the parent's matrix p (the identity for a root). The
// rotation turns p's rows as *= with each axis matrix would turn the
// identity's; the translation row is t0 p0 + t1 p1 + t2 p2 + p3.
ZELVANS_POSE_INLINE void PoseOne(unsigned char order, const float c[3], const float s[3], const float t[3],
                                 const float* p, float* out) {
    const Row p0 = LoadRow(p), p1 = LoadRow(p + 4), p2 = LoadRow(p + 8), p3 = LoadRow(p + 12);
    Rows m{{p0, p1, p2}};
    TurnInOrder(order, m, c, s);
    StoreRow(out, m.r[0]);
    StoreRow(out + 4, m.r[1]);
    StoreRow(out + 8, m.r[2]);
    StoreRow(out + 12, Add(Add(Add(Mul(t[0], p0), Mul(t[1], p1)), Mul(t[2], p2)), p3));
}

ZELVANS_POSE_INLINE void PoseAll(CZelvansModelAnimated& model, const LocalPoses& poses, unsigned count,
                                 const float (*sines)[3], const float (*cosines)[3]) {
    for (unsigned j = 0; j < count; ++j) {
        CZelvansJoint* joint = model.joints[j];
        if (joint == nullptr) continue;
        const float* parent = ParentMatrix(model, j);
        PoseOne(joint->rotationOrder, cosines[j], sines[j], poses.positions[j],
                parent != nullptr ? parent : kIdentity, joint->finalMatrix.m);
    }
}

#if ZELVANS_POSE_AVX
__attribute__((target("avx"))) void PoseAllAvx(CZelvansModelAnimated& model, const LocalPoses& poses,
                                               unsigned count, const float (*sines)[3],
                                               const float (*cosines)[3]) {
    PoseAll(model, poses, count, sines, cosines);
}
#endif

}  // namespace

void PoseJoints(CZelvansModelAnimated& model, const LocalPoses& poses, unsigned count) {
    if (count > MAX_JOINTS) count = MAX_JOINTS;
    float sines[MAX_JOINTS][3], cosines[MAX_JOINTS][3];
    SinCosMany(&poses.angles[0][0], 3 * static_cast<std::size_t>(count), &sines[0][0], &cosines[0][0]);
#if ZELVANS_POSE_AVX
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx && WidestVectorPath() >= VectorPath::kAvx) {
        PoseAllAvx(model, poses, count, sines, cosines);
        return;
    }
#endif
    PoseAll(model, poses, count, sines, cosines);
}

}  // namespace zelvans
