#include "skinning.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <zelvans/joint.h>
#include <zelvans/math.h>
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
    std::unique_ptr<float[]> positions, normals;
    std::size_t capacity = 0;  // floats of each
    SkinCopy copy;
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

// The normal turned into a joint's own axes at rest, as the skin's offsets
// are: by the inverse (transpose) of the joint's rest rotation.
ZELVANER_ALWAYS_INLINE void RestToJoint(const float* rest, const float* n, float* out) {
    out[0] = rest[0] * n[0] + rest[1] * n[1] + rest[2] * n[2];
    out[1] = rest[3] * n[0] + rest[4] * n[1] + rest[5] * n[2];
    out[2] = rest[6] * n[0] + rest[7] * n[1] + rest[8] * n[2];
}

// The same scaled by the influence's weight, which the turn then carries.
ZELVANER_ALWAYS_INLINE void WeightedAtRest(const float* rest, const float* n, float weight, float* out) {
    RestToJoint(rest, n, out);
    out[0] *= weight;
    out[1] *= weight;
    out[2] *= weight;
}

ZELVANER_ALWAYS_INLINE void CopyNormal(const AnimatedVertex& vertex, float* out) {
    out[0] = vertex.normal[0];
    out[1] = vertex.normal[1];
    out[2] = vertex.normal[2];
}

// The normal in each influence's joint axes, weighted, turned by the joint's
// finalMatrix (rotation rows only) and summed in influence order; not made
// unit length here (the drawing renormalises).
template <typename Joints>
inline void SkinNormalInto(const Joints& joints, const RestRotations& rest, const AnimatedVertex& vertex,
                           float* out) {
    if (vertex.jointIndex == NO_INDEX) {
        CopyNormal(vertex, out);
        return;
    }
    float x = 0.0f, y = 0.0f, z = 0.0f;
    const unsigned count = vertex.numInfluences < kMaxInfluences ? vertex.numInfluences : kMaxInfluences;
    for (unsigned k = 0; k < count; ++k) {
        const VertexInfluence& influence = vertex.influences[k];
        const float* e = joints.Rows(influence.jointIndex);
        if (!e) {
            CopyNormal(vertex, out);
            return;
        }
        float n[3];
        WeightedAtRest(rest.rows[influence.jointIndex], vertex.normal, influence.weight, n);
        x += e[0] * n[0] + e[4] * n[1] + e[8] * n[2];
        y += e[1] * n[0] + e[5] * n[1] + e[9] * n[2];
        z += e[2] * n[0] + e[6] * n[1] + e[10] * n[2];
    }
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

}  // namespace

void SkinVertexAtCorner(const CZelvansModelAnimated& model, const AnimatedVertex& vertex, float out[3]) {
    SkinInto(JointsInModel{model}, vertex, out);
}

