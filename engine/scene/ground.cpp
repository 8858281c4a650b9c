#include <zelvans/ground.h>

#include <cmath>
#include <new>

#include <zelvans/model_names.h>
#include <zelvans/result.h>

#include "formats/names.h"
#include "scene/generated_mesh.h"

namespace zelvans {

Material* NewTextureMaterial(const char* textureFile) {
    Material* material = new (std::nothrow) Material;
    if (material) CopyName(material->textureFile, sizeof material->textureFile, textureFile);
    return material;
}

namespace {

// Drops the mesh of a static model so it can be built again (or left empty
// after a failure). The material is a single record in a static model.
void ReleaseStaticMesh(CZelvansModelStatic& model) {
    delete[] model.vertices;
    model.vertices = nullptr;
    delete[] model.triangles;
    model.triangles = nullptr;
    delete model.materials;
    model.materials = nullptr;
    model.numVertices = 0;
    model.numTriangles = 0;
    model.numMaterials = 0;
}

// Adds 1.0 to the smaller of two texture coordinates that lie further apart
// than the threshold, so the texture does not run backwards across the seam.
void Unwrap(float& a, float& b, float threshold) {
    if (a - b > threshold) b += 1.0f;
    if (b - a > threshold) a += 1.0f;
}

}  // namespace

}  // namespace zelvans

unsigned long CZelvansGround::BuildFlatGround(float width, float depth, unsigned n, const char* textureFile) {
    zelvans::ReleaseStaticMesh(*this);
    zelvans::CopyName(name, sizeof name, GROUND_MODEL_NAME);
    const std::uint64_t side = static_cast<std::uint64_t>(n) + 1;
    const std::uint64_t triangleCount = 2ull * n * n;
    if (n == 0 || side * side > zelvans::kMaxGeneratedElements ||
        triangleCount > zelvans::kMaxGeneratedElements)
        return ZELVANS_FAIL;

    vertices = new (std::nothrow) Vertex[side * side];
    triangles = new (std::nothrow) Triangle[triangleCount];
    materials = zelvans::NewTextureMaterial(textureFile);
    if (!vertices || !triangles || !materials) {
        zelvans::ReleaseStaticMesh(*this);
        return ZELVANS_FAIL;
    }
    numVertices = static_cast<std::uint32_t>(side * side);
    numTriangles = static_cast<std::uint32_t>(triangleCount);
    numMaterials = 1;

    const float stepX = width / (static_cast<float>(n) * 0.5f);
    const float stepZ = depth / (static_cast<float>(n) * 0.5f);
    for (unsigned i = 0; i <= n; ++i) {
        for (unsigned j = 0; j <= n; ++j) {
            Vertex& v = vertices[i * side + j];
            v.location[0] = -width + static_cast<float>(i) * stepX;
            v.location[1] = 0.0f;
            v.location[2] = -depth + static_cast<float>(j) * stepZ;
            // Whole-number coordinates repeat the texture once per cell.
            v.u = static_cast<float>(i);
            v.v = static_cast<float>(j);
        }
    }
    std::uint32_t t = 0;
    const auto add = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        Triangle& tri = triangles[t++];
        tri.numIndices = 3;
        tri.indices[0] = a;
        tri.indices[1] = b;
        tri.indices[2] = c;
    };
    for (std::uint32_t r = 0; r < n; ++r) {
        for (std::uint32_t c = 0; c < n; ++c) {
            const std::uint32_t a = r * (n + 1) + c;
            add(a, a + n + 2, a + n + 1);
            add(a, a + 1, a + n + 2);
        }
    }
    return ZELVANS_OK;
}

unsigned long CZelvansSkyDome::BuildSkyDome(float radius, unsigned a, unsigned b, const char* textureFile) {
    zelvans::ReleaseStaticMesh(*this);
    zelvans::CopyName(name, sizeof name, SKY_DOME_MODEL_NAME);
    // b / 2 whole rings of 2a steps, four vertices a step: 4ab for an even b.
    // An odd b has no room for a half ring, so the strip holds exactly the
    // vertices the rings make (none left at the origin to spike the dome).
    const std::uint64_t count = 8ull * a * (b / 2);
    if (count == 0 || count > zelvans::kMaxGeneratedElements) return ZELVANS_FAIL;

    vertices = new (std::nothrow) Vertex[count];
    materials = zelvans::NewTextureMaterial(textureFile);
    if (!vertices || !materials) {
        zelvans::ReleaseStaticMesh(*this);
        return ZELVANS_FAIL;
    }
    numVertices = static_cast<std::uint32_t>(count);
    // Drawn as one strip; there is no triangle array.
    numTriangles = numVertices - 2;
    numMaterials = 1;

    const double pi = 3.14159265358979323846;
    const double r = radius;
    const double dPhi = pi / b;
    const double dTheta = pi / a;
    std::uint32_t appended = 0;
    const auto append = [&](double phi, double theta) {
        if (appended >= numVertices) return;
        Vertex& v = vertices[appended++];
        v.location[0] = static_cast<float>(r * std::sin(phi) * std::cos(theta));
        v.location[1] = static_cast<float>(r * std::cos(phi));
        v.location[2] = static_cast<float>(r * std::sin(phi) * std::sin(theta));
        Vector n(v.location[0], v.location[1], v.location[2], 0.0f);
        n.Normalize();
        v.normal[0] = n.x;
        v.normal[1] = n.y;
        v.normal[2] = n.z;
        v.u = static_cast<float>(std::atan2(static_cast<double>(n.x), static_cast<double>(n.z)) * 0.15915494 +
                                 0.5);
        v.v = static_cast<float>(std::asin(static_cast<double>(n.y)) * 0.31830988 * 2.0);
    };
    // Ring k and step j are counted, not found by adding up angles: summed
    // steps of pi/a drift past 2pi - pi/a for some a (8 and 16 among them),
    // which would drop the last step of every ring and leave the strip's
    // tail at the origin.
    const unsigned rings = b / 2;
    const unsigned steps = 2 * a;
    for (unsigned k = 0; k < rings; ++k) {
        const double phi = k * dPhi;
        for (unsigned j = 0; j < steps; ++j) {
            const double theta = j * dTheta;
            append(phi, theta);
            append(phi + dPhi, theta);
            append(phi, theta + dTheta);
            append(phi + dPhi, theta + dTheta);
        }
    }
    for (std::uint32_t i = 0; i + 2 < appended; ++i) {
        Vertex& v0 = vertices[i];
        Vertex& v1 = vertices[i + 1];
        Vertex& v2 = vertices[i + 2];
        zelvans::Unwrap(v0.u, v1.u, 0.9f);
        zelvans::Unwrap(v0.u, v2.u, 0.9f);
        zelvans::Unwrap(v1.u, v2.u, 0.9f);
        zelvans::Unwrap(v0.v, v1.v, 0.8f);
        zelvans::Unwrap(v0.v, v2.v, 0.8f);
        zelvans::Unwrap(v1.v, v2.v, 0.8f);
    }
    return ZELVANS_OK;
}
