// A minimal headless host: it creates an OpenGL context with EGL (no window,
// no display), fills a world with a ground, a sky dome and a light, loads the
// renderer plug-in, draws a few frames and checks that something was drawn.
//
// usage: minimal_host [PLUGIN_PATH]     exit 0 when the frame shows the scene
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <dlfcn.h>

#include <cstdio>
#include <vector>

#include <zelvans/camera.h>
#include <zelvans/model.h>
#include <zelvans/moves.h>
#include <zelvans/world.h>
#include <zelvaner/zelvaner.h>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

bool MakeHeadlessContext() {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return false;
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return false;
    if (!eglBindAPI(EGL_OPENGL_API)) return false;
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 24,
                                       EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) return false;
    const EGLint surfaceAttributes[] = {EGL_WIDTH, kWidth, EGL_HEIGHT, kHeight, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    return surface != EGL_NO_SURFACE && context != EGL_NO_CONTEXT &&
           eglMakeCurrent(display, surface, surface, context);
}

template <typename Fn>
bool Resolve(void* plugin, const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(dlsym(plugin, name));
    if (!fn) std::fprintf(stderr, "minimal_host: the plug-in has no %s\n", name);
    return fn != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const char* pluginPath = argc > 1 ? argv[1] : ZELVANS_RENDERER_PLUGIN;

    // 1. Start the engine and fill the world.
    CZelvansWorld* world = nullptr;
    if (ZelvansStartup(&world) != 0) return 1;
    // The move runtime ships in the same library: an empty graph is refused
    // with a reason.
    CZelvansMoveGraph moves;
    if (moves.CompileText("", 0, "", nullptr) == 0 || moves.NumProblems() == 0) {
        std::fprintf(stderr, "minimal_host: the move runtime accepted an empty graph\n");
        return 1;
    }
    CZelvansCamera* camera = nullptr;
    world->AddCamera(1, &camera);  // trackball
    world->AddFlatGround(100.0f, 100.0f, 10, "");
    world->AddSkyDome(400.0f, 16, 16, "");
    world->AddLight(1u, "sun");

    // 2. With a context current: load and start the renderer.
    if (!MakeHeadlessContext()) {
        std::fprintf(stderr, "minimal_host: no headless OpenGL context\n");
        return 1;
    }
    void* plugin = dlopen(pluginPath, RTLD_NOW | RTLD_LOCAL);
    if (!plugin) {
        std::fprintf(stderr, "minimal_host: %s\n", dlerror());
        return 1;
    }
    decltype(&ZelvanerStartup) startup;
    decltype(&ZelvanerShutdown) shutdown;
    decltype(&ZelvanerRenderInit) renderInit;
    decltype(&ZelvanerRenderUninit) renderUninit;
    decltype(&ZelvanerResize) resize;
    decltype(&ZelvanerRender) render;
    decltype(&ZelvanerSet) set;
    decltype(&ZelvanerCreate) create;
    if (!Resolve(plugin, "ZelvanerStartup", startup) || !Resolve(plugin, "ZelvanerShutdown", shutdown) ||
        !Resolve(plugin, "ZelvanerRenderInit", renderInit) ||
        !Resolve(plugin, "ZelvanerRenderUninit", renderUninit) || !Resolve(plugin, "ZelvanerResize", resize) ||
        !Resolve(plugin, "ZelvanerRender", render) || !Resolve(plugin, "ZelvanerSet", set) ||
        !Resolve(plugin, "ZelvanerCreate", create))
        return 1;

    startup(world);
    renderInit();
    create(ZELVANER_CREATE_LISTS, nullptr, 0);
    set(ZELVANER_SET_TEXTURES, nullptr);
    set(ZELVANER_SET_LIGHTS, nullptr);
    camera->SetPerspective(45.0f, kWidth, kHeight, 0.5f, 1500.0f);
    resize(camera, 0, 0);

    // 3. Start the clocks; 4. draw a few frames.
    world->StartAllAnimation(MODEL_KIND_ANIMATED | MODEL_KIND_DYNAMIC);
    for (int frame = 0; frame < 3; ++frame) {
        world->AdvanceAllAnimation(MODEL_KIND_ANIMATED | MODEL_KIND_DYNAMIC);
        render(camera, 0, RF_GAME);
        glFinish();
    }

    // Something other than the clear colour must be on screen.
    std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    size_t differing = 0;
    for (size_t i = 3; i < pixels.size(); i += 3)
        if (pixels[i] != pixels[0] || pixels[i + 1] != pixels[1] || pixels[i + 2] != pixels[2]) ++differing;

    // 5. Shut down in order: renderer, then engine.
    renderUninit();
    shutdown();
    dlclose(plugin);
    ZelvansShutdown();

    std::printf("minimal_host: %zu of %d pixels differ from the first\n", differing, kWidth * kHeight);
    return differing > 0 ? 0 : 1;
}
