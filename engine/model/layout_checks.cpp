// The renderer and the model file share these records' layouts with the
// 32-bit Windows build; these checks run in that cross-compile and compile to
// nothing elsewhere.
#include <zelvans/joint.h>
#include <zelvans/model.h>

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(AnimatedVertex) == 124, "AnimatedVertex must match its 124-byte file record");
static_assert(sizeof(Triangle) == 24, "Triangle must match its 24-byte file record");
static_assert(sizeof(Group) == 120, "Group must match its 120-byte file record");
static_assert(sizeof(Material) == 400, "Material must match its 400-byte file record");
static_assert(sizeof(CZelvansJoint) == 544, "CZelvansJoint must match its 544-byte file record");
#endif
