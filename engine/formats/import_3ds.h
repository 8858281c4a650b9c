// Internal: the 3D Studio (.3ds) import. A bounded chunk reader of our own
// over the file's bytes: it takes the mesh objects (vertices, texture
// coordinates, faces, per-face material lists, smoothing groups, the mesh
// matrix when it mirrors) and the materials (name, colours, shininess,
// texture map file) in file order, checks every length and index against the
// bytes and counts present, and ignores every other chunk.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/reader_status.h"

class CZelvansModelAnimated;

namespace zelvans {

// Most meshes or materials a model can hold (its counts are 8-bit).
constexpr unsigned kMax3dsMeshes = 255;
constexpr unsigned kMax3dsMaterials = 255;
// Largest .3ds file read.
constexpr std::size_t kMax3dsFileBytes = std::size_t{256} << 20;

// Fills a model fresh from its constructor: one group per mesh and material
// its faces use, vertices (axes changed from (x, y, z) to (x, z, -y)) with
// texture coordinates and with normals smoothed within the faces' smoothing
// groups (a vertex whose corners differ is split), triangles and materials.
// A mesh stored mirrored (its matrix has a negative determinant) is mirrored
// back and its winding reversed. On failure the model may be half filled;
// its destructor releases what was made. Refusals: kNotThisFormat (no main
// chunk at the start), kTruncated, kBadIndex, kTooMany (more than 255 meshes
// or materials), kNoMemory; the world reports every one as ZELVANS_FAIL.
ReaderStatus Import3ds(const std::uint8_t* data, std::size_t size, CZelvansModelAnimated& model);

// Reads the file (kCannotOpen, kTooLarge) and imports it.
ReaderStatus Import3dsFile(const char* fileName, CZelvansModelAnimated& model);

}  // namespace zelvans
