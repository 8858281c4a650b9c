// Cancels of a move graph: the words the file and the dialogs write them in,
// and the one rule both apply to an entry.
#pragma once

#include <cstdint>
#include <string>

#include "formats/fsm/fsm_graph.h"

namespace zelvans::fsm {

// "Hit", "Block", "Whiff" joined by '+' in that order ("Hit+Block").
std::string CancelWhenText(std::uint8_t when);
// The kCancelOn* bits of such words (any order, each once), 0 when they are not.
std::uint8_t CancelWhenOf(const std::string& words);
// "Normal", "Special", "Super"; "None" for kMoveClassNone and unknown codes.
const char* MoveClassName(std::uint8_t moveClass);
// The kMoveClass* code of a name (letter case aside), -1 when it is none of them.
int MoveClassOf(const std::string& name);

// Whether a cancel may join a state's list of `count`: a live target state
// not in the list yet, a condition, and a window 0 <= first <= last <= 36000.
bool CancelFits(const FsmGraph& doc, const FsmCancel& cancel, const FsmCancel* list, int count);
// Whether a route may join the character's list of `count`: two classes
// (not None), a condition, and a pair of classes not in the list yet.
bool RouteFits(const FsmCancelRoute& route, const FsmCancelRoute* list, int count);

// Drops every cancel into `state`, which is going away.
void DropCancelsInto(FsmGraph& doc, std::int32_t state);

}  // namespace zelvans::fsm
