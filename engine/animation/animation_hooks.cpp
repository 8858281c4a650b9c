// Teardown of the animations and boxes a model owns, through their classes.
#include <zelvans/animation.h>
#include <zelvans/obb.h>

#include "model/model_hooks.h"

namespace zelvans {

void DestroyAnimation(CZelvansAnimationData* animation) {
    delete animation;
}
void DestroyOBB(CZelvansOBB* box) {
    delete box;
}

}  // namespace zelvans
