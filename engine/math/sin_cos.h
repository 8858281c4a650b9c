// Internal: sines and cosines of many angles at once, for posing skeletons.
#pragma once

#include <cstddef>

namespace zelvans {

// sines[i] = sin(angles[i]) and cosines[i] = cos(angles[i]) for i < count,
// to within a few units in the last place of float of the library's values.
// Four angles share one pass through vector registers where the target has
// them; angles beyond a few thousand radians, infinities and NaNs take the
// library functions, so they give exactly what std::sin and std::cos give.
void SinCosMany(const float* angles, std::size_t count, float* sines, float* cosines);

}  // namespace zelvans
