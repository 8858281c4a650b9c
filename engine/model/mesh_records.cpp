/*
 * Default constructors for the mesh records a model holds, so every field has a known value before
 * a reader or importer fills it in.
 */
#include <zelvans/model.h>

#include <cstring>

Vertex::Vertex() : flags(1), referenceCount(0), location{0, 0, 0}, normal{0, 0, 0}, u(0.0f), v(0.0f) {}

// Influences are zeroed too, so a saved file never carries stale memory.
AnimatedVertex::AnimatedVertex() : jointIndex(NO_INDEX), selected(0), numInfluences(0) {
    for (VertexInfluence& influence : influences) {
        influence.weight = 0.0f;
        influence.jointIndex = 0;
        influence.offset[0] = influence.offset[1] = influence.offset[2] = 0.0f;
    }
}

Triangle::Triangle() : flags(1), numIndices(0), indices{0, 0, 0}, reserved(0) {}

Group::Group()
    : reserved(0),
      numVertices(0),
      numTriangles(0),
      triangleIndices(nullptr),
      materialIndices(nullptr),
      numMaterialIndices(0) {
    // Zeroing the whole array, not just the first byte, leaves the bytes after any name written
    // later free of leftovers.
    std::memset(name, 0, sizeof name);
}

Material::Material() : materialFlags(0), shininess(0.0f), textureId(0) {
    std::memset(name, 0, sizeof name);
    std::memset(textureFile, 0, sizeof textureFile);
}
