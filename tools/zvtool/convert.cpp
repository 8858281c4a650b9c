/*
 * Converts an imported model into a .zvm model file and, on request, writes its animations as .zva
 * files. Convert starts the engine, imports the input, names the model after the input's stem,
 * saves it, and then calls SaveAnimations before shutting the engine down. SaveAnimations first
 * copies every per-frame animation into a new keyed one with RingsFromFrames, then gives the keyed
 * ones file-safe names. The engine saves by name into the current folder, so it changes into the
 * output folder and changes back afterwards.
 */
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <zelvans/animation.h>
#include <zelvans/file_import.h>
#include <zelvans/model.h>
#include <zelvans/world.h>

#include "zvtool.h"

namespace zvtool {
namespace {

// Copies the frame arrays of a motion-capture animation into the key rings
// of a new animation of the same model, so that it can be saved as a file.
CZelvansAnimationData* RingsFromFrames(CZelvansModelAnimated& model, const CZelvansAnimationData& frames,
                                       const std::string& name) {
    CZelvansAnimationData* rings = nullptr;
    // Null here means the model took no new animation, and the caller abandons the whole save.
    if (model.AddNewAnimation(name.c_str(), 0, &rings) != 0 || !rings) return nullptr;
    rings->framesPerSecond = frames.framesPerSecond;
    rings->numFrames = frames.numFrames;
    rings->duration = frames.duration;
    // Only the joints both animations have are copied: the smaller of the two joint counts.
    const unsigned tracks = rings->numJoints < frames.numJoints ? rings->numJoints : frames.numJoints;
    for (unsigned j = 0; j < tracks; ++j) {
        const JointTrack& from = *frames.tracks[j];
        JointTrack& to = *rings->tracks[j];
        // A key left at time -1 was never written by a channel: skip it.
        if (from.rotationFrames)
            for (std::uint32_t f = 0; f < from.numRotationKeys; ++f)
                if (from.rotationFrames[f].time >= 0.0f)
                    to.InsertKey(KEY_ROTATION, from.rotationFrames[f].time, from.rotationFrames[f].value);
        if (from.positionFrames)
            for (std::uint32_t f = 0; f < from.numPositionKeys; ++f)
                if (from.positionFrames[f].time >= 0.0f)
                    to.InsertKey(KEY_POSITION, from.positionFrames[f].time, from.positionFrames[f].value);
    }
    return rings;
}

// Animation names become file names: keep them to one safe word.
std::string FileSafe(const std::string& name) {
    std::string out;
    for (char c : name)
        out += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') ? c : '_';
    // Each other byte becomes one underscore, so "Walk Cycle!" gives "Walk_Cycle_". The result is
    // cut to at most 59 characters, and an empty name becomes "animation".
    return out.empty() ? "animation" : out.substr(0, 59);
}

int SaveAnimations(CZelvansModelAnimated& model, const std::string& in, const std::string& dir) {
    // Motion-capture animations are copied into rings first.
    std::vector<CZelvansAnimationData*> frameAnimations;
    // These are collected first, so the animations added below are not walked while they are being
    // added.
    for (unsigned s = 0; s < MAX_ANIMATIONS; ++s)
        if (model.animations[s] && model.animations[s]->HasFrameArrays())
            frameAnimations.push_back(model.animations[s]);
    for (std::size_t i = 0; i < frameAnimations.size(); ++i) {
        // The first copy takes the input's stem and later ones take a number: "run", "run_1",
        // "run_2".
        const std::string name = FileSafe(Stem(in) + (i ? "_" + std::to_string(i) : ""));
        if (!RingsFromFrames(model, *frameAnimations[i], name))
            return Error(in, "cannot convert the motion to keys");
    }
    // Imported default names ("Default MS3D Animation") become the input's name.
    for (unsigned s = 0; s < MAX_ANIMATIONS; ++s) {
        CZelvansAnimationData* a = model.animations[s];
        if (!a || a->HasFrameArrays()) continue;
        // Names starting with "Default " come from the importer; such an animation takes the
        // input's stem instead.
        const std::string wanted = std::strncmp(a->name, "Default ", 8) == 0 ? Stem(in) : a->name;
        a->SetName(FileSafe(wanted).c_str());
    }
    // The engine writes "<name>.zva" in the current folder.
    char previous[PATH_MAX];
    // Once the folder has changed, every path must reach the chdir back below, so a failed save
    // only sets result.
    if (!getcwd(previous, sizeof previous)) return Error(".", "cannot read the current folder");
    if (chdir(dir.c_str()) != 0)
        return Error(dir, std::string("cannot enter the folder: ") + std::strerror(errno));
    int result = kOk;
    int saved = 0;
    // The loop stops at the first failed write. Per-frame animations are skipped because their
    // keyed copies are saved instead.
    for (unsigned s = 0; s < MAX_ANIMATIONS && result == kOk; ++s) {
        CZelvansAnimationData* a = model.animations[s];
        if (!a || a->HasFrameArrays()) continue;
        if (model.SaveAnimationToFile(s, 0) != 0)
            result = Error(dir + "/" + a->name + ".zva", "cannot write");
        else {
            std::printf("wrote %s/%s.zva\n", dir.c_str(), a->name);
            ++saved;
        }
    }
    // A failure to return replaces any earlier result.
    if (chdir(previous) != 0) return Error(previous, "cannot return to the folder");
    if (result == kOk && saved == 0) std::printf("no animations with keys to write\n");
    return result;
}

}  // namespace

int Convert(const std::string& in, const std::string& out, const std::string& animationsDir, float height) {
    // This is checked before the engine starts, so a wrong output name costs no import.
    if (ZelvansImportKind(out.c_str()) != IMPORT_FILE_ZVM)
        return Error(out, "the output must be a model file (.zvm)");
    CZelvansWorld* world = nullptr;
    if (ZelvansStartup(&world) != 0) return Error(in, "cannot start the engine");
    std::string reason;
    CZelvansModelAnimated* model = Import(world, in, height, reason);
    int result = kOk;
    if (!model) {
        result = Error(in, reason);
    } else {
        // snprintf cuts the stem to fit the name buffer and always ends it with a terminator.
        std::snprintf(model->name, sizeof model->name, "%s", Stem(in).c_str());
        // SaveToFile reports success as 1, while the other engine calls here use 0.
        if (model->SaveToFile(out.c_str(), 0) != 1)
            result = Error(out, "cannot write the model file");
        else
            std::printf("wrote %s (%u vertices, %u triangles, %u joints)\n", out.c_str(), model->numVertices,
                        model->numTriangles, model->numJoints);
        // Animations are written only after the model file is saved.
        if (result == kOk && !animationsDir.empty()) result = SaveAnimations(*model, in, animationsDir);
    }
    ZelvansShutdown();
    return result;
}

}  // namespace zvtool