void RestRotationsOf(const CZelvansModelAnimated& model, RestRotations& out) {
    static constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Matrix absolute[MAX_JOINTS];
    const unsigned count = model.numJoints < MAX_JOINTS ? model.numJoints : MAX_JOINTS;
    for (unsigned j = 0; j < MAX_JOINTS; ++j) {
        std::memcpy(out.rows[j], kIdentity, sizeof kIdentity);
        const CZelvansJoint* joint = j < count ? model.joints[j] : nullptr;
        if (!joint) continue;
        // As the rest pose is built: z, y, x initial angles, each joint's own
        // rotation applied before its parent's (a parent in a lower slot).
        Matrix relative;
        MatrixRotationYawPitchRoll(&relative, joint->rotation[2].initial, joint->rotation[1].initial,
                                   joint->rotation[0].initial);
        const unsigned parent = joint->parentIndex;
        if (parent != NO_INDEX && parent < j && model.joints[parent]) {
            absolute[j].Set(absolute[parent]);
            absolute[j] *= relative;
        } else {
            absolute[j].Set(relative);
        }
        const float* m = absolute[j].m;
        const float rows[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
        std::memcpy(out.rows[j], rows, sizeof rows);
    }
}

void SkinNormalAtCorner(const CZelvansModelAnimated& model, const RestRotations& rest,
                        const AnimatedVertex& vertex, float out[3]) {
    SkinNormalInto(JointsInModel{model}, rest, vertex, out);
}

namespace {

ZELVANER_ALWAYS_INLINE void SkinRange(const PackedJoints& joints, const AnimatedVertex* vertices,
                                      std::uint32_t count, float* out) {
    for (std::uint32_t i = 0; i < count; ++i)
        SkinInto(joints, vertices[i], out + 3 * static_cast<std::size_t>(i));
}

// Floats on 32-byte boundaries, for aligned 256-bit loads.
struct AlignedFloats {
    float* data = nullptr;
    AlignedFloats() = default;
    AlignedFloats(const AlignedFloats&) = delete;
    AlignedFloats& operator=(const AlignedFloats&) = delete;
    ~AlignedFloats() { ::operator delete[](data, std::align_val_t{32}); }
    void Resize(std::size_t n) {
        ::operator delete[](data, std::align_val_t{32});
        data = nullptr;  // nothing left to free twice should the allocation throw
        data = static_cast<float*>(::operator new[](n * sizeof(float), std::align_val_t{32}));
    }
};

// A transposed copy of what skinning reads for the vertices whose influences
// all name joints the skeleton has. The vertices go in blocks; in a
// block the influences are grouped by joint, eight to a register, so each
// joint's matrix is broadcast once and every lane does SkinInto's arithmetic
// for its own influence. The products of a block stay in cache and are summed
// per vertex in influence order, as SkinInto does, so the values are its own
// to the bit.
constexpr std::uint32_t kBlockVertices = 512;

struct JointGroup {
    std::uint32_t joint;
    std::uint32_t begin, end;  // lanes of the block, a multiple of 8 apart
};

// Vertices whose influences name the same joints in the same order (a whole
// limb, say) share a set instead: eight vertices to a register, each joint's
// matrix broadcast once for the set, the influences summed in registers in
// their order, with no products to store and gather. Sets of fewer vertices
// would leave too many lanes empty; those vertices go in the blocks.
constexpr std::uint32_t kSharedSetMin = 8;
// Per register of eight vertices and per influence: offsets x, y, z, weight,
// and the normal x, y, z in the joint's axes at rest times the weight.
constexpr std::size_t kSharedFloats = 7 * 8;
// influenceCount of a vertex skinned in a shared set.
constexpr std::uint8_t kInSharedSet = 0x80;
// Running sums of one register of a set: position x, y, z, normal x, y, z.
constexpr std::size_t kSumFloats = 6 * 8;
constexpr std::uint32_t kNoVertex = 0xFFFFFFFFu;

struct SharedSet {
    std::uint8_t joints[kMaxInfluences];
    std::uint32_t used;                  // influences per vertex, 1 to 4
    std::uint32_t firstChunk, endChunk;  // registers of eight vertices
    std::size_t data;                    // first float of its first chunk
};

// The influences a vertex has in the blocks: none when it is skinned from its
// record or in a shared set.
inline unsigned BlockInfluences(std::uint8_t count) {
    return count <= kMaxInfluences ? count : 0;
}

}  // namespace

struct TransposedSkin {
    const AnimatedVertex* source = nullptr;
    std::uint32_t count = 0;
    std::uint64_t skinEdits = 0;
    // Per vertex: 1 to 4 in the blocks, 0 for one skinned from its record, or kInSharedSet.
    std::vector<std::uint8_t> influenceCount;
    std::vector<SharedSet> sets;
    std::vector<std::uint32_t> setVertex;    // per lane of the sets' chunks: its vertex, or kNoVertex
    AlignedFloats setData;                   // kSharedFloats per chunk and influence
    AlignedFloats setSums;                   // kSumFloats per chunk of the largest set
    std::vector<JointGroup> groups;          // block after block
    std::vector<std::uint32_t> blockGroups;  // first group of each block, and the end
    std::vector<std::uint32_t> blockLanes;   // first lane of each block
    std::vector<std::uint16_t> record;       // per (vertex, influence): its product in the block
    std::uint8_t present[MAX_JOINTS] = {};   // the skeleton's joints when the copy was made
    std::uint32_t maxBlockLanes = 0;
    AlignedFloats x, y, z, weight;
    RestRotations rest;            // of the skeleton when the copy was made
    AlignedFloats nx, ny, nz;      // the vertex's normal in the joint's axes at rest, times the weight
    AlignedFloats products;        // four floats per lane of one block
    AlignedFloats normalProducts;  // the same for the normals

    bool IsCopyOf(const CZelvansModelAnimated& model, const PackedJoints& joints, std::uint64_t edits) const {
        return source && source == model.vertices && count == model.numVertices && skinEdits == edits &&
               std::memcmp(present, joints.present, sizeof present) == 0;
    }

    // False, with the copy left empty, when memory runs out.
    bool Build(const AnimatedVertex* vertices, std::uint32_t n, const PackedJoints& joints,
               const RestRotations& rest, std::uint64_t edits) {
        source = nullptr;
        std::memcpy(present, joints.present, sizeof present);
        std::memcpy(&this->rest, &rest, sizeof rest);
        try {
            Fill(vertices, n, rest);
        } catch (const std::bad_alloc&) {
            return false;
        }
        source = vertices;
        skinEdits = edits;
        return true;
    }

private:
    void Fill(const AnimatedVertex* vertices, std::uint32_t n, const RestRotations& rest) {
        count = n;
        influenceCount.assign(n, 0);
        for (std::uint32_t i = 0; i < n; ++i) {
            const AnimatedVertex& v = vertices[i];
            const unsigned used = v.numInfluences < kMaxInfluences ? v.numInfluences : kMaxInfluences;
            if (v.jointIndex == NO_INDEX || used == 0) continue;
            // A vertex naming a missing joint is skinned from its record.
            bool allPresent = true;
            for (unsigned k = 0; k < used; ++k)
                allPresent &= v.influences[k].jointIndex < MAX_JOINTS && present[v.influences[k].jointIndex];
            influenceCount[i] = allPresent ? static_cast<std::uint8_t>(used) : 0;
        }
        FillSharedSets(vertices, n, rest);
        groups.clear();
        blockGroups.clear();
        blockLanes.clear();
        maxBlockLanes = 0;
        std::uint32_t lanes = 0;
        for (std::uint32_t b0 = 0; b0 < n; b0 += kBlockVertices) {
            const std::uint32_t b1 = n - b0 < kBlockVertices ? n : b0 + kBlockVertices;
            std::uint32_t perJoint[MAX_JOINTS] = {};
            for (std::uint32_t i = b0; i < b1; ++i)
                for (unsigned k = 0; k < BlockInfluences(influenceCount[i]); ++k)
                    ++perJoint[vertices[i].influences[k].jointIndex];
            blockGroups.push_back(static_cast<std::uint32_t>(groups.size()));
            blockLanes.push_back(lanes);
            std::uint32_t lane = 0;
            for (std::uint32_t j = 0; j < MAX_JOINTS; ++j) {
                if (!perJoint[j]) continue;
                const std::uint32_t end = lane + ((perJoint[j] + 7u) & ~7u);
                groups.push_back({j, lane, end});
                lane = end;
            }
            lanes += lane;
            if (lane > maxBlockLanes) maxBlockLanes = lane;
        }
        blockGroups.push_back(static_cast<std::uint32_t>(groups.size()));
        // Spare lanes hold zeros, never stray bits that could be slow denormals.
        for (AlignedFloats* a : {&x, &y, &z, &weight, &nx, &ny, &nz}) {
            a->Resize(lanes);
            std::memset(a->data, 0, lanes * sizeof(float));
        }
        record.assign(4 * static_cast<std::size_t>(n), 0);
        products.Resize(4 * static_cast<std::size_t>(maxBlockLanes) + 4);
        normalProducts.Resize(4 * static_cast<std::size_t>(maxBlockLanes) + 4);
        for (std::size_t b = 0; b + 1 < blockGroups.size(); ++b) {
            std::uint32_t next[MAX_JOINTS] = {};
            for (std::uint32_t g = blockGroups[b]; g < blockGroups[b + 1]; ++g)
                next[groups[g].joint] = groups[g].begin;
            const std::uint32_t b0 = static_cast<std::uint32_t>(b) * kBlockVertices;
            const std::uint32_t b1 = n - b0 < kBlockVertices ? n : b0 + kBlockVertices;
            for (std::uint32_t i = b0; i < b1; ++i) {
                for (unsigned k = 0; k < BlockInfluences(influenceCount[i]); ++k) {
                    const VertexInfluence& f = vertices[i].influences[k];
                    const std::uint32_t lane = next[f.jointIndex]++;
                    const std::size_t at = blockLanes[b] + static_cast<std::size_t>(lane);
                    x.data[at] = f.offset[0];
                    y.data[at] = f.offset[1];
                    z.data[at] = f.offset[2];
                    weight.data[at] = f.weight;
                    float atRest[3];
                    WeightedAtRest(rest.rows[f.jointIndex], vertices[i].normal, f.weight, atRest);
                    nx.data[at] = atRest[0];
                    ny.data[at] = atRest[1];
                    nz.data[at] = atRest[2];
                    // The eight products of a register are stored lane 0, 4, 1, 5, 2, 6, 3, 7.
                    const std::uint32_t inRegister = lane & 7u;
                    record[4 * static_cast<std::size_t>(i) + k] =
                        static_cast<std::uint16_t>((lane & ~7u) + (inRegister & 3u) * 2 + (inRegister >> 2));
                }
            }
        }
    }

    // Vertices with the same influence joints in the same order, as many as
    // kSharedSetMin or more, go in shared sets (in vertex order within a set).
    void FillSharedSets(const AnimatedVertex* vertices, std::uint32_t n, const RestRotations& rest) {
        sets.clear();
        setVertex.clear();
        std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed;
        for (std::uint32_t i = 0; i < n; ++i) {
            const unsigned used = influenceCount[i];
            if (used == 0) continue;
            std::uint64_t key = used;
            for (unsigned k = 0; k < used; ++k)
                key |= static_cast<std::uint64_t>(vertices[i].influences[k].jointIndex) << (8 + 8 * k);
            keyed.emplace_back(key, i);
        }
        std::sort(keyed.begin(), keyed.end());
        std::size_t floats = 0;
        for (std::size_t r0 = 0, r1 = 0; r0 < keyed.size(); r0 = r1) {
            for (r1 = r0 + 1; r1 < keyed.size() && keyed[r1].first == keyed[r0].first;) ++r1;
            if (r1 - r0 < kSharedSetMin) continue;
            SharedSet set{};
            const AnimatedVertex& first = vertices[keyed[r0].second];
            set.used = influenceCount[keyed[r0].second];
            for (unsigned k = 0; k < set.used; ++k) set.joints[k] = first.influences[k].jointIndex;
            set.firstChunk = static_cast<std::uint32_t>(setVertex.size() / 8);
            set.data = floats;
            for (std::size_t r = r0; r < r1; ++r) setVertex.push_back(keyed[r].second);
            while (setVertex.size() % 8) setVertex.push_back(kNoVertex);
            set.endChunk = static_cast<std::uint32_t>(setVertex.size() / 8);
            floats += (set.endChunk - set.firstChunk) * set.used * kSharedFloats;
            sets.push_back(set);
        }
        std::size_t largest = 0;
        for (const SharedSet& set : sets)
            largest = std::max<std::size_t>(largest, set.endChunk - set.firstChunk);
        setSums.Resize(largest * kSumFloats);
        setData.Resize(floats);
        // Empty lanes hold zeros, never stray bits that could be slow denormals.
        std::memset(setData.data, 0, floats * sizeof(float));
        for (const SharedSet& set : sets) {
            for (std::uint32_t chunk = set.firstChunk; chunk < set.endChunk; ++chunk) {
                float* at = setData.data + set.data + (chunk - set.firstChunk) * set.used * kSharedFloats;
                for (unsigned lane = 0; lane < 8; ++lane) {
                    const std::uint32_t i = setVertex[8 * static_cast<std::size_t>(chunk) + lane];
                    if (i == kNoVertex) continue;
                    influenceCount[i] = kInSharedSet;
                    for (unsigned k = 0; k < set.used; ++k) {
                        const VertexInfluence& f = vertices[i].influences[k];
                        float* lanes = at + k * kSharedFloats + lane;
                        float atRest[3];
                        WeightedAtRest(rest.rows[f.jointIndex], vertices[i].normal, f.weight, atRest);
                        const float values[7] = {f.offset[0], f.offset[1], f.offset[2], f.weight,
                                                 atRest[0],   atRest[1],   atRest[2]};
                        for (unsigned c = 0; c < 7; ++c) lanes[8 * c] = values[c];
                    }
                }
            }
        }
    }
};

namespace {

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

// Eight (x, y, z, 0) quadruples from three registers of eight, lanes i and
// i + 4 in one register: 0 and 4, 1 and 5, 2 and 6, 3 and 7.
struct Quadruples {
    __m256 lanes[4];
};
__attribute__((target("avx2"))) ZELVANER_ALWAYS_INLINE Quadruples Interleave(__m256 x, __m256 y, __m256 z) {
    const __m256 zero = _mm256_setzero_ps();
    const __m256 xy0 = _mm256_unpacklo_ps(x, y), xy1 = _mm256_unpackhi_ps(x, y);
    const __m256 z0 = _mm256_unpacklo_ps(z, zero), z1 = _mm256_unpackhi_ps(z, zero);
    return {{_mm256_shuffle_ps(xy0, z0, 0x44), _mm256_shuffle_ps(xy0, z0, 0xEE),
             _mm256_shuffle_ps(xy1, z1, 0x44), _mm256_shuffle_ps(xy1, z1, 0xEE)}};
}

ZELVANER_ALWAYS_INLINE void StoreThree(float* at, __m128 v) {
    _mm_storel_pi(reinterpret_cast<__m64*>(at), v);
    _mm_store_ss(at + 2, _mm_movehl_ps(v, v));
}

// The eight (x, y, z) of a register, each to its vertex's place.
__attribute__((target("avx2"))) ZELVANER_ALWAYS_INLINE void ScatterThree(float* out,
                                                                         const std::uint32_t* vertex,
                                                                         __m256 x, __m256 y, __m256 z) {
    const Quadruples q = Interleave(x, y, z);
    for (int lane = 0; lane < 8; ++lane) {
        if (vertex[lane] == kNoVertex) return;  // empty lanes come last
        const __m128 v =
            lane < 4 ? _mm256_castps256_ps128(q.lanes[lane]) : _mm256_extractf128_ps(q.lanes[lane - 4], 1);
        StoreThree(out + 3 * static_cast<std::size_t>(vertex[lane]), v);
    }
}

// One influence of a shared set, over all its registers: per lane exactly
// SkinInto's (and SkinNormalInto's) arithmetic for its vertex, added to the
// running sums, which the first influence starts from +0. Influence by
// influence, so that its joint's matrix stays in registers; the sums wait in
// a small buffer that stays in cache.
template <bool kFirst>
__attribute__((target("avx2"))) ZELVANER_ALWAYS_INLINE void AddToSum(float* sum, __m256 v) {
    _mm256_store_ps(sum, _mm256_add_ps(kFirst ? _mm256_setzero_ps() : _mm256_load_ps(sum), v));
}

template <bool kFirst, bool kNormals>
__attribute__((target("avx2"))) ZELVANER_ALWAYS_INLINE void AddSharedInfluence(const float* e, const float* f,
                                                                               std::size_t stride,
                                                                               std::uint32_t chunks,
                                                                               float* sum) {
    const __m256 e0 = _mm256_set1_ps(e[0]), e1 = _mm256_set1_ps(e[1]), e2 = _mm256_set1_ps(e[2]);
    const __m256 e4 = _mm256_set1_ps(e[4]), e5 = _mm256_set1_ps(e[5]), e6 = _mm256_set1_ps(e[6]);
    const __m256 e8 = _mm256_set1_ps(e[8]), e9 = _mm256_set1_ps(e[9]), e10 = _mm256_set1_ps(e[10]);
    const __m256 e12 = _mm256_set1_ps(e[12]), e13 = _mm256_set1_ps(e[13]), e14 = _mm256_set1_ps(e[14]);
    for (std::uint32_t c = 0; c < chunks; ++c, f += stride, sum += kSumFloats) {
        const __m256 px = _mm256_load_ps(f), py = _mm256_load_ps(f + 8), pz = _mm256_load_ps(f + 16),
                     w = _mm256_load_ps(f + 24);
        __m256 t = _mm256_add_ps(_mm256_mul_ps(e0, px), _mm256_mul_ps(e4, py));
        AddToSum<kFirst>(sum + 0,
                         _mm256_mul_ps(w, _mm256_add_ps(_mm256_add_ps(t, _mm256_mul_ps(e8, pz)), e12)));
        t = _mm256_add_ps(_mm256_mul_ps(e1, px), _mm256_mul_ps(e5, py));
        AddToSum<kFirst>(sum + 8,
                         _mm256_mul_ps(w, _mm256_add_ps(_mm256_add_ps(t, _mm256_mul_ps(e9, pz)), e13)));
        t = _mm256_add_ps(_mm256_mul_ps(e2, px), _mm256_mul_ps(e6, py));
        AddToSum<kFirst>(sum + 16,
                         _mm256_mul_ps(w, _mm256_add_ps(_mm256_add_ps(t, _mm256_mul_ps(e10, pz)), e14)));
        if constexpr (kNormals) {
            const __m256 ux = _mm256_load_ps(f + 32), uy = _mm256_load_ps(f + 40),
                         uz = _mm256_load_ps(f + 48);
            t = _mm256_add_ps(_mm256_mul_ps(e0, ux), _mm256_mul_ps(e4, uy));
            AddToSum<kFirst>(sum + 24, _mm256_add_ps(t, _mm256_mul_ps(e8, uz)));
            t = _mm256_add_ps(_mm256_mul_ps(e1, ux), _mm256_mul_ps(e5, uy));
            AddToSum<kFirst>(sum + 32, _mm256_add_ps(t, _mm256_mul_ps(e9, uz)));
            t = _mm256_add_ps(_mm256_mul_ps(e2, ux), _mm256_mul_ps(e6, uy));
            AddToSum<kFirst>(sum + 40, _mm256_add_ps(t, _mm256_mul_ps(e10, uz)));
        }
    }
}

template <unsigned kUsed, bool kNormals>
__attribute__((target("avx2"))) void SkinSharedSet(const PackedJoints& joints, const SharedSet& set,
                                                   const float* data, const std::uint32_t* setVertex,
                                                   float* sums, float* out, float* normals) {
    const std::uint32_t chunks = set.endChunk - set.firstChunk;
    constexpr std::size_t kStride = kUsed * kSharedFloats;
    AddSharedInfluence<true, kNormals>(joints.rows[set.joints[0]], data, kStride, chunks, sums);
    for (unsigned k = 1; k < kUsed; ++k)
        AddSharedInfluence<false, kNormals>(joints.rows[set.joints[k]], data + k * kSharedFloats, kStride,
                                            chunks, sums);
    const float* sum = sums;
    for (std::uint32_t chunk = set.firstChunk; chunk < set.endChunk; ++chunk, sum += kSumFloats) {
        const std::uint32_t* vertex = setVertex + 8 * static_cast<std::size_t>(chunk);
        ScatterThree(out, vertex, _mm256_load_ps(sum), _mm256_load_ps(sum + 8), _mm256_load_ps(sum + 16));
        if constexpr (kNormals)
            ScatterThree(normals, vertex, _mm256_load_ps(sum + 24), _mm256_load_ps(sum + 32),
                         _mm256_load_ps(sum + 40));
    }
}

template <bool kNormals>
__attribute__((target("avx2"))) void SkinSharedSets(const PackedJoints& joints, const TransposedSkin& skin,
                                                    float* out, float* normals) {
    for (const SharedSet& set : skin.sets) {
        const float* data = skin.setData.data + set.data;
        const std::uint32_t* vertex = skin.setVertex.data();
        float* const sums = skin.setSums.data;
        switch (set.used) {
            case 1:
                SkinSharedSet<1, kNormals>(joints, set, data, vertex, sums, out, normals);
                break;
            case 2:
                SkinSharedSet<2, kNormals>(joints, set, data, vertex, sums, out, normals);
                break;
            case 3:
                SkinSharedSet<3, kNormals>(joints, set, data, vertex, sums, out, normals);
                break;
            default:
                SkinSharedSet<4, kNormals>(joints, set, data, vertex, sums, out, normals);
                break;
        }
    }
}

// With normals, each lane's normal product goes beside its position's, at
// the same place of a second buffer.
template <bool kNormals>
__attribute__((target("avx2"))) void SkinTransposedAvx2(const PackedJoints& joints,
                                                        const TransposedSkin& skin, float* out,
                                                        float* normals) {
    // Locals, so the stores below cannot be taken to change them.
    float* const products = skin.products.data;
    float* const normalProducts = skin.normalProducts.data;
    const AnimatedVertex* const vertices = skin.source;
    const std::uint8_t* const influenceCount = skin.influenceCount.data();
    const std::uint16_t* const records = skin.record.data();
    const JointGroup* const groups = skin.groups.data();
    const std::uint32_t count = skin.count;
    SkinSharedSets<kNormals>(joints, skin, out, normals);
    for (std::size_t b = 0; b + 1 < skin.blockGroups.size(); ++b) {
        const std::size_t base = skin.blockLanes[b];
        const float *const xs = skin.x.data + base, *const ys = skin.y.data + base,
                           *const zs = skin.z.data + base, *const weights = skin.weight.data + base;
        const float *const nxs = skin.nx.data + base, *const nys = skin.ny.data + base,
                           *const nzs = skin.nz.data + base;
        const std::uint32_t groupEnd = skin.blockGroups[b + 1];
        for (std::uint32_t g = skin.blockGroups[b]; g < groupEnd; ++g) {
            const float* e = joints.rows[groups[g].joint];
            const __m256 e0 = _mm256_set1_ps(e[0]), e1 = _mm256_set1_ps(e[1]), e2 = _mm256_set1_ps(e[2]);
            const __m256 e4 = _mm256_set1_ps(e[4]), e5 = _mm256_set1_ps(e[5]), e6 = _mm256_set1_ps(e[6]);
            const __m256 e8 = _mm256_set1_ps(e[8]), e9 = _mm256_set1_ps(e[9]), e10 = _mm256_set1_ps(e[10]);
            const __m256 e12 = _mm256_set1_ps(e[12]), e13 = _mm256_set1_ps(e[13]),
                         e14 = _mm256_set1_ps(e[14]);
            const std::uint32_t end = groups[g].end;
            for (std::uint32_t lane = groups[g].begin; lane < end; lane += 8) {
                const __m256 px = _mm256_load_ps(xs + lane), py = _mm256_load_ps(ys + lane),
                             pz = _mm256_load_ps(zs + lane), w = _mm256_load_ps(weights + lane);
                __m256 tx = _mm256_mul_ps(e0, px);
                tx = _mm256_add_ps(tx, _mm256_mul_ps(e4, py));
                tx = _mm256_add_ps(tx, _mm256_mul_ps(e8, pz));
                tx = _mm256_mul_ps(w, _mm256_add_ps(tx, e12));
                __m256 ty = _mm256_mul_ps(e1, px);
                ty = _mm256_add_ps(ty, _mm256_mul_ps(e5, py));
                ty = _mm256_add_ps(ty, _mm256_mul_ps(e9, pz));
                ty = _mm256_mul_ps(w, _mm256_add_ps(ty, e13));
                __m256 tz = _mm256_mul_ps(e2, px);
                tz = _mm256_add_ps(tz, _mm256_mul_ps(e6, py));
                tz = _mm256_add_ps(tz, _mm256_mul_ps(e10, pz));
                tz = _mm256_mul_ps(w, _mm256_add_ps(tz, e14));
                const Quadruples p = Interleave(tx, ty, tz);
                float* at = products + 4 * static_cast<std::size_t>(lane);
                for (int k = 0; k < 4; ++k) _mm256_store_ps(at + 8 * k, p.lanes[k]);
                if constexpr (kNormals) {
                    const __m256 nx = _mm256_load_ps(nxs + lane), ny = _mm256_load_ps(nys + lane),
                                 nz = _mm256_load_ps(nzs + lane);
                    __m256 ux = _mm256_mul_ps(e0, nx);
                    ux = _mm256_add_ps(ux, _mm256_mul_ps(e4, ny));
                    ux = _mm256_add_ps(ux, _mm256_mul_ps(e8, nz));
                    __m256 uy = _mm256_mul_ps(e1, nx);
                    uy = _mm256_add_ps(uy, _mm256_mul_ps(e5, ny));
                    uy = _mm256_add_ps(uy, _mm256_mul_ps(e9, nz));
                    __m256 uz = _mm256_mul_ps(e2, nx);
                    uz = _mm256_add_ps(uz, _mm256_mul_ps(e6, ny));
                    uz = _mm256_add_ps(uz, _mm256_mul_ps(e10, nz));
                    const Quadruples n = Interleave(ux, uy, uz);
                    float* normalAt = normalProducts + 4 * static_cast<std::size_t>(lane);
                    for (int k = 0; k < 4; ++k) _mm256_store_ps(normalAt + 8 * k, n.lanes[k]);
                }
            }
        }
        const std::uint32_t b0 = static_cast<std::uint32_t>(b) * kBlockVertices;
        const std::uint32_t b1 = count - b0 < kBlockVertices ? count : b0 + kBlockVertices;
        for (std::uint32_t i = b0; i < b1; ++i) {
            const unsigned used = influenceCount[i];
            if (used == kInSharedSet) continue;
            float* at = out + 3 * static_cast<std::size_t>(i);
            const std::uint16_t* r = records + 4 * static_cast<std::size_t>(i);
            if constexpr (kNormals) {
                float* normalAt = normals + 3 * static_cast<std::size_t>(i);
                if (!used) {
                    SkinInto(joints, vertices[i], at);
                    SkinNormalInto(joints, skin.rest, vertices[i], normalAt);
                    continue;
                }
                __m128 sum = _mm_setzero_ps(), normal = _mm_setzero_ps();
                auto add = [&](unsigned k) {
                    const std::size_t product = 4 * static_cast<std::size_t>(r[k]);
                    sum = _mm_add_ps(sum, _mm_load_ps(products + product));
                    normal = _mm_add_ps(normal, _mm_load_ps(normalProducts + product));
                };
                if (used == kMaxInfluences) {
                    add(0);
                    add(1);
                    add(2);
                    add(3);
                } else {
                    for (unsigned k = 0; k < used; ++k) add(k);
                }
                _mm_storel_pi(reinterpret_cast<__m64*>(at), sum);
                _mm_store_ss(at + 2, _mm_movehl_ps(sum, sum));
                _mm_storel_pi(reinterpret_cast<__m64*>(normalAt), normal);
                _mm_store_ss(normalAt + 2, _mm_movehl_ps(normal, normal));
            } else {
                if (!used) {
                    SkinInto(joints, vertices[i], at);
                    continue;
                }
                __m128 sum = _mm_setzero_ps();
                if (used == kMaxInfluences) {
                    sum = _mm_add_ps(sum, _mm_load_ps(products + 4 * static_cast<std::size_t>(r[0])));
                    sum = _mm_add_ps(sum, _mm_load_ps(products + 4 * static_cast<std::size_t>(r[1])));
                    sum = _mm_add_ps(sum, _mm_load_ps(products + 4 * static_cast<std::size_t>(r[2])));
                    sum = _mm_add_ps(sum, _mm_load_ps(products + 4 * static_cast<std::size_t>(r[3])));
                } else {
                    for (unsigned k = 0; k < used; ++k)
                        sum = _mm_add_ps(sum, _mm_load_ps(products + 4 * static_cast<std::size_t>(r[k])));
                }
                _mm_storel_pi(reinterpret_cast<__m64*>(at), sum);
                _mm_store_ss(at + 2, _mm_movehl_ps(sum, sum));
            }
        }
    }
}
#endif

}  // namespace

void SkinVertices(const CZelvansModelAnimated& model, std::uint32_t count, float* out, float* normals) {
    const PackedJoints joints(model);
    if (normals) {
        RestRotations rest;
        RestRotationsOf(model, rest);
        for (std::uint32_t i = 0; i < count; ++i)
            SkinNormalInto(joints, rest, model.vertices[i], normals + 3 * static_cast<std::size_t>(i));
    }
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

SkinCopy::SkinCopy() = default;
SkinCopy::~SkinCopy() = default;

void SkinCopy::Release() {
    skin_.reset();
}

void SkinVertices(const CZelvansModelAnimated& model, SkinCopy& copy, float* out, float* normals) {
#if ZELVANER_SKIN_AVX
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && model.vertices) {
        const std::uint64_t edits = zelvans::SkinEditCount();
        if (!copy.skin_) copy.skin_.reset(new (std::nothrow) TransposedSkin);
        TransposedSkin* skin = copy.skin_.get();
        const PackedJoints joints(model);
        if (skin && !skin->IsCopyOf(model, joints, edits)) {
            RestRotations rest;
            RestRotationsOf(model, rest);
            if (!skin->Build(model.vertices, model.numVertices, joints, rest, edits)) skin = nullptr;
        }
        if (skin) {
            if (normals)
                SkinTransposedAvx2<true>(joints, *skin, out, normals);
            else
                SkinTransposedAvx2<false>(joints, *skin, out, nullptr);
            return;
        }
    }
#else
    static_cast<void>(copy);  // without the wide kernel there is nothing to copy for
#endif
    SkinVertices(model, model.numVertices, out, normals);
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
            entry.normals.reset(entry.positions ? new (std::nothrow) float[floats] : nullptr);
            entry.capacity = entry.positions && entry.normals ? floats : 0;
            if (!entry.capacity) continue;
        }
        SkinVertices(animated, entry.copy, entry.positions.get(), entry.normals.get());
        entry.model = &animated;
    }
}

const float* SkinnedPositions(unsigned slot, const CZelvansModelAnimated* model) {
    if (slot >= MAX_MODELS || !model || g_scratch[slot].model != model) return nullptr;
    return g_scratch[slot].positions.get();
}

const float* SkinnedNormals(unsigned slot, const CZelvansModelAnimated* model) {
    if (slot >= MAX_MODELS || !model || g_scratch[slot].model != model) return nullptr;
    return g_scratch[slot].normals.get();
}

void ReleaseSkinningScratch() {
    for (SkinnedModel& entry : g_scratch) {
        entry.model = nullptr;
        entry.positions.reset();
        entry.normals.reset();
        entry.capacity = 0;
        entry.copy.Release();
    }
}

}  // namespace zelvaner
