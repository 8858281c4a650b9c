/// @file
/// 2D overlay objects: rectangles drawn over the 3D scene in window pixels
/// (origin bottom left) that can animate from a start rectangle and opacity to
/// an end rectangle and opacity, and hold several textures of which one is
/// shown. The renderer reads CZelvans2DObject's fields directly.
#pragma once

#include <cstdint>

#include <zelvans/export.h>
#include <zelvans/math.h>
#include <zelvans/model.h>

/// Flags of a 2D object.
constexpr std::uint32_t TWOD_UNTEXTURED = 0x1;  ///< drawn in `color`
constexpr std::uint32_t TWOD_OPAQUE = 0x2;      ///< drawn without blending
constexpr std::uint32_t TWOD_FIXED_RECT = 0x4;  ///< Advance leaves `rect` alone
constexpr std::uint32_t TWOD_LIT = 0x8;         ///< lit, bevelled bar
constexpr std::uint32_t TWOD_OUTLINE = 0x10;    ///< outline only

/// Creation record filled by the host. Rectangles are left, bottom, right, top.
struct _TWOD_OBJECT_PROP {
    const char* name;                 ///< copied, cut at 63 characters; may be null
    const char* const* textureNames;  ///< numTextures file names (cut at 259)
    std::uint32_t numTextures;        ///< 0 = untextured
    const float* startRect;           ///< four floats; null reads as zeros
    const float* endRect;             ///< four floats; null reads as zeros
    float startAlpha;                 ///< opacity at Start, 0..1
    float endAlpha;                   ///< opacity after `duration`, 0..1
    float duration;                   ///< milliseconds
    const float* color;               ///< red, green, blue; may be null
    std::uint32_t userData;           ///< the host's own value, kept
    std::uint32_t flags;              ///< initial flags; the constructor only adds bits
};

/// A rectangle over the scene (CZelvansWorld::Add2DObject), owned by the world.
class ZELVANS_API CZelvans2DObject {
public:
    float startRect[4];            ///< left, bottom, right, top at Start, pixels
    float endRect[4];              ///< the same after `duration`
    float rect[4];                 ///< current rectangle
    char name[64];                 ///< zero-terminated
    Material* textures;            ///< owned; numTextures records, null when untextured
    std::uint32_t numTextures;     ///< entries in textures
    std::uint32_t currentTexture;  ///< index of the texture drawn
    std::uint32_t startTime;       ///< tick count at Start
    std::uint32_t duration;        ///< milliseconds; 0 = no animation
    std::uint32_t flags;           ///< TWOD_ bits
    float alpha;                   ///< current opacity, 0..1
    float startAlpha;              ///< opacity at Start
    float endAlpha;                ///< opacity after `duration`
    std::uint32_t userData;        ///< the host's own value
    bool visible;                  ///< drawn only while true
    Vector color;                  ///< the renderer writes the current alpha into w

    /// Everything zero, invisible, no textures.
    CZelvans2DObject();
    /// From the record; invisible, at the start rectangle and opacity, until
    /// Start. If the texture records cannot be allocated, `textures` is null
    /// while the record asked for some (Add2DObject then refuses the object).
    explicit CZelvans2DObject(const _TWOD_OBJECT_PROP* prop);
    /// Frees the texture records.
    ~CZelvans2DObject();
    CZelvans2DObject(const CZelvans2DObject&) = delete;
    CZelvans2DObject& operator=(const CZelvans2DObject&) = delete;

    /// Visible, at the start rectangle and opacity, clock started. 0.
    unsigned Start();
    /// Hidden. 0.
    unsigned Stop();
    /// Visible, without restarting.
    void Show();
    /// Hidden.
    void Hide();
    /// Interpolates rect and alpha by the time since Start; hides the object
    /// once the duration is over. ZELVANS_FAIL when hidden, else 0.
    unsigned Advance();
    /// Selects the first texture with that file name (case ignored): 0, or
    /// ZELVANS_FAIL when none matches.
    unsigned ChangeTexture(const char* textureFile);
};
