#include "formats/import_3ds.h"
#include "formats/file_bytes.h"

#include <zelvans/model.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "formats/byte_reader.h"
#include "formats/corner_split.h"

namespace zelvans {

namespace {

// Chunk identifiers the import reads.
constexpr std::uint16_t kMain = 0x4D4D;
constexpr std::uint16_t kEditor = 0x3D3D;
constexpr std::uint16_t kObject = 0x4000;
constexpr std::uint16_t kTriMesh = 0x4100;
constexpr std::uint16_t kVertexList = 0x4110;
constexpr std::uint16_t kFaceList = 0x4120;
constexpr std::uint16_t kFaceMaterial = 0x4130;
constexpr std::uint16_t kTexCoords = 0x4140;
constexpr std::uint16_t kSmoothGroups = 0x4150;
constexpr std::uint16_t kMeshMatrix = 0x4160;
constexpr std::uint16_t kMaterial = 0xAFFF;
constexpr std::uint16_t kMaterialName = 0xA000;
constexpr std::uint16_t kAmbient = 0xA010;
constexpr std::uint16_t kDiffuse = 0xA020;
constexpr std::uint16_t kSpecular = 0xA030;
constexpr std::uint16_t kShininess = 0xA040;
constexpr std::uint16_t kTextureMap = 0xA200;
constexpr std::uint16_t kMapFile = 0xA300;
constexpr std::uint16_t kColorFloat = 0x0010;
constexpr std::uint16_t kColorByte = 0x0011;
constexpr std::uint16_t kLinearColorByte = 0x0012;
constexpr std::uint16_t kLinearColorFloat = 0x0013;
constexpr std::uint16_t kPercentInt = 0x0030;
constexpr std::uint16_t kPercentFloat = 0x0031;

constexpr std::size_t kChunkHeader = 6;
constexpr std::size_t kGroupNameLength = 10;
constexpr std::size_t kMatrixBytes = 48;  // three axes and an origin

// A byte range of the file; every read checks the bytes left.
struct Span {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Walks the chunks inside a span, one level deep.
class ChunkWalker {
public:
    explicit ChunkWalker(Span span) : in_(span.data, span.size) {}

