// The test host's platform part without a window system: a headless EGL
// context on Mesa and the plug-in loaded with dlopen.
#include "renderer_fixture.h"

#include <dlfcn.h>

#include <cstdlib>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "fixture_platform.h"

namespace zelvaner::testing {
namespace {

EGLDisplay g_display = EGL_NO_DISPLAY;
EGLConfig g_config = nullptr;

bool OpenDisplay(std::string* error) {
    if (g_display != EGL_NO_DISPLAY) return true;
    // llvmpipe draws on this thread and Mesa keeps no shader cache (unless the
    // environment says otherwise): the leak checker of sanitizer builds stops
    // every thread at exit and has crashed on the driver's worker threads.
    // The pixels are the same either way.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        *error = "eglGetPlatformDisplayEXT is missing";
        return false;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        *error = "no surfaceless EGL display";
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        *error = "eglBindAPI(EGL_OPENGL_API) failed";
        return false;
    }
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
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
    EGLint found = 0;
    if (!eglChooseConfig(display, attributes, &g_config, 1, &found) || found < 1) {
        *error = "no pbuffer configuration for desktop OpenGL";
        return false;
    }
    g_display = display;
    return true;
}

}  // namespace

void* OpenPluginLibrary(const char* path, std::string* error) {
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) *error = dlerror();
    return library;
}

void* PluginEntry(void* library, const char* name) {
    return dlsym(library, name);
}

bool GlContext::Open(std::string* error) {
    if (!OpenDisplay(error)) return false;
    const EGLint surfaceAttributes[] = {EGL_WIDTH, kWidth, EGL_HEIGHT, kHeight, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(g_display, g_config, surfaceAttributes);
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(g_display, g_config, EGL_NO_CONTEXT, contextAttributes);
    if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(g_display, surface, surface, context)) {
        if (context != EGL_NO_CONTEXT) eglDestroyContext(g_display, context);
        if (surface != EGL_NO_SURFACE) eglDestroySurface(g_display, surface);
        *error = "cannot make a compatibility-profile pbuffer context current";
        return false;
    }
    context_ = context;
    surface_ = surface;
    return true;
}

void GlContext::Close() {
    if (!context_) return;
    eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(g_display, static_cast<EGLContext>(context_));
    eglDestroySurface(g_display, static_cast<EGLSurface>(surface_));
    context_ = nullptr;
    surface_ = nullptr;
}

}  // namespace zelvaner::testing
