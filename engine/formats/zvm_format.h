// Internal: byte sizes and offsets of the .ZVM file records.
#pragma once

#include <cstddef>

namespace zelvans::zvm {

constexpr char kMagic[] = "ZELVAN0003";
constexpr std::size_t kMagicSize = 10;
constexpr std::size_t kComparedMagic = 6;  // "ZELVAN"
constexpr std::size_t kVersionByte = 9;
constexpr std::size_t kNameSize = 64;
// Magic, name, flags, height and the vertex count.
constexpr std::size_t kHeaderSize = kMagicSize + kNameSize + 4 + 4 + 4;
constexpr std::size_t kCountField = 4;
constexpr std::size_t kVertexRecord = 124;
constexpr std::size_t kInfluenceRecord = 20;
constexpr std::size_t kTriangleRecord = 24;
constexpr std::size_t kGroupRecord = 120;
constexpr std::size_t kMaterialRecord = 400;
constexpr std::size_t kJointRecord = 544;
constexpr std::size_t kJointRecordV2 = 540;
constexpr std::size_t kTextureFileSize = 260;
constexpr std::size_t kChannelReserved = 64;

}  // namespace zelvans::zvm
