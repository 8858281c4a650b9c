// Generated .ZVM fixtures: a small skinned model with every section filled,
// and helpers to turn a model into file bytes.
#pragma once

#include <zelvans/joint.h>
#include <zelvans/model.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/zvm_reader.h"

namespace zelvans::testing {

// Three joints (root, spine, head), five vertices (one unskinned, one with two
// influences), three triangles, two groups (the second without material
// indices), two materials. Joints are set up, so the bind pose exists.
inline CZelvansModelAnimated* NewZvmFixture() {
    // The caller owns the returned model and deletes it.
    auto* model = new CZelvansModelAnimated();
    std::strcpy(model->name, "fighter");
    model->flags = 0x11;
    model->height = 1.75f;
    const char* names[3] = {"root", "spine", "head"};
    for (unsigned j = 0; j < 3; ++j) {
        CZelvansJoint* joint = nullptr;
        // The root gets parent 255 and each later joint the one before it, which makes the chain
        // root, spine, head.
        model->AddNewJoint(&joint, j == 0 ? 255 : j - 1);
        std::strcpy(joint->name, names[j]);
        joint->translation[1].initial = 0.5f * static_cast<float>(j);
        joint->rotation[0].initial = 0.1f * static_cast<float>(j);
        joint->rotation[2].maxAngle = 1.0f;
        joint->rotation[2].minAngle = -1.0f;
        // The joints get different values here (orders 2..4, bytes 40..42), so these fields are
        // filled with non-default values in the encoded bytes.
        joint->rotationOrder = static_cast<std::uint8_t>(j + 2);
        joint->reservedByte = static_cast<std::uint8_t>(40 + j);
        joint->reserved = 7;
        // Root lists spine as its child and spine lists head. Head has none.
        if (j < 2) {
            joint->numChildren = 1;
            joint->children[0] = static_cast<std::uint8_t>(j + 1);
        }
    }
    model->numVertices = 5;
    model->vertices = new AnimatedVertex[5];
    for (std::uint32_t i = 0; i < 5; ++i) {
        AnimatedVertex& v = model->vertices[i];
        v.flags = 1 + i;
        v.referenceCount = static_cast<std::uint8_t>(i);
        v.location[0] = 0.25f * static_cast<float>(i);
        v.location[1] = 0.3f * static_cast<float>(i) - 0.2f;
        v.location[2] = -0.1f * static_cast<float>(i);
        v.normal[1] = 1.0f;
        v.u = 0.1f * static_cast<float>(i);
        v.v = 1.0f - 0.1f * static_cast<float>(i);
        v.selected = i == 2 ? 1 : 0;
        // Vertex 4 has no joint. Vertices 0..3 go to joints 0, 1, 2, 0 (i % 3), each with one
        // full-weight influence.
        v.jointIndex = i == 4 ? NO_INDEX : static_cast<std::uint8_t>(i % 3);
        if (v.jointIndex != NO_INDEX) {
            v.numInfluences = 1;
            v.influences[0].weight = 1.0f;
            v.influences[0].jointIndex = v.jointIndex;
        }
    }
    // Vertex 3 (joint 0 from i % 3) gets a second influence on joint 2, and the weights 0.75 +
    // 0.25 add up to 1.
    model->vertices[3].numInfluences = 2;
    model->vertices[3].influences[0].weight = 0.75f;
    model->vertices[3].influences[1].weight = 0.25f;
    model->vertices[3].influences[1].jointIndex = 2;

    model->numTriangles = 3;
    model->triangles = new Triangle[3];
    for (std::uint32_t t = 0; t < 3; ++t) {
        model->triangles[t].numIndices = 3;
        // Triangle t uses vertices t, t+1 and t+2, so the highest index is 4, which still lies
        // within the five vertices.
        model->triangles[t].indices[0] = t;
        model->triangles[t].indices[1] = t + 1;
        model->triangles[t].indices[2] = t + 2;
        model->triangles[t].reserved = static_cast<std::uint8_t>(t);
    }
    // Only the last triangle's flags are set to 0.
    model->triangles[2].flags = 0;

    model->numGroups = 2;
    model->groups = new Group[2];
    std::strcpy(model->groups[0].name, "body");
    model->groups[0].numTriangles = 2;
    model->groups[0].triangleIndices = new std::uint32_t[2]{0, 1};
    model->groups[0].numMaterialIndices = 2;
    // The second material index is 255 rather than an index into the two materials.
    model->groups[0].materialIndices = new std::uint8_t[2]{1, 255};
    model->groups[0].reserved = 3;
    model->groups[0].numVertices = 4;
    std::strcpy(model->groups[1].name, "head");
    model->groups[1].numTriangles = 1;
    model->groups[1].triangleIndices = new std::uint32_t[1]{2};

    model->numMaterials = 2;
    model->materials = new Material[2];
    std::strcpy(model->materials[0].name, "skin");
    model->materials[0].diffuse.SetValue(0.8f, 0.6f, 0.5f, 1.0f);
    model->materials[0].shininess = 0.25f;
    model->materials[0].textureId = -1;
    std::strcpy(model->materials[1].name, "cloth");
    model->materials[1].materialFlags = 1;
    model->materials[1].emissive.SetValue(0.1f, 0.2f, 0.3f, 0.4f);
    std::strcpy(model->materials[1].textureFile, "textures/cloth.bmp");
    model->materials[1].textureId = 5;

    // Both calls come after the joints and vertices are fully filled in: InitJoints builds the
    // bind pose from the joint values, and the box is built from the vertex positions.
    model->InitJoints(0);
    model->BuildBoundingBox();
    return model;
}

// The bytes the model file writer produces for `model` (with its changes to
// the joints).
inline std::vector<std::uint8_t> EncodeToBytes(CZelvansModelAnimated& model) {
    // The buffer is sized with ZvmEncodedSize, so EncodeZvm fills it exactly.
    std::vector<std::uint8_t> bytes(ZvmEncodedSize(model));
    EncodeZvm(model, bytes.data());
    return bytes;
}

inline std::vector<std::uint8_t> FixtureBytes() {
    // Builds the fixture, encodes it, then frees it, so the caller gets only the bytes.
    CZelvansModelAnimated* model = NewZvmFixture();
    std::vector<std::uint8_t> bytes = EncodeToBytes(*model);
    delete model;
    return bytes;
}

}  // namespace zelvans::testing
