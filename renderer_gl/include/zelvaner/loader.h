/// @file
/// Loading the ZelvanerGL plug-in: one call that opens the plug-in file and
/// fills a table of its ten entry points, for every host (header only).
///
/// @code
/// zelvaner::Plugin renderer;
/// std::string error;
/// if (!zelvaner::LoadPlugin(ZELVANS_RENDERER_PLUGIN, renderer, error)) Fail(error);
/// renderer.Startup(world);
/// @endcode
#pragma once

#include <string>

#include <zelvaner/zelvaner.h>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace zelvaner {

/// The ten entry points of a loaded plug-in, called as `plugin.Render(...)`.
/// All are set by a successful LoadPlugin; all are null before.
struct Plugin {
    decltype(&ZelvanerStartup) Startup = nullptr;            ///< see ZelvanerStartup
    decltype(&ZelvanerShutdown) Shutdown = nullptr;          ///< see ZelvanerShutdown
    decltype(&ZelvanerRenderInit) RenderInit = nullptr;      ///< see ZelvanerRenderInit
    decltype(&ZelvanerRenderUninit) RenderUninit = nullptr;  ///< see ZelvanerRenderUninit
    decltype(&ZelvanerResize) Resize = nullptr;              ///< see ZelvanerResize
    decltype(&ZelvanerRender) Render = nullptr;              ///< see ZelvanerRender
    decltype(&ZelvanerSet) Set = nullptr;                    ///< see ZelvanerSet
    decltype(&ZelvanerCreate) Create = nullptr;              ///< see ZelvanerCreate
    decltype(&ZelvanerDestroy) Destroy = nullptr;            ///< see ZelvanerDestroy
    decltype(&ZelvanerPrint) Print = nullptr;                ///< see ZelvanerPrint
    /// The loaded library (an HMODULE on Windows); null before loading.
    void* library = nullptr;
};

namespace detail {

inline void* OpenLibrary(const char* path, std::string& error) {
#if defined(_WIN32)
    void* library = reinterpret_cast<void*>(LoadLibraryA(path));
    if (!library) error = "LoadLibrary failed with error " + std::to_string(GetLastError());
#else
    // Local binding: the plug-in's symbols stay its own; it finds the engine
    // library the host has already loaded.
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        error = why ? why : "dlopen failed";
    }
#endif
    return library;
}

inline void* FindEntry(void* library, const char* name) {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
#else
    return dlsym(library, name);
#endif
}

template <typename Fn>
bool Resolve(void* library, const char* name, Fn& fn, std::string& error) {
    fn = reinterpret_cast<Fn>(FindEntry(library, name));
    if (!fn) error = std::string("the plug-in has no entry point ") + name;
    return fn != nullptr;
}

}  // namespace detail

/// Loads the renderer plug-in file at `path` (dlopen with local binding on
/// Linux, LoadLibraryA on Windows) and fills every entry point of `plugin`.
/// The library stays loaded until the process ends: drivers and font
/// libraries it loaded may still run exit handlers that point into it.
/// @return true; or false with the loader's reason (or the missing entry
///         point) in `error`, and `plugin` left as it was.
inline bool LoadPlugin(const char* path, Plugin& plugin, std::string& error) {
    if (!path || !*path) {
        error = "no plug-in path";
        return false;
    }
    void* library = detail::OpenLibrary(path, error);
    if (!library) return false;
    Plugin p;
    p.library = library;
    const bool ok = detail::Resolve(library, "ZelvanerStartup", p.Startup, error) &&
                    detail::Resolve(library, "ZelvanerShutdown", p.Shutdown, error) &&
                    detail::Resolve(library, "ZelvanerRenderInit", p.RenderInit, error) &&
                    detail::Resolve(library, "ZelvanerRenderUninit", p.RenderUninit, error) &&
                    detail::Resolve(library, "ZelvanerResize", p.Resize, error) &&
                    detail::Resolve(library, "ZelvanerRender", p.Render, error) &&
                    detail::Resolve(library, "ZelvanerSet", p.Set, error) &&
                    detail::Resolve(library, "ZelvanerCreate", p.Create, error) &&
                    detail::Resolve(library, "ZelvanerDestroy", p.Destroy, error) &&
                    detail::Resolve(library, "ZelvanerPrint", p.Print, error);
    if (ok) plugin = p;
    return ok;
}

}  // namespace zelvaner
