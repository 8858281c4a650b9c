#include "headless_gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

namespace zelvaner {
namespace {

bool Fail(std::string& error, const char* what) {
    error = what;
    return false;
}

// The failure with EGL's own code, which tells a missing driver from a
// refused attribute.
bool FailWithEglError(std::string& error, const char* what) {
    char code[32];
    std::snprintf(code, sizeof code, " (EGL error 0x%04X)", static_cast<unsigned>(eglGetError()));
    error = std::string(what) + code;
    return false;
}

}  // namespace

std::unique_ptr<HeadlessGlContext> HeadlessGlContext::Create(int width, int height, std::string& error) {
    if (width < 1 || height < 1) {
        error = "no pbuffer of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        return nullptr;
    }
    std::unique_ptr<HeadlessGlContext> context(new HeadlessGlContext(width, height));
    if (!context->Open(error)) return nullptr;  // the destructor frees what was made
    return context;
}

bool HeadlessGlContext::Open(std::string& error) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return Fail(error, "EGL has no eglGetPlatformDisplayEXT");
    // The same display for every context of the process: initialising it
    // again is harmless, and it is never terminated (see the destructor).
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return FailWithEglError(error, "no surfaceless EGL display");
    display_ = display;
    if (!eglBindAPI(EGL_OPENGL_API)) return FailWithEglError(error, "EGL cannot bind desktop OpenGL");
    // Sizes are minimums and deeper colour sorts first: without the alpha
    // bits Mesa's first choice is 10-bit colour, which the 8-bit frames read
    // back would then be rounded from.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       24,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
        return Fail(error, "no EGL configuration with a pbuffer and a depth buffer");
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width_, EGL_HEIGHT, height_, EGL_NONE};
    surface_ = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface_ == EGL_NO_SURFACE) return FailWithEglError(error, "cannot create an EGL pbuffer");
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context_ == EGL_NO_CONTEXT)
        return FailWithEglError(error, "cannot create a compatibility OpenGL context");
    return MakeCurrent(error);
}

bool HeadlessGlContext::MakeCurrent(std::string& error) {
    if (!eglMakeCurrent(display_, surface_, surface_, context_))
        return FailWithEglError(error, "cannot make the context current");
    return true;
}

HeadlessGlContext::~HeadlessGlContext() {
    if (display_ == EGL_NO_DISPLAY) return;
    if (context_ != EGL_NO_CONTEXT && eglGetCurrentContext() == context_)
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
    // No eglTerminate: it unloads the driver, whose few remaining allocations
    // then show up as leaks of an unknown module. The thread's EGL state goes
    // once no other context is current on it.
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) eglReleaseThread();
}

}  // namespace zelvaner
