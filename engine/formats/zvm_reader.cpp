/*
 * Reads a .ZVM model in three passes over the same bytes. ReadStructure walks the sections in file
 * order: header, vertices, triangles, groups with their triangle and material lists, materials,
 * and joints. It records where each section starts and checks that every count fits the bytes
 * left. CheckIndices then tests every followed index against those counts. Only then does Fill
 * allocate and decode into the model, with no bounds checks of its own. Joint records are 540
 * bytes in version 2 files and 544 otherwise.
 */
#include "formats/zvm_reader.h"

#include <zelvans/joint.h>
#include <zelvans/result.h>

#include <cstring>
#include <new>

#include "formats/byte_reader.h"
#include "formats/zvm_format.h"

namespace zelvans {
namespace {

using namespace zvm;

// Reads n little-endian floats at 4-byte steps.
void Floats(const std::uint8_t* p, float* out, unsigned n) {
    for (unsigned i = 0; i < n; ++i) out[i] = LoadF32(p + 4 * i);
}

// Copies a fixed-size text field and makes sure it ends in a zero, so later
// string operations cannot run past it.
void Text(const std::uint8_t* p, char* out, std::size_t size) {
    std::memcpy(out, p, size);
    // size must be at least 1; every caller passes a nonzero constant.
    out[size - 1] = '\0';
}

// Where each section starts and how many records it holds, as found by the
// structural pass.
struct Layout {
    std::uint32_t vertexCount = 0;
    std::uint32_t triangleCount = 0;
    // Groups, materials and joints have one-byte counts, because only the first byte of each
    // 4-byte count field is read.
    std::uint8_t groupCount = 0;
    std::uint8_t materialCount = 0;
    std::uint8_t jointCount = 0;
    std::size_t vertexAt = 0;
    std::size_t triangleAt = 0;
    std::size_t groupAt = 0;
    std::size_t jointAt = 0;
    // Set from the version byte before the joints are measured.
    std::size_t jointSize = kJointRecord;
};

ReaderStatus ReadStructure(const std::uint8_t* data, std::size_t size, Layout& layout) {
    // Only "ZELVAN" is compared, not the version digits. A buffer shorter than 6 bytes skips this
    // test and is caught as truncated by the header Take below.
    if (size >= kComparedMagic && std::memcmp(data, kMagic, kComparedMagic) != 0)
        return ReaderStatus::kNotThisFormat;
    ByteReader c(data, size);
    const std::uint8_t* header = c.Take(kHeaderSize);
    if (!header) return ReaderStatus::kTruncated;
    // A version byte of '2', as in "ZELVAN0002", selects the 540-byte joint record; any other
    // value selects the 544-byte one.
    layout.jointSize = header[kVersionByte] == '2' ? kJointRecordV2 : kJointRecord;

    // The vertex count is the last field of the 86-byte header, at offset 82.
    layout.vertexCount = LoadU32(header + kHeaderSize - 4);
    layout.vertexAt = c.offset();
    // Fits is asked before Skip, and a count that does not fit is reported as truncated.
    if (!c.Fits(layout.vertexCount, kVertexRecord)) return ReaderStatus::kTruncated;
    c.Skip(static_cast<std::size_t>(layout.vertexCount) * kVertexRecord);

    const std::uint8_t* field = c.Take(kCountField);
    if (!field) return ReaderStatus::kTruncated;
    layout.triangleCount = LoadU32(field);
    layout.triangleAt = c.offset();
    if (!c.Fits(layout.triangleCount, kTriangleRecord)) return ReaderStatus::kTruncated;
    c.Skip(static_cast<std::size_t>(layout.triangleCount) * kTriangleRecord);

    if (!(field = c.Take(kCountField))) return ReaderStatus::kTruncated;
    // Only the low byte of the group count is used, so there are at most 255 groups.
    layout.groupCount = field[0];
    layout.groupAt = c.offset();
    for (unsigned g = 0; g < layout.groupCount; ++g) {
        const std::uint8_t* record = c.Take(kGroupRecord);
        if (!record) return ReaderStatus::kTruncated;
        // The triangle-index count is at byte 72 and the material-index count at byte 84. Both
        // lists follow the 120-byte record: 4 bytes per triangle, then 1 byte per material.
        const std::uint32_t triangleIndices = LoadU32(record + 72);
        if (!c.Fits(triangleIndices, 4)) return ReaderStatus::kTruncated;
        c.Skip(static_cast<std::size_t>(triangleIndices) * 4);
        if (!c.Take(record[84])) return ReaderStatus::kTruncated;
    }

    if (!(field = c.Take(kCountField))) return ReaderStatus::kTruncated;
    layout.materialCount = field[0];
    if (!c.Fits(layout.materialCount, kMaterialRecord)) return ReaderStatus::kTruncated;
    c.Skip(static_cast<std::size_t>(layout.materialCount) * kMaterialRecord);

    if (!(field = c.Take(kCountField))) return ReaderStatus::kTruncated;
    layout.jointCount = field[0];
    // A joint count above the model's joint table is kTooMany, tested before the size check.
    if (layout.jointCount > MAX_JOINTS) return ReaderStatus::kTooMany;
    layout.jointAt = c.offset();
    // Nothing after the joint records is read, so trailing bytes do not cause a failure.
    if (!c.Fits(layout.jointCount, layout.jointSize)) return ReaderStatus::kTruncated;
    return ReaderStatus::kOk;
}

// Every index the engine and the renderer follow must land inside its table:
// triangle corners, group triangles and materials, joint parents (in a lower
// slot) and children. Skin joints are looked up with a check (skin kept from
// another skeleton may name joints this one lacks), so only the influence
// count is bounded.
ReaderStatus CheckIndices(const std::uint8_t* data, const Layout& layout) {
    const unsigned joints = layout.jointCount;
    for (std::uint32_t i = 0; i < layout.vertexCount; ++i) {
        const std::uint8_t* v = data + layout.vertexAt + static_cast<std::size_t>(i) * kVertexRecord;
        // Byte 42 is the influence count. Every vertex record has room for exactly 4 influences,
        // and DecodeVertex reads all 4.
        if (v[42] > 4) return ReaderStatus::kBadIndex;
    }
    for (std::uint32_t t = 0; t < layout.triangleCount; ++t) {
        const std::uint8_t* r = data + layout.triangleAt + static_cast<std::size_t>(t) * kTriangleRecord;
        for (unsigned k = 0; k < 3; ++k) {
            // Corner indices at 8, 12 and 16 must be below the vertex count, so any triangle fails
            // when the file has no vertices.
            if (LoadU32(r + 8 + 4 * k) >= layout.vertexCount) return ReaderStatus::kBadIndex;
        }
    }
    // Group records vary in length, so this walk recomputes each one's size the same way
    // ReadStructure did.
    std::size_t at = layout.groupAt;
    for (unsigned g = 0; g < layout.groupCount; ++g) {
        const std::uint8_t* record = data + at;
        const std::uint32_t triangles = LoadU32(record + 72);
        const std::uint8_t materials = record[84];
        const std::uint8_t* indices = record + kGroupRecord;
        for (std::uint32_t t = 0; t < triangles; ++t) {
            if (LoadU32(indices + 4 * static_cast<std::size_t>(t)) >= layout.triangleCount)
                return ReaderStatus::kBadIndex;
        }
        const std::uint8_t* materialIndices = indices + 4 * static_cast<std::size_t>(triangles);
        for (unsigned m = 0; m < materials; ++m) {
            // NO_INDEX means no material and is accepted even when the model has no materials.
            if (materialIndices[m] != NO_INDEX && materialIndices[m] >= layout.materialCount)
                return ReaderStatus::kBadIndex;
        }
        // Example: a group with 3 triangles and 2 materials spans 120 + 12 + 2 = 134 bytes.
        at += kGroupRecord + 4 * static_cast<std::size_t>(triangles) + materials;
    }
    for (unsigned j = 0; j < joints; ++j) {
        // Joint records have a fixed size, so joint j starts j * jointSize bytes into the joint
        // section.
        const std::uint8_t* r = data + layout.jointAt + j * layout.jointSize;
        const std::uint8_t parent = r[69];
        const std::uint8_t children = r[70];
        // Each joint must store its own slot number at byte 68.
        if (r[68] != j) return ReaderStatus::kBadIndex;
        // A parent must sit in a lower slot, so parents come before their children and the
        // hierarchy cannot loop.
        if (parent != NO_INDEX && parent >= j) return ReaderStatus::kBadIndex;
        // The children list occupies bytes 71 to 79, so at most 9 children fit before byte 80.
        if (children > 9) return ReaderStatus::kBadIndex;
        for (unsigned k = 0; k < children; ++k) {
            // A child may name any slot below the joint count, lower or higher than this joint.
            if (r[71 + k] >= joints) return ReaderStatus::kBadIndex;
        }
    }
    return ReaderStatus::kOk;
}

void DecodeVertex(const std::uint8_t* r, AnimatedVertex& v) {
    // Byte 4 holds the reference count; bytes 5 to 7 are not read.
    v.flags = LoadU32(r);
    v.referenceCount = r[4];
    Floats(r + 8, v.location, 3);
    Floats(r + 20, v.normal, 3);
    v.u = LoadF32(r + 32);
    v.v = LoadF32(r + 36);
    v.jointIndex = r[40];
    v.selected = r[41];
    v.numInfluences = r[42];
    for (unsigned k = 0; k < 4; ++k) {
        // Influence records are 20 bytes each from byte 44: weight, joint byte at +4, and offset
        // vector at +8.
        const std::uint8_t* p = r + 44 + k * kInfluenceRecord;
        v.influences[k].weight = LoadF32(p);
        v.influences[k].jointIndex = p[4];
        Floats(p + 8, v.influences[k].offset, 3);
    }
}

void DecodeTriangle(const std::uint8_t* r, Triangle& t) {
    t.flags = LoadU32(r);
    t.numIndices = LoadU32(r + 4);
    for (unsigned k = 0; k < 3; ++k) t.indices[k] = LoadU32(r + 8 + 4 * k);
    t.reserved = r[20];
}

void DecodeBox(const std::uint8_t* r, Box& box) {
    // Each corner of the box is four floats, 32 bytes in all.
    box.min.SetValue(LoadF32(r), LoadF32(r + 4), LoadF32(r + 8), LoadF32(r + 12));
    box.max.SetValue(LoadF32(r + 16), LoadF32(r + 20), LoadF32(r + 24), LoadF32(r + 28));
}

void DecodeColour(const std::uint8_t* r, Vector& colour) {
    colour.SetValue(LoadF32(r), LoadF32(r + 4), LoadF32(r + 8), LoadF32(r + 12));
}

void DecodeMaterial(const std::uint8_t* r, Material& m) {
    Text(r, m.name, kNameSize);
    m.materialFlags = LoadU32(r + 64);
    DecodeColour(r + 68, m.ambient);
    DecodeColour(r + 84, m.diffuse);
    DecodeColour(r + 100, m.specular);
    DecodeColour(r + 116, m.emissive);
    m.shininess = LoadF32(r + 132);
    // The texture id is stored unsigned and reinterpreted as signed.
    m.textureId = static_cast<std::int32_t>(LoadU32(r + 136));
    Text(r + 140, m.textureFile, kTextureFileSize);
}

void DecodeJoint(const std::uint8_t* r, std::size_t recordSize, CZelvansJoint& j) {
    Text(r, j.name, kNameSize);
    j.reserved = LoadU32(r + 64);
    j.index = r[68];
    j.parentIndex = r[69];
    j.numChildren = r[70];
    // The raw child bytes are copied; CheckIndices has already bounded their count and values.
    std::memcpy(j.children, r + 71, sizeof j.children);
    j.highlighted = r[80];
    j.reservedByte = r[81];
    for (unsigned a = 0; a < 3; ++a) {
        // There are three 80-byte rotation channels from byte 84. Each holds 64 reserved bytes
        // kept as they are, then the max, min, initial and current angles.
        const std::uint8_t* p = r + 84 + a * 80;
        RotationChannel& channel = j.rotation[a];
        std::memcpy(channel.reserved, p, kChannelReserved);
        channel.maxAngle = LoadF32(p + 64);
        channel.minAngle = LoadF32(p + 68);
        channel.initial = LoadF32(p + 72);
        channel.current = LoadF32(p + 76);
    }
    for (unsigned a = 0; a < 3; ++a) {
        // Translation channels are 8-byte pairs from byte 324, initial then current, ending at
        // byte 348.
        j.translation[a].initial = LoadF32(r + 324 + a * 8);
        j.translation[a].current = LoadF32(r + 328 + a * 8);
    }
    // Three 64-byte matrices sit at 348, 412 and 476 and end at byte 540, where version 2 records
    // stop.
    Floats(r + 348, j.absoluteMatrix.m, 16);
    Floats(r + 412, j.relativeMatrix.m, 16);
    Floats(r + 476, j.finalMatrix.m, 16);
    // A version 2 record ends before the rotation order: keep the default.
    if (recordSize == kJointRecord) j.rotationOrder = r[540];
}

// Fills the model from a buffer whose structure and indices were checked.
ReaderStatus Fill(const std::uint8_t* data, std::size_t size, const Layout& layout,
                  CZelvansModelAnimated& model) {
    // Repeats ReadStructure's walk with a fresh reader, so each Take lands on an offset already
    // proven present and its result is used unchecked.
    ByteReader c(data, size);
    const std::uint8_t* header = c.Take(kHeaderSize);
    // The name follows the 10-byte magic. Flags and height sit at 74 and 78, just before the
    // vertex count taken from the layout.
    Text(header + kMagicSize, model.name, kNameSize);
    model.flags = LoadU32(header + 74);
    model.height = LoadF32(header + 78);
    model.numVertices = layout.vertexCount;
    // Empty sections allocate nothing.
    if (layout.vertexCount > 0) {
        model.vertices = new (std::nothrow) AnimatedVertex[layout.vertexCount];
        if (!model.vertices) return ReaderStatus::kNoMemory;
        for (std::uint32_t i = 0; i < layout.vertexCount; ++i)
            DecodeVertex(c.Take(kVertexRecord), model.vertices[i]);
    }

    // The triangle count is read again from the file; it is the same field the layout recorded.
    model.numTriangles = LoadU32(c.Take(kCountField));
    if (model.numTriangles > 0) {
        model.triangles = new (std::nothrow) Triangle[model.numTriangles];
        if (!model.triangles) return ReaderStatus::kNoMemory;
        for (std::uint32_t t = 0; t < model.numTriangles; ++t)
            DecodeTriangle(c.Take(kTriangleRecord), model.triangles[t]);
    }

    // As in ReadStructure, only the low byte of the count field is used.
    model.numGroups = c.Take(kCountField)[0];
    if (model.numGroups > 0) {
        model.groups = new (std::nothrow) Group[model.numGroups];
        if (!model.groups) return ReaderStatus::kNoMemory;
        for (unsigned g = 0; g < model.numGroups; ++g) {
            Group& group = model.groups[g];
            const std::uint8_t* r = c.Take(kGroupRecord);
            Text(r, group.name, kNameSize);
            group.reserved = LoadU32(r + 64);
            group.numVertices = LoadU32(r + 68);
            const std::uint32_t triangles = LoadU32(r + 72);
            const std::uint8_t materials = r[84];
            DecodeBox(r + 88, group.boundingBox);
            if (triangles > 0) {
                group.triangleIndices = new (std::nothrow) std::uint32_t[triangles];
                if (!group.triangleIndices) return ReaderStatus::kNoMemory;
                // numTriangles is set only once the index array exists.
                group.numTriangles = triangles;
                const std::uint8_t* p = c.Take(4 * static_cast<std::size_t>(triangles));
                for (std::uint32_t t = 0; t < triangles; ++t)
                    group.triangleIndices[t] = LoadU32(p + 4 * static_cast<std::size_t>(t));
            }
            if (materials > 0) {
                group.materialIndices = new (std::nothrow) std::uint8_t[materials];
                if (!group.materialIndices) return ReaderStatus::kNoMemory;
                group.numMaterialIndices = materials;
                // Material indices are single bytes and are copied as they are.
                std::memcpy(group.materialIndices, c.Take(materials), materials);
            }
        }
    }

    model.numMaterials = c.Take(kCountField)[0];
    if (model.numMaterials > 0) {
        model.materials = new (std::nothrow) Material[model.numMaterials];
        if (!model.materials) return ReaderStatus::kNoMemory;
        for (unsigned m = 0; m < model.numMaterials; ++m)
            DecodeMaterial(c.Take(kMaterialRecord), model.materials[m]);
    }

    // Skips the joint count field; the loop uses the layout's count instead.
    c.Take(kCountField);
    for (unsigned j = 0; j < layout.jointCount; ++j) {
        CZelvansJoint* joint = new (std::nothrow) CZelvansJoint();
        if (!joint) return ReaderStatus::kNoMemory;
        DecodeJoint(c.Take(layout.jointSize), layout.jointSize, *joint);
        model.joints[j] = joint;
        // numJoints grows with each stored joint, so after an allocation failure it counts exactly
        // the joints already in the table.
        model.numJoints = static_cast<std::uint8_t>(j + 1);
    }
    return ReaderStatus::kOk;
}

}  // namespace

ReaderStatus ReadZvm(const std::uint8_t* data, std::size_t size, CZelvansModelAnimated& model) {
    // A null buffer is treated as empty, which ReadStructure reports as truncated.
    if (!data) size = 0;
    Layout layout;
    // The order matters: CheckIndices reads only at offsets ReadStructure has proven present, and
    // Fill relies on both passes. A failure inside Fill leaves the model partly filled.
    ReaderStatus status = ReadStructure(data, size, layout);
    if (status != ReaderStatus::kOk) return status;
    status = CheckIndices(data, layout);
    if (status != ReaderStatus::kOk) return status;
    return Fill(data, size, layout, model);
}

}  // namespace zelvans
