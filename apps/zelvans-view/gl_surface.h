// Where the host draws: an SDL2 window with an OpenGL compatibility context,
// or a headless EGL pbuffer on a surfaceless display. Both make their context
// current on creation and read the finished frame back as RGB rows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

class GlSurface {
public:
    virtual ~GlSurface() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Shows the frame (a window) or does nothing (headless).
    virtual void Present() = 0;
    // The colour buffer, top row first, 3 bytes per pixel.
    std::vector<unsigned char> ReadPixels() const;
};

std::unique_ptr<GlSurface> CreateHeadlessSurface(int width, int height, std::string& error);
std::unique_ptr<GlSurface> CreateWindowSurface(int width, int height, const char* title, std::string& error);

// The SDL window of a window surface, for event handling; null when headless.
SDL_Window* WindowOf(GlSurface* surface);
