// Internal: teardown of the objects an animated model owns whose classes the
// animation code defines (animations with their key tracks, oriented boxes).
// The model's destructor calls these for every non-null slot.
#pragma once

class CZelvansAnimationData;
class CZelvansOBB;

namespace zelvans {

void DestroyAnimation(CZelvansAnimationData* animation);
void DestroyOBB(CZelvansOBB* box);

}  // namespace zelvans
