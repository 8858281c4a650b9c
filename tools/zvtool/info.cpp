/*
 * Prints a summary of a model, animation or move graph file. Info picks the reader by extension:
 * .fsm goes to InfoFsm, which lists states, shortcuts and transitions by name, and .zva goes to
 * InfoAnimation. Anything else is imported through the engine, and PrintModel lists its groups,
 * materials, joint tree and animations. Only the import path starts and stops the engine.
 */
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include <zelvans/animation.h>
#include <zelvans/file_import.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/world.h>

#include "formats/fsm/fsm_file.h"
#include "formats/fsm/fsm_graph.h"
#include "formats/fsm/fsm_values.h"
#include "zvtool.h"

namespace zvtool {
namespace {

// Prints joint and then, depth first, every joint whose parent index names it, indented two spaces
// per level. Each level scans all joints to find the children.
void PrintJointTree(const CZelvansModelAnimated& m, unsigned joint, int depth, unsigned& printed) {
    // printed is shared by the whole walk, so at most MAX_JOINTS lines print even when parent
    // links loop.
    if (++printed > MAX_JOINTS) return;  // a cycle in a damaged file
    const CZelvansJoint* j = m.joints[joint];
    std::printf("    %*s%s\n", depth * 2, "", j->name);
    for (unsigned c = 0; c < m.numJoints; ++c) {
        const CZelvansJoint* child = m.joints[c];
        // c != joint skips a joint that names itself as its parent.
        if (c != joint && child && child->parentIndex == joint) PrintJointTree(m, c, depth + 1, printed);
    }
}

void PrintAnimation(const CZelvansAnimationData& a) {
    unsigned long rotation = 0, position = 0;
    for (unsigned t = 0; t < a.numJoints; ++t) {
        rotation += a.tracks[t]->numRotationKeys;
        position += a.tracks[t]->numPositionKeys;
    }
    std::printf(
        "    %u \"%s\": %.3g fps, %.6g frames, %.1f ms, %u tracks, %lu position keys, %lu rotation keys%s\n",
        a.index, a.name, a.framesPerSecond, a.numFrames, a.duration, a.numJoints, position, rotation,
        a.HasFrameArrays() ? " (one key per frame)" : "");
}

void PrintModel(const CZelvansModelAnimated& m) {
    std::printf("  name: %s\n", m.name);
    std::printf("  vertices: %u\n", m.numVertices);
    std::printf("  triangles: %u\n", m.numTriangles);
    std::printf("  groups: %u\n", m.numGroups);
    for (unsigned g = 0; g < m.numGroups; ++g) {
        const Group& group = m.groups[g];
        // Only the group's first material is shown, and -1 when the group has none.
        const int material = group.numMaterialIndices > 0 && group.materialIndices[0] != NO_INDEX
                                 ? group.materialIndices[0]
                                 : -1;
        std::printf("    %u %s: %u triangles, material %d\n", g, group.name, group.numTriangles, material);
    }
    std::printf("  materials: %u\n", m.numMaterials);
    for (unsigned i = 0; i < m.numMaterials; ++i)
        std::printf("    %u %s: texture %s\n", i, m.materials[i].name[0] ? m.materials[i].name : "(unnamed)",
                    m.materials[i].textureFile[0] ? m.materials[i].textureFile : "(none)");
    std::printf("  joints: %u\n", m.numJoints);
    unsigned printed = 0;
    // Roots are joints with no parent or with a parent index out of range, so a joint with a bad
    // parent still prints as its own tree.
    for (unsigned j = 0; j < m.numJoints; ++j)
        if (m.joints[j] && (m.joints[j]->parentIndex == NO_INDEX || m.joints[j]->parentIndex >= m.numJoints))
            PrintJointTree(m, j, 0, printed);
    std::printf("  animations: %u\n", m.numAnimations);
    // Every slot up to MAX_ANIMATIONS is scanned and empty ones are skipped.
    for (unsigned s = 0; s < MAX_ANIMATIONS; ++s)
        if (m.animations[s]) PrintAnimation(*m.animations[s]);
}

const char* CommandText(const zelvans::fsm::FsmCommandList& list, std::uint32_t code) {
    const int i = zelvans::fsm::FindCommand(list, code);
    // FindCommand gives a negative index for a code not in the list, and that prints as "?".
    return i < 0 ? "?" : list.entries[i].text;
}

const char* ValueText(const zelvans::fsm::FsmValueList& list, unsigned code) {
    // Codes index the text table directly; a code out of range prints "?".
    return code < list.count ? list.texts[code] : "?";
}

int InfoFsm(const std::string& file) {
    auto doc = std::make_unique<zelvans::fsm::FsmGraph>();
    const char* reason = "";
    if (!zelvans::fsm::LoadFsmFile(file, *doc, &reason)) return Error(file, reason);
    std::printf("%s: move graph\n", file.c_str());
    std::printf("  joints: %u\n", doc->numJoints);
    std::printf("  states: %u\n", doc->numStates);
    // Every slot is walked and invalid ones are skipped, so states print in slot order.
    for (int s = 0; s < zelvans::fsm::kMaxStates; ++s) {
        if (!doc->validState(s)) continue;
        const zelvans::fsm::FsmState& st = doc->states[s];
        std::printf(
            "    %s%s: %s, animation %s (%.6g ms)", st.name, s == doc->startingState ? " (start)" : "",
            ValueText(zelvans::fsm::MoveTypeList(), st.moveType), st.animationFileName, st.animationLength);
        // The attack fields print only for states whose moveType code is 1.
        if (st.moveType == 1)
            std::printf(", attacking joint %s, %s, damage %.6g",
                        st.attackingJoint < doc->numJoints ? doc->jointNames[st.attackingJoint] : "?",
                        ValueText(zelvans::fsm::AttackAreaList(), st.attackArea), st.attackDamage);
        std::printf("\n");
    }
    std::printf("  shortcuts: %u\n", doc->numShortcuts);
    for (int c = 0; c < zelvans::fsm::kMaxShortcuts; ++c)
        if (doc->validShortcut(c)) std::printf("    to %s\n", doc->shortcutTargetName(c));
    std::printf("  transitions: %u\n", doc->numTransitions);
    for (int t = 0; t < zelvans::fsm::kMaxTransitions; ++t) {
        if (!doc->validTransition(t)) continue;
        const zelvans::fsm::FsmTransition& tr = doc->transitions[t];
        // A transition without a source or target prints "(nothing)" for that end.
        const char* from = tr.fromName != zelvans::fsm::kNone ? doc->stateName(tr.fromName) : "(nothing)";
        const char* to = tr.toName != zelvans::fsm::kNone ? doc->stateName(tr.toName) : "(nothing)";
        // A motion stands for the direction (the joystick code is its last one).
        const char* motion = zelvans::fsm::MotionNotation(tr.motion);
        // The command column shows the joystick command when there is no motion; otherwise it
        // shows the motion's notation, or "?" when the motion has none.
        std::printf("    %s -> %s: %s + %s, active %.6g%%, blend %.6g\n", from, to,
                    tr.motion == zelvans::fsm::kMotionNone
                        ? CommandText(zelvans::fsm::JoystickCommandList(), tr.joystickCommand)
                    : *motion ? motion
                              : "?",
                    CommandText(zelvans::fsm::ButtonCommandList(), tr.buttonCommand), tr.activeTimePercentage,
                    tr.blendingLength);
    }
    return kOk;
}

int InfoAnimation(const std::string& file) {
    const std::string reason = Unreadable(file);
    if (!reason.empty()) return Error(file, reason);
    auto model = std::make_unique<CZelvansModelAnimated>();
    CZelvansAnimationData* anim = nullptr;
    if (model->LoadAnimationFromFile(file.c_str(), 0, &anim) != 0 || !anim)
        return Error(file, "not a valid animation file (.zva)");
    std::printf("%s: animation\n", file.c_str());
    PrintAnimation(*anim);
    return kOk;
}

}  // namespace

int Info(const std::string& file) {
    const std::string ext = Extension(file);
    if (ext == "fsm") return InfoFsm(file);
    if (ext == "zva") return InfoAnimation(file);
    CZelvansWorld* world = nullptr;
    if (ZelvansStartup(&world) != 0) return Error(file, "cannot start the engine");
    std::string reason;
    // A height of 0 keeps the model at its own size.
    CZelvansModelAnimated* model = Import(world, file, 0.0f, reason);
    int result = kOk;
    if (!model) {
        result = Error(file, reason);
    } else {
        // The table is indexed by ZelvansImportKind; kind 0, or a kind beyond the table, prints an
        // empty label.
        const char* kinds[] = {"", "model file", "MilkShape 3D model", "BVH skeleton", "3D Studio model"};
        const std::uint32_t k = ZelvansImportKind(file.c_str());
        std::printf("%s: %s\n", file.c_str(), k < std::size(kinds) ? kinds[k] : "");
        PrintModel(*model);
    }
    ZelvansShutdown();
    return result;
}

}  // namespace zvtool
