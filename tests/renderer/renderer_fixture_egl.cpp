// The test host's platform part without a window system: a headless EGL
// context on Mesa.
#include "renderer_fixture.h"

#include <cstdlib>

#include "fixture_platform.h"
#include "headless_gl.h"

namespace zelvaner::testing {

void KeepDriverOnThisThread() {
    // llvmpipe draws on this thread and Mesa keeps no shader cache (unless the
    // environment says otherwise): the leak checker of sanitizer builds stops
    // every thread at exit and has crashed on the driver's worker threads.
    // The pixels are the same either way.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
}

bool GlContext::Open(std::string* error) {
    Close();
    KeepDriverOnThisThread();
    std::unique_ptr<HeadlessGlContext> context = HeadlessGlContext::Create(kWidth, kHeight, *error);
    if (!context) return false;
    context_ = context.release();
    return true;
}

void GlContext::Close() {
    delete static_cast<HeadlessGlContext*>(context_);
    context_ = nullptr;
}

}  // namespace zelvaner::testing
