/*
 * Registers models in the world's fixed-size table and can also give each one a timer, add it to
 * the running totals and recompute bounds. A timer is appended to the world's timer list before
 * the model enters the table, so a timer failure leaves the table as it was. Path naming, per-kind
 * destruction and slot removal support the adding and deleting operations.
 */
#include "world/registry.h"

#include <zelvans/timer.h>

#include <cstring>
#include <new>

#include "scene/scene_hooks.h"

namespace zelvans {

bool WorldHasModelSlot(const CZelvansWorld& world) {
    return world.numModels < MAX_MODELS;
}

unsigned long RegisterModel(CZelvansWorld& world, CZelvansModel* model, CZelvansTimer** timerField,
                            const RegisterOptions& options) {
    if (!model || !WorldHasModelSlot(world)) return ZELVANS_FAIL;
    if (options.timer) {
        if (!world.timers) return ZELVANS_FAIL;
        // The timer is named after the model. Once Append succeeds, the world's list owns it.
        CZelvansTimer* timer = new (std::nothrow) CZelvansTimer(model->name);
        if (!timer) return ZELVANS_FAIL;
        if (!world.timers->Append(timer)) {
            delete timer;
            return ZELVANS_FAIL;
        }
        // The field is written only after Append succeeds, so it never points at a deleted timer.
        if (timerField) *timerField = timer;
    }
    world.models[world.numModels] = model;
    ++world.numModels;
    if (options.totals) {
        world.totalVertices += model->numVertices;
        world.totalTriangles += model->numTriangles;
    }
    // Compile goes over every model in the table, not just the new one.
    if (options.compile) world.Compile();
    return ZELVANS_OK;
}

// Either separator counts, so Windows and POSIX paths name a model alike, and
// a bare file name keeps its stem.
void NameModelFromPath(char (&name)[64], const char* path) {
    // Zero-filling first leaves the field terminated whatever length gets copied.
    std::memset(name, 0, sizeof name);
    if (!path) return;
    const char* fileName = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '/' || *p == '\\') fileName = p + 1;
    }
    // Stops at 63 characters, the end of the text, or the first '.'. For example,
    // "C:\assets/hero.v2.ms3d" gives "hero".
    for (std::size_t i = 0; i < sizeof name - 1 && fileName[i] && fileName[i] != '.'; ++i)
        name[i] = fileName[i];
}

void DestroyModel(CZelvansModel* model) {
    if (!model) return;
    // Casts to the class that kind names before deleting; a dynamic model goes through
    // DestroyDynamicModel. An unknown kind is deleted through the base pointer.
    switch (model->kind) {
        case MODEL_KIND_STATIC:
            delete static_cast<CZelvansModelStatic*>(model);
            break;
        case MODEL_KIND_ANIMATED:
            delete static_cast<CZelvansModelAnimated*>(model);
            break;
        case MODEL_KIND_DYNAMIC:
            DestroyDynamicModel(static_cast<CZelvansModelDynamic*>(model));
            break;
        default:
            delete model;
            break;
    }
}

bool RemoveModelAt(CZelvansWorld& world, std::uint32_t slot) {
    // Refuses an out-of-range slot and a count larger than the table, before anything is
    // destroyed.
    if (slot >= world.numModels || world.numModels > MAX_MODELS) return false;
    DestroyModel(world.models[slot]);
    for (std::uint32_t i = slot; i + 1 < world.numModels; ++i) world.models[i] = world.models[i + 1];
    // The last used entry now repeats its neighbour, so it is cleared.
    world.models[world.numModels - 1] = nullptr;
    --world.numModels;
    return true;
}

}  // namespace zelvans
