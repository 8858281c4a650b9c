// Bitmap fonts: one display list per character 32..127.
#pragma once

#include <cstdint>

struct FontRecord;

namespace zelvaner {

constexpr int kFontFirstChar = 32;
constexpr int kFontGlyphs = 96;

// Compiles the 96 glyph lists of the font the record describes; the first
// list's name, or ZELVANER_FAIL when no font or no lists could be had.
std::uint32_t CreateBitmapFont(const FontRecord& record);

}  // namespace zelvaner
