// Internal: sines and cosines of many angles at once, for posing skeletons.
#pragma once

#include <cstddef>

namespace zelvans {

// sines[i] = sin(angles[i]) and cosines[i] = cos(angles[i]) for i < count,
// to within a few units in the last place of float of the library's values.
// Four or eight angles share one pass through vector registers where the
// processor has them; every path gives the same bits, so poses agree across
// machines. Angles beyond a few thousand radians are reduced in double
// precision first (accurate to float up to about a million radians);
// infinities and NaN give NaN.
void SinCosMany(const float* angles, std::size_t count, float* sines, float* cosines);

// The ways SinCosMany can run.
enum class SinCosPath { kPortable, kSse2, kAvx2 };

// SinCosMany on one given path; false, with nothing written, when this build
// or this processor does not have it.
bool SinCosManyOn(SinCosPath path, const float* angles, std::size_t count, float* sines, float* cosines);

}  // namespace zelvans
