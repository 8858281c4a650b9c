/*
 * Reads a 3DS file from memory into a CZelvansModelAnimated in two stages. ReadScene walks the
 * nested chunks with ChunkWalker, one level per walker, and checks every length and index. It
 * records meshes and materials in SceneRecords as spans that point into the file bytes. BuildModel
 * then allocates the model's arrays and copies vertices, triangles, group names and materials out
 * of those spans, so the bytes must outlive BuildModel. Import3dsFile loads a whole file into a
 * buffer and hands it to Import3ds.
 */
#include "model/import_3ds.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <zelvans/model.h>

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
constexpr std::uint16_t kMaterial = 0xAFFF;
constexpr std::uint16_t kMaterialName = 0xA000;
constexpr std::uint16_t kAmbient = 0xA010;
constexpr std::uint16_t kDiffuse = 0xA020;
constexpr std::uint16_t kSpecular = 0xA030;
constexpr std::uint16_t kShininess = 0xA040;
constexpr std::uint16_t kColorFloat = 0x0010;
constexpr std::uint16_t kColorByte = 0x0011;
constexpr std::uint16_t kLinearColorByte = 0x0012;
constexpr std::uint16_t kLinearColorFloat = 0x0013;
constexpr std::uint16_t kPercentInt = 0x0030;
constexpr std::uint16_t kPercentFloat = 0x0031;

// Each chunk starts with a 16-bit id and a 32-bit length, and the length counts these six header
// bytes too.
constexpr std::size_t kChunkHeader = 6;
// Group names keep at most ten characters of the object name.
constexpr std::size_t kGroupNameLength = 10;

