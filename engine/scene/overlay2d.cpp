/*
 * Runs a timed 2D overlay. The constructor copies a creation record into start and end rectangles,
 * alphas, textures and flags. Start shows the object and stamps the tick count, and each Advance
 * blends alpha and rectangle by the elapsed share of the duration, hiding the object once that
 * runs out. ChangeTexture picks the current texture by name from those the record listed.
 */
#include <zelvans/overlay2d.h>

#include <cstring>
#include <new>

#include <zelvans/platform.h>
#include <zelvans/result.h>

#include "formats/names.h"

namespace {

// A null source gives an all-zero rectangle.
void CopyRect(float (&out)[4], const float* in) {
    for (int i = 0; i < 4; ++i) out[i] = in ? in[i] : 0.0f;
}

// Milliseconds from the record, truncated; negative, NaN or huge values
// (which no unsigned integer holds) become 0 (no animation) or the largest.
std::uint32_t DurationMs(float ms) {
    // The negated test also sends NaN to 0; anything under 1 would truncate to 0 anyway.
    if (!(ms >= 1.0f)) return 0;
    if (ms >= 4294967295.0f) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(ms);
}

float Lerp(float from, float to, float t) {
    return (1.0f - t) * from + t * to;
}

}  // namespace

CZelvans2DObject::CZelvans2DObject()
    : startRect{},
      endRect{},
      rect{},
      name{},
      textures(nullptr),
      numTextures(0),
      currentTexture(0),
      startTime(0),
      duration(0),
      flags(0),
      alpha(0.0f),
      startAlpha(0.0f),
      endAlpha(0.0f),
      userData(0),
      visible(false),
      color(0.0f, 0.0f, 0.0f, 0.0f) {}

// Delegating first leaves every field zeroed, so a null record yields a hidden object with no
// textures and no animation.
CZelvans2DObject::CZelvans2DObject(const _TWOD_OBJECT_PROP* prop) : CZelvans2DObject() {
    if (!prop) return;
    if (prop->color) color.SetValue(prop->color[0], prop->color[1], prop->color[2], 0.0f);
    flags = prop->flags;
    if (prop->numTextures == 0) {
        flags |= TWOD_UNTEXTURED;
    } else {
        // If allocation fails, textures stays null and numTextures stays 0, so ChangeTexture later
        // fails.
        textures = new (std::nothrow) Material[prop->numTextures];
        if (textures) {
            numTextures = prop->numTextures;
            for (std::uint32_t i = 0; i < numTextures; ++i) {
                const char* file = prop->textureNames ? prop->textureNames[i] : nullptr;
                zelvans::CopyName(textures[i].textureFile, sizeof textures[i].textureFile, file);
            }
        }
    }
    // This is an exact float comparison: an alpha of 0.999 at either end leaves the object
    // unflagged.
    if (prop->startAlpha == 1.0f && prop->endAlpha == 1.0f) flags |= TWOD_OPAQUE;
    CopyRect(startRect, prop->startRect);
    CopyRect(endRect, prop->endRect);
    // Compared as stored bits, so -0 and 0 differ and a NaN equals itself.
    if (std::memcmp(startRect, endRect, sizeof startRect) == 0) flags |= TWOD_FIXED_RECT;
    zelvans::CopyName(name, sizeof name, prop->name);
    startAlpha = prop->startAlpha;
    endAlpha = prop->endAlpha;
    userData = prop->userData;
    duration = DurationMs(prop->duration);
    // Until Start: hidden, at the start of its animation.
    std::memcpy(rect, startRect, sizeof rect);
    alpha = startAlpha;
}

CZelvans2DObject::~CZelvans2DObject() {
    delete[] textures;
    textures = nullptr;
}

unsigned CZelvans2DObject::Start() {
    visible = true;
    std::memcpy(rect, startRect, sizeof rect);
    alpha = startAlpha;
    startTime = zelvans::platform::Current().TickCount();
    return ZELVANS_OK;
}

unsigned CZelvans2DObject::Stop() {
    visible = false;
    return ZELVANS_OK;
}

void CZelvans2DObject::Show() {
    visible = true;
}

void CZelvans2DObject::Hide() {
    visible = false;
}

unsigned CZelvans2DObject::Advance() {
    if (!visible) return ZELVANS_FAIL;
    // Zero duration means no animation, so rect and alpha keep their start values.
    if (duration == 0) return ZELVANS_OK;
    // Unsigned difference: a wrap of the tick count is harmless.
    const std::uint32_t elapsed = zelvans::platform::Current().TickCount() - startTime;
    if (elapsed > duration) {
        visible = false;
        return ZELVANS_OK;
    }
    // At elapsed == duration t is exactly 1. For example, duration 1000 and elapsed 250 give t
    // 0.25, so alpha is 0.75 of the start plus 0.25 of the end.
    const float t = static_cast<float>(elapsed) / static_cast<float>(duration);
    alpha = Lerp(startAlpha, endAlpha, t);
    if ((flags & TWOD_FIXED_RECT) == 0) {
        for (int i = 0; i < 4; ++i) rect[i] = Lerp(startRect[i], endRect[i], t);
    }
    return ZELVANS_OK;
}

unsigned CZelvans2DObject::ChangeTexture(const char* textureFile) {
    if (!textures || !textureFile) return ZELVANS_FAIL;
    for (std::uint32_t i = 0; i < numTextures; ++i) {
        // The first case-insensitive match wins; currentTexture is unchanged when none matches.
        if (zelvans::EqualNoCase(textures[i].textureFile, textureFile)) {
            currentTexture = i;
            return ZELVANS_OK;
        }
    }
    return ZELVANS_FAIL;
}
