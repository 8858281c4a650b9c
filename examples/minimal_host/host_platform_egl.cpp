// Linux: a headless EGL context on a pbuffer (no window, no display).
#include "host_platform.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

// The plug-in path is the ZELVANS_RENDERER_PLUGIN macro, so that macro must be defined when this
// file is compiled.
const char* const kDefaultPluginPath = ZELVANS_RENDERER_PLUGIN;

// Each step needs the one before it: a display, then a config for that display, then a pbuffer and
// a context from that config. The first failure returns false with a short reason.
bool MakeOffscreenContext(int width, int height, std::string& error) {
    // eglGetPlatformDisplayEXT is an extension entry point, so it is looked up at run time. Null
    // means this EGL library does not offer it.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        error = "eglGetPlatformDisplayEXT is missing";
        return false;
    }
    // The surfaceless Mesa platform needs no window system, so no X or Wayland display has to be
    // running.
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    // The || stops at the first failure, so eglInitialize runs only on a real display. Binding
    // desktop OpenGL instead of OpenGL ES is what lets the OpenGL-bit config and the profile
    // attribute below apply.
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) ||
        !eglBindAPI(EGL_OPENGL_API)) {
        error = "no surfaceless EGL display for desktop OpenGL";
        return false;
    }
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
                                       EGL_DEPTH_SIZE,
                                       24,
                                       EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    // count < 1 catches a call that succeeds but matches no config. Only the first match is asked
    // for and used.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
        error = "no pbuffer configuration";
        return false;
    }
    // The pbuffer is width x height, so glReadPixels over that area reads exactly this surface.
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    // The same pbuffer is bound for both drawing and reading, so a later glReadPixels reads what
    // was drawn.
    if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(display, surface, surface, context)) {
        error = "cannot make a pbuffer context current";
        return false;
    }
    return true;
}
