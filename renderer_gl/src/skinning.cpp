#include "skinning.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/world.h>

// SSE is part of every x86-64 target, and of 32-bit ones built for it.
#if defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1)
#define ZELVANER_SKIN_SSE 1
#include <xmmintrin.h>
#else
#define ZELVANER_SKIN_SSE 0
#endif

// With GCC or Clang on x86-64 the vertex loop also has AVX and AVX2 builds,
// chosen at run time.
#if ZELVANER_SKIN_SSE && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZELVANER_SKIN_AVX 1
#include <immintrin.h>
#define ZELVANER_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define ZELVANER_SKIN_AVX 0
#define ZELVANER_ALWAYS_INLINE inline
#endif

namespace zelvaner {
namespace {

constexpr unsigned kMaxInfluences = 4;

struct SkinnedModel {
    const CZelvansModelAnimated* model = nullptr;
    std::unique_ptr<float[]> positions;
    std::size_t capacity = 0;  // floats
};

SkinnedModel g_scratch[MAX_MODELS];

// Where the kernel finds a joint's finalMatrix: straight in the model, or in
// a packed, aligned copy made once per model when many vertices follow.
struct JointsInModel {
    const CZelvansModelAnimated& model;
    static constexpr bool kAligned = false;
    const float* Rows(std::uint8_t index) const {
        if (index >= model.numJoints || index >= MAX_JOINTS || !model.joints[index]) return nullptr;
        return model.joints[index]->finalMatrix.m;
    }
};

struct PackedJoints {
    alignas(32) float rows[MAX_JOINTS][16];
    // One flag per possible index byte, so any index can be looked up.
    std::uint8_t present[256];
    static constexpr bool kAligned = true;

    explicit PackedJoints(const CZelvansModelAnimated& model) {
        const JointsInModel source{model};
        std::memset(present, 0, sizeof present);
        for (unsigned j = 0; j < MAX_JOINTS; ++j) {
            const float* m = source.Rows(static_cast<std::uint8_t>(j));
            present[j] = m != nullptr;
            if (m) std::memcpy(rows[j], m, sizeof rows[j]);
        }
    }
    ZELVANER_ALWAYS_INLINE const float* Rows(std::uint8_t index) const {
        return present[index] ? rows[index] : nullptr;
    }
    // The common vertex: four influences, every one naming a joint.
    ZELVANER_ALWAYS_INLINE bool FourPresent(const AnimatedVertex& vertex) const {
        const VertexInfluence* v = vertex.influences;
        return vertex.numInfluences >= kMaxInfluences &&
               (present[v[0].jointIndex] & present[v[1].jointIndex] & present[v[2].jointIndex] &
                present[v[3].jointIndex]) != 0;
    }
};

ZELVANER_ALWAYS_INLINE void CopyLocation(const AnimatedVertex& vertex, float* out) {
    out[0] = vertex.location[0];
    out[1] = vertex.location[1];
    out[2] = vertex.location[2];
}

#if ZELVANER_SKIN_SSE
template <bool kAligned>
ZELVANER_ALWAYS_INLINE __m128 LoadRow(const float* row) {
    return kAligned ? _mm_load_ps(row) : _mm_loadu_ps(row);
}

// The offset as a point (w = 1) times the joint matrix, row-vector convention,
// one matrix row per register: lane by lane the same products and sums in the
// same order as Vector::Transform and the weighted sum, so the values are the
// scalar ones to the bit, whichever source the rows come from.
template <typename Joints>
ZELVANER_ALWAYS_INLINE void SkinInto(const Joints& joints, const AnimatedVertex& vertex, float* out) {
    if (vertex.jointIndex == NO_INDEX) {
        CopyLocation(vertex, out);
        return;
    }
    __m128 sum = _mm_setzero_ps();
    const unsigned count = vertex.numInfluences < kMaxInfluences ? vertex.numInfluences : kMaxInfluences;
    for (unsigned k = 0; k < count; ++k) {
        const VertexInfluence& influence = vertex.influences[k];
        const float* e = joints.Rows(influence.jointIndex);
        // Skin on a joint the skeleton lacks (it came with another skeleton):
        // the vertex is drawn where it rests.
        if (!e) {
            CopyLocation(vertex, out);
            return;
        }
        constexpr bool kAligned = Joints::kAligned;
        __m128 t = _mm_mul_ps(LoadRow<kAligned>(e), _mm_set1_ps(influence.offset[0]));
        t = _mm_add_ps(t, _mm_mul_ps(LoadRow<kAligned>(e + 4), _mm_set1_ps(influence.offset[1])));
        t = _mm_add_ps(t, _mm_mul_ps(LoadRow<kAligned>(e + 8), _mm_set1_ps(influence.offset[2])));
        t = _mm_add_ps(t, LoadRow<kAligned>(e + 12));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(influence.weight), t));
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, sum);
    out[0] = lanes[0];
    out[1] = lanes[1];
    out[2] = lanes[2];
}
#else
// The offset as a point (w = 1) times the joint matrix, row-vector convention:
// the same products in the same order as Vector::Transform.
template <typename Joints>
inline void SkinInto(const Joints& joints, const AnimatedVertex& vertex, float* out) {
    if (vertex.jointIndex == NO_INDEX) {
        CopyLocation(vertex, out);
        return;
    }
    float x = 0.0f, y = 0.0f, z = 0.0f;
    const unsigned count = vertex.numInfluences < kMaxInfluences ? vertex.numInfluences : kMaxInfluences;
    for (unsigned k = 0; k < count; ++k) {
        const VertexInfluence& influence = vertex.influences[k];
        const float* e = joints.Rows(influence.jointIndex);
        // Skin on a joint the skeleton lacks (it came with another skeleton):
        // the vertex is drawn where it rests.
        if (!e) {
            CopyLocation(vertex, out);
            return;
        }
        const float px = influence.offset[0], py = influence.offset[1], pz = influence.offset[2];
        const float tx = e[0] * px + e[4] * py + e[8] * pz + e[12];
        const float ty = e[1] * px + e[5] * py + e[9] * pz + e[13];
        const float tz = e[2] * px + e[6] * py + e[10] * pz + e[14];
        x += influence.weight * tx;
        y += influence.weight * ty;
        z += influence.weight * tz;
    }
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
#endif

}  // namespace

