// Internal: trigonometry that gives the same bits with every compiler, C
// library and processor. The engine's rotations and angles use it, and so
// everything a match step computes (movement, facing, poses, hit boxes): the C
// libraries' sin, cos and atan2 are only nearly right, each in its own way,
// and rollback between two machines needs both to reach the same state to the
// bit.
#pragma once

namespace zelvans::det {

// SinCos reduces angles up to this with float arithmetic (its vector copies in
// math/sin_cos.cpp take the same range); larger ones go through double first.
constexpr float kLargestReduced = 8192.0f;

// *sine = sin(x), *cosine = cos(x), to within 3.6e-7 (three units in the last
// place of a value of size 1) for |x| up to about a million radians;
// infinities and NaN give NaN.
void SinCos(float x, float* sine, float* cosine);
float Sin(float x);
float Cos(float x);

// The angle of (x, y) from the positive x axis in [-pi, pi], as std::atan2
// has it (signed zeros and infinities included), to within one unit in the
// last place.
float Atan2(float y, float x);

// acos(x) in [0, pi] for x in [-1, 1], to within one unit in the last place;
// NaN outside.
float Acos(float x);

}  // namespace zelvans::det
