// The ZelvanerGL plug-in, loaded at run time: its ten entry points.
#pragma once

#include <string>

#include <zelvaner/loader.h>

struct RendererPlugin : zelvaner::Plugin {
    // Loads the plug-in from `path`, or when empty from the path known at
    // build time, then from where an installed copy stands beside this
    // program (../lib/zelvans), then from beside it. On failure returns false
    // and describes the reason in `error`.
    bool Load(const std::string& path, std::string& error);
};