void SkinVertexAtCorner(const CZelvansModelAnimated& model, const AnimatedVertex& vertex, float out[3]) {
    SkinInto(JointsInModel{model}, vertex, out);
}

namespace {

ZELVANER_ALWAYS_INLINE void SkinRange(const PackedJoints& joints, const AnimatedVertex* vertices,
                                      std::uint32_t count, float* out) {
    for (std::uint32_t i = 0; i < count; ++i)
        SkinInto(joints, vertices[i], out + 3 * static_cast<std::size_t>(i));
}

#if ZELVANER_SKIN_AVX
// The same loop in the AVX encoding: broadcasts straight from memory and
// three-operand forms take about a third of the instructions away. No fused
// multiply-add, so every value is still the one above to the bit.
__attribute__((target("avx"))) void SkinRangeAvx(const PackedJoints& joints, const AnimatedVertex* vertices,
                                                 std::uint32_t count, float* out) {
    SkinRange(joints, vertices, count, out);
}

// Two neighbouring influences are 40 bytes of weight, index byte and
// padding, and offsets: 32 bytes read from the first one's weight or from
// its offsets hold both weights or all six offsets, inside the record.
static_assert(sizeof(VertexInfluence) == 20 && offsetof(VertexInfluence, weight) == 0 &&
                  offsetof(VertexInfluence, offset) == 8,
              "the paired reads below assume this influence layout");

// Lane kLow of v across the low half, lane kHigh across the high half.
template <int kLow, int kHigh>
__attribute__((target("avx2"))) ZELVANER_ALWAYS_INLINE __m256 Spread(__m256 v) {
    return _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(kLow, kLow, kLow, kLow, kHigh, kHigh, kHigh, kHigh));
}

