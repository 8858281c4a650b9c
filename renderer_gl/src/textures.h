// Textures of model materials and 2D objects, loaded from BMP, JPEG, PNG and
// TGA files.
#pragma once

#include <cstdint>

class CZelvansWorld;

namespace zelvaner {

// Deletes the model textures of an earlier call, loads every distinct texture
// file named by the world's model materials and 2D objects once (names
// compared without regard to case) and writes each material's textureId: the
// texture name, 0 when the file could not be loaded, -1 when it names no
// file. `directory` (may be null) is tried with the file's base name when the
// file itself cannot be read, joined to it with a separator when it ends
// with none. The number of distinct files that gave no texture.
unsigned LoadAllTextures(CZelvansWorld& world, const char* directory);

// Loads one image file as a texture: its name, or 0 when no image was
// obtained. A name that differs only in letter case from a file in the same
// folder finds that file.
std::uint32_t LoadTexture(const char* file, const char* directory);

// The part of `path` after its last '\' or '/', or all of it.
const char* BaseName(const char* path);

}  // namespace zelvaner
