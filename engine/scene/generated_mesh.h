// Internal: limits and helpers shared by the generated scene models.
#pragma once

#include <cstdint>

struct Material;

namespace zelvans {

// Most vertices (or triangles, or water cells) a generated object may have:
// far beyond any scene's needs, and small enough that a counting mistake or a
// careless argument cannot ask for gigabytes.
constexpr std::uint64_t kMaxGeneratedElements = 1u << 24;

// A material with its defaults and the texture file name (cut at 259
// characters; null gives none). Null when out of memory.
Material* NewTextureMaterial(const char* textureFile);

}  // namespace zelvans
