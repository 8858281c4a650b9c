/// @file
/// Generated static models: the flat ground grid and the textured sky dome.
/// The renderer recognises them by their model names ("Default FlatGround",
/// "Zelvan SkyDome", compared without regard to case). Both add no fields to
/// CZelvansModelStatic and are destroyed as static models.
#pragma once

#include <zelvans/export.h>
#include <zelvans/model.h>

/// The flat ground grid, added by CZelvansWorld::AddFlatGround.
class ZELVANS_API CZelvansGround : public CZelvansModelStatic {
public:
    /// Builds a grid of n x n cells spanning -width..width in x and
    /// -depth..depth in z at y = 0, two triangles per cell, one material with
    /// the texture file (cut at 259 characters; null = none). Replaces any
    /// earlier mesh. 0, or ZELVANS_FAIL (n = 0, too many points, no memory:
    /// the model is then left empty).
    unsigned long BuildFlatGround(float width, float depth, unsigned n, const char* textureFile);
};

/// The sky dome, added by CZelvansWorld::AddSkyDome.
class ZELVANS_API CZelvansSkyDome : public CZelvansModelStatic {
public:
    /// Builds the upper half-sphere of the radius as one triangle strip of
    /// 4ab vertices: azimuth step pi/a, elevation step pi/b. One material with
    /// the texture file. 0, or ZELVANS_FAIL (a or b = 0, too many vertices, no
    /// memory: the model is then left empty).
    unsigned long BuildSkyDome(float radius, unsigned a, unsigned b, const char* textureFile);
};
