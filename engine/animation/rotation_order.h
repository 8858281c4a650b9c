// Internal: the per-axis rotation sequence of a posed joint, shared by the
// skeleton code and playback.
#pragma once

#include <zelvans/math.h>

namespace zelvans {

// Applies Matrix::operator*= to m with Rx = MatrixRotationX(x),
// Ry = MatrixRotationY(y), Rz = MatrixRotationZ(z) in the sequence of `order`:
// 1 Rx,Ry,Rz  2 Rx,Rz,Ry  3 Ry,Rx,Rz  4 Ry,Rz,Rx  5 Rz,Rx,Ry  6 Rz,Ry,Rx.
// Any other order leaves m unchanged.
void ApplyRotationOrder(unsigned char order, float x, float y, float z, Matrix* m);

}  // namespace zelvans
