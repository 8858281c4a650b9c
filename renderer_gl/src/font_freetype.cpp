// Fonts without WGL: fontconfig picks the face, FreeType draws the glyphs,
// and each glyph becomes one glBitmap display list.
#include "font.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <zelvaner/zelvaner.h>

#include "gl.h"

namespace zelvaner {
namespace {

constexpr int kDefaultPixelHeight = 16;
constexpr int kMaxPixelHeight = 512;
constexpr char kFallbackFamily[] = "DejaVu Sans";

struct FontFile {
    std::string path;
    int index = 0;
};

// fontconfig's own substitution rules turn a Windows face name such as Arial
// into an installed equivalent; the explicit fallback covers a name that
// matches nothing at all.
bool MatchFont(FcConfig* config, const char* family, const FontRecord& record, FontFile& out) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    if (family && family[0] != '\0') {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    }
    const int weight = record.weight > 0 ? record.weight : 400;
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, record.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* file = nullptr;
    int index = 0;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (found) {
        out.path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
    }
    FcPatternDestroy(match);
    return found;
}

bool FindFontFile(const FontRecord& record, FontFile& out) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return false;
    bool found = MatchFont(config, record.faceName, record, out);
    if (!found) found = MatchFont(config, kFallbackFamily, record, out);
    FcConfigDestroy(config);
    return found;
}

// The face's cell (ascent plus descent) in font units, as the Windows font
// mapper reads it: the OS/2 table's Windows ascent and descent, else the
// horizontal header's, else what FreeType gathered from the face's other
// tables. Zero when the face gives none.
long CellUnits(FT_Face face) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF) {
        const long cell = long{os2->usWinAscent} + long{os2->usWinDescent};
        if (cell > 0) return cell;
    }
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (hhea && hhea->Ascender - hhea->Descender > 0) return long{hhea->Ascender} - long{hhea->Descender};
    const long cell = long{face->ascender} - long{face->descender};
    return cell > 0 ? cell : 0;
}

// A negative height is the character height (the em), a positive one the
// cell height: the em is scaled so that the face's cell fills it, rounded to
// whole pixels as the Windows font mapper does.
bool SetSize(FT_Face face, std::int32_t height) {
    long pixels = height == 0 ? kDefaultPixelHeight : std::labs(static_cast<long>(height));
    if (pixels > kMaxPixelHeight) pixels = kMaxPixelHeight;
    long em = pixels;
    if (height > 0 && FT_IS_SCALABLE(face) && face->units_per_EM > 0) {
        const long cell = CellUnits(face);
        if (cell > 0) em = std::max(1L, (pixels * face->units_per_EM + cell / 2) / cell);
    }
    return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) == 0;
}

// FreeType rows run top-down, glBitmap's bottom-up.
void CompileGlyph(FT_Face face, int character, GLuint list) {
    glNewList(list, GL_COMPILE);
    if (FT_Load_Char(face, static_cast<FT_ULong>(character),
                     FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        const GLfloat advance = static_cast<GLfloat>(glyph->advance.x) / 64.0f;
        const unsigned rows = bitmap.rows;
        const unsigned width = bitmap.width;
        const unsigned rowBytes = (width + 7) / 8;
        const unsigned pitch = static_cast<unsigned>(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch);
        std::unique_ptr<GLubyte[]> flipped;
        if (rows > 0 && width > 0 && bitmap.buffer && pitch >= rowBytes &&
            bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            flipped.reset(new (std::nothrow) GLubyte[static_cast<std::size_t>(rows) * rowBytes]);
        }
        if (flipped) {
            for (unsigned r = 0; r < rows; ++r) {
                // A negative pitch means FreeType already stored the rows bottom-up.
                const unsigned source = bitmap.pitch < 0 ? r : rows - 1 - r;
                const GLubyte* from = bitmap.buffer + static_cast<std::size_t>(source) * pitch;
                std::copy(from, from + rowBytes, flipped.get() + static_cast<std::size_t>(r) * rowBytes);
            }
            const GLfloat xOrigin = static_cast<GLfloat>(-glyph->bitmap_left);
            const GLfloat yOrigin = static_cast<GLfloat>(static_cast<int>(rows) - glyph->bitmap_top);
            glBitmap(static_cast<GLsizei>(width), static_cast<GLsizei>(rows), xOrigin, yOrigin, advance, 0.0f,
                     flipped.get());
        } else {
            glBitmap(0, 0, 0.0f, 0.0f, advance, 0.0f, nullptr);
        }
    }
    glEndList();
}

}  // namespace

std::uint32_t CreateBitmapFont(const FontRecord& record) {
    FontFile file;
    if (!FindFontFile(record, file)) return ZELVANER_FAIL;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return ZELVANER_FAIL;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0 || !SetSize(face, record.height)) {
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(library);
        return ZELVANER_FAIL;
    }
    const GLuint base = glGenLists(kFontGlyphs);
    if (base == 0 || !glIsList(base)) {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return ZELVANER_FAIL;
    }
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < kFontGlyphs; ++i)
        CompileGlyph(face, kFontFirstChar + i, base + static_cast<GLuint>(i));
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return base;
}

}  // namespace zelvaner
