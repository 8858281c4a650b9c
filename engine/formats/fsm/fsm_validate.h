// Problems of a move graph that a designer should fix before the game reads
// it. The editor lists them live; the command-line checker prints them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/fsm/fsm_graph.h"

namespace zelvans::fsm {

enum class FsmItemKind { None, State, Shortcut, Transition };

struct FsmProblem {
    std::string text;
    FsmItemKind kind = FsmItemKind::None;  // the item the problem is about
    std::int32_t index = kNone;            // its slot
    bool warning = false;                  // the game plays the graph all the same
};

// Says what is wrong with a state's animation file name ("" when nothing
// is): whether it exists or loads is the caller's knowledge.
using FsmAnimationCheck = std::function<std::string(const char* fileName)>;

// Every problem of the graph, states first, then lines, in slot order.
// `animation` may be empty: the files are then not looked at.
std::vector<FsmProblem> ValidateFsm(const FsmGraph& doc, const FsmAnimationCheck& animation = {});

// What is wrong with a line's motion ("" when nothing is): a code outside the
// list, or a joystick command that is not the motion's last direction.
std::string MotionProblem(const FsmTransition& transition);

// Whether the percentages of a state's phases add up: all three 0 (not
// timed yet) or a sum of 100 within a hundredth.
bool TimingAddsUp(float startup, float attack, float recovery);

}  // namespace zelvans::fsm
