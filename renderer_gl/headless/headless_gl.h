// A desktop OpenGL context with no window system, for the renderer's hosts
// that draw off screen on Linux (the sample host's headless mode, the
// benchmarks, the renderer's tests): a compatibility-profile context drawing
// into a width x height pbuffer (8-bit RGBA, 24-bit depth) on Mesa's
// surfaceless EGL display. Needs no X server and no GPU.
#pragma once

#include <memory>
#include <string>

namespace zelvaner {

class HeadlessGlContext {
public:
    // A context of width x height (both at least 1), made current on the
    // calling thread; null with the reason in `error` when there is none,
    // leaving no EGL object behind.
    static std::unique_ptr<HeadlessGlContext> Create(int width, int height, std::string& error);

    // Makes this context current again after another one was; false (with
    // the reason) when EGL refuses.
    bool MakeCurrent(std::string& error);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Destroys the context, releasing it from the thread first if current.
    ~HeadlessGlContext();
    HeadlessGlContext(const HeadlessGlContext&) = delete;
    HeadlessGlContext& operator=(const HeadlessGlContext&) = delete;

private:
    HeadlessGlContext(int width, int height) : width_(width), height_(height) {}
    bool Open(std::string& error);

    int width_, height_;
    // EGLDisplay, EGLSurface and EGLContext, kept opaque so that users need
    // no EGL headers.
    void* display_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace zelvaner
