/*
 * Builds and tears down the world, which owns fixed tables of cameras, lights, models and 2D
 * objects plus a timer list. Models are found by exact name for lookup and deletion, and the
 * world's bounds are rebuilt from every model's bounding box. Each loop stops at both the stored
 * count and the table size.
 */
#include <zelvans/world.h>

#include <cstring>
#include <new>

#include "scene/scene_hooks.h"
#include "world/registry.h"

namespace {

// Index of the first model named exactly `name`, or -1.
int FindModelSlot(const CZelvansWorld& world, const char* name) {
    if (!name) return -1;
    for (std::uint32_t i = 0; i < world.numModels && i < MAX_MODELS; ++i) {
        const CZelvansModel* model = world.models[i];
        // strcmp is case-sensitive, unlike the case-insensitive name match RemoveLight uses.
        if (model && std::strcmp(model->name, name) == 0) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

CZelvansWorld::CZelvansWorld()
    : cameras{},
      lights{},
      models{},
      twoDObjects{},
      timers(new (std::nothrow) TimerList()),
      totalVertices(0),
      totalTriangles(0),
      numModels(0),
      numCameras(0),
      numLights(0),
      numTwoDObjects(0),
      animating(0) {}

// Timers first, then models, cameras, lights and 2D objects, each in table order.
CZelvansWorld::~CZelvansWorld() {
    // Deleting the list also deletes every timer it holds.
    delete timers;
    timers = nullptr;
    for (std::uint32_t i = 0; i < numModels && i < MAX_MODELS; ++i) {
        zelvans::DestroyModel(models[i]);
        models[i] = nullptr;
    }
    numModels = 0;
    for (std::uint32_t i = 0; i < numCameras && i < MAX_CAMERAS; ++i) {
        zelvans::DestroyCamera(cameras[i]);
        cameras[i] = nullptr;
    }
    numCameras = 0;
    for (std::uint32_t i = 0; i < numLights && i < MAX_LIGHTS; ++i) {
        zelvans::DestroyLight(lights[i]);
        lights[i] = nullptr;
    }
    numLights = 0;
    for (std::uint32_t i = 0; i < numTwoDObjects && i < MAX_TWOD_OBJECTS; ++i) {
        zelvans::Destroy2DObject(twoDObjects[i]);
        twoDObjects[i] = nullptr;
    }
    numTwoDObjects = 0;
}

unsigned long CZelvansWorld::GetModel(const char* name, CZelvansModel** model) {
    const int slot = FindModelSlot(*this, name);
    // An unknown name or a null out-pointer fails and leaves *model untouched.
    if (slot < 0 || !model) return ZELVANS_FAIL;
    *model = models[slot];
    return ZELVANS_OK;
}

unsigned long CZelvansWorld::GetModel(const char* name, CZelvansModelAnimated** model) {
    const int slot = FindModelSlot(*this, name);
    // The kind is checked before the downcast, so a static model is never returned as animated.
    if (slot < 0 || !model || models[slot]->kind != MODEL_KIND_ANIMATED) return ZELVANS_FAIL;
    *model = static_cast<CZelvansModelAnimated*>(models[slot]);
    return ZELVANS_OK;
}

// The table holds the CZelvansModel part; the conversion finds the object's start.
unsigned long CZelvansWorld::GetModel(const char* name, CZelvansModelDynamic** model) {
    const int slot = FindModelSlot(*this, name);
    if (slot < 0 || !model || models[slot]->kind != MODEL_KIND_DYNAMIC) return ZELVANS_FAIL;
    *model = static_cast<CZelvansModelDynamic*>(models[slot]);
    return ZELVANS_OK;
}

// Totals, bounds and the model's timer are left as they are.
unsigned long CZelvansWorld::DeleteModel(const char* name) {
    const int slot = FindModelSlot(*this, name);
    if (slot < 0) return ZELVANS_FAIL;
    // The slot comes from FindModelSlot and is in range, so RemoveModelAt's result is not checked.
    zelvans::RemoveModelAt(*this, static_cast<std::uint32_t>(slot));
    return ZELVANS_OK;
}

unsigned long CZelvansWorld::Compile() {
    // Bounds are reset and rebuilt from scratch each call, so a deleted model's box stays in the
    // bounds until Compile runs again.
    bounds.InverseSuperSize();
    for (std::uint32_t i = 0; i < numModels && i < MAX_MODELS; ++i) {
        if (models[i]) bounds.Resize(models[i]->boundingBox);
    }
    return ZELVANS_OK;
}
