// Internal: the scene elements' share of the world's lifecycle and per-frame
// operations, so the world and playback code need not know their classes.
#pragma once

class CZelvansWorld;
class CZelvansModelDynamic;
class CZelvansCamera;
class CZelvansLight;
class CZelvans2DObject;

namespace zelvans {

// Teardown of a dynamic model (water or particle system) by its own class.
void DestroyDynamicModel(CZelvansModelDynamic* model);
void DestroyCamera(CZelvansCamera* camera);
void DestroyLight(CZelvansLight* light);
void Destroy2DObject(CZelvans2DObject* object);

// The 2D objects' share of StartAllAnimation and AdvanceAllAnimation.
void StartTwoDObjects(CZelvansWorld& world);
void AdvanceTwoDObjects(CZelvansWorld& world);

}  // namespace zelvans
