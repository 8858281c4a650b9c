#include "import/joint_import.h"

#include <memory>
#include <new>

#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/result.h>

namespace movegraph {

bool ImportJoints(FsmDocument& doc, const char* path) {
    // The model is large; it lives only for the read.
    std::unique_ptr<CZelvansModelAnimated> model(new (std::nothrow) CZelvansModelAnimated());
    if (!model || !path) return false;
    if (model->ReadFromFile(path, 0) != static_cast<int>(ZELVANS_OK)) return false;
    const char* names[kMaxJoints] = {};
    int count = model->numJoints < kMaxJoints ? model->numJoints : kMaxJoints;
    for (int i = 0; i < count; ++i) names[i] = model->joints[i] ? model->joints[i]->name : "";
    doc.setJointNames(names, count);
    return true;
}

}  // namespace movegraph
