// What the drawing examples share: a headless OpenGL context (Mesa's
// surfaceless EGL, no window and no display), the renderer plug-in loaded
// with <zelvaner/loader.h>, and the frame written as a PNG. Include it in one
// source file of a program (it holds the PNG writer's implementation).
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdio>
#include <string>
#include <vector>

namespace example {

// Makes a compatibility-profile context drawing into a width x height pbuffer
// current on this thread; false with the reason in `error`.
inline bool MakeOffscreenContext(int width, int height, std::string& error) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        error = "eglGetPlatformDisplayEXT is missing";
        return false;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) ||
        !eglBindAPI(EGL_OPENGL_API)) {
        error = "no surfaceless EGL display for desktop OpenGL";
        return false;
    }
    // Alpha is asked for so that colour is 8 bits a channel.
    const EGLint config[] = {EGL_SURFACE_TYPE,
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
    EGLConfig chosen;
    EGLint count = 0;
    if (!eglChooseConfig(display, config, &chosen, 1, &count) || count < 1) {
        error = "no pbuffer configuration";
        return false;
    }
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, chosen, size);
    const EGLint profile[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                              EGL_NONE};
    EGLContext context = eglCreateContext(display, chosen, EGL_NO_CONTEXT, profile);
    if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(display, surface, surface, context)) {
        error = "cannot make a pbuffer context current";
        return false;
    }
    return true;
}

// Writes what was drawn (width x height from the bottom left) as a PNG, top
// row first; false when the file cannot be written.
inline bool WriteFramePng(const char* path, int width, int height) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    stbi_flip_vertically_on_write(1);  // OpenGL's rows run bottom-up
    return stbi_write_png(path, width, height, 3, rgb.data(), width * 3) != 0;
}

}  // namespace example
