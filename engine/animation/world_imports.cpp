// The world's MilkShape and BVH imports: build a model, then register it.
#include <new>

#include <zelvans/model.h>
#include <zelvans/result.h>
#include <zelvans/world.h>
#include "formats/bvh_loader.h"

#include "animation/pose.h"
#include "formats/ms3d_keys.h"
#include "formats/ms3d_reader.h"
#include "world/registry.h"

unsigned long CZelvansWorld::AddMilkShapeModel(const char* fileName, float height) {
    // A full table is found before anything is read, so the world stays as it was.
    if (!zelvans::WorldHasModelSlot(*this)) return ZELVANS_FAIL;
    CZelvansModelAnimated* model = new (std::nothrow) CZelvansModelAnimated;
    if (model == nullptr) return ZELVANS_FAIL;
    model->height = height;
    if (zelvans::LoadMilkShape(fileName, model) != ZELVANS_OK) {
        zelvans::DestroyModel(model);
        return ZELVANS_FAIL;
    }
    zelvans::NameModelFromPath(model->name, fileName);
    // Scale first, so the skin offsets come from the scaled rest pose; the
    // position keys are joint translations and scale with them. The boxes
    // need the skin offsets, so they come last.
    model->AdjustVertices();
    if (model->animations[0] != nullptr) zelvans::ScalePositionKeys(*model->animations[0], model->scale);
    model->InitJoints(1);
    model->BuildBoundingBox();

    zelvans::RegisterOptions options;
    options.timer = true;
    options.totals = true;
    options.compile = true;
    if (zelvans::RegisterModel(*this, model, &model->timer, options) != ZELVANS_OK) {
        zelvans::DestroyModel(model);
        return ZELVANS_FAIL;
    }
    zelvans::PlayFirstAnimation(*model);
    return ZELVANS_OK;
}

unsigned long CZelvansWorld::AddSkeletonAnimation(const char* fileName, unsigned long fileType,
                                                  const char* modelName, int loadMotion) {
    CZelvansModelAnimated* model = nullptr;
    const bool existing = modelName != nullptr;
    if (existing) {
        if (GetModel(modelName, &model) != ZELVANS_OK || model == nullptr) return ZELVANS_FAIL;
    } else {
        if (!zelvans::WorldHasModelSlot(*this)) return ZELVANS_FAIL;
        model = new (std::nothrow) CZelvansModelAnimated;
        if (model == nullptr) return ZELVANS_FAIL;
    }

    if (fileType == SKELETON_FILE_BVH) {
        CZelvansBVHLoader loader;
        // A missing file or one that breaks a limit changes nothing.
        if (loader.Load(fileName, model, loadMotion) != ZELVANS_OK) {
            if (!existing) zelvans::DestroyModel(model);
            return ZELVANS_FAIL;
        }
    }
    model->InitJoints(0);
    zelvans::PlayFirstAnimation(*model);
    if (existing) return ZELVANS_OK;

    zelvans::NameModelFromPath(model->name, fileName != nullptr ? fileName : "");
    zelvans::RegisterOptions options;
    options.timer = true;
    options.compile = true;
    if (zelvans::RegisterModel(*this, model, &model->timer, options) != ZELVANS_OK) {
        zelvans::DestroyModel(model);
        return ZELVANS_FAIL;
    }
    return ZELVANS_OK;
}
