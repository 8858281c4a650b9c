#include "renderer_plugin.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <vector>

#ifndef ZELVANER_PLUGIN_PATH
#define ZELVANER_PLUGIN_PATH ""
#endif
#ifndef ZELVANER_PLUGIN_NAME
#define ZELVANER_PLUGIN_NAME "ZelvanerGL.so"
#endif

namespace {

std::string ExecutableDirectory() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    std::string path(buffer, static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

template <typename F>
bool Resolve(void* handle, const char* name, F& out, std::string& error) {
    out = reinterpret_cast<F>(dlsym(handle, name));
    if (!out) error = std::string("missing entry point ") + name;
    return out != nullptr;
}

}  // namespace

// The plug-in stays mapped until the process ends: OpenGL drivers and font
// libraries it loaded may still run exit handlers that point into it.
RendererPlugin::~RendererPlugin() = default;

bool RendererPlugin::Load(const std::string& path, std::string& error) {
    std::vector<std::string> candidates;
    if (!path.empty()) {
        candidates.push_back(path);
    } else {
        if (*ZELVANER_PLUGIN_PATH) candidates.push_back(ZELVANER_PLUGIN_PATH);
        candidates.push_back(ExecutableDirectory() + "/" + ZELVANER_PLUGIN_NAME);
    }
    std::string reasons;
    for (const auto& c : candidates) {
        // Local binding: the plug-in's symbols stay its own; it finds the
        // engine library that this program already loaded.
        handle = dlopen(c.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle) break;
        const char* why = dlerror();
        reasons += (reasons.empty() ? "" : "; ") + std::string(why ? why : c);
    }
    if (!handle) {
        error = "cannot load the renderer plug-in: " + reasons;
        return false;
    }
    return Resolve(handle, "ZelvanerStartup", Startup, error) &&
           Resolve(handle, "ZelvanerShutdown", Shutdown, error) &&
           Resolve(handle, "ZelvanerRenderInit", RenderInit, error) &&
           Resolve(handle, "ZelvanerRenderUninit", RenderUninit, error) &&
           Resolve(handle, "ZelvanerResize", Resize, error) &&
           Resolve(handle, "ZelvanerRender", Render, error) && Resolve(handle, "ZelvanerSet", Set, error) &&
           Resolve(handle, "ZelvanerCreate", Create, error) &&
           Resolve(handle, "ZelvanerDestroy", Destroy, error) &&
           Resolve(handle, "ZelvanerPrint", Print, error);
}
