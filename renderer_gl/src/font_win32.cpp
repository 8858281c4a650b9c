// Fonts on Windows: the screen's device context and wglUseFontBitmapsA.
#include "font.h"

#include <zelvaner/zelvaner.h>

#include "gl.h"

namespace zelvaner {

// Reserves 96 consecutive display lists and builds a GDI font from every field of the record.
// wglUseFontBitmapsA then compiles characters 32 to 127 into those lists, and the first list's
// name is returned.
std::uint32_t CreateBitmapFont(const FontRecord& record) {
    HDC dc = GetDC(nullptr);
    if (!dc) return ZELVANER_FAIL;
    const GLuint base = glGenLists(kFontGlyphs);
    if (!glIsList(base)) {
        ReleaseDC(nullptr, dc);
        return ZELVANER_FAIL;
    }
    HFONT font =
        CreateFontA(record.height, record.width, record.escapement, record.orientation, record.weight,
                    record.italic, record.underline, record.strikeOut, record.charSet, record.outputPrecision,
                    record.clipPrecision, record.quality, record.pitchAndFamily, record.faceName);
    if (!font) {
        ReleaseDC(nullptr, dc);
        return ZELVANER_FAIL;
    }
    HGDIOBJ previous = SelectObject(dc, font);
    wglUseFontBitmapsA(dc, kFontFirstChar, kFontGlyphs, base);
    // The old font goes back into the screen context before the new one is deleted, because a GDI
    // object still selected into a context should not be deleted.
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return base;
}

}  // namespace zelvaner
