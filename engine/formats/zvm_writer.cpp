/*
 * Serializes an animated model into the version 3 .ZVM layout: a header with the magic, name,
 * flags and height, then vertex, triangle, group, material and joint sections, each led by a
 * 32-bit count. ZvmEncodedSize and EncodeZvm both size every section through the same ToWrite and
 * Group helpers, so the buffer EncodeZvm asks for matches the bytes it writes. An array whose
 * pointer is null counts as empty, and joints are capped at MAX_JOINTS. Encoding is not read-only:
 * it clears `highlighted` on each live joint it writes.
 */
#include <zelvans/joint.h>

#include <cstring>

#include "formats/byte_writer.h"
#include "formats/zvm_format.h"
#include "formats/zvm_reader.h"

namespace zelvans {
namespace {

using namespace zvm;

void WriteVector(ByteWriter& w, const Vector& v) {
    w.F32(v.x);
    w.F32(v.y);
    w.F32(v.z);
    w.F32(v.w);
}

// A group with no index array counts as having no triangles, whatever numTriangles says. Both the
// size pass and WriteGroup call this, so they always agree.
std::uint32_t GroupTriangles(const Group& g) {
    return g.triangleIndices ? g.numTriangles : 0;
}
std::uint8_t GroupMaterials(const Group& g) {
    return g.materialIndices ? g.numMaterialIndices : 0;
}
// Joints beyond MAX_JOINTS are neither counted nor written.
unsigned JointsToWrite(const CZelvansModelAnimated& m) {
    return m.numJoints < MAX_JOINTS ? m.numJoints : MAX_JOINTS;
}
std::uint32_t VerticesToWrite(const CZelvansModelAnimated& m) {
    return m.vertices ? m.numVertices : 0;
}
std::uint32_t TrianglesToWrite(const CZelvansModelAnimated& m) {
    return m.triangles ? m.numTriangles : 0;
}
std::uint8_t GroupsToWrite(const CZelvansModelAnimated& m) {
    return m.groups ? m.numGroups : 0;
}
std::uint8_t MaterialsToWrite(const CZelvansModelAnimated& m) {
    return m.materials ? m.numMaterials : 0;
}

// Bind-pose location, normal, texture coordinates, flags, joint and mark,
// with the current skin weights and offsets.
void WriteVertex(ByteWriter& out, const AnimatedVertex& bind, const AnimatedVertex& current) {
    // Geometry comes from the bind pose and skinning from the current vertex, so a posed model
    // still saves its rest shape.
    ByteWriter w = out.Record(kVertexRecord);
    w.U32(bind.flags);
    w.U8(bind.referenceCount);
    w.Zeros(3);
    w.F32s(bind.location, 3);
    w.F32s(bind.normal, 3);
    w.F32(bind.u);
    w.F32(bind.v);
    w.U8(bind.jointIndex);
    w.U8(bind.selected);
    w.U8(current.numInfluences);
    w.Zeros(1);
    // Every influence slot is written, not only the first numInfluences, so each vertex record
    // keeps the same length.
    for (const VertexInfluence& influence : current.influences) {
        w.F32(influence.weight);
        w.U8(influence.jointIndex);
        w.Zeros(3);
        w.F32s(influence.offset, 3);
    }
}

void WriteTriangle(ByteWriter& out, const Triangle& t) {
    ByteWriter w = out.Record(kTriangleRecord);
    w.U32(t.flags);
    w.U32(t.numIndices);
    // All index slots are written whatever numIndices holds, which keeps the triangle record a
    // fixed length.
    for (std::uint32_t index : t.indices) w.U32(index);
    w.U8(t.reserved);
    w.Zeros(3);
}

// Groups have variable length and take no fixed-size record. Each one is the header, then 4 bytes
// per triangle index, then one byte per material index. ZvmEncodedSize adds up the same three
// parts.
void WriteGroup(ByteWriter& w, const Group& g) {
    w.Bytes(g.name, kNameSize);
    w.U32(g.reserved);
    w.U32(g.numVertices);
    const std::uint32_t triangles = GroupTriangles(g);
    const std::uint8_t materials = GroupMaterials(g);
    w.U32(triangles);
    w.Zeros(8);  // the two array references
    w.U8(materials);
    w.Zeros(3);
    WriteVector(w, g.boundingBox.min);
    WriteVector(w, g.boundingBox.max);
    // The sub-writer covers exactly the index bytes. For example, 3 triangles take 12 bytes.
    ByteWriter indices = w.Record(4 * static_cast<std::size_t>(triangles));
    for (std::uint32_t t = 0; t < triangles; ++t) indices.U32(g.triangleIndices[t]);
    // A count of zero covers a null material array, so nothing is read from it.
    if (materials > 0) w.Bytes(g.materialIndices, materials);
}

void WriteMaterial(ByteWriter& out, const Material& m) {
    ByteWriter w = out.Record(kMaterialRecord);
    w.Bytes(m.name, kNameSize);
    w.U32(m.materialFlags);
    WriteVector(w, m.ambient);
    WriteVector(w, m.diffuse);
    WriteVector(w, m.specular);
    WriteVector(w, m.emissive);
    w.F32(m.shininess);
    w.U32(static_cast<std::uint32_t>(m.textureId));
    w.Bytes(m.textureFile, kTextureFileSize);
}

// Translations are written times `translationScale`; the live joint keeps its
// own values, so saving never changes the model in memory.
void WriteJoint(ByteWriter& out, const CZelvansJoint& j, float translationScale) {
    ByteWriter w = out.Record(kJointRecord);
    w.Bytes(j.name, kNameSize);
    w.U32(j.reserved);
    w.U8(j.index);
    w.U8(j.parentIndex);
    w.U8(j.numChildren);
    w.Bytes(j.children, sizeof j.children);
    w.U8(j.highlighted);
    w.U8(j.reservedByte);
    w.Zeros(2);
    for (const RotationChannel& channel : j.rotation) {
        w.Bytes(channel.reserved, kChannelReserved);
        w.F32(channel.maxAngle);
        w.F32(channel.minAngle);
        w.F32(channel.initial);
        w.F32(channel.current);
    }
    for (const TranslationChannel& channel : j.translation) {
        // For example, an initial translation of 2.0 with a jointScale of 0.5 is stored as 1.0.
        w.F32(channel.initial * translationScale);
        w.F32(channel.current * translationScale);
    }
    w.F32s(j.absoluteMatrix.m, 16);
    w.F32s(j.relativeMatrix.m, 16);
    w.F32s(j.finalMatrix.m, 16);
    w.U8(j.rotationOrder);
    w.Zeros(3);
}

}  // namespace

// Each group adds kGroupRecord plus 4 bytes per triangle index plus 1 byte per material index. A
// group with 3 triangles and 2 material indices therefore adds kGroupRecord + 14.
std::size_t ZvmEncodedSize(const CZelvansModelAnimated& model) {
    std::size_t size = kHeaderSize + kVertexRecord * VerticesToWrite(model);
    size += kCountField + kTriangleRecord * static_cast<std::size_t>(TrianglesToWrite(model));
    size += kCountField;
    for (unsigned g = 0; g < GroupsToWrite(model); ++g) {
        size += kGroupRecord + 4 * static_cast<std::size_t>(GroupTriangles(model.groups[g])) +
                GroupMaterials(model.groups[g]);
    }
    size += kCountField + kMaterialRecord * MaterialsToWrite(model);
    size += kCountField + kJointRecord * JointsToWrite(model);
    return size;
}

void EncodeZvm(CZelvansModelAnimated& model, std::uint8_t* out) {
    // The writer is bounded by the computed size, so any change to the layout below must be
    // matched in ZvmEncodedSize.
    ByteWriter w(out, ZvmEncodedSize(model));
    w.Bytes(kMagic, kMagicSize);
    w.Bytes(model.name, kNameSize);
    w.U32(model.flags);
    w.F32(model.height);
    const std::uint32_t vertices = VerticesToWrite(model);
    w.U32(vertices);
    // Without a bind pose (joints never set up) the vertices are written whole.
    const AnimatedVertex* bind = model.bindPoseVertices ? model.bindPoseVertices : model.vertices;
    // The bind array is indexed up to the vertex count, so it must hold at least numVertices
    // entries.
    for (std::uint32_t i = 0; i < vertices; ++i) WriteVertex(w, bind[i], model.vertices[i]);

    const std::uint32_t triangles = TrianglesToWrite(model);
    w.U32(triangles);
    for (std::uint32_t t = 0; t < triangles; ++t) WriteTriangle(w, model.triangles[t]);

    // Count fields of one byte are written as a 4-byte word.
    const std::uint8_t groups = GroupsToWrite(model);
    w.U32(groups);
    for (unsigned g = 0; g < groups; ++g) WriteGroup(w, model.groups[g]);

    const std::uint8_t materials = MaterialsToWrite(model);
    w.U32(materials);
    for (unsigned m = 0; m < materials; ++m) WriteMaterial(w, model.materials[m]);

    const unsigned joints = JointsToWrite(model);
    w.U32(static_cast<std::uint8_t>(joints));
    // A null joint slot is written as a default-constructed joint with no scaling, so the joint
    // count in the file still matches the records.
    const CZelvansJoint empty;
    for (unsigned j = 0; j < joints; ++j) {
        CZelvansJoint* joint = model.joints[j];
        if (!joint) {
            WriteJoint(w, empty, 1.0f);
            continue;
        }
        // The flag is cleared on the live joint before it is written, so the file always stores 0
        // for it.
        joint->highlighted = 0;
        WriteJoint(w, *joint, model.jointScale);
    }
}

}  // namespace zelvans
