/*
 * Holds the widest permitted vector path in one process-wide atomic, read and written with relaxed
 * ordering.
 */
#include "math/vector_paths.h"

#include <atomic>

namespace zelvans {
namespace {

std::atomic<VectorPath> g_widest{VectorPath::kAvx2};

}  // namespace

void SetWidestVectorPath(VectorPath widest) {
    g_widest.store(widest, std::memory_order_relaxed);
}

VectorPath WidestVectorPath() {
    return g_widest.load(std::memory_order_relaxed);
}

}  // namespace zelvans
