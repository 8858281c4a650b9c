// The test host's platform part on Windows: a hidden window whose device
// context carries an RGBA, depth-buffered pixel format, a WGL context on it
// per test.
#include "renderer_fixture.h"

#include <windows.h>

#include "fixture_platform.h"

namespace zelvaner::testing {
namespace {

HWND g_window = nullptr;
HDC g_dc = nullptr;

std::string LastErrorText(const char* what) {
    return std::string(what) + " failed, error " + std::to_string(GetLastError());
}

// One window for the whole run: a pixel format can be set on a window once.
bool OpenWindow(std::string* error) {
    if (g_dc) return true;
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "ZelvanerTestHost";
    // The class outlives a window that could not be made: registered once.
    if (!RegisterClassA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        *error = LastErrorText("RegisterClassA");
        return false;
    }
    // A popup has no frame: its client area is the whole kWidth x kHeight.
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "renderer tests",
                                  WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, kWidth, kHeight,
                                  nullptr, nullptr, instance, nullptr);
    if (!window) {
        *error = LastErrorText("CreateWindowExA");
        return false;
    }
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cAlphaBits = 8;
    format.cDepthBits = 24;
    format.iLayerType = PFD_MAIN_PLANE;
    const int chosen = dc ? ChoosePixelFormat(dc, &format) : 0;
    if (chosen == 0 || !SetPixelFormat(dc, chosen, &format)) {
        *error = LastErrorText("ChoosePixelFormat/SetPixelFormat");
        if (dc) ReleaseDC(window, dc);
        DestroyWindow(window);
        return false;
    }
    g_window = window;
    g_dc = dc;
    return true;
}

}  // namespace

bool GlContext::Open(std::string* error) {
    if (!OpenWindow(error)) return false;
    HGLRC context = wglCreateContext(g_dc);
    if (!context || !wglMakeCurrent(g_dc, context)) {
        *error = LastErrorText("wglCreateContext/wglMakeCurrent");
        if (context) wglDeleteContext(context);
        return false;
    }
    context_ = context;
    return true;
}

void GlContext::Close() {
    if (!context_) return;
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(static_cast<HGLRC>(context_));
    context_ = nullptr;
}

}  // namespace zelvaner::testing
