// The ZelvanerGL plug-in, loaded at run time: its ten entry points.
#pragma once

#include <string>

#include <zelvaner/zelvaner.h>

struct RendererPlugin {
    decltype(&ZelvanerStartup) Startup = nullptr;
    decltype(&ZelvanerShutdown) Shutdown = nullptr;
    decltype(&ZelvanerRenderInit) RenderInit = nullptr;
    decltype(&ZelvanerRenderUninit) RenderUninit = nullptr;
    decltype(&ZelvanerResize) Resize = nullptr;
    decltype(&ZelvanerRender) Render = nullptr;
    decltype(&ZelvanerSet) Set = nullptr;
    decltype(&ZelvanerCreate) Create = nullptr;
    decltype(&ZelvanerDestroy) Destroy = nullptr;
    decltype(&ZelvanerPrint) Print = nullptr;

    void* handle = nullptr;

    RendererPlugin() = default;
    RendererPlugin(const RendererPlugin&) = delete;
    RendererPlugin& operator=(const RendererPlugin&) = delete;
    ~RendererPlugin();

    // Loads the plug-in from `path`, or when empty from the path known at
    // build time and then from beside the executable. On failure returns
    // false and describes the reason in `error`.
    bool Load(const std::string& path, std::string& error);
};
