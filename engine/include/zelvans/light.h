/// @file
/// CZelvansLight: a named record of fixed-function light parameters, created
/// with defaults or from a light file. The renderer reads the fields directly
/// (their order is part of the binary contract) and sets `enabled` when it
/// uploads the light.
#pragma once

#include <cstdint>

#include <zelvans/export.h>
#include <zelvans/math.h>

/// Light types. The renderer reads them as bits: LIGHT_POINT applies the
/// attenuation values, LIGHT_SPOT the spot values (12 = spot with attenuation).
constexpr std::uint32_t LIGHT_COLORS_ONLY = 1;
constexpr std::uint32_t LIGHT_DIRECTIONAL = 2;  ///< parallel light along lightPosition (w 0)
constexpr std::uint32_t LIGHT_POINT = 4;        ///< from lightPosition, with attenuation
constexpr std::uint32_t LIGHT_SPOT = 8;         ///< from lightPosition along spotDirection

/// One light; ZelvanerSet(ZELVANER_SET_LIGHTS) hands the world's lights to OpenGL.
class ZELVANS_API CZelvansLight {
public:
    char name[64];               ///< at most 63 characters
    std::uint32_t type;          ///< LIGHT_ bits
    std::int32_t userValue;      ///< second integer of the light file
    std::int32_t enabled;        ///< set by the renderer
    Vector ambient;              ///< ambient colour r, g, b, a (0..1)
    Vector diffuse;              ///< diffuse colour r, g, b, a
    Vector specular;             ///< specular colour r, g, b, a
    Vector lightPosition;        ///< a direction when w is 0
    Vector spotDirection;        ///< direction of a spot light
    float spotCutoff;            ///< degrees
    float spotExponent;          ///< 0..128: how the spot fades off its axis
    float constantAttenuation;   ///< OpenGL's constant attenuation of a point light
    float linearAttenuation;     ///< OpenGL's linear attenuation
    float quadraticAttenuation;  ///< OpenGL's quadratic attenuation

    /// Init, then type; name copied (cut at 63 characters) unless null.
    CZelvansLight(unsigned type, const char* name);

    /// Every field except name back to its default.
    void Init();
    /// Reads a light file; fields the file does not provide (or that follow a
    /// malformed item) keep their values. 0, or ZELVANS_FAIL when the file
    /// cannot be opened.
    unsigned long LoadFromFile(const char* fileName);
};