    // Next chunk: its id and payload. False at the end; sets *bad when a
    // header or length does not fit.
    bool Next(std::uint16_t* id, Span* payload, bool* bad) {
        if (in_.ok() && in_.remaining() == 0) return false;
        const std::uint8_t* header = in_.Take(kChunkHeader);
        const std::uint32_t length = header ? LoadU32(header + 2) : 0;
        const std::uint8_t* body = length >= kChunkHeader ? in_.Take(length - kChunkHeader) : nullptr;
        if (!body) {
            *bad = true;
            return false;
        }
        *id = LoadU16(header);
        payload->data = body;
        payload->size = length - kChunkHeader;
        return true;
    }

private:
    ByteReader in_;
};

// A zero-terminated string at the start of a span; false when the span has
// no terminator. *used counts the terminator.
bool ReadCString(Span span, Span* text, std::size_t* used) {
    const void* end = std::memchr(span.data, 0, span.size);
    if (!end) return false;
    text->data = span.data;
    text->size = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - span.data);
    *used = text->size + 1;
    return true;
}

bool SameText(Span a, Span b) {
    return a.size == b.size && (a.size == 0 || std::memcmp(a.data, b.data, a.size) == 0);
}

void CopyText(char* field, std::size_t capacity, Span text, std::size_t maxLength) {
    std::memset(field, 0, capacity);
    std::size_t n = text.size < maxLength ? text.size : maxLength;
    if (n > capacity - 1) n = capacity - 1;
    if (n) std::memcpy(field, text.data, n);
}

// One per-face material list: the material's name and the faces it covers
// (2 bytes each; a list longer than its chunk keeps the faces present).
struct FaceMaterialList {
    Span name;
    Span faces;
    std::uint32_t numFaces = 0;
};

struct MeshRecord {
    Span name;
    Span vertices;  // 12 bytes per vertex
    std::uint32_t numVertices = 0;
    Span texCoords;  // 8 bytes per vertex, possibly fewer than the vertices
    std::uint32_t numTexCoords = 0;
    Span faces;  // 8 bytes per face
    std::uint32_t numFaces = 0;
    Span smoothGroups;                     // 4 bytes per face, or empty
    const std::uint8_t* matrix = nullptr;  // 12 floats, or null
    std::vector<FaceMaterialList> materialLists;
    bool hasVertexList = false;
    bool hasFaceList = false;
    bool hasTexCoords = false;
};

struct MaterialRecord {
    Span name;
    bool hasName = false;
    Span textureFile;  // empty: no texture map
    float ambient[3] = {0, 0, 0};
    float diffuse[3] = {0, 0, 0};
    float specular[3] = {0, 0, 0};
    float shininess = 0.0f;
};

struct SceneRecords {
    MeshRecord meshes[kMax3dsMeshes];
    unsigned numMeshes = 0;
    MaterialRecord materials[kMax3dsMaterials];
    unsigned numMaterials = 0;
};

// A colour chunk's subchunks: 8-bit or float, linear (gamma-corrected)
// values winning over the plain ones when both are there.
ReaderStatus ReadColor(Span span, float (&out)[3]) {
    ChunkWalker walker(span);
    std::uint16_t id;
    Span payload;
    bool bad = false;
    bool haveLinear = false;
    while (walker.Next(&id, &payload, &bad)) {
        const bool linear = id == kLinearColorByte || id == kLinearColorFloat;
        if (id == kColorFloat || id == kLinearColorFloat) {
            if (payload.size < 12) return ReaderStatus::kTruncated;
            if (haveLinear && !linear) continue;
            for (int i = 0; i < 3; ++i) out[i] = LoadF32(payload.data + 4 * i);
        } else if (id == kColorByte || id == kLinearColorByte) {
            if (payload.size < 3) return ReaderStatus::kTruncated;
            if (haveLinear && !linear) continue;
            for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(payload.data[i]) / 255.0f;
        } else {
            continue;
        }
        haveLinear = haveLinear || linear;
    }
    return bad ? ReaderStatus::kTruncated : ReaderStatus::kOk;
}

// Shininess as a fraction: the file stores a percentage.
ReaderStatus ReadPercentage(Span span, float* out) {
    ChunkWalker walker(span);
    std::uint16_t id;
    Span payload;
    bool bad = false;
    while (walker.Next(&id, &payload, &bad)) {
        if (id == kPercentInt) {
            if (payload.size < 2) return ReaderStatus::kTruncated;
            *out = static_cast<float>(static_cast<std::int16_t>(LoadU16(payload.data))) / 100.0f;
        } else if (id == kPercentFloat) {
            if (payload.size < 4) return ReaderStatus::kTruncated;
            *out = LoadF32(payload.data) / 100.0f;
        }
    }
    return bad ? ReaderStatus::kTruncated : ReaderStatus::kOk;
}

// The texture map's file name. A malformed map is only ignored: the map is
// an extra, and the material reads without it.
void ReadTextureMap(Span span, MaterialRecord* material) {
    ChunkWalker walker(span);
    std::uint16_t id;
    Span payload;
    bool bad = false;
    while (walker.Next(&id, &payload, &bad)) {
        std::size_t used;
        Span name;
        if (id == kMapFile && ReadCString(payload, &name, &used)) {
            material->textureFile = name;
            return;
        }
    }
}

ReaderStatus ReadMaterial(Span span, MaterialRecord* material) {
    ChunkWalker walker(span);
    std::uint16_t id;
    Span payload;
    bool bad = false;
    while (walker.Next(&id, &payload, &bad)) {
        ReaderStatus error = ReaderStatus::kOk;
        if (id == kMaterialName && !material->hasName) {
            std::size_t used;
            if (!ReadCString(payload, &material->name, &used)) return ReaderStatus::kTruncated;
            material->hasName = true;
        } else if (id == kAmbient) {
            error = ReadColor(payload, material->ambient);
        } else if (id == kDiffuse) {
            error = ReadColor(payload, material->diffuse);
        } else if (id == kSpecular) {
            error = ReadColor(payload, material->specular);
        } else if (id == kShininess) {
            error = ReadPercentage(payload, &material->shininess);
        } else if (id == kTextureMap) {
            ReadTextureMap(payload, material);
        }
        if (error != ReaderStatus::kOk) return error;
    }
    return bad ? ReaderStatus::kTruncated : ReaderStatus::kOk;
}

// The face list: the faces, then subchunks of which the material
// assignments count.
ReaderStatus ReadFaceList(Span span, MeshRecord* mesh) {
    if (span.size < 2) return ReaderStatus::kTruncated;
    const std::uint32_t count = LoadU16(span.data);
    const std::size_t bytes = std::size_t{count} * 8;
    if (bytes > span.size - 2) return ReaderStatus::kTruncated;
    mesh->faces = Span{span.data + 2, bytes};
    mesh->numFaces = count;
    mesh->hasFaceList = true;

    ChunkWalker walker(Span{span.data + 2 + bytes, span.size - 2 - bytes});
    std::uint16_t id;
    Span payload;
    bool bad = false;
    while (walker.Next(&id, &payload, &bad)) {
        if (id == kSmoothGroups) {
            // Groups for fewer faces than the mesh has are not used.
            if (payload.size / 4 >= count) mesh->smoothGroups = Span{payload.data, std::size_t{count} * 4};
            continue;
        }
        if (id != kFaceMaterial) continue;
        FaceMaterialList list;
        std::size_t used;
        if (!ReadCString(payload, &list.name, &used)) return ReaderStatus::kTruncated;
        const std::size_t left = payload.size - used;
        if (left >= 2) {
            const std::uint32_t listed = LoadU16(payload.data + used);
            const std::uint32_t present = static_cast<std::uint32_t>((left - 2) / 2);
            list.numFaces = listed < present ? listed : present;
            list.faces = Span{payload.data + used + 2, std::size_t{list.numFaces} * 2};
        }
        mesh->materialLists.push_back(list);
    }
    return bad ? ReaderStatus::kTruncated : ReaderStatus::kOk;
}

ReaderStatus ReadTriMesh(Span span, MeshRecord* mesh) {
    ChunkWalker walker(span);
    std::uint16_t id;
    Span payload;
    bool bad = false;
    while (walker.Next(&id, &payload, &bad)) {
        if (id == kVertexList && !mesh->hasVertexList) {
            if (payload.size < 2) return ReaderStatus::kTruncated;
            const std::uint32_t count = LoadU16(payload.data);
            const std::size_t bytes = std::size_t{count} * 12;
            if (bytes > payload.size - 2) return ReaderStatus::kTruncated;
            mesh->vertices = Span{payload.data + 2, bytes};
            mesh->numVertices = count;
            mesh->hasVertexList = true;
        } else if (id == kFaceList && !mesh->hasFaceList) {
            const ReaderStatus error = ReadFaceList(payload, mesh);
            if (error != ReaderStatus::kOk) return error;
        } else if (id == kTexCoords && !mesh->hasTexCoords && payload.size >= 2) {
            // Coordinates beyond the bytes present are left out, not refused.
            const std::uint32_t listed = LoadU16(payload.data);
            const std::uint32_t present = static_cast<std::uint32_t>((payload.size - 2) / 8);
            mesh->numTexCoords = listed < present ? listed : present;
            mesh->texCoords = Span{payload.data + 2, std::size_t{mesh->numTexCoords} * 8};
            mesh->hasTexCoords = true;
        } else if (id == kMeshMatrix && payload.size >= kMatrixBytes) {
            mesh->matrix = payload.data;
        }
    }
    if (bad) return ReaderStatus::kTruncated;
    // Every face must name vertices of its own mesh.
    for (std::uint32_t f = 0; f < mesh->numFaces; ++f) {
        const std::uint8_t* face = mesh->faces.data + 8 * std::size_t{f};
        for (int k = 0; k < 3; ++k) {
            if (LoadU16(face + 2 * k) >= mesh->numVertices) return ReaderStatus::kBadIndex;
        }
    }
    return ReaderStatus::kOk;
}

// A named object; only objects with a triangle mesh are mesh objects.
ReaderStatus ReadObject(Span span, SceneRecords* scene) {
    Span name;
    std::size_t used;
    if (!ReadCString(span, &name, &used)) return ReaderStatus::kTruncated;
    ChunkWalker walker(Span{span.data + used, span.size - used});
    std::uint16_t id;
    Span payload;
    bool bad = false;
    while (walker.Next(&id, &payload, &bad)) {
        if (id != kTriMesh) continue;
        if (scene->numMeshes >= kMax3dsMeshes) return ReaderStatus::kTooMany;
        MeshRecord& mesh = scene->meshes[scene->numMeshes++];
        mesh.name = name;
        // One mesh per object, as the file format has it.
        return ReadTriMesh(payload, &mesh);
    }
    return bad ? ReaderStatus::kTruncated : ReaderStatus::kOk;
}

ReaderStatus ReadEditor(Span span, SceneRecords* scene) {
    ChunkWalker walker(span);
    std::uint16_t id;
    Span payload;
    bool bad = false;
    while (walker.Next(&id, &payload, &bad)) {
        ReaderStatus error = ReaderStatus::kOk;
        if (id == kObject) {
            error = ReadObject(payload, scene);
        } else if (id == kMaterial) {
            if (scene->numMaterials >= kMax3dsMaterials) return ReaderStatus::kTooMany;
            error = ReadMaterial(payload, &scene->materials[scene->numMaterials++]);
        }
        if (error != ReaderStatus::kOk) return error;
    }
    return bad ? ReaderStatus::kTruncated : ReaderStatus::kOk;
}

ReaderStatus ReadScene(const std::uint8_t* data, std::size_t size, SceneRecords* scene) {
    if (!data || size < kChunkHeader || LoadU16(data) != kMain) return ReaderStatus::kNotThisFormat;
    ChunkWalker top(Span{data, size});
    std::uint16_t id;
    Span main;
    bool bad = false;
    if (!top.Next(&id, &main, &bad)) return ReaderStatus::kTruncated;
    ChunkWalker walker(main);
    Span payload;
    while (walker.Next(&id, &payload, &bad)) {
        if (id != kEditor) continue;
        const ReaderStatus error = ReadEditor(payload, scene);
        if (error != ReaderStatus::kOk) return error;
    }
    return bad ? ReaderStatus::kTruncated : ReaderStatus::kOk;
}

void FillMaterial(const MaterialRecord& record, Material& material) {
    CopyText(material.name, sizeof material.name, record.name, sizeof material.name - 1);
    material.ambient.SetValue(record.ambient[0], record.ambient[1], record.ambient[2], 1.0f);
    material.diffuse.SetValue(record.diffuse[0], record.diffuse[1], record.diffuse[2], 1.0f);
    material.specular.SetValue(record.specular[0], record.specular[1], record.specular[2], 1.0f);
    material.emissive.SetValue(0.0f, 0.0f, 0.0f, 1.0f);
    material.shininess = record.shininess;
    CopyText(material.textureFile, sizeof material.textureFile, record.textureFile,
             sizeof material.textureFile - 1);
}

// Index of the first material with exactly that name, or 255.
std::uint8_t FindMaterial(const SceneRecords& scene, Span name) {
    for (unsigned k = 0; k < scene.numMaterials; ++k) {
        if (SameText(scene.materials[k].name, name)) return static_cast<std::uint8_t>(k);
    }
    return NO_INDEX;
}

// How one mesh's faces fall into groups: one group per material its faces
// use, in the order the material lists name them; faces no list covers (or
// whose material is missing) go to a group without material. A mesh
// without material lists is one group holding no material index.
struct GroupPlan {
    std::vector<std::uint8_t> materials;   // per group of the mesh
    std::vector<std::uint16_t> faceGroup;  // per face: its group within the mesh
    bool listed = false;                   // groups carry one material index
};

GroupPlan PlanGroups(const SceneRecords& scene, const MeshRecord& mesh) {
    GroupPlan plan;
    plan.faceGroup.assign(mesh.numFaces, 0);
    if (mesh.materialLists.empty()) {
        plan.materials.push_back(NO_INDEX);
        return plan;
    }
    plan.listed = true;
    // A face named by several lists takes the last one.
    std::vector<std::uint8_t> faceMaterial(mesh.numFaces, NO_INDEX);
    std::vector<std::uint8_t> listMaterial;
    for (const FaceMaterialList& list : mesh.materialLists) {
        const std::uint8_t material = FindMaterial(scene, list.name);
        listMaterial.push_back(material);
        for (std::uint32_t i = 0; i < list.numFaces; ++i) {
            const std::uint32_t face = LoadU16(list.faces.data + 2 * std::size_t{i});
            if (face < mesh.numFaces) faceMaterial[face] = material;
        }
    }
    bool used[256] = {};
    for (std::uint8_t material : faceMaterial) used[material] = true;
    std::uint16_t groupOf[256];
    for (std::uint16_t& g : groupOf) g = 0xFFFF;
    for (std::uint8_t material : listMaterial) {
        if (!used[material] || groupOf[material] != 0xFFFF) continue;
        groupOf[material] = static_cast<std::uint16_t>(plan.materials.size());
        plan.materials.push_back(material);
    }
    if (used[NO_INDEX] && groupOf[NO_INDEX] == 0xFFFF) {
        groupOf[NO_INDEX] = static_cast<std::uint16_t>(plan.materials.size());
        plan.materials.push_back(NO_INDEX);
    }
    // A mesh without faces still gets its group, with the first list's material.
    if (plan.materials.empty()) plan.materials.push_back(listMaterial.front());
    for (std::uint32_t f = 0; f < mesh.numFaces; ++f) plan.faceGroup[f] = groupOf[faceMaterial[f]];
    return plan;
}

// A model holds at most 255 groups; beyond that each mesh keeps a single
// group with its first list's material.
void MergeToOneGroupPerMesh(const SceneRecords& scene, const MeshRecord& mesh, GroupPlan& plan) {
    const std::uint8_t first = plan.listed ? FindMaterial(scene, mesh.materialLists.front().name) : NO_INDEX;
    plan.materials.assign(1, first);
    plan.faceGroup.assign(mesh.numFaces, 0);
}

struct Vec3 {
    float x, y, z;
};

Vec3 Sub(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Scaled(Vec3 a, float f) {
    return {a.x * f, a.y * f, a.z * f};
}
Vec3 Unit(Vec3 a) {
    const float length = std::sqrt(Dot(a, a));
    return length > 0.0f ? Scaled(a, 1.0f / length) : Vec3{0.0f, 0.0f, 0.0f};
}

// A mesh whose matrix has a negative determinant is stored mirrored in its
// own space: mirror each point back across the plane of the matrix's y and
// z axes through its origin. False when the mesh is not mirrored.
bool MirrorBack(const std::uint8_t* matrix, std::uint32_t numVertices, float* xyz) {
    if (!matrix) return false;
    Vec3 axis[4];
    for (int r = 0; r < 4; ++r)
        axis[r] = {LoadF32(matrix + 12 * r), LoadF32(matrix + 12 * r + 4), LoadF32(matrix + 12 * r + 8)};
    const Vec3 yz = Cross(axis[1], axis[2]);
    const float determinant = Dot(axis[0], yz);
    if (!(determinant < 0.0f)) return false;
    // The point's local x is (y axis x z axis) . (p - origin) / determinant;
    // negating it moves the point by -2 x (x axis).
    const Vec3 toLocalX = Scaled(yz, 1.0f / determinant);
    for (std::uint32_t v = 0; v < numVertices; ++v) {
        float* p = xyz + 3 * std::size_t{v};
        const float localX = Dot(toLocalX, Sub(Vec3{p[0], p[1], p[2]}, axis[3]));
        p[0] -= 2.0f * localX * axis[0].x;
        p[1] -= 2.0f * localX * axis[0].y;
        p[2] -= 2.0f * localX * axis[0].z;
    }
    return true;
}

Vec3 LocationOf(const AnimatedVertex& v) {
    return {v.location[0], v.location[1], v.location[2]};
}

// Copies of one vertex share their smoothing. The authoring tool's exporter
// repeats a vertex only where its texture coordinates change, so two
// vertices at one place with the same coordinates were two vertices to the
// modeller (a hard edge) and stay apart; copies with different coordinates
// are one. "One place" allows for the rounding an export adds: within a
// small distance relative to the mesh's size. Each vertex gets the first
// vertex of its class; nearby vertices are found through a hash of grid
// cells many times the allowed distance wide, so a point's neighbours mostly
// share its cell and only points near a cell's side look beyond it.
constexpr float kSamePlaceRelative = 1e-5f;
constexpr float kCellsPerDistance = 64.0f;

struct PlaceGrid {
    float cellsPerUnit;
    std::int64_t Cell(float c) const { return static_cast<std::int64_t>(std::floor(c * cellsPerUnit)); }
};

std::uint64_t CellHash(std::int64_t x, std::int64_t y, std::int64_t z) {
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) ^ (static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full);
    h = (h ^ (h >> 31)) * 0xBF58476D1CE4E5B9ull;
    h ^= static_cast<std::uint64_t>(z) * 0x94D049BB133111EBull;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
}

bool FiniteLocation(const AnimatedVertex& v) {
    return std::isfinite(v.location[0]) && std::isfinite(v.location[1]) && std::isfinite(v.location[2]);
}

std::vector<std::uint32_t> SameLocationClasses(const AnimatedVertex* vertices, std::uint32_t count) {
    float size = 0.0f;
    for (std::uint32_t v = 0; v < count; ++v)
        if (FiniteLocation(vertices[v]))
            for (float c : vertices[v].location) size = std::max(size, std::fabs(c));
    const float tolerance = std::max(size * kSamePlaceRelative, std::numeric_limits<float>::min());
    const PlaceGrid grid{1.0f / (kCellsPerDistance * tolerance)};

    unsigned sizeBits = 4;
    while ((std::size_t{1} << sizeBits) < 2 * std::size_t{count}) ++sizeBits;
    const std::size_t tableSize = std::size_t{1} << sizeBits;
    constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::vector<std::uint32_t> table(tableSize, kNone);  // first vertex of a cell
    std::vector<std::uint32_t> next(count, kNone);       // further vertices of its cell
    std::vector<std::int64_t> cells(3 * std::size_t{count});
    std::vector<std::uint32_t> classes(count);
    std::vector<std::uint32_t> near;
    auto slotOf = [&](std::int64_t x, std::int64_t y, std::int64_t z) {
        std::size_t slot = static_cast<std::size_t>(CellHash(x, y, z) >> (64 - sizeBits));
        for (;; slot = (slot + 1) & (tableSize - 1)) {
            const std::uint32_t first = table[slot];
            if (first == kNone) return slot;
            const std::int64_t* c = &cells[3 * std::size_t{first}];
            if (c[0] == x && c[1] == y && c[2] == z) return slot;
        }
    };
    for (std::uint32_t v = 0; v < count; ++v) {
        classes[v] = v;
        const AnimatedVertex& vertex = vertices[v];
        if (!FiniteLocation(vertex)) continue;  // a place of its own
        const float* p = vertex.location;
        std::int64_t* cell = &cells[3 * std::size_t{v}];
        // The cells any point within the distance can lie in, per axis.
        std::int64_t low[3], high[3];
        for (int k = 0; k < 3; ++k) {
            cell[k] = grid.Cell(p[k]);
            low[k] = grid.Cell(p[k] - tolerance);
            high[k] = grid.Cell(p[k] + tolerance);
        }
        near.clear();
        for (std::int64_t x = low[0]; x <= high[0]; ++x) {
            for (std::int64_t y = low[1]; y <= high[1]; ++y) {
                for (std::int64_t z = low[2]; z <= high[2]; ++z) {
                    for (std::uint32_t u = table[slotOf(x, y, z)]; u != kNone; u = next[u]) {
                        const float* q = vertices[u].location;
                        if (std::fabs(q[0] - p[0]) <= tolerance && std::fabs(q[1] - p[1]) <= tolerance &&
                            std::fabs(q[2] - p[2]) <= tolerance)
                            near.push_back(u);
                    }
                }
            }
        }
        // The first class at this place that holds no vertex with these
        // texture coordinates.
        std::sort(near.begin(), near.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return classes[a] < classes[b]; });
        for (std::size_t i = 0; i < near.size();) {
            const std::uint32_t root = classes[near[i]];
            bool sameCoordinates = false;
            for (; i < near.size() && classes[near[i]] == root; ++i)
                sameCoordinates |= vertices[near[i]].u == vertex.u && vertices[near[i]].v == vertex.v;
            if (!sameCoordinates) {
                classes[v] = root;
                break;
            }
        }
        const std::size_t slot = slotOf(cell[0], cell[1], cell[2]);
        next[v] = table[slot];
        table[slot] = v;
    }
    return classes;
}

// The normal of each corner of one mesh: the sum of the normals of the
// faces around its place that share a smoothing group with its own face,
// each weighted by its area (the cross product of two edges, unscaled), made
// unit length; faces of group 0 are flat. Without smoothing groups every
// face smooths with its neighbours. When the whole mesh smooths as one
// group, all corners of a vertex get the same normal: it goes straight onto
// the vertices the faces use, `corners` stays empty and false is returned
// (nothing can split).
bool SmoothCornerNormals(AnimatedVertex* vertices, std::uint32_t numVertices, const Triangle* triangles,
                         std::uint32_t numFaces, std::uint32_t vertexBase, Span smoothGroups,
                         std::vector<CornerValues>& corners) {
    // Each face's normal scaled by twice its area.
    std::vector<Vec3> faceNormals(numFaces);
    for (std::uint32_t f = 0; f < numFaces; ++f) {
        const std::uint32_t* i = triangles[f].indices;
        const Vec3 p0 = LocationOf(vertices[i[0] - vertexBase]);
        const Vec3 p1 = LocationOf(vertices[i[1] - vertexBase]);
        const Vec3 p2 = LocationOf(vertices[i[2] - vertexBase]);
        faceNormals[f] = Cross(Sub(p0, p1), Sub(p1, p2));
    }
    auto groupOf = [&](std::uint32_t f) {
        return smoothGroups.size ? LoadU32(smoothGroups.data + 4 * std::size_t{f}) : 0xFFFFFFFFu;
    };
    auto setCorner = [&](std::uint32_t f, int k, Vec3 n) {
        CornerValues& corner = corners[3 * std::size_t{f} + static_cast<std::size_t>(k)];
        corner.normal[0] = n.x;
        corner.normal[1] = n.y;
        corner.normal[2] = n.z;
    };
    const std::uint32_t firstGroup = numFaces ? groupOf(0) : 0;
    bool oneGroup = true;
    for (std::uint32_t f = 1; f < numFaces && oneGroup; ++f) oneGroup = groupOf(f) == firstGroup;
    if (oneGroup && firstGroup != 0) {
        const std::vector<std::uint32_t> classes = SameLocationClasses(vertices, numVertices);
        // Every face smooths with every other: one sum per place.
        std::vector<Vec3> sums(numVertices, Vec3{0.0f, 0.0f, 0.0f});
        for (std::uint32_t f = 0; f < numFaces; ++f) {
            for (std::uint32_t index : triangles[f].indices) {
                Vec3& sum = sums[classes[index - vertexBase]];
                sum = {sum.x + faceNormals[f].x, sum.y + faceNormals[f].y, sum.z + faceNormals[f].z};
            }
        }
        for (Vec3& sum : sums) sum = Unit(sum);
        for (std::uint32_t f = 0; f < numFaces; ++f) {
            for (std::uint32_t index : triangles[f].indices) {
                const Vec3 n = sums[classes[index - vertexBase]];
                float* normal = vertices[index - vertexBase].normal;
                normal[0] = n.x;
                normal[1] = n.y;
                normal[2] = n.z;
            }
        }
        return false;
    }
    corners.assign(std::size_t{numFaces} * 3, CornerValues{});
    if (oneGroup) {
        for (std::uint32_t f = 0; f < numFaces; ++f)
            for (int k = 0; k < 3; ++k) setCorner(f, k, Unit(faceNormals[f]));
        return true;
    }
    const std::vector<std::uint32_t> classes = SameLocationClasses(vertices, numVertices);
    // Faces around each location, as offsets into one list.
    std::vector<std::uint32_t> start(std::size_t{numVertices} + 1, 0);
    for (std::uint32_t f = 0; f < numFaces; ++f)
        for (std::uint32_t index : triangles[f].indices) ++start[classes[index - vertexBase] + 1];
    for (std::uint32_t v = 0; v < numVertices; ++v) start[v + 1] += start[v];
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    std::vector<std::uint32_t> around(std::size_t{numFaces} * 3);
    for (std::uint32_t f = 0; f < numFaces; ++f)
        for (std::uint32_t index : triangles[f].indices) around[fill[classes[index - vertexBase]]++] = f;

    // Corners at one place whose faces have the same groups share a normal:
    // each place remembers the last it made.
    std::vector<std::uint32_t> lastGroup(numVertices, 0);
    std::vector<Vec3> lastNormal(numVertices);
    for (std::uint32_t f = 0; f < numFaces; ++f) {
        const std::uint32_t group = groupOf(f);
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t place = classes[triangles[f].indices[k] - vertexBase];
            Vec3 n = Unit(faceNormals[f]);
            if (group != 0 && lastGroup[place] == group) {
                n = lastNormal[place];
            } else if (group != 0) {
                Vec3 sum{0.0f, 0.0f, 0.0f};
                for (std::uint32_t a = start[place]; a < start[place + 1]; ++a) {
                    const std::uint32_t g = around[a];
                    if ((groupOf(g) & group) == 0) continue;
                    sum = {sum.x + faceNormals[g].x, sum.y + faceNormals[g].y, sum.z + faceNormals[g].z};
                }
                n = Unit(sum);
                lastGroup[place] = group;
                lastNormal[place] = n;
            }
            setCorner(f, k, n);
        }
    }
    return true;
}

