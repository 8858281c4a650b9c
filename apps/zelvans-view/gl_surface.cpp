#include "gl_surface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <algorithm>

namespace {

class HeadlessSurface final : public GlSurface {
public:
    HeadlessSurface(int w, int h) : width_(w), height_(h) {}
    ~HeadlessSurface() override {
        if (display_ == EGL_NO_DISPLAY) return;
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        // No eglTerminate: it unloads the driver, whose few remaining
        // allocations then show up as leaks of an unknown module.
        eglReleaseThread();
    }

    bool Create(std::string& error) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) return Fail(error, "EGL has no eglGetPlatformDisplayEXT");
        display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr))
            return Fail(error, "no surfaceless EGL display");
        if (!eglBindAPI(EGL_OPENGL_API)) return Fail(error, "EGL cannot bind desktop OpenGL");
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
        if (!eglChooseConfig(display_, configAttributes, &config, 1, &count) || count < 1)
            return Fail(error, "no EGL configuration with a pbuffer and a depth buffer");
        const EGLint surfaceAttributes[] = {EGL_WIDTH, width_, EGL_HEIGHT, height_, EGL_NONE};
        surface_ = eglCreatePbufferSurface(display_, config, surfaceAttributes);
        if (surface_ == EGL_NO_SURFACE) return Fail(error, "cannot create an EGL pbuffer");
        const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                            EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttributes);
        if (context_ == EGL_NO_CONTEXT) return Fail(error, "cannot create a compatibility OpenGL context");
        if (!eglMakeCurrent(display_, surface_, surface_, context_))
            return Fail(error, "cannot make the context current");
        return true;
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void Present() override { glFinish(); }

private:
    static bool Fail(std::string& error, const char* what) {
        error = what;
        return false;
    }

    int width_, height_;
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLSurface surface_ = EGL_NO_SURFACE;
    EGLContext context_ = EGL_NO_CONTEXT;
};

class WindowSurface final : public GlSurface {
public:
    ~WindowSurface() override {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        if (initialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Create(int w, int h, const char* title, std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail(error);
        initialised_ = true;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
        if (!window_) return Fail(error);
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) return Fail(error);
        SDL_GL_MakeCurrent(window_, context_);
        SDL_GL_SetSwapInterval(1);
        return true;
    }

    int Width() const override {
        int w, h;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return w;
    }
    int Height() const override {
        int w, h;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return h;
    }
    void Present() override { SDL_GL_SwapWindow(window_); }
    SDL_Window* Window() const { return window_; }

private:
    static bool Fail(std::string& error) {
        error = SDL_GetError();
        return false;
    }

    bool initialised_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

}  // namespace

std::vector<unsigned char> GlSurface::ReadPixels() const {
    const int w = Width(), h = Height();
    std::vector<unsigned char> bottomUp(static_cast<std::size_t>(w) * h * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<unsigned char> topDown(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(w) * 3;
    for (int y = 0; y < h; ++y)
        std::copy_n(&bottomUp[static_cast<std::size_t>(h - 1 - y) * row], row,
                    &topDown[static_cast<std::size_t>(y) * row]);
    return topDown;
}

std::unique_ptr<GlSurface> CreateHeadlessSurface(int width, int height, std::string& error) {
    auto s = std::make_unique<HeadlessSurface>(width, height);
    if (!s->Create(error)) return nullptr;
    return s;
}

std::unique_ptr<GlSurface> CreateWindowSurface(int width, int height, const char* title, std::string& error) {
    auto s = std::make_unique<WindowSurface>();
    if (!s->Create(width, height, title, error)) return nullptr;
    return s;
}

SDL_Window* WindowOf(GlSurface* surface) {
    auto* w = dynamic_cast<WindowSurface*>(surface);
    return w ? w->Window() : nullptr;
}
