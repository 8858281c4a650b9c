// The fastest repetition as an extra aggregate ("min"), for figures that are
// read on a loaded machine where the median drifts with the neighbours.
#pragma once

#include <algorithm>
#include <vector>

namespace zelvans::bench {

inline double Fastest(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

}  // namespace zelvans::bench
