// Placeholder share of the scene elements until their classes land: nothing
// to destroy or advance yet.
#include "scene/scene_hooks.h"

namespace zelvans {

void DestroyDynamicModel(CZelvansModelDynamic*) {}
void DestroyCamera(CZelvansCamera*) {}
void DestroyLight(CZelvansLight*) {}
void Destroy2DObject(CZelvans2DObject*) {}
void StartTwoDObjects(CZelvansWorld&) {}
void AdvanceTwoDObjects(CZelvansWorld&) {}

}  // namespace zelvans
