// Why the .FSM reader refused a file, or the writer failed: shown to the
// user after the file name.
#pragma once

namespace zelvans::fsm::text {

// Each reason is a lowercase fragment without a final stop, joined after the file name.
constexpr const char* kReasonCannotOpen = "the file cannot be opened";
// Unlike the others, this one reads as a predicate of the file name, not as a clause of its own.
constexpr const char* kReasonFolder = "is a folder, not a file";
constexpr const char* kReasonTooLarge = "the file is larger than 16 MB";
constexpr const char* kReasonTruncated = "the file ends before its last record";
constexpr const char* kReasonLongToken = "a word is longer than 63 characters";
constexpr const char* kReasonNotANumber = "a value is not a number";
constexpr const char* kReasonBoxSize = "the state box size is not between 1 and 10000";
constexpr const char* kReasonTooManyJoints = "more than 128 joint names";
constexpr const char* kReasonTooManyStates = "more than 256 states";
constexpr const char* kReasonTooManyTransitions = "more than 512 transitions";
constexpr const char* kReasonTooManyShortcuts = "more than 256 shortcuts";
constexpr const char* kReasonSegments = "a transition's Segments count is outside 2..8";
constexpr const char* kReasonShortcutTarget = "a shortcut names no state of the file";
constexpr const char* kReasonUnknownRule = "the Rules section has a word it does not know";
constexpr const char* kReasonRuleState = "the Rules section names no state of the file";
constexpr const char* kReasonRuleValue = "a value of the Rules section is out of its range";
constexpr const char* kReasonRuleTransition = "the Rules section names a transition the file lacks";
// The notations listed here are the ones in the motion table of fsm_values.cpp, in the same order,
// so a motion added there needs adding here too.
constexpr const char* kReasonRuleMotion =
    "a Motion of the Rules section is not one of 236, 214, 623, 421, 41236, 63214, [4]6, [2]8, 66, 44";
constexpr const char* kReasonCannotWrite = "the file cannot be written";

}  // namespace zelvans::fsm::text