// Vertices and triangles of one mesh, from the vertex base and triangle
// number on, and its corners' normals and texture coordinates (three per
// face, into `corners`). False when the corners all agree with their
// vertices, which then hold the values already.
bool BuildMesh(const MeshRecord& mesh, std::uint32_t vertexBase, std::uint32_t firstTriangle,
               CZelvansModelAnimated& model, std::vector<CornerValues>& corners) {
    std::vector<float> xyz(std::size_t{mesh.numVertices} * 3);
    for (std::size_t i = 0; i < xyz.size(); ++i) xyz[i] = LoadF32(mesh.vertices.data + 4 * i);
    const bool mirrored = MirrorBack(mesh.matrix, mesh.numVertices, xyz.data());
    AnimatedVertex* vertices = model.vertices + vertexBase;
    for (std::uint32_t v = 0; v < mesh.numVertices; ++v) {
        // The file's Z-up axes become the engine's Y-up ones: a rotation
        // about x, so faces keep their winding.
        const float* p = &xyz[3 * std::size_t{v}];
        vertices[v].location[0] = p[0];
        vertices[v].location[1] = p[2];
        vertices[v].location[2] = -p[1];
        // Both the file and the renderer count v from the image's bottom row.
        if (v < mesh.numTexCoords) {
            vertices[v].u = LoadF32(mesh.texCoords.data + 8 * std::size_t{v});
            vertices[v].v = LoadF32(mesh.texCoords.data + 8 * std::size_t{v} + 4);
        }
    }
    Triangle* triangles = model.triangles + firstTriangle;
    for (std::uint32_t f = 0; f < mesh.numFaces; ++f) {
        const std::uint8_t* face = mesh.faces.data + 8 * std::size_t{f};
        Triangle& t = triangles[f];
        t.numIndices = 3;
        for (int k = 0; k < 3; ++k) t.indices[k] = LoadU16(face + 2 * k) + vertexBase;
        // Mirroring turned the faces inside out.
        if (mirrored) std::swap(t.indices[1], t.indices[2]);
    }
    if (!SmoothCornerNormals(vertices, mesh.numVertices, triangles, mesh.numFaces, vertexBase,
                             mesh.smoothGroups, corners))
        return false;
    for (std::size_t c = 0; c < 3 * std::size_t{mesh.numFaces}; ++c) {
        const std::uint32_t v = triangles[c / 3].indices[c % 3] - vertexBase;
        if (v >= mesh.numTexCoords) continue;  // the corners start at (0, 0)
        corners[c].u = vertices[v].u;
        corners[c].v = vertices[v].v;
    }
    return true;
}

