// The scene elements' share of the world's teardown and per-frame operations.
#include "scene/scene_hooks.h"

#include <zelvans/camera.h>
#include <zelvans/light.h>
#include <zelvans/overlay2d.h>
#include <zelvans/particles.h>
#include <zelvans/water.h>
#include <zelvans/world.h>

namespace zelvans {

// The object's own dynamic type tells water from particle system, so a host
// that renames a model (the name is a public field) cannot make the world
// tear it down with the wrong class, as a name test would. Only these two
// classes enter the world as dynamic models; anything else is left alone
// rather than destroyed with a teardown that does not fit it.
void DestroyDynamicModel(CZelvansModelDynamic* model) {
    if (!model) return;
    if (CZelvansWater* water = dynamic_cast<CZelvansWater*>(model)) {
        delete water;
    } else if (CZelvansParticleSystem* system = dynamic_cast<CZelvansParticleSystem*>(model)) {
        delete system;
    }
}

// Dispatch on the dynamic type, not on `kind`, for the same reason.
void DestroyCamera(CZelvansCamera* camera) {
    if (!camera) return;
    if (auto* free = dynamic_cast<CZelvansFreeCamera*>(camera)) {
        delete free;
    } else if (auto* trackball = dynamic_cast<CZelvansTrackballCamera*>(camera)) {
        delete trackball;
    } else if (auto* ortho = dynamic_cast<CZelvansOrthoCamera*>(camera)) {
        delete ortho;
    } else if (auto* autoTrackball = dynamic_cast<CZelvansAutoTrackballCamera*>(camera)) {
        delete autoTrackball;
    }
}

void DestroyLight(CZelvansLight* light) {
    delete light;
}

void Destroy2DObject(CZelvans2DObject* object) {
    delete object;
}

void StartTwoDObjects(CZelvansWorld& world) {
    for (std::uint32_t i = 0; i < world.numTwoDObjects && i < MAX_TWOD_OBJECTS; ++i) {
        if (world.twoDObjects[i]) world.twoDObjects[i]->Start();
    }
}

void AdvanceTwoDObjects(CZelvansWorld& world) {
    for (std::uint32_t i = 0; i < world.numTwoDObjects && i < MAX_TWOD_OBJECTS; ++i) {
        if (world.twoDObjects[i]) world.twoDObjects[i]->Advance();
    }
}

}  // namespace zelvans
