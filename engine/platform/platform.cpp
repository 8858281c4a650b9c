/*
 * Current gives the platform set by SetCurrent, or the built-in one while none is set;
 * SetCurrent(nullptr) restores it.
 */
#include <zelvans/platform.h>

namespace zelvans::platform {

Platform& BuiltIn();

namespace {
Platform* g_current = nullptr;
}

Platform::~Platform() = default;

Platform& Current() {
    return g_current ? *g_current : BuiltIn();
}

void SetCurrent(Platform* p) {
    g_current = p;
}

}  // namespace zelvans::platform
