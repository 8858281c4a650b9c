/*
 * Builds and tears down the three model kinds (static, dynamic and animated), which share a base
 * record of counts, mesh arrays, name and position. The base constructor zeroes that record and
 * its destructor is defaulted. Each derived destructor frees its own vertex array, calls the
 * shared helper for triangles and groups, then frees its materials. The animated model also owns
 * its joints, its animations and its oriented boxes; the last two are released through hooks that
 * the animation code supplies. CalculateNormals rebuilds the animated model's vertex normals from
 * its current triangle list.
 */
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/timer.h>

#include <cstring>
#include <new>

#include "model/model_hooks.h"

namespace {

// Releases the mesh arrays every model kind owns apart from its vertices.
void ReleaseTrianglesAndGroups(CZelvansModel& model) {
    delete[] model.triangles;
    model.triangles = nullptr;
    // Each group's index arrays are reached through the groups array, so they are freed before it;
    // a null groups array skips the loop whatever numGroups says.
    if (model.groups) {
        for (unsigned g = 0; g < model.numGroups; ++g) {
            delete[] model.groups[g].triangleIndices;
            delete[] model.groups[g].materialIndices;
        }
    }
    delete[] model.groups;
    model.groups = nullptr;
}

}  // namespace

CZelvansModel::CZelvansModel()
    : flags(0),
      numVertices(0),
      numTriangles(0),
      numGroups(0),
      numMaterials(0),
      triangles(nullptr),
      groups(nullptr),
      materials(nullptr),
      kind(MODEL_KIND_STATIC) {
    std::memset(name, 0, sizeof name);
    position.SetLocation(0.0f, 0.0f, 0.0f);
}

CZelvansModel::~CZelvansModel() = default;

void CZelvansModel::Translate(float* p) {
    position.SetLocation(p);
}

void CZelvansModel::Translate(float x, float y, float z) {
    position.SetLocation(x, y, z);
}

CZelvansModelStatic::CZelvansModelStatic() : vertices(nullptr), displayList(0) {
    kind = MODEL_KIND_STATIC;
}

CZelvansModelStatic::~CZelvansModelStatic() {
    delete[] vertices;
    vertices = nullptr;
    ReleaseTrianglesAndGroups(*this);
    delete materials;  // a single record in a static model
    materials = nullptr;
}

CZelvansModelDynamic::CZelvansModelDynamic() : vertices(nullptr), timer(nullptr) {
    kind = MODEL_KIND_DYNAMIC;
}

CZelvansModelDynamic::~CZelvansModelDynamic() {
    delete[] static_cast<unsigned char*>(vertices);
    vertices = nullptr;
    ReleaseTrianglesAndGroups(*this);
    delete[] materials;
    materials = nullptr;
}

// Nothing in this file sets timer, so these three calls do nothing until other code attaches one.
void CZelvansModelDynamic::ResetTimer() {
    if (timer) timer->Reset();
}

void CZelvansModelDynamic::PauseTimer() {
    if (timer) timer->Pause();
}

void CZelvansModelDynamic::UnpauseTimer() {
    if (timer) timer->UnPause();
}

CZelvansModelAnimated::CZelvansModelAnimated()
    : scale(1.0f),
      height(0.0f),
      jointScale(1.0f),
      numJoints(0),
      vertices(nullptr),
      bindPoseVertices(nullptr),
      joints{},
      timer(nullptr),
      numAnimations(0),
      currentAnimation(NO_INDEX),
      animations{},
      timeScale(1.0f),
      numOBBs(0),
      obbs{} {
    kind = MODEL_KIND_ANIMATED;
}

CZelvansModelAnimated::~CZelvansModelAnimated() {
    delete[] vertices;
    vertices = nullptr;
    delete[] bindPoseVertices;
    bindPoseVertices = nullptr;
    ReleaseTrianglesAndGroups(*this);
    delete[] materials;
    materials = nullptr;
    // Clamping numJoints keeps a count above MAX_JOINTS from indexing past the joints array.
    const unsigned jointCount = numJoints < MAX_JOINTS ? numJoints : MAX_JOINTS;
    for (unsigned j = 0; j < jointCount; ++j) {
        delete joints[j];
        joints[j] = nullptr;
    }
    // Every slot, not just the first numAnimations / numOBBs: removal may
    // leave gaps, and a missed entry would leak.
    for (CZelvansAnimationData*& animation : animations) {
        if (animation) zelvans::DestroyAnimation(animation);
        animation = nullptr;
    }
    for (CZelvansOBB*& box : obbs) {
        if (box) zelvans::DestroyOBB(box);
        box = nullptr;
    }
}

// Face normals, each of weight 1, summed per vertex and made unit length.
// Triangles that name a vertex outside the array are skipped.
void CZelvansModelAnimated::CalculateNormals() {
    if (!vertices || numVertices == 0) return;
    Vector* sums = new (std::nothrow) Vector[numVertices];
    // A failed allocation returns early and leaves every existing normal unchanged.
    if (!sums) return;
    for (std::uint32_t t = 0; triangles && t < numTriangles; ++t) {
        const std::uint32_t* index = triangles[t].indices;
        // This skip also keeps sums, which is sized by numVertices, from being written out of
        // range.
        if (index[0] >= numVertices || index[1] >= numVertices || index[2] >= numVertices) continue;
        const float* a = vertices[index[0]].location;
        const float* b = vertices[index[1]].location;
        const float* c = vertices[index[2]].location;
        const Vector p0(a[0], a[1], a[2], 0.0f);
        const Vector p1(b[0], b[1], b[2], 0.0f);
        const Vector p2(c[0], c[1], c[2], 0.0f);
        // e0 = p0 - p1 and e1 = p1 - p2; their cross product is the face normal, normalised so
        // that large and small triangles add equally.
        Vector e0 = p0;
        e0 -= p1;
        Vector e1 = p1;
        e1 -= p2;
        Vector n;
        e0.Cross(e1, &n);
        n.Normalize();
        for (int k = 0; k < 3; ++k) sums[index[k]] += n;
    }
    // Every vertex is rewritten here, including vertices that no kept triangle uses.
    for (std::uint32_t i = 0; i < numVertices; ++i) {
        sums[i].Normalize();
        vertices[i].normal[0] = sums[i].x;
        vertices[i].normal[1] = sums[i].y;
        vertices[i].normal[2] = sums[i].z;
    }
    delete[] sums;
}
