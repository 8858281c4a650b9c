// Skinning of animated models for drawing.
//
// Each frame every vertex of every animated model is skinned once into a
// scratch buffer that the renderer owns; the drawing then takes each triangle
// corner's position and normal from there. The values are exactly those of
// skinning the vertex anew at every corner (SkinVertexAtCorner,
// SkinNormalAtCorner), only computed once.
#pragma once

#include <cstdint>
#include <memory>

#include <zelvans/model.h>

class CZelvansWorld;

namespace zelvaner {

// Skinned position of one vertex: its location when not skinned (joint index
// 255), else the weighted sum of its influences' offsets transformed by the
// joints' finalMatrix, from (0, 0, 0). Influences beyond four add nothing; a
// vertex with an influence naming no joint of the model (skin kept from
// another skeleton) is drawn at its location.
void SkinVertexAtCorner(const CZelvansModelAnimated& model, const AnimatedVertex& vertex, float out[3]);

// The rotation of each joint's rest pose, the pose the skin's offsets were
// taken in (from the joints' initial angles), three rows of three; the
// identity for slots without a joint.
struct RestRotations {
    float rows[MAX_JOINTS][9];
};
void RestRotationsOf(const CZelvansModelAnimated& model, RestRotations& out);

// Skinned normal of one vertex: the stored normal when the vertex is not
// skinned or names a joint the model lacks; else the stored normal taken into
// each influence's joint axes at rest (as its offset is), weighted, turned by
// the rotation rows of the joint's finalMatrix and summed. It is not made
// unit length: the drawing renormalises, as it must for any blend.
void SkinNormalAtCorner(const CZelvansModelAnimated& model, const RestRotations& rest,
                        const AnimatedVertex& vertex, float out[3]);

// Skins the model's first `count` vertices into out[3 * count], and their
// normals into normals[3 * count] unless that is null.
void SkinVertices(const CZelvansModelAnimated& model, std::uint32_t count, float* out,
                  float* normals = nullptr);

struct TransposedSkin;

// The renderer's own copy of what skinning a model reads (offsets, weights,
// joint indices, and the normals in the joints' axes at rest), laid out for
// wide registers. It is made on first use and made again when the model's
// vertex array or count changes or any model's skin offsets are derived anew
// (InitJoints): normals or rest angles changed in between show from then on.
class SkinCopy {
public:
    SkinCopy();
    ~SkinCopy();
    SkinCopy(const SkinCopy&) = delete;
    SkinCopy& operator=(const SkinCopy&) = delete;
    // Frees the copy; the next use makes it again.
    void Release();

private:
    friend void SkinVertices(const CZelvansModelAnimated& model, SkinCopy& copy, float* out, float* normals);
    std::unique_ptr<TransposedSkin> skin_;
};

// Skins all the model's vertices into out[3 * numVertices] (and normals, unless
// null) from the copy, making it first when it is not current: the same
// values, to the bit, as SkinVertices above.
void SkinVertices(const CZelvansModelAnimated& model, SkinCopy& copy, float* out, float* normals = nullptr);

// Skins every animated model of the world into the scratch buffers.
void SkinWorld(const CZelvansWorld& world);
// Positions of the model in world slot `slot` skinned by the last SkinWorld,
// three floats per vertex; null when that slot held another model or no
// memory could be had.
const float* SkinnedPositions(unsigned slot, const CZelvansModelAnimated* model);
// Their normals, likewise.
const float* SkinnedNormals(unsigned slot, const CZelvansModelAnimated* model);
// Frees the scratch buffers.
void ReleaseSkinningScratch();

}  // namespace zelvaner
