// Internal: how adding operations register a new model with the world, name
// it from a path and destroy it by its kind.
#pragma once

#include <zelvans/model.h>
#include <zelvans/world.h>

namespace zelvans {

struct RegisterOptions {
    bool timer = false;    // give the model a new timer from the world's list
    bool totals = false;   // add its counts to totalVertices / totalTriangles
    bool compile = false;  // recompute the world's bounds afterwards
};

// True while the model table has a free slot. Adding operations check it
// before they build anything, so a full table leaves the world unchanged.
bool WorldHasModelSlot(const CZelvansWorld& world);

// Registers `model` (for a dynamic model, pass its CZelvansModel part).
// `timerField` receives the new timer when options.timer is set; it must be
// the model's own `timer` field. ZELVANS_FAIL when the table is full or the
// timer cannot be made; the world is then unchanged and the caller still owns
// (and destroys) the model.
unsigned long RegisterModel(CZelvansWorld& world, CZelvansModel* model, CZelvansTimer** timerField,
                            const RegisterOptions& options);

// Names a model from a file path: the text after the last '/' or '\', cut at
// its first '.', at most 63 characters; the whole field is zero-filled first.
void NameModelFromPath(char (&name)[64], const char* path);

// Destroys a model with the teardown of its own class, chosen by `kind`.
void DestroyModel(CZelvansModel* model);

// Destroys the model in `slot` and closes the gap, keeping the others' order.
// The world's totals and bounds are left as they are; false for a bad slot.
bool RemoveModelAt(CZelvansWorld& world, std::uint32_t slot);

}  // namespace zelvans
