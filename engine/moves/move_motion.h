// Internal: motion inputs. The motions a command can need before its buttons
// are data (the table in move_motion.cpp); one pure function tells from a
// fighter's input whether a motion was entered in time.
#pragma once

#include <cstdint>

#include "moves/move_input.h"

namespace zelvans::moves {

// Frames between a motion's last direction and the press of its buttons: the
// last direction comes on the press's frame or at most this many before it.
constexpr int kMotionToButtonFrames = 8;
// Frames after a charge's last held frame in which its release direction counts.
constexpr int kChargeReleaseFrames = 8;
// Frames a charge is held by default (the character's ChargeFrames).
constexpr int kDefaultChargeFrames = 30;

// Rank of a motion among those that match the same press: a longer motion
// beats a shorter one it contains. 0 for no motion.
int MotionPriority(std::uint8_t motion);

// Whether the motion was entered for a command. `pressAge` is the age of the
// command's button press (0: this frame); a command without buttons passes -1
// and its motion's last direction must then begin on this frame. Charges need
// `chargeFrames` frames held.
bool MotionEntered(std::uint8_t motion, const InputState& in, int pressAge, int chargeFrames);

}  // namespace zelvans::moves