// The mesh's groups, from `groups` on: name, triangles and material.
ReaderStatus FillGroups(const MeshRecord& mesh, const GroupPlan& plan, std::uint32_t firstTriangle,
                        Group* groups) {
    for (std::size_t g = 0; g < plan.materials.size(); ++g) {
        Group& group = groups[g];
        CopyText(group.name, sizeof group.name, mesh.name, kGroupNameLength);
        std::uint32_t count = 0;
        for (std::uint16_t faceGroup : plan.faceGroup) count += faceGroup == g ? 1u : 0u;
        if (count) {
            group.triangleIndices = new (std::nothrow) std::uint32_t[count];
            if (!group.triangleIndices) return ReaderStatus::kNoMemory;
            group.numTriangles = count;
            std::uint32_t next = 0;
            for (std::uint32_t f = 0; f < mesh.numFaces; ++f)
                if (plan.faceGroup[f] == g) group.triangleIndices[next++] = firstTriangle + f;
        }
        if (plan.listed) {
            group.materialIndices = new (std::nothrow) std::uint8_t[1];
            if (!group.materialIndices) return ReaderStatus::kNoMemory;
            group.materialIndices[0] = plan.materials[g];
            group.numMaterialIndices = 1;
        }
    }
    return ReaderStatus::kOk;
}

