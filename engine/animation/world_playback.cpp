// The world's per-frame operations over its animated and dynamic models.
#include <zelvans/animation.h>
#include <zelvans/model.h>
#include <zelvans/result.h>
#include <zelvans/timer.h>
#include <zelvans/world.h>

#include "scene/scene_hooks.h"

namespace {

// Only the low 8 bits of a mask select model kinds.
template <typename AnimatedOp, typename DynamicOp>
void ForEachSelectedModel(CZelvansWorld& world, unsigned mask, AnimatedOp animated, DynamicOp dynamic) {
    // Only the kinds' own bits are tested, so a mask of 0x1FF selects the same models as 0xFF.
    const unsigned kinds = mask & 0xFFu;
    // Every slot of the models table is walked; empty slots are null and skipped.
    for (CZelvansModel* model : world.models) {
        if (model == nullptr) continue;
        // A model whose kind is neither animated nor dynamic reaches neither op.
        if (model->kind == MODEL_KIND_ANIMATED && (kinds & MODEL_KIND_ANIMATED) != 0) {
            animated(*static_cast<CZelvansModelAnimated*>(model));
        } else if (model->kind == MODEL_KIND_DYNAMIC && (kinds & MODEL_KIND_DYNAMIC) != 0) {
            dynamic(*static_cast<CZelvansModelDynamic*>(model));
        }
    }
}

}  // namespace

unsigned long CZelvansWorld::LoadKeyFrame(CZelvansAnimationData* animation, unsigned int frame) {
    // A null animation, or one with no owning model, counts as success and loads nothing.
    if (animation == nullptr || animation->model == nullptr) return ZELVANS_OK;
    return animation->model->LoadKeyFrame(animation, frame);
}

unsigned long CZelvansWorld::StartAllAnimation(unsigned mask) {
    ForEachSelectedModel(
        *this, mask, [](CZelvansModelAnimated& m) { m.StartAnimation(); },
        [](CZelvansModelDynamic& m) { m.ResetTimer(); });
    // Two-dimensional objects start whatever the mask selects.
    zelvans::StartTwoDObjects(*this);
    // Set even when the mask selects no model; AdvanceAllAnimation runs only while this is
    // nonzero.
    animating = 1;
    return ZELVANS_OK;
}

unsigned long CZelvansWorld::PauseAllAnimation(unsigned mask, bool stop) {
    ForEachSelectedModel(
        *this, mask, [](CZelvansModelAnimated& m) { m.PauseAnimation(); },
        [](CZelvansModelDynamic& m) { m.PauseTimer(); });
    // Without stop the flag stays set, so AdvanceAllAnimation still gets past its check.
    if (stop) animating = 0;
    return ZELVANS_OK;
}

unsigned long CZelvansWorld::UnpauseAllAnimation(unsigned mask) {
    ForEachSelectedModel(
        *this, mask, [](CZelvansModelAnimated& m) { m.UnpauseAnimation(); },
        [](CZelvansModelDynamic& m) {
            // As for animated models: a running clock is left where it is.
            if (m.timer != nullptr && m.timer->pauseCount > 0) m.UnpauseTimer();
        });
    // Unpausing sets the flag again, undoing an earlier pause with stop.
    animating = 1;
    return ZELVANS_OK;
}

unsigned long CZelvansWorld::AdvanceAllAnimation(unsigned mask) {
    // Fails before any start or unpause, and after a pause with stop.
    if (animating == 0) return ZELVANS_FAIL;
    // Each model reads its own timer; per-model results are not reported.
    ForEachSelectedModel(
        *this, mask, [](CZelvansModelAnimated& m) { m.AdvanceAnimation(-1.0f); },
        [](CZelvansModelDynamic& m) { m.Update(); });
    // Two-dimensional objects advance on each successful call, whatever the mask.
    zelvans::AdvanceTwoDObjects(*this);
    return ZELVANS_OK;
}
