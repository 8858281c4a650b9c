#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <zelvans/animation.h>
#include <zelvans/model.h>

#include "fsm/fsm_document.h"
#include "fsm/fsm_file.h"
#include "fsm/fsm_values.h"
#include "zvtool.h"

namespace zvtool {
namespace {

constexpr std::uint8_t kAttack = 1;  // move type of attacking states

std::string AnimationProblem(const std::string& path) {
    const std::string unreadable = Unreadable(path);
    if (!unreadable.empty()) return unreadable;
    auto model = std::make_unique<CZelvansModelAnimated>();
    CZelvansAnimationData* anim = nullptr;
    if (model->LoadAnimationFromFile(path.c_str(), 0, &anim) != 0 || !anim) return "does not load as an animation";
    if (anim->numJoints == 0) return "holds no joint tracks";
    return "";
}

// What keeps the move runtime from playing the graph, from the runtime's own
// compile step; lines already reported are not repeated.
void AddRuntimeProblems(const std::string& file, const std::string& assetsDir, std::vector<std::string>& problems) {
    for (const std::string& line : RuntimeProblems(file, assetsDir))
        if (std::find(problems.begin(), problems.end(), line) == problems.end()) problems.push_back(line);
}

}  // namespace

int Check(const std::string& file, const std::string& assetsDir) {
    auto doc = std::make_unique<movegraph::FsmDocument>();
    const char* reason = "";
    if (!movegraph::LoadFsmFile(file, *doc, &reason)) return Error(file, reason);

    std::vector<std::string> problems;
    auto problem = [&](const std::string& text) { problems.push_back(text); };
    int starting = 0;
    std::string startingNames;
    for (int s = 0; s < movegraph::kMaxStates; ++s) {
        if (!doc->validState(s)) continue;
        const movegraph::FsmState& st = doc->states[s];
        const std::string name = st.name;
        if (st.flags & movegraph::kStartingStateFlag) {
            ++starting;
            startingNames += (startingNames.empty() ? "" : ", ") + name;
        }
        const std::string anim = st.animationFileName;
        if (anim.empty() || anim == movegraph::kNoneName) {
            problem("state " + name + ": no animation file");
        } else {
            const std::string path = assetsDir + "/" + anim;
            const std::string why = AnimationProblem(path);
            if (!why.empty()) problem("state " + name + ": animation " + path + ": " + why);
        }
        if (st.moveType == kAttack && st.attackingJoint >= doc->numJoints)
            problem("state " + name + ": attacking joint " + std::to_string(st.attackingJoint) +
                    " is not among the " + std::to_string(doc->numJoints) + " imported joints");
    }
    if (starting == 0) problem("no starting state");
    if (starting > 1) problem(std::to_string(starting) + " starting states: " + startingNames);

    for (int t = 0; t < movegraph::kMaxTransitions; ++t) {
        if (!doc->validTransition(t)) continue;
        const movegraph::FsmTransition& tr = doc->transitions[t];
        const bool hasFrom = tr.fromState != movegraph::kNone || tr.fromShortcut != movegraph::kNone;
        const bool hasTo = tr.toState != movegraph::kNone || tr.toShortcut != movegraph::kNone;
        const std::string label = "transition " + std::to_string(t + 1) + " (" +
                                  (tr.fromName != movegraph::kNone ? doc->stateName(tr.fromName) : "?") + " -> " +
                                  (tr.toName != movegraph::kNone ? doc->stateName(tr.toName) : "?") + ")";
        if (!hasFrom) problem(label + ": its start is attached to no state");
        if (!hasTo) problem(label + ": its end is attached to no state");
        if (tr.joystickCommand == movegraph::kNoCommand || tr.buttonCommand == movegraph::kNoCommand ||
            movegraph::FindCommand(movegraph::JoystickCommandList(), tr.joystickCommand) < 0 ||
            movegraph::FindCommand(movegraph::ButtonCommandList(), tr.buttonCommand) < 0)
            problem(label + ": no command (joystick and button)");
    }

    AddRuntimeProblems(file, assetsDir, problems);
    for (const auto& p : problems) std::printf("%s: %s\n", file.c_str(), p.c_str());
    if (!problems.empty()) return kProblems;
    std::printf("%s: ok (%u states, %u transitions, %u shortcuts)\n", file.c_str(), doc->numStates,
                doc->numTransitions, doc->numShortcuts);
    return kOk;
}

}  // namespace zvtool
