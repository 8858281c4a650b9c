// What the minimal host does differently on each platform: the offscreen
// OpenGL context and where the renderer plug-in is.
#pragma once

#include <string>

// Makes a compatibility OpenGL context of width x height current, drawn
// offscreen. False with the reason in `error` when there is none.
bool MakeOffscreenContext(int width, int height, std::string& error);

// The plug-in's file name when the host is given no path.
extern const char* const kDefaultPluginPath;
