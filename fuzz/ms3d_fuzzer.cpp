// MilkShape reader: any bytes either import or are refused; an imported model
// goes through the same set-up and playback as in the world.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include <zelvans/model.h>
#include <zelvans/result.h>

#include "formats/ms3d_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CZelvansModelAnimated model;
    model.height = 2.0f;
    if (zelvans::LoadMilkShape(data, size, &model) != ZELVANS_OK) return 0;
    model.AdjustVertices();
    model.BuildBoundingBox();
    model.InitJoints(1);
    if (model.numAnimations == 0 || model.animations[0] == nullptr) __builtin_trap();
    model.LoadFrame(model.animations[0], 0);
    for (float t : {0.0f, 40.0f, 1000.0f, 100000.0f}) model.AdvanceAnimation(t);
    model.UpdateJoint(0);
    model.BuildBoundingBox();
    return 0;
}
