/*
 * Draws the 2D overlay objects and the host's text over the frame. It uses a projection of one
 * unit per overlay pixel, with the origin at the bottom left. DrawOverlay sets blending, texture,
 * colour and lighting for each visible object in slot order, then leaves a fixed state: lighting
 * and depth test on, texturing, colour material and blending off. PrintText draws text by calling
 * the bitmap font's display lists, one call per run of printable bytes.
 */
#include "overlay.h"

#include <cstring>

#include <zelvans/model.h>
#include <zelvans/overlay2d.h>
#include <zelvans/world.h>

#include "context.h"
#include "gl.h"
#include "names.h"

namespace zelvaner {
namespace {

// The font has one list per character from 32 to 127.
constexpr unsigned char kFirstGlyph = 32;
constexpr unsigned char kLastGlyph = 127;

// Both matrices are reset, so the scene's projection and model-view are gone once this runs.
void OverlayProjection(const RendererContext& context) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, context.overlayWidth, 0.0, context.overlayHeight);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Writes the alpha into the colour's w, so the object itself changes.
void SetColourWithAlpha(CZelvans2DObject& object) {
    object.color.w = object.alpha;
    glColor4fv(&object.color.x);
}

// The rect holds one corner in r[0], r[1] and the opposite one in r[2], r[3].
void DrawOutline(CZelvans2DObject& object) {
    const float* r = object.rect;
    glDisable(GL_LIGHTING);
    SetColourWithAlpha(object);
    glBegin(GL_LINE_LOOP);
    glVertex2f(r[2], r[3]);
    glVertex2f(r[0], r[3]);
    glVertex2f(r[0], r[1]);
    glVertex2f(r[2], r[1]);
    glEnd();
}

void BindCurrentTexture(const CZelvans2DObject& object) {
    GLuint texture = 0;
    // Texture 0 when the object has no textures or currentTexture is past them; TextureToBind
    // turns -1 into 0 as well.
    if (object.textures && object.currentTexture < object.numTextures) {
        texture = TextureToBind(object.textures[object.currentTexture].textureId);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
}

// Two quads meeting at the middle: normals turned so the light makes a bevel.
void DrawLitBar(const float* r) {
    static const GLfloat ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    static const GLfloat diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static const GLfloat position[4] = {0.0f, 0.0f, 2.0f, 1.0f};
    // Light 7 sits at z = 2 in overlay space. The top and bottom edges get normals along ±y and
    // the middle along z, so shading falls off toward both edges. Lighting itself stays on after
    // the call.
    glEnable(GL_LIGHTING);
    glLightfv(GL_LIGHT7, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT7, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT7, GL_POSITION, position);
    glEnable(GL_LIGHT7);
    const float m = (r[1] + r[3]) * 0.5f;
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(r[2], m);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(r[0], m);
    glNormal3f(0.0f, -1.0f, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(r[0], r[1]);
    glNormal3f(0.0f, -1.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(r[2], r[1]);
    glNormal3f(0.0f, 1.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(r[2], r[3]);
    glNormal3f(0.0f, 1.0f, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(r[0], r[3]);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(r[0], m);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(r[2], m);
    glEnd();
    glDisable(GL_LIGHT7);
}

void DrawPanel(const float* r) {
    glDisable(GL_LIGHTING);
    glBegin(GL_QUADS);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(r[2], r[3]);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(r[0], r[3]);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(r[0], r[1]);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(r[2], r[1]);
    glEnd();
}

void DrawObject(CZelvans2DObject& object) {
    // Each object starts unblended, so none inherits the previous object's blending.
    glDisable(GL_BLEND);
    if (object.flags & TWOD_OUTLINE) {
        DrawOutline(object);
        return;
    }
    if (object.flags & TWOD_UNTEXTURED) {
        glDisable(GL_TEXTURE_2D);
        SetColourWithAlpha(object);
    } else {
        glEnable(GL_TEXTURE_2D);
        BindCurrentTexture(object);
        // Textured objects get this colour, but a translucent one replaces it with its own colour
        // just below.
        glColor4f(1.0f, 1.0f, 0.0f, object.alpha);
    }
    if (!(object.flags & TWOD_OPAQUE)) {
        // Blending is additive: the source, scaled by its alpha, is added to what is already
        // there.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glEnable(GL_BLEND);
        SetColourWithAlpha(object);
    }
    if (object.flags & TWOD_LIT) {
        DrawLitBar(object.rect);
    } else {
        DrawPanel(object.rect);
    }
}

}  // namespace

void DrawOverlay(const RendererContext& context) {
    OverlayProjection(context);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_DEPTH_TEST);
    const CZelvansWorld& world = *context.world;
    const unsigned count = world.numTwoDObjects < MAX_TWOD_OBJECTS ? world.numTwoDObjects : MAX_TWOD_OBJECTS;
    for (unsigned i = 0; i < count; ++i) {
        CZelvans2DObject* object = world.twoDObjects[i];
        if (!object || !object->visible) continue;
        DrawObject(*object);
    }
    glEnable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
}

void PrintText(const RendererContext& context, unsigned fontBase, int x, int y, const float* rgb,
               const char* text) {
    OverlayProjection(context);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glColor3fv(rgb);
    glRasterPos2d(x, y);
    // Bytes outside the font would call whatever lists lie next to it.
    const std::size_t length = std::strlen(text);
    glPushAttrib(GL_LIST_BIT);
    // With base fontBase - 32, byte c calls list fontBase + c - 32. Pushing GL_LIST_BIT puts the
    // caller's list base back afterwards.
    glListBase(fontBase - kFirstGlyph);
    std::size_t start = 0;
    // Each byte outside 32..127, and the terminator at i == length, flushes the run before it. For
    // "Hi\n!" that is "Hi" at i = 2, then "!" at i = 4.
    for (std::size_t i = 0; i <= length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (i < length && c >= kFirstGlyph && c <= kLastGlyph) continue;
        if (i > start) glCallLists(static_cast<GLsizei>(i - start), GL_UNSIGNED_BYTE, text + start);
        start = i + 1;
    }
    glPopAttrib();
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
}

}  // namespace zelvaner
