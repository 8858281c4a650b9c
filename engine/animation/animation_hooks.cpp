// Placeholder teardown of animations and oriented boxes until their classes
// land: no model holds any yet. The animation code replaces these bodies with
// the real teardown (delete through the complete class).
#include "model/model_hooks.h"

namespace zelvans {

void DestroyAnimation(CZelvansAnimationData*) {}
void DestroyOBB(CZelvansOBB*) {}

}  // namespace zelvans
