/*
 * Reads a model's joint names or an animation's duration by loading the file into a temporary
 * engine model that is freed on return. Both functions return false on failure and leave their
 * output untouched.
 */
#include "import/joint_import.h"

#include <memory>
#include <new>

#include <zelvans/animation.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/result.h>

namespace movegraph {

bool ReadJointNames(const char* path, std::vector<std::string>& names) {
    // The model is large; it lives only for the read.
    std::unique_ptr<CZelvansModelAnimated> model(new (std::nothrow) CZelvansModelAnimated());
    // The nothrow new gives null when allocation fails, so both a missing model and a null path
    // end the read.
    if (!model || !path) return false;
    if (model->ReadFromFile(path, 0) != static_cast<int>(ZELVANS_OK)) return false;
    // A model with more than kMaxJoints joints is cut to the first kMaxJoints.
    const int count = model->numJoints < kMaxJoints ? model->numJoints : kMaxJoints;
    names.clear();
    // A null joint still yields an empty name, so each name keeps its skeleton position.
    for (int i = 0; i < count; ++i) names.emplace_back(model->joints[i] ? model->joints[i]->name : "");
    return true;
}

bool ReadAnimationLength(const char* path, float& milliseconds) {
    std::unique_ptr<CZelvansModelAnimated> model(new (std::nothrow) CZelvansModelAnimated());
    if (!model || !path) return false;
    CZelvansAnimationData* animation = nullptr;
    // The read fails on any non-zero result, and also when no animation was handed back.
    if (model->LoadAnimationFromFile(path, 0, &animation) != 0 || !animation) return false;
    milliseconds = animation->duration;
    return true;
}

}  // namespace movegraph