// Vertices the group's triangles use (a mesh without faces: all of its own).
void CountGroupVertices(CZelvansModelAnimated& model, std::vector<std::uint32_t>& stamp) {
    for (unsigned g = 0; g < model.numGroups; ++g) {
        Group& group = model.groups[g];
        if (group.numTriangles == 0) continue;
        std::uint32_t count = 0;
        for (std::uint32_t e = 0; e < group.numTriangles; ++e) {
            for (std::uint32_t index : model.triangles[group.triangleIndices[e]].indices) {
                if (stamp[index] == g) continue;
                stamp[index] = g;
                ++count;
            }
        }
        group.numVertices = count;
    }
}

ReaderStatus BuildModel(const SceneRecords& scene, CZelvansModelAnimated& model) {
    std::uint32_t totalVertices = 0;
    std::uint32_t totalTriangles = 0;
    std::size_t totalGroups = 0;
    std::vector<GroupPlan> plans(scene.numMeshes);
    for (unsigned i = 0; i < scene.numMeshes; ++i) {
        totalVertices += scene.meshes[i].numVertices;
        totalTriangles += scene.meshes[i].numFaces;
        plans[i] = PlanGroups(scene, scene.meshes[i]);
        totalGroups += plans[i].materials.size();
    }
    if (totalGroups > kMax3dsMeshes) {
        for (unsigned i = 0; i < scene.numMeshes; ++i)
            MergeToOneGroupPerMesh(scene, scene.meshes[i], plans[i]);
        totalGroups = scene.numMeshes;
    }
    if (totalGroups) {
        model.groups = new (std::nothrow) Group[totalGroups];
        if (!model.groups) return ReaderStatus::kNoMemory;
        model.numGroups = static_cast<std::uint8_t>(totalGroups);
    }
    if (totalVertices) {
        model.vertices = new (std::nothrow) AnimatedVertex[totalVertices];
        if (!model.vertices) return ReaderStatus::kNoMemory;
        model.numVertices = totalVertices;
    }
    if (totalTriangles) {
        model.triangles = new (std::nothrow) Triangle[totalTriangles];
        if (!model.triangles) return ReaderStatus::kNoMemory;
        model.numTriangles = totalTriangles;
    }
    if (scene.numMaterials) {
        model.materials = new (std::nothrow) Material[scene.numMaterials];
        if (!model.materials) return ReaderStatus::kNoMemory;
        model.numMaterials = static_cast<std::uint8_t>(scene.numMaterials);
        for (unsigned k = 0; k < scene.numMaterials; ++k)
            FillMaterial(scene.materials[k], model.materials[k]);
    }

    std::vector<CornerValues> corners;
    std::uint32_t vertexBase = 0;
    std::uint32_t triangle = 0;
    std::uint32_t group = 0;
    for (unsigned i = 0; i < scene.numMeshes; ++i) {
        const MeshRecord& mesh = scene.meshes[i];
        // Mesh by mesh, so that the corners of one mesh at a time are held.
        if (BuildMesh(mesh, vertexBase, triangle, model, corners)) {
            const CornerRange range{triangle, mesh.numFaces, vertexBase, mesh.numVertices};
            const CornerValues* meshCorners = corners.data();
            const Triangle* meshTriangles = model.triangles + triangle;
            if (!SplitDisagreeingCorners(
                    model, range, [meshCorners, meshTriangles](std::uint32_t face, std::uint32_t k) {
                        return Corner{meshTriangles[face].indices[k], meshCorners[3 * std::size_t{face} + k]};
                    }))
                return ReaderStatus::kNoMemory;
        }
        const ReaderStatus error = FillGroups(mesh, plans[i], triangle, model.groups + group);
        if (error != ReaderStatus::kOk) return error;
        // A mesh without faces keeps its vertex count in its group.
        if (mesh.numFaces == 0) model.groups[group].numVertices = mesh.numVertices;
        vertexBase += mesh.numVertices;
        triangle += mesh.numFaces;
        group += static_cast<std::uint32_t>(plans[i].materials.size());
    }
    std::vector<std::uint32_t> stamp(model.numVertices, 0xFFFFFFFFu);
    CountGroupVertices(model, stamp);
    return ReaderStatus::kOk;
}

}  // namespace

ReaderStatus Import3ds(const std::uint8_t* data, std::size_t size, CZelvansModelAnimated& model) {
    std::unique_ptr<SceneRecords> scene(new (std::nothrow) SceneRecords);
    if (!scene) return ReaderStatus::kNoMemory;
    const ReaderStatus error = ReadScene(data, size, scene.get());
    if (error != ReaderStatus::kOk) return error;
    return BuildModel(*scene, model);
}

ReaderStatus Import3dsFile(const char* fileName, CZelvansModelAnimated& model) {
    std::vector<std::uint8_t> bytes;
    const ReaderStatus read = ReadWholeFile(fileName, kMax3dsFileBytes, bytes);
    if (read != ReaderStatus::kOk) return read;
    return Import3ds(bytes.data(), bytes.size(), model);
}

}  // namespace zelvans
