// Windows: a WGL context on a window that is never shown (drawing and reading
// use its back buffer).
#include "host_platform.h"

#include <windows.h>

// Found beside the program first, as Windows looks for DLLs.
const char* const kDefaultPluginPath = "ZelvanerGL.dll";

namespace {

std::string ErrorText(const char* what) {
    return std::string(what) + " failed, error " + std::to_string(GetLastError());
}

}  // namespace

bool MakeOffscreenContext(int width, int height, std::string& error) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "ZelvansMinimalHost";
    if (!RegisterClassA(&windowClass)) {
        error = ErrorText("RegisterClassA");
        return false;
    }
    // A popup has no frame: the client area is the whole width x height.
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "minimal host",
                                  WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, width, height, nullptr,
                                  nullptr, instance, nullptr);
    HDC dc = window ? GetDC(window) : nullptr;
    if (!dc) {
        error = ErrorText("CreateWindowExA/GetDC");
        return false;
    }
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cDepthBits = 24;
    format.iLayerType = PFD_MAIN_PLANE;
    const int chosen = ChoosePixelFormat(dc, &format);
    if (chosen == 0 || !SetPixelFormat(dc, chosen, &format)) {
        error = ErrorText("ChoosePixelFormat/SetPixelFormat");
        return false;
    }
    HGLRC context = wglCreateContext(dc);
    if (!context || !wglMakeCurrent(dc, context)) {
        error = ErrorText("wglCreateContext/wglMakeCurrent");
        return false;
    }
    return true;
}
