// Internal: the row-wise matrix product behind MatrixMultiply and *=, which
// the posing code runs several times per joint and frame.
#pragma once

namespace zelvans {

// out = the product of a and b with b applied first (MatrixMultiply's order),
// bit for bit as the element-by-element definition. out may be a or b.
void MultiplyRows(float* out, const float* a, const float* b);

}  // namespace zelvans
