/*
 * Finds the renderer plug-in and loads it into the RendererPlugin's entry points. Load makes a
 * list of candidate paths: only the given path when one is set; otherwise the build-time path if
 * it is defined and non-empty, then ../lib/zelvans/ beside the executable, then the executable's
 * own folder. It tries zelvaner::LoadPlugin on each candidate in order and stops at the first
 * success. Every failure's reason is joined with "; " into a single error.
 */
#include "renderer_plugin.h"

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
    // Reads the running executable's path from /proc/self/exe. If that link cannot be read, "." is
    // used, so the candidates resolve against the working directory.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    std::string path(buffer, static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

bool RendererPlugin::Load(const std::string& path, std::string& error) {
    std::vector<std::string> candidates;
    if (!path.empty()) {
        candidates.push_back(path);
    } else {
        if (*ZELVANER_PLUGIN_PATH) candidates.push_back(ZELVANER_PLUGIN_PATH);
        candidates.push_back(ExecutableDirectory() + "/../lib/zelvans/" + ZELVANER_PLUGIN_NAME);
        candidates.push_back(ExecutableDirectory() + "/" + ZELVANER_PLUGIN_NAME);
    }
    std::string reasons;
    for (const auto& c : candidates) {
        std::string why;
        if (zelvaner::LoadPlugin(c.c_str(), *this, why)) return true;
        reasons += (reasons.empty() ? "" : "; ") + why;
    }
    error = "cannot load the renderer plug-in: " + reasons;
    return false;
}