// A byte range of the file; every read checks the bytes left.
struct Span {
    // Points into the caller's file bytes and owns nothing.
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Little-endian: the bytes 4D 4D read as 0x4D4D.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Takes the four little-endian bytes as the bit pattern of a float; memcpy avoids reading through
// a cast pointer.
float F32(const std::uint8_t* p) {
    const std::uint32_t bits = U32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Walks the chunks inside a span, one level deep.
class ChunkWalker {
public:
    // The walker steps only over the chunks directly in span; the caller reads nested chunks by
    // giving a payload to a new walker.
    explicit ChunkWalker(Span span) : span_(span) {}

    // Next chunk: its id and payload. False at the end; sets *bad when a
    // header or length does not fit.
    bool Next(std::uint16_t* id, Span* payload, bool* bad) {
        // Reaching exactly the end is the normal stop and leaves *bad unset.
        if (pos_ == span_.size) return false;
        const std::size_t left = span_.size - pos_;
        // One to five bytes left over cannot hold a header.
        if (left < kChunkHeader) {
            *bad = true;
            return false;
        }
        const std::uint8_t* p = span_.data + pos_;
        const std::uint32_t length = U32(p + 2);
        // A length of exactly 6 is a chunk with an empty payload; a length past the span's end is
        // rejected.
        if (length < kChunkHeader || length > left) {
            *bad = true;
            return false;
        }
        *id = U16(p);
        payload->data = p + kChunkHeader;
        payload->size = length - kChunkHeader;
        // Stepping by the whole length skips any nested chunks along with the payload.
        pos_ += length;
        return true;
    }

private:
    Span span_;
    std::size_t pos_ = 0;
};

// A zero-terminated string at the start of a span; false when the span has
// no terminator. *used counts the terminator.
bool ReadCString(Span span, Span* text, std::size_t* used) {
    // An empty span finds no terminator and fails.
    const void* end = std::memchr(span.data, 0, span.size);
    if (!end) return false;
    text->data = span.data;
    // The size excludes the terminator, so a name ends by its size and not by a zero.
    text->size = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - span.data);
    *used = text->size + 1;
    return true;
}

// Two empty spans are equal without touching their data.
bool SameText(Span a, Span b) { return a.size == b.size && (a.size == 0 || std::memcmp(a.data, b.data, a.size) == 0); }

// Zero-fills the field, then copies the smallest of text.size, maxLength and capacity − 1 bytes,
// so the field always ends in a zero. Example: capacity 8, maxLength 10 and a 15-byte name copy 7
// bytes.
void CopyText(char* field, std::size_t capacity, Span text, std::size_t maxLength) {
    std::memset(field, 0, capacity);
    std::size_t n = text.size < maxLength ? text.size : maxLength;
    if (n > capacity - 1) n = capacity - 1;
    if (n) std::memcpy(field, text.data, n);
}

// Every span here points into the file bytes.
struct MeshRecord {
    Span name;
    Span vertices;  // 12 bytes per vertex
    std::uint32_t numVertices = 0;
    Span faces;  // 8 bytes per face
    std::uint32_t numFaces = 0;
    // Counts the face-material chunks of the face list; only the first one's name is kept, in
    // firstMaterial.
    std::uint32_t numAssignments = 0;
    Span firstMaterial;
    // Once set, a later vertex list or face list chunk in the same mesh is ignored.
    bool hasVertexList = false;
    bool hasFaceList = false;
};

// Colours and shininess stay zero when their chunks are absent.
struct MaterialRecord {
    Span name;
    bool hasName = false;
    float ambient[3] = {0, 0, 0};
    float diffuse[3] = {0, 0, 0};
    float specular[3] = {0, 0, 0};
    float shininess = 0.0f;
};

// Fixed-size tables capped by kMax3dsMeshes and kMax3dsMaterials; a file with more gives kTooMany.
struct SceneRecords {
    MeshRecord meshes[kMax3dsMeshes];
    unsigned numMeshes = 0;
    MaterialRecord materials[kMax3dsMaterials];
    unsigned numMaterials = 0;
};

// A colour chunk's subchunks: 8-bit or float, linear (gamma-corrected)
// values winning over the plain ones when both are there.
Import3dsError ReadColor(Span span, float (&out)[3]) {
    ChunkWalker walker(span);
    std::uint16_t id;
    Span payload;
    bool bad = false;
    // Becomes true after the first linear colour has been stored.
    bool haveLinear = false;
    while (walker.Next(&id, &payload, &bad)) {
        const bool linear = id == kLinearColorByte || id == kLinearColorFloat;
        if (id == kColorFloat || id == kLinearColorFloat) {
            // The size is checked before the skip, so a short plain chunk still fails after a
            // linear one has been read.
            if (payload.size < 12) return Import3dsError::kTruncated;
            // A plain chunk after a linear one is skipped; a linear chunk after a plain one
            // overwrites it.
            if (haveLinear && !linear) continue;
            for (int i = 0; i < 3; ++i) out[i] = F32(payload.data + 4 * i);
        } else if (id == kColorByte || id == kLinearColorByte) {
            if (payload.size < 3) return Import3dsError::kTruncated;
            if (haveLinear && !linear) continue;
            for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(payload.data[i]) / 255.0f;
        } else {
            // Other ids change neither the colour nor haveLinear.
            continue;
        }
        haveLinear = haveLinear || linear;
    }
    return bad ? Import3dsError::kTruncated : Import3dsError::kNone;
}

// Shininess as a fraction: the file stores a percentage.
Import3dsError ReadPercentage(Span span, float* out) {
    ChunkWalker walker(span);
    std::uint16_t id;
    Span payload;
    bool bad = false;
    while (walker.Next(&id, &payload, &bad)) {
        // A signed 16-bit integer percentage: 50 becomes 0.5. A later chunk overwrites an earlier
        // one.
        if (id == kPercentInt) {
            if (payload.size < 2) return Import3dsError::kTruncated;
            *out = static_cast<float>(static_cast<std::int16_t>(U16(payload.data))) / 100.0f;
        } else if (id == kPercentFloat) {
            if (payload.size < 4) return Import3dsError::kTruncated;
            *out = F32(payload.data) / 100.0f;
        }
    }
    return bad ? Import3dsError::kTruncated : Import3dsError::kNone;
}

Import3dsError ReadMaterial(Span span, MaterialRecord* material) {
    ChunkWalker walker(span);
    std::uint16_t id;
    Span payload;
    bool bad = false;
    while (walker.Next(&id, &payload, &bad)) {
        Import3dsError error = Import3dsError::kNone;
        // Only the first name chunk is read; later ones fall through and are ignored.
        if (id == kMaterialName && !material->hasName) {
            std::size_t used;
            if (!ReadCString(payload, &material->name, &used)) return Import3dsError::kTruncated;
            material->hasName = true;
        } else if (id == kAmbient) {
            error = ReadColor(payload, material->ambient);
        } else if (id == kDiffuse) {
            error = ReadColor(payload, material->diffuse);
        } else if (id == kSpecular) {
            error = ReadColor(payload, material->specular);
        } else if (id == kShininess) {
            error = ReadPercentage(payload, &material->shininess);
        }
        // An error from a colour or percentage stops the material at once.
        if (error != Import3dsError::kNone) return error;
    }
    return bad ? Import3dsError::kTruncated : Import3dsError::kNone;
}

// The face list: the faces, then subchunks of which the material
// assignments count.
Import3dsError ReadFaceList(Span span, MeshRecord* mesh) {
    // A 16-bit face count comes first, then 8 bytes per face, of which only the first three 16-bit
    // vertex indices are read.
    if (span.size < 2) return Import3dsError::kTruncated;
    const std::uint32_t count = U16(span.data);
    const std::size_t bytes = std::size_t{count} * 8;
    // span.size is at least 2 here, so the subtraction cannot wrap. Example: 3 faces need 24 bytes
    // after the count.
    if (bytes > span.size - 2) return Import3dsError::kTruncated;
    mesh->faces = Span{span.data + 2, bytes};
    mesh->numFaces = count;
    mesh->hasFaceList = true;

    // Whatever follows the faces is walked as subchunks.
    ChunkWalker walker(Span{span.data + 2 + bytes, span.size - 2 - bytes});
    std::uint16_t id;
    Span payload;
    bool bad = false;
    while (walker.Next(&id, &payload, &bad)) {
        if (id != kFaceMaterial) continue;
        Span name;
        std::size_t used;
        if (!ReadCString(payload, &name, &used)) return Import3dsError::kTruncated;
        // Later assignments only raise the count.
        if (mesh->numAssignments == 0) mesh->firstMaterial = name;
        ++mesh->numAssignments;
    }
    return bad ? Import3dsError::kTruncated : Import3dsError::kNone;
}

Import3dsError ReadTriMesh(Span span, MeshRecord* mesh) {
    ChunkWalker walker(span);
    std::uint16_t id;
    Span payload;
    bool bad = false;
    while (walker.Next(&id, &payload, &bad)) {
        // Each vertex is three floats, 12 bytes.
        if (id == kVertexList && !mesh->hasVertexList) {
            if (payload.size < 2) return Import3dsError::kTruncated;
            const std::uint32_t count = U16(payload.data);
            const std::size_t bytes = std::size_t{count} * 12;
            if (bytes > payload.size - 2) return Import3dsError::kTruncated;
            mesh->vertices = Span{payload.data + 2, bytes};
            mesh->numVertices = count;
            mesh->hasVertexList = true;
        } else if (id == kFaceList && !mesh->hasFaceList) {
            const Import3dsError error = ReadFaceList(payload, mesh);
            if (error != Import3dsError::kNone) return error;
        }
    }
    // Indices are checked only after the walk, once both lists may have been read.
    if (bad) return Import3dsError::kTruncated;
    // Every face must name vertices of its own mesh.
    for (std::uint32_t f = 0; f < mesh->numFaces; ++f) {
        // Indices are checked against this mesh's own vertex count, before BuildModel adds the
        // mesh's offset.
        const std::uint8_t* face = mesh->faces.data + 8 * std::size_t{f};
        for (int k = 0; k < 3; ++k) {
            if (U16(face + 2 * k) >= mesh->numVertices) return Import3dsError::kBadIndex;
        }
    }
    return Import3dsError::kNone;
}

// A named object; only objects with a triangle mesh are mesh objects.
Import3dsError ReadObject(Span span, SceneRecords* scene) {
    Span name;
    std::size_t used;
    // The object's chunks begin right after the name's terminator.
    if (!ReadCString(span, &name, &used)) return Import3dsError::kTruncated;
    ChunkWalker walker(Span{span.data + used, span.size - used});
    std::uint16_t id;
    Span payload;
    bool bad = false;
    while (walker.Next(&id, &payload, &bad)) {
        if (id != kTriMesh) continue;
        if (scene->numMeshes >= kMax3dsMeshes) return Import3dsError::kTooMany;
        // The slot is counted before ReadTriMesh, so a failing mesh still takes one, but the error
        // ends the import.
        MeshRecord& mesh = scene->meshes[scene->numMeshes++];
        mesh.name = name;
        // One mesh per object, as the file format has it.
        return ReadTriMesh(payload, &mesh);
    }
    // An object with no triangle mesh adds nothing.
    return bad ? Import3dsError::kTruncated : Import3dsError::kNone;
}

Import3dsError ReadEditor(Span span, SceneRecords* scene) {
    ChunkWalker walker(span);
    std::uint16_t id;
    Span payload;
    bool bad = false;
    while (walker.Next(&id, &payload, &bad)) {
        Import3dsError error = Import3dsError::kNone;
        if (id == kObject) {
            error = ReadObject(payload, scene);
        } else if (id == kMaterial) {
            // Checked before the count goes up, so the array index stays inside materials.
            if (scene->numMaterials >= kMax3dsMaterials) return Import3dsError::kTooMany;
            error = ReadMaterial(payload, &scene->materials[scene->numMaterials++]);
        }
        if (error != Import3dsError::kNone) return error;
    }
    return bad ? Import3dsError::kTruncated : Import3dsError::kNone;
}

Import3dsError ReadScene(const std::uint8_t* data, std::size_t size, SceneRecords* scene) {
    // Only the first two bytes are checked before walking; a null pointer or fewer than six bytes
    // fail here.
    if (!data || size < kChunkHeader || U16(data) != kMain) return Import3dsError::kNotA3dsFile;
    ChunkWalker top(Span{data, size});
    std::uint16_t id;
    Span main;
    bool bad = false;
    // Only the first top-level chunk is read; any bytes after it are ignored. A main length past
    // the file's end fails here.
    if (!top.Next(&id, &main, &bad)) return Import3dsError::kTruncated;
    ChunkWalker walker(main);
    Span payload;
    while (walker.Next(&id, &payload, &bad)) {
        // Other chunks at this level are skipped.
        if (id != kEditor) continue;
        const Import3dsError error = ReadEditor(payload, scene);
        if (error != Import3dsError::kNone) return error;
    }
    return bad ? Import3dsError::kTruncated : Import3dsError::kNone;
}

// Alpha is 1 for every colour; emissive has no 3DS chunk here and is black.
void FillMaterial(const MaterialRecord& record, Material& material) {
    CopyText(material.name, sizeof material.name, record.name, sizeof material.name - 1);
    material.ambient.SetValue(record.ambient[0], record.ambient[1], record.ambient[2], 1.0f);
    material.diffuse.SetValue(record.diffuse[0], record.diffuse[1], record.diffuse[2], 1.0f);
    material.specular.SetValue(record.specular[0], record.specular[1], record.specular[2], 1.0f);
    material.emissive.SetValue(0.0f, 0.0f, 0.0f, 1.0f);
    material.shininess = record.shininess;
}

// Index of the first material with exactly that name, or 255.
std::uint8_t FindMaterial(const SceneRecords& scene, Span name) {
    // With duplicate names, the first material wins.
    for (unsigned k = 0; k < scene.numMaterials; ++k) {
        if (SameText(scene.materials[k].name, name)) return static_cast<std::uint8_t>(k);
    }
    return NO_INDEX;
}

// Allocates every array first, then fills the groups in mesh order. On kNoMemory, the arrays made
// so far stay in the model with their counts set.
Import3dsError BuildModel(const SceneRecords& scene, CZelvansModelAnimated& model) {
    std::uint32_t totalVertices = 0;
    std::uint32_t totalTriangles = 0;
    for (unsigned i = 0; i < scene.numMeshes; ++i) {
        totalVertices += scene.meshes[i].numVertices;
        totalTriangles += scene.meshes[i].numFaces;
    }
    if (scene.numMeshes) {
        model.groups = new (std::nothrow) Group[scene.numMeshes];
        if (!model.groups) return Import3dsError::kNoMemory;
        model.numGroups = static_cast<std::uint8_t>(scene.numMeshes);
    }
    if (totalVertices) {
        model.vertices = new (std::nothrow) AnimatedVertex[totalVertices];
        if (!model.vertices) return Import3dsError::kNoMemory;
        model.numVertices = totalVertices;
    }
    if (totalTriangles) {
        model.triangles = new (std::nothrow) Triangle[totalTriangles];
        if (!model.triangles) return Import3dsError::kNoMemory;
        model.numTriangles = totalTriangles;
    }
    if (scene.numMaterials) {
        model.materials = new (std::nothrow) Material[scene.numMaterials];
        if (!model.materials) return Import3dsError::kNoMemory;
        model.numMaterials = static_cast<std::uint8_t>(scene.numMaterials);
        for (unsigned k = 0; k < scene.numMaterials; ++k) FillMaterial(scene.materials[k], model.materials[k]);
    }

    // Offsets each mesh's local indices into the shared vertex array. Example: when mesh 0 has 4
    // vertices, index 2 of mesh 1 becomes 6.
    std::uint32_t vertexBase = 0;
    // Triangles from all meshes are numbered in one sequence; each group lists its own by these
    // numbers.
    std::uint32_t triangle = 0;
    for (unsigned i = 0; i < scene.numMeshes; ++i) {
        const MeshRecord& mesh = scene.meshes[i];
        Group& group = model.groups[i];
        CopyText(group.name, sizeof group.name, mesh.name, kGroupNameLength);
        group.numVertices = mesh.numVertices;
        if (mesh.numFaces) {
            group.triangleIndices = new (std::nothrow) std::uint32_t[mesh.numFaces];
            if (!group.triangleIndices) return Import3dsError::kNoMemory;
            group.numTriangles = mesh.numFaces;
        }
        for (std::uint32_t f = 0; f < mesh.numFaces; ++f) {
            const std::uint8_t* face = mesh.faces.data + 8 * std::size_t{f};
            Triangle& t = model.triangles[triangle];
            t.numIndices = 3;
            // Adds the mesh's base before vertexBase is advanced by this mesh's vertices below,
            // which is why faces are handled first.
            for (int k = 0; k < 3; ++k) t.indices[k] = U16(face + 2 * k) + vertexBase;
            group.triangleIndices[f] = triangle;
            ++triangle;
        }
        // The file's Z-up axes become the engine's Y-up ones: a rotation
        // about x, so faces keep their winding.
        for (std::uint32_t v = 0; v < mesh.numVertices; ++v) {
            const std::uint8_t* p = mesh.vertices.data + 12 * std::size_t{v};
            // Only the location is written; the other fields of the vertex keep their
            // default-constructed values.
            float* location = model.vertices[vertexBase].location;
            location[0] = F32(p);
            location[1] = F32(p + 8);
            // The file's (x, y, z) becomes (x, z, −y): a file point (0, 0, 1) lands at (0, 1, 0).
            location[2] = -F32(p + 4);
            ++vertexBase;
        }
        if (mesh.numAssignments) {
            // Only the first entry is meaningful; the count is 8-bit.
            const std::uint32_t count = mesh.numAssignments < 255 ? mesh.numAssignments : 255;
            group.materialIndices = new (std::nothrow) std::uint8_t[count];
            if (!group.materialIndices) return Import3dsError::kNoMemory;
            std::memset(group.materialIndices, NO_INDEX, count);
            group.numMaterialIndices = static_cast<std::uint8_t>(count);
            // NO_INDEX when no material has that name.
            group.materialIndices[0] = FindMaterial(scene, mesh.firstMaterial);
        }
    }
    return Import3dsError::kNone;
}

}  // namespace

