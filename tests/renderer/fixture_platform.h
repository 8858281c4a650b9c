// What the renderer's test host does differently on each platform: on Linux,
// how Mesa is set up. The context itself is
// GlContext's, built per platform in renderer_fixture_egl.cpp or
// renderer_fixture_wgl.cpp.
#pragma once

#include <string>

namespace zelvaner::testing {

#ifndef _WIN32
// Keeps Mesa's drawing on the calling thread, for sanitizer builds; call
// before the first context is made.
void KeepDriverOnThisThread();
#endif

}  // namespace zelvaner::testing