// Influences k and k + 1 side by side in 256-bit registers, k in the low
// half. Each half does exactly SkinInto's arithmetic for its influence, and
// the two weighted products join the sum one after the other, as there.
__attribute__((target("avx2"))) ZELVANER_ALWAYS_INLINE __m128 AddInfluencePair(__m128 sum,
                                                                               const PackedJoints& joints,
                                                                               const VertexInfluence* pair) {
    const float* a = joints.rows[pair[0].jointIndex];
    const float* b = joints.rows[pair[1].jointIndex];
    const __m256 offsets = _mm256_loadu_ps(pair[0].offset);   // x y z, w', index', x' y' z'
    const __m256 weights = _mm256_loadu_ps(&pair[0].weight);  // w, index, x y z, w', index', x'
    const __m256 a01 = _mm256_load_ps(a), b01 = _mm256_load_ps(b), a23 = _mm256_load_ps(a + 8),
                 b23 = _mm256_load_ps(b + 8);
    __m256 t = _mm256_mul_ps(_mm256_permute2f128_ps(a01, b01, 0x20), Spread<0, 5>(offsets));
    t = _mm256_add_ps(t, _mm256_mul_ps(_mm256_permute2f128_ps(a01, b01, 0x31), Spread<1, 6>(offsets)));
    t = _mm256_add_ps(t, _mm256_mul_ps(_mm256_permute2f128_ps(a23, b23, 0x20), Spread<2, 7>(offsets)));
    t = _mm256_add_ps(t, _mm256_permute2f128_ps(a23, b23, 0x31));
    const __m256 weighted = _mm256_mul_ps(Spread<0, 5>(weights), t);
    sum = _mm_add_ps(sum, _mm256_castps256_ps128(weighted));
    return _mm_add_ps(sum, _mm256_extractf128_ps(weighted, 1));
}

// SkinInto, with the common vertex (four influences on present joints) taken
// two influences at a time: fewer instructions, the same values to the bit.
__attribute__((target("avx2"))) void SkinRangeAvx2(const PackedJoints& joints, const AnimatedVertex* vertices,
                                                   std::uint32_t count, float* out) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const AnimatedVertex& vertex = vertices[i];
        float* at = out + 3 * static_cast<std::size_t>(i);
        if (vertex.jointIndex == NO_INDEX || !joints.FourPresent(vertex)) {
            SkinInto(joints, vertex, at);
            continue;
        }
        __m128 sum = AddInfluencePair(_mm_setzero_ps(), joints, vertex.influences);
        sum = AddInfluencePair(sum, joints, vertex.influences + 2);
        _mm_storel_pi(reinterpret_cast<__m64*>(at), sum);
        _mm_store_ss(at + 2, _mm_movehl_ps(sum, sum));
    }
}
#endif

}  // namespace

void SkinVertices(const CZelvansModelAnimated& model, std::uint32_t count, float* out) {
    const PackedJoints joints(model);
#if ZELVANER_SKIN_AVX
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        SkinRangeAvx2(joints, model.vertices, count, out);
        return;
    }
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) {
        SkinRangeAvx(joints, model.vertices, count, out);
        return;
    }
#endif
    SkinRange(joints, model.vertices, count, out);
}

void SkinWorld(const CZelvansWorld& world) {
    for (unsigned slot = 0; slot < MAX_MODELS; ++slot) {
        SkinnedModel& entry = g_scratch[slot];
        entry.model = nullptr;
        if (slot >= world.numModels) continue;
        const CZelvansModel* model = world.models[slot];
        if (!model || model->kind != MODEL_KIND_ANIMATED) continue;
        const auto& animated = static_cast<const CZelvansModelAnimated&>(*model);
        if (!animated.vertices) continue;
        const std::size_t floats = 3 * static_cast<std::size_t>(animated.numVertices);
        if (entry.capacity < floats) {
            // Grown only, never shrunk between frames, so a steady scene
            // allocates nothing per frame.
            entry.positions.reset(new (std::nothrow) float[floats]);
            entry.capacity = entry.positions ? floats : 0;
            if (!entry.positions) continue;
        }
        SkinVertices(animated, animated.numVertices, entry.positions.get());
        entry.model = &animated;
    }
}

const float* SkinnedPositions(unsigned slot, const CZelvansModelAnimated* model) {
    if (slot >= MAX_MODELS || !model || g_scratch[slot].model != model) return nullptr;
    return g_scratch[slot].positions.get();
}

void ReleaseSkinningScratch() {
    for (SkinnedModel& entry : g_scratch) {
        entry.model = nullptr;
        entry.positions.reset();
        entry.capacity = 0;
    }
}

}  // namespace zelvaner
