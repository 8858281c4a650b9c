/*
 * Implements the two drawing surfaces behind GlSurface. One owns a headless GL context and only
 * reports its size. The other creates an SDL window with a GL context that it makes current. The
 * factories return null and fill in the error when creation fails. ReadPixels is shared by both:
 * it reads the colour buffer of whichever context is current and flips the rows so the top comes
 * first. WindowOf recovers the SDL window from a surface by its dynamic type, so event handling
 * can reach it.
 */
#include "gl_surface.h"

#include <GL/gl.h>

#include <algorithm>
#include <utility>

#include "headless_gl.h"

namespace {

class HeadlessSurface final : public GlSurface {
public:
    explicit HeadlessSurface(std::unique_ptr<zelvaner::HeadlessGlContext> context)
        : context_(std::move(context)) {}

    int Width() const override { return context_->Width(); }
    int Height() const override { return context_->Height(); }
    // glFinish blocks until all queued drawing is done, so a ReadPixels that follows sees the
    // complete frame; nothing is shown on screen.
    void Present() override { glFinish(); }

private:
    std::unique_ptr<zelvaner::HeadlessGlContext> context_;
};

class WindowSurface final : public GlSurface {
public:
    // Releases in reverse order of creation: context, then window, then the video subsystem, each
    // only if Create got that far, so a Create that failed part way still cleans up.
    ~WindowSurface() override {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        if (initialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Create(int w, int h, const char* title, std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail(error);
        initialised_ = true;
        // These attributes apply to the window created next, so they must come before
        // SDL_CreateWindow.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
        if (!window_) return Fail(error);
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) return Fail(error);
        SDL_GL_MakeCurrent(window_, context_);
        // An interval of 1 ties each swap to the display refresh.
        SDL_GL_SetSwapInterval(1);
        return true;
    }

    // The drawable size is in pixels, which can differ from the window size on high-DPI displays.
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
    // Packs rows tightly at width*3 bytes. With the default alignment of 4, a width of 101 would
    // pad each 303-byte row to 304 and overrun the buffer sized here.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<unsigned char> topDown(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(w) * 3;
    // GL returns the bottom row first, so output row y takes source row h-1-y; with h = 3, output
    // row 0 comes from row 2.
    for (int y = 0; y < h; ++y)
        std::copy_n(&bottomUp[static_cast<std::size_t>(h - 1 - y) * row], row,
                    &topDown[static_cast<std::size_t>(y) * row]);
    return topDown;
}

std::unique_ptr<GlSurface> CreateHeadlessSurface(int width, int height, std::string& error) {
    auto context = zelvaner::HeadlessGlContext::Create(width, height, error);
    if (!context) return nullptr;
    return std::make_unique<HeadlessSurface>(std::move(context));
}

std::unique_ptr<GlSurface> CreateWindowSurface(int width, int height, const char* title, std::string& error) {
    auto s = std::make_unique<WindowSurface>();
    // On failure the unique_ptr destroys the surface here, and its destructor releases whatever
    // Create reached.
    if (!s->Create(width, height, title, error)) return nullptr;
    return s;
}

SDL_Window* WindowOf(GlSurface* surface) {
    auto* w = dynamic_cast<WindowSurface*>(surface);
    return w ? w->Window() : nullptr;
}
