/*
 * Reads a model from a little-endian buffer in memory into an animated model, in three passes.
 * ReadStructure walks the sections in file order (header, vertices, triangles, groups with their
 * index lists, materials, joints) through a bounds-checked cursor and records where each section
 * starts. CheckIndices then tests every index the model will follow against its table. Only after
 * both passes succeed does Fill allocate and decode the records, repeating the same walk without
 * checks of its own. ZvmStatusText and ZvmStatusResult turn the resulting status into text and
 * into an engine result code.
 */
#include "model/zvm_reader.h"

#include <zelvans/joint.h>
#include <zelvans/result.h>

#include <cstring>
#include <new>

#include "model/zvm_format.h"

namespace zelvans {
namespace {

using namespace zvm;

// The value is assembled byte by byte in little-endian order, so the result depends neither on the
// host's byte order nor on the pointer's alignment.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

float F32(const std::uint8_t* p) {
    const std::uint32_t bits = U32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void Floats(const std::uint8_t* p, float* out, unsigned n) {
    for (unsigned i = 0; i < n; ++i) out[i] = F32(p + 4 * i);
}

// Copies a fixed-size text field and makes sure it ends in a zero, so later
// string operations cannot run past it.
void Text(const std::uint8_t* p, char* out, std::size_t size) {
    // size must be at least 1; the last byte is overwritten even if the file put text there, so a
    // field of n bytes keeps at most n - 1 characters.
    std::memcpy(out, p, size);
    out[size - 1] = '\0';
}

// Every read is checked against the bytes left, by subtraction.
struct Cursor {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;

    // Every advance of pos is checked first, by Take or by Holds, so pos never exceeds size and
    // this subtraction cannot wrap.
    std::size_t Remaining() const { return size - pos; }
    const std::uint8_t* Take(std::size_t n) {
        if (n > size - pos) return nullptr;
        const std::uint8_t* p = data + pos;
        pos += n;
        return p;
    }
    // True when `count` records of `recordSize` bytes fit in what is left.
    bool Holds(std::uint64_t count, std::size_t recordSize) const {
        // Dividing instead of multiplying avoids overflow: with 100 bytes left and 124-byte
        // records, a count of 0xFFFFFFFF is compared with 100 / 124 = 0 and rejected.
        return count <= Remaining() / recordSize;
    }
};

// Where each section starts and how many records it holds, as found by the
// structural pass.
struct Layout {
    std::uint32_t vertexCount = 0;
    std::uint32_t triangleCount = 0;
    std::uint8_t groupCount = 0;
    std::uint8_t materialCount = 0;
    std::uint8_t jointCount = 0;
    std::size_t vertexAt = 0;
    std::size_t triangleAt = 0;
    std::size_t groupAt = 0;
    std::size_t jointAt = 0;
    std::size_t jointSize = kJointRecord;
};

ZvmStatus ReadStructure(const std::uint8_t* data, std::size_t size, Layout& layout) {
    // The magic is compared only when the buffer has that many bytes; a shorter buffer goes
    // straight on to the header read.
    if (size >= kComparedMagic && std::memcmp(data, kMagic, kComparedMagic) != 0) return ZvmStatus::kBadMagic;
    Cursor c{data, size, 0};
    const std::uint8_t* header = c.Take(kHeaderSize);
    if (!header) return ZvmStatus::kTruncated;
    layout.jointSize = header[kVersionByte] == '2' ? kJointRecordV2 : kJointRecord;

    // The vertex count is the header's last four bytes, so the vertex records start right after
    // the header.
    layout.vertexCount = U32(header + kHeaderSize - 4);
    layout.vertexAt = c.pos;
    if (!c.Holds(layout.vertexCount, kVertexRecord)) return ZvmStatus::kTruncated;
    c.pos += static_cast<std::size_t>(layout.vertexCount) * kVertexRecord;

    const std::uint8_t* field = c.Take(kCountField);
    if (!field) return ZvmStatus::kTruncated;
    layout.triangleCount = U32(field);
    layout.triangleAt = c.pos;
    if (!c.Holds(layout.triangleCount, kTriangleRecord)) return ZvmStatus::kTruncated;
    c.pos += static_cast<std::size_t>(layout.triangleCount) * kTriangleRecord;

    if (!(field = c.Take(kCountField))) return ZvmStatus::kTruncated;
    // Only the first byte of this count field is used, which caps groups at 255; materials and
    // joints below are counted the same way.
    layout.groupCount = field[0];
    layout.groupAt = c.pos;
    for (unsigned g = 0; g < layout.groupCount; ++g) {
        const std::uint8_t* record = c.Take(kGroupRecord);
        if (!record) return ZvmStatus::kTruncated;
        // After each group record come its triangle indices, four bytes each and counted at offset
        // 72, then one byte per material index, counted at offset 84; this pass skips both and
        // CheckIndices tests them.
        const std::uint32_t triangleIndices = U32(record + 72);
        if (!c.Holds(triangleIndices, 4)) return ZvmStatus::kTruncated;
        c.pos += static_cast<std::size_t>(triangleIndices) * 4;
        if (!c.Take(record[84])) return ZvmStatus::kTruncated;
    }

    if (!(field = c.Take(kCountField))) return ZvmStatus::kTruncated;
    layout.materialCount = field[0];
    if (!c.Holds(layout.materialCount, kMaterialRecord)) return ZvmStatus::kTruncated;
    c.pos += static_cast<std::size_t>(layout.materialCount) * kMaterialRecord;

    if (!(field = c.Take(kCountField))) return ZvmStatus::kTruncated;
    layout.jointCount = field[0];
    if (layout.jointCount > MAX_JOINTS) return ZvmStatus::kTooManyJoints;
    layout.jointAt = c.pos;
    // Joints are the last section; any bytes after them are never examined.
    if (!c.Holds(layout.jointCount, layout.jointSize)) return ZvmStatus::kTruncated;
    return ZvmStatus::kOk;
}

// Every index the engine and the renderer follow must land inside its table:
// triangle corners, group triangles and materials, joint parents (in a lower
// slot) and children. Skin joints are looked up with a check (skin kept from
// another skeleton may name joints this one lacks), so only the influence
// count is bounded.
ZvmStatus CheckIndices(const std::uint8_t* data, const Layout& layout) {
    const unsigned joints = layout.jointCount;
    for (std::uint32_t i = 0; i < layout.vertexCount; ++i) {
        const std::uint8_t* v = data + layout.vertexAt + static_cast<std::size_t>(i) * kVertexRecord;
        // Offset 42 holds the influence count; any value above four is rejected, matching the four
        // influence records that DecodeVertex reads.
        if (v[42] > 4) return ZvmStatus::kBadRecord;
    }
    for (std::uint32_t t = 0; t < layout.triangleCount; ++t) {
        const std::uint8_t* r = data + layout.triangleAt + static_cast<std::size_t>(t) * kTriangleRecord;
        for (unsigned k = 0; k < 3; ++k) {
            // The three corners are the words at offsets 8, 12 and 16 of each triangle record.
            if (U32(r + 8 + 4 * k) >= layout.vertexCount) return ZvmStatus::kBadRecord;
        }
    }
    // Group records vary in length, so each offset is recomputed with the same step ReadStructure
    // took: the record, four bytes per triangle index, and one byte per material index.
    std::size_t at = layout.groupAt;
    for (unsigned g = 0; g < layout.groupCount; ++g) {
        const std::uint8_t* record = data + at;
        const std::uint32_t triangles = U32(record + 72);
        const std::uint8_t materials = record[84];
        const std::uint8_t* indices = record + kGroupRecord;
        for (std::uint32_t t = 0; t < triangles; ++t) {
            if (U32(indices + 4 * static_cast<std::size_t>(t)) >= layout.triangleCount)
                return ZvmStatus::kBadRecord;
        }
        const std::uint8_t* materialIndices = indices + 4 * static_cast<std::size_t>(triangles);
        for (unsigned m = 0; m < materials; ++m) {
            // NO_INDEX passes; any other value must name one of the file's materials.
            if (materialIndices[m] != NO_INDEX && materialIndices[m] >= layout.materialCount)
                return ZvmStatus::kBadRecord;
        }
        at += kGroupRecord + 4 * static_cast<std::size_t>(triangles) + materials;
    }
    for (unsigned j = 0; j < joints; ++j) {
        const std::uint8_t* r = data + layout.jointAt + j * layout.jointSize;
        const std::uint8_t parent = r[69];
        const std::uint8_t children = r[70];
        if (r[68] != j) return ZvmStatus::kBadRecord;
        // A joint must hold its own slot number at offset 68, and its parent must sit in a lower
        // slot. Joint 3 may have parent 2, but parent 3 or 5 is rejected, so walking the slots in
        // order meets each parent before its children and no cycle can form.
        if (parent != NO_INDEX && parent >= j) return ZvmStatus::kBadRecord;
        // The child count at offset 70 may be at most nine, and each child listed from offset 71
        // must be a joint in this file.
        if (children > 9) return ZvmStatus::kBadRecord;
        for (unsigned k = 0; k < children; ++k) {
            if (r[71 + k] >= joints) return ZvmStatus::kBadRecord;
        }
    }
    return ZvmStatus::kOk;
}

void DecodeVertex(const std::uint8_t* r, AnimatedVertex& v) {
    v.flags = U32(r);
    v.referenceCount = r[4];
    Floats(r + 8, v.location, 3);
    Floats(r + 20, v.normal, 3);
    v.u = F32(r + 32);
    v.v = F32(r + 36);
    v.jointIndex = r[40];
    v.selected = r[41];
    v.numInfluences = r[42];
    // All four influence slots are decoded whatever numInfluences says, so the unused slots carry
    // the file's bytes.
    for (unsigned k = 0; k < 4; ++k) {
        const std::uint8_t* p = r + 44 + k * kInfluenceRecord;
        v.influences[k].weight = F32(p);
        v.influences[k].jointIndex = p[4];
        Floats(p + 8, v.influences[k].offset, 3);
    }
}

void DecodeTriangle(const std::uint8_t* r, Triangle& t) {
    t.flags = U32(r);
    t.numIndices = U32(r + 4);
    for (unsigned k = 0; k < 3; ++k) t.indices[k] = U32(r + 8 + 4 * k);
    t.reserved = r[20];
}

void DecodeBox(const std::uint8_t* r, Box& box) {
    box.min.SetValue(F32(r), F32(r + 4), F32(r + 8), F32(r + 12));
    box.max.SetValue(F32(r + 16), F32(r + 20), F32(r + 24), F32(r + 28));
}

void DecodeColour(const std::uint8_t* r, Vector& colour) {
    colour.SetValue(F32(r), F32(r + 4), F32(r + 8), F32(r + 12));
}

void DecodeMaterial(const std::uint8_t* r, Material& m) {
    Text(r, m.name, kNameSize);
    m.materialFlags = U32(r + 64);
    DecodeColour(r + 68, m.ambient);
    DecodeColour(r + 84, m.diffuse);
    DecodeColour(r + 100, m.specular);
    DecodeColour(r + 116, m.emissive);
    m.shininess = F32(r + 132);
    m.textureId = static_cast<std::int32_t>(U32(r + 136));
    Text(r + 140, m.textureFile, kTextureFileSize);
}

void DecodeJoint(const std::uint8_t* r, std::size_t recordSize, CZelvansJoint& j) {
    Text(r, j.name, kNameSize);
    j.reserved = U32(r + 64);
    j.index = r[68];
    j.parentIndex = r[69];
    j.numChildren = r[70];
    std::memcpy(j.children, r + 71, sizeof j.children);
    j.highlighted = r[80];
    j.reservedByte = r[81];
    // Three 80-byte rotation channels start at 84, 164 and 244, each holding 64 reserved bytes and
    // then four floats. The translations follow from 324 as initial and current pairs, and the
    // three 16-float matrices start at 348, 412 and 476, ending at 540.
    for (unsigned a = 0; a < 3; ++a) {
        const std::uint8_t* p = r + 84 + a * 80;
        RotationChannel& channel = j.rotation[a];
        std::memcpy(channel.reserved, p, kChannelReserved);
        channel.maxAngle = F32(p + 64);
        channel.minAngle = F32(p + 68);
        channel.initial = F32(p + 72);
        channel.current = F32(p + 76);
    }
    for (unsigned a = 0; a < 3; ++a) {
        j.translation[a].initial = F32(r + 324 + a * 8);
        j.translation[a].current = F32(r + 328 + a * 8);
    }
    Floats(r + 348, j.absoluteMatrix.m, 16);
    Floats(r + 412, j.relativeMatrix.m, 16);
    Floats(r + 476, j.finalMatrix.m, 16);
    // A version 2 record ends before the rotation order: keep the default.
    if (recordSize == kJointRecord) j.rotationOrder = r[540];
}

// Fills the model from a buffer whose structure and indices were checked.
ZvmStatus Fill(const std::uint8_t* data, std::size_t size, const Layout& layout,
               CZelvansModelAnimated& model) {
    // Fill repeats ReadStructure's walk with a fresh cursor; those earlier checks are why no Take
    // result is tested for null here.
    Cursor c{data, size, 0};
    const std::uint8_t* header = c.Take(kHeaderSize);
    Text(header + kMagicSize, model.name, kNameSize);
    model.flags = U32(header + 74);
    model.height = F32(header + 78);
    model.numVertices = layout.vertexCount;
    if (layout.vertexCount > 0) {
        model.vertices = new (std::nothrow) AnimatedVertex[layout.vertexCount];
        // On any allocation failure the model is returned partly filled; each pointer is stored as
        // soon as its array exists, so the model's destructor frees whatever was built.
        if (!model.vertices) return ZvmStatus::kNoMemory;
        for (std::uint32_t i = 0; i < layout.vertexCount; ++i)
            DecodeVertex(c.Take(kVertexRecord), model.vertices[i]);
    }

    model.numTriangles = U32(c.Take(kCountField));
    if (model.numTriangles > 0) {
        model.triangles = new (std::nothrow) Triangle[model.numTriangles];
        if (!model.triangles) return ZvmStatus::kNoMemory;
        for (std::uint32_t t = 0; t < model.numTriangles; ++t)
            DecodeTriangle(c.Take(kTriangleRecord), model.triangles[t]);
    }

    model.numGroups = c.Take(kCountField)[0];
    if (model.numGroups > 0) {
        model.groups = new (std::nothrow) Group[model.numGroups];
        if (!model.groups) return ZvmStatus::kNoMemory;
        for (unsigned g = 0; g < model.numGroups; ++g) {
            Group& group = model.groups[g];
            const std::uint8_t* r = c.Take(kGroupRecord);
            Text(r, group.name, kNameSize);
            group.reserved = U32(r + 64);
            group.numVertices = U32(r + 68);
            const std::uint32_t triangles = U32(r + 72);
            const std::uint8_t materials = r[84];
            DecodeBox(r + 88, group.boundingBox);
            if (triangles > 0) {
                group.triangleIndices = new (std::nothrow) std::uint32_t[triangles];
                if (!group.triangleIndices) return ZvmStatus::kNoMemory;
                // numTriangles is set only after the index array exists, so it never counts
                // entries that were not allocated.
                group.numTriangles = triangles;
                const std::uint8_t* p = c.Take(4 * static_cast<std::size_t>(triangles));
                for (std::uint32_t t = 0; t < triangles; ++t)
                    group.triangleIndices[t] = U32(p + 4 * static_cast<std::size_t>(t));
            }
            if (materials > 0) {
                group.materialIndices = new (std::nothrow) std::uint8_t[materials];
                if (!group.materialIndices) return ZvmStatus::kNoMemory;
                group.numMaterialIndices = materials;
                std::memcpy(group.materialIndices, c.Take(materials), materials);
            }
        }
    }

    model.numMaterials = c.Take(kCountField)[0];
    if (model.numMaterials > 0) {
        model.materials = new (std::nothrow) Material[model.numMaterials];
        if (!model.materials) return ZvmStatus::kNoMemory;
        for (unsigned m = 0; m < model.numMaterials; ++m)
            DecodeMaterial(c.Take(kMaterialRecord), model.materials[m]);
    }

    // The joint count field is skipped in favour of layout.jointCount, which has already been
    // bounded.
    c.Take(kCountField);
    for (unsigned j = 0; j < layout.jointCount; ++j) {
        CZelvansJoint* joint = new (std::nothrow) CZelvansJoint();
        if (!joint) return ZvmStatus::kNoMemory;
        DecodeJoint(c.Take(layout.jointSize), layout.jointSize, *joint);
        model.joints[j] = joint;
        // numJoints grows with each stored joint, so if a later allocation fails, the destructor
        // deletes exactly the joints already stored.
        model.numJoints = static_cast<std::uint8_t>(j + 1);
    }
    return ZvmStatus::kOk;
}

}  // namespace

const char* ZvmStatusText(ZvmStatus status) {
    switch (status) {
        case ZvmStatus::kOk:
            return "read";
        case ZvmStatus::kBadMagic:
            return "not a model file (no ZELVAN magic)";
        case ZvmStatus::kTruncated:
            return "file ends before the data its counts announce";
        case ZvmStatus::kTooManyJoints:
            return "more than 128 joints";
        case ZvmStatus::kBadRecord:
            return "a record refers outside its table";
        case ZvmStatus::kNoMemory:
            return "out of memory";
    }
    return "unknown";
}

// Only an allocation failure maps to ZELVANS_FAIL; every problem with the file's contents maps to
// ZELVANS_E_FILE.
unsigned long ZvmStatusResult(ZvmStatus status) {
    if (status == ZvmStatus::kOk) return ZELVANS_OK;
    if (status == ZvmStatus::kNoMemory) return ZELVANS_FAIL;
    return ZELVANS_E_FILE;
}

ZvmStatus ReadZvm(const std::uint8_t* data, std::size_t size, CZelvansModelAnimated& model) {
    // A null buffer is given size zero, so ReadStructure's header read fails with kTruncated
    // before anything is read from it.
    if (!data) size = 0;
    Layout layout;
    ZvmStatus status = ReadStructure(data, size, layout);
    if (status != ZvmStatus::kOk) return status;
    // The order matters: CheckIndices and Fill read at the offsets the structure pass recorded,
    // with no bounds checks of their own.
    status = CheckIndices(data, layout);
    if (status != ZvmStatus::kOk) return status;
    return Fill(data, size, layout, model);
}

}  // namespace zelvans