Import3dsError Import3ds(const std::uint8_t* data, std::size_t size, CZelvansModelAnimated& model) {
    // The records hold fixed tables sized by the maxima, so they are allocated on the heap.
    std::unique_ptr<SceneRecords> scene(new (std::nothrow) SceneRecords);
    if (!scene) return Import3dsError::kNoMemory;
    const Import3dsError error = ReadScene(data, size, scene.get());
    if (error != Import3dsError::kNone) return error;
    // Uses spans into data, so data must stay alive until this returns; the model then holds its
    // own copies.
    return BuildModel(*scene, model);
}

Import3dsError Import3dsFile(const char* fileName, CZelvansModelAnimated& model) {
    if (!fileName) return Import3dsError::kCannotOpen;
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file) return Import3dsError::kCannotOpen;
    long length = -1;
    // The size comes from seeking to the end; a failed seek or tell is reported as kCannotOpen.
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return Import3dsError::kCannotOpen;
    }
    const std::size_t size = static_cast<std::size_t>(length);
    // Under six bytes cannot hold a chunk header; a file over the limit is reported as kNoMemory.
    if (size < kChunkHeader || size > kMax3dsFileBytes) {
        std::fclose(file);
        return size < kChunkHeader ? Import3dsError::kNotA3dsFile : Import3dsError::kNoMemory;
    }
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[size]);
    // The read runs only when the buffer exists, and the file is closed before either result is
    // checked, so every path closes it.
    const bool read = bytes && std::fread(bytes.get(), 1, size, file) == size;
    std::fclose(file);
    if (!bytes) return Import3dsError::kNoMemory;
    if (!read) return Import3dsError::kTruncated;
    // The buffer stays alive through the whole import and is freed on return.
    return Import3ds(bytes.get(), size, model);
}

}  // namespace zelvans
