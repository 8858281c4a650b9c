// Writers of every demo asset format. Binary formats are produced field by
// field, little-endian; text formats with the exact keywords the engine and
// the editor read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "humanoid.h"

namespace assetgen {

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
    std::uint8_t r, g, b;
};

// Frame ranges of the moves inside the combined MilkShape animation.
struct FrameRange {
    std::string move;
    int firstFrame;
    int lastFrame;
};
std::vector<FrameRange> MilkShapeRanges();
int MilkShapeTotalFrames();

Bytes MilkShapeFile(const std::vector<MaterialDef>& materials);
Bytes AnimationFile(const Move& move);
std::string BvhText(const Move& move);

// Pixels are given by a function of (x, y) with y = 0 the bottom row.
Bytes Bmp24(int width, int height, const std::function<Rgb(int, int)>& pixel);
Bytes Bmp8(int width, int height, const std::vector<Rgb>& palette,
           const std::function<std::uint8_t(int, int)>& index);

struct LightDef {
    std::string name;
    int type;
    float ambient[4], diffuse[4], specular[4], position[4];
    float constant, linear, quadratic;
};
std::string LightText(const LightDef& light);
std::string SparkSettingsText();
std::string MoveGraphText();

// Writes the stage prop with lib3ds; false when it cannot be saved.
bool WriteStageProp(const std::string& path);

// Writes bytes to a file; false on any error.
bool WriteFile(const std::string& path, const Bytes& bytes);
bool WriteFile(const std::string& path, const std::string& text);

}  // namespace assetgen
