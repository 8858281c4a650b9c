/*
 * Checks a move graph file and prints what is wrong with it. Check loads the .fsm into an FsmGraph
 * and runs ValidateFsm with a callback that looks up each animation name under the assets folder
 * and tests it with AnimationProblem. It sorts the results into warnings and problems, then adds
 * the runtime compile's problems that are not already listed. Warnings print first, then problems.
 * Only problems make the result kProblems; otherwise it prints the counts and returns kOk.
 */
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <zelvans/animation.h>
#include <zelvans/model.h>

#include "formats/fsm/fsm_file.h"
#include "formats/fsm/fsm_graph.h"
#include "formats/fsm/fsm_validate.h"
#include "zvtool.h"

namespace zvtool {
namespace {

// Returns the first reason found, or an empty string when the file opens, loads as an animation
// and has joint tracks. A missing file or a folder is reported by Unreadable before any load is
// tried.
std::string AnimationProblem(const std::string& path) {
    const std::string unreadable = Unreadable(path);
    if (!unreadable.empty()) return unreadable;
    // Each call loads into its own model, which is freed on return, so one animation's load never
    // affects the next check.
    auto model = std::make_unique<CZelvansModelAnimated>();
    CZelvansAnimationData* anim = nullptr;
    if (model->LoadAnimationFromFile(path.c_str(), 0, &anim) != 0 || !anim)
        return "does not load as an animation";
    if (anim->numJoints == 0) return "holds no joint tracks";
    return "";
}

// What keeps the move runtime from playing the graph, from the runtime's own
// compile step; lines already reported are not repeated.
void AddRuntimeProblems(const std::string& file, const std::string& assetsDir,
                        std::vector<std::string>& problems) {
    // The search runs against the growing list, so a text reported by both the validator and the
    // runtime prints once, and so does a text the runtime repeats.
    for (const std::string& line : RuntimeProblems(file, assetsDir))
        if (std::find(problems.begin(), problems.end(), line) == problems.end()) problems.push_back(line);
}

}  // namespace

int Check(const std::string& file, const std::string& assetsDir) {
    auto doc = std::make_unique<zelvans::fsm::FsmGraph>();
    const char* reason = "";
    if (!zelvans::fsm::LoadFsmFile(file, *doc, &reason)) return Error(file, reason);

    std::vector<std::string> problems, warnings;
    // The same problems the editor lists while the graph is drawn.
    const auto animation = [&](const char* name) {
        const std::string path = assetsDir + "/" + name;
        const std::string why = AnimationProblem(path);
        // Empty means the animation is fine; otherwise the reason gets the full path in front,
        // e.g. "assets/punch.zva: holds no joint tracks".
        return why.empty() ? why : path + ": " + why;
    };
    for (const zelvans::fsm::FsmProblem& p : zelvans::fsm::ValidateFsm(*doc, animation))
        (p.warning ? warnings : problems).push_back(p.text);

    AddRuntimeProblems(file, assetsDir, problems);
    for (const auto& w : warnings) std::printf("%s: warning: %s\n", file.c_str(), w.c_str());
    for (const auto& p : problems) std::printf("%s: %s\n", file.c_str(), p.c_str());
    // Warnings alone still end in ok.
    if (!problems.empty()) return kProblems;
    std::printf("%s: ok (%u states, %u transitions, %u shortcuts)\n", file.c_str(), doc->numStates,
                doc->numTransitions, doc->numShortcuts);
    return kOk;
}

}  // namespace zvtool
