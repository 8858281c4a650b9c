// Internal: MilkShape 3D (.ms3d, version 4) files. The parser reads the whole
// file into plain records, checking every count against the bytes left and
// every index against its table, before anything is built; the builder then
// fills a fresh animated model from checked data. The triangles' corners are
// split while they are read (their values are not kept as records), so the
// builder knows the vertex count up front.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <zelvans/animation.h>

#include "formats/corner_split.h"
#include "formats/reader_status.h"

class CZelvansModelAnimated;

namespace zelvans {

constexpr std::size_t MS3D_HEADER_SIZE = 14;
constexpr std::size_t MS3D_VERTEX_SIZE = 15;
constexpr std::size_t MS3D_TRIANGLE_SIZE = 70;
constexpr std::size_t MS3D_MATERIAL_SIZE = 361;
constexpr std::size_t MS3D_JOINT_SIZE = 93;  // without its keys
constexpr std::size_t MS3D_KEY_SIZE = 16;

struct Ms3dVertex {
    std::uint8_t flags;
    float location[3];
    std::uint8_t joint;  // checked: a joint slot, or 255 for none
    std::uint8_t referenceCount;

    // Left unset: the reader writes every field.
    Ms3dVertex() {}
};

struct Ms3dGroup {
    char name[33];
    std::vector<std::uint16_t> triangles;  // checked against the triangles
    std::uint8_t material;                 // checked: a material, or 255 for none
};

struct Ms3dMaterial {
    float ambient[4], diffuse[4], specular[4], emissive[4];
    float shininess;
    char texture[129];
};

struct Ms3dJoint {
    char name[33];
    char parent[33];
    float rotation[3];
    float position[3];
    std::vector<Key> rotationKeys;  // times already in milliseconds
    std::vector<Key> positionKeys;
};

struct Ms3dFile {
    std::vector<Ms3dVertex> vertices;
    // The model's triangles, made as they are read: each corner keeps its
    // own normal and texture coordinates, so its index may name a copy of
    // the file's vertex, numbered after the file's vertices (see CornerSplit).
    std::unique_ptr<Triangle[]> triangles;
    std::size_t numTriangles = 0;
    CornerSplit corners;            // the values and copies of the triangles' corners
    bool triangleIndexBad = false;  // a corner names no vertex of the file
    std::vector<Ms3dGroup> groups;
    std::vector<Ms3dMaterial> materials;
    float framesPerSecond = 0.0f;
    std::int32_t totalFrames = 0;
    std::vector<Ms3dJoint> joints;
};

// kNotThisFormat unless "MS3D000000" version 4; kTruncated, kBadIndex,
// kTooMany (more than the model's 128 joints).
ReaderStatus ParseMs3d(const std::uint8_t* data, std::size_t size, Ms3dFile& out);

// Fills a model fresh from its constructor. 0, or 0x80004005 when the bytes
// are not a well-formed version 4 file, or 0xF0000000 when out of memory.
unsigned long LoadMilkShape(const std::uint8_t* data, std::size_t size, CZelvansModelAnimated* model);
// The same from a file; 0x80004005 also when it cannot be opened.
unsigned long LoadMilkShape(const char* fileName, CZelvansModelAnimated* model);

}  // namespace zelvans
