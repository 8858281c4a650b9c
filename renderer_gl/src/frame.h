// Fixed state, resize, the camera transform of each camera kind, the frame,
// and the lights.
#pragma once

class CZelvansCamera;
class CZelvansWorld;
class Box;

namespace zelvaner {

struct RendererContext;

// Orthographic camera views: which side of the scene the camera looks from.
enum : unsigned {
    VIEW_FRONT = 2,
    VIEW_BACK = 3,
    VIEW_LEFT = 4,
    VIEW_RIGHT = 5,
    VIEW_TOP = 6,
    VIEW_BOTTOM = 7
};

// Trackball distance scales below this are raised to it (NaN included).
constexpr float kMinDistanceScale = 1.0f;
// Smallest world extent used for orthographic projections.
constexpr float kMinExtent = 100.0f;

void SetInitialState();
// The largest of 0 and the absolute values of the six corner coordinates.
float WorldExtent(const Box& bounds);
void Resize(RendererContext& context, CZelvansCamera& camera, unsigned flags);
// Loads the projection and model-view matrices for `camera`; moves a free
// camera by this frame's input.
void ApplyCamera(const CZelvansWorld& world, CZelvansCamera& camera, unsigned view);
void RenderFrame(RendererContext& context, CZelvansCamera& camera, unsigned view, unsigned flags);
// Positions of the world's lights in the current model-view space.
void SetLightPositions(const CZelvansWorld& world);
// Colours, attenuation and spot settings of every light; enables them.
void UploadLights(CZelvansWorld& world);

}  // namespace zelvaner
