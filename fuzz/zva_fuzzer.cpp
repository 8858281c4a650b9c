// Animation file reader: any bytes either load or are refused, and whatever
// loads can be saved again and played without reading outside its rings.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <zelvans/animation.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>

#include "formats/zva_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CZelvansAnimationData* animation = nullptr;
    if (zelvans::ReadZva(data, size, &animation) != zelvans::ReaderStatus::kOk) return 0;
    const std::vector<std::uint8_t> again = zelvans::WriteZva(*animation);
    CZelvansAnimationData* reread = nullptr;
    if (zelvans::ReadZva(again.data(), again.size(), &reread) != zelvans::ReaderStatus::kOk) __builtin_trap();
    delete reread;

    CZelvansModelAnimated model;
    for (unsigned j = 0; j < animation->numJoints && j < 8; ++j) {
        CZelvansJoint* joint = nullptr;
        model.AddNewJoint(&joint, j == 0 ? 255u : j - 1);
    }
    animation->model = &model;
    animation->index = 0;
    model.animations[0] = animation;  // the model now owns it
    model.numAnimations = 1;
    model.LoadFrame(animation, 0);
    for (float t : {0.0f, 16.7f, 500.0f, 999.0f, 5000.0f, 20.0f}) model.AdvanceAnimation(t);
    model.BlendAnimation(0, 0, 1.0f, 0.5f, 0.3f, 10.0f);
    model.SetTransformValues(animation, 250.0f);
    return 0;
}
