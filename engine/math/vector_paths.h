// Internal: how wide the vector code that poses skeletons may go. Every path
// gives the same bits; tests narrow it to prove that on one machine.
#pragma once

namespace zelvans {

// From narrowest to widest: sines and cosines one at a time (kPortable) or
// four at a time (kSse2); the joint loop in the AVX encoding (kAvx); sines and
// cosines eight at a time (kAvx2). The joint loop and key sampling are SSE
// code on every x86-64 build; ZELVANS_NO_SIMD builds their portable form.
enum class VectorPath { kPortable, kSse2, kAvx, kAvx2 };

// Posing uses no path wider than `widest`, nor one the processor lacks. The
// default is kAvx2. For tests: set it while nothing is posing.
void SetWidestVectorPath(VectorPath widest);
VectorPath WidestVectorPath();

}  // namespace zelvans
