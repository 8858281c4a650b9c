// Generated meshes the benchmarks share: a square grid skinned to a chain of
// joints, as a MilkShape description.
#pragma once

#include <string>
#include <vector>

#include "ms3d_fixture.h"

namespace zelvans::bench {

// side x side vertices, 2 (side - 1)^2 triangles in one group with one
// material, vertex (x, y) skinned to joint (x + y) % joints of a chain of
// `joints` joints without keys.
inline animtest::Ms3dRecipe SkinnedGrid(int side, int joints) {
    animtest::Ms3dRecipe s;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) s.vertices.push_back({float(x), float(y), 0.0f, (x + y) % joints});
    std::vector<int> all;
    for (int y = 0; y + 1 < side; ++y) {
        for (int x = 0; x + 1 < side; ++x) {
            const int v = y * side + x;
            s.triangles.push_back({v, v + 1, v + side});
            s.triangles.push_back({v + 1, v + side + 1, v + side});
        }
    }
    for (int t = 0; t < static_cast<int>(s.triangles.size()); ++t) all.push_back(t);
    s.groups = {{"skin", all, 0}};
    s.materials = {"skin.bmp"};
    for (int j = 0; j < joints; ++j)
        s.joints.push_back(
            {"j" + std::to_string(j), j == 0 ? "" : "j" + std::to_string(j - 1), {}, {0, 1, 0}, {}, {}});
    return s;
}

}  // namespace zelvans::bench
