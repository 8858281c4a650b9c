// Hosts built for 32-bit Windows fill the 2D object's creation record with its
// 44-byte layout. The check runs in that cross-compile and compiles to nothing
// elsewhere.
#include <zelvans/overlay2d.h>

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(_TWOD_OBJECT_PROP) == 44, "_TWOD_OBJECT_PROP must keep its 44-byte layout");
#endif
