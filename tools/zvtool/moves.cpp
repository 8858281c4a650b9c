// zvtool frames, play and replay: the move runtime from the command line.
#include <zelvans/file_import.h>
#include <zelvans/model.h>
#include <zelvans/moves.h>
#include <zelvans/netplay.h>
#include <zelvans/obb.h>
#include <zelvans/world.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frame_table.h"
#include "move_text.h"
#include "zvtool.h"

namespace zvtool {
namespace {

// Stops the world however the command ends.
struct World {
    // Holds the engine for the lifetime of a command; world stays null when startup fails, and
    // callers test it.
    CZelvansWorld* world = nullptr;
    World() { ZelvansStartup(&world); }
    // Shutdown runs whenever the object goes out of scope, including after a failed startup.
    ~World() { ZelvansShutdown(); }
};

// Prints each compile problem as its own error line and returns kError, so callers can return the
// result directly.
int CompileProblems(const std::string& file, const CZelvansMoveGraph& graph) {
    for (unsigned i = 0; i < graph.NumProblems(); ++i) Error(file, graph.Problem(i));
    return kError;
}

}  // namespace

// Picks the character model in the assets folder: the first .zvm by sorted path, else the first
// .ms3d, else an empty string. Errors while reading the folder end the scan without throwing and
// keep what was already found.
std::string CharacterModelIn(const std::string& assetsDir) {
    std::vector<std::string> zvm, ms3d;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(assetsDir, error)) {
        if (!entry.is_regular_file(error)) continue;
        const std::string path = entry.path().string();
        const std::uint32_t kind = ZelvansImportKind(path.c_str());
        if (kind == IMPORT_FILE_ZVM) zvm.push_back(path);
        if (kind == IMPORT_FILE_MS3D) ms3d.push_back(path);
    }
    // Directory order is the file system's: sort, so the choice is stable.
    std::sort(zvm.begin(), zvm.end());
    std::sort(ms3d.begin(), ms3d.end());
    // A .zvm wins over any .ms3d, so {b.zvm, a.ms3d} gives b.zvm.
    if (!zvm.empty()) return zvm.front();
    return ms3d.empty() ? "" : ms3d.front();
}

int Frames(const std::string& fsm, const std::string& assetsDir, const std::string& modelFile, bool tsv) {
    const std::string unreadable = Unreadable(fsm);
    if (!unreadable.empty()) return Error(fsm, unreadable);
    World world;
    if (world.world == nullptr) return Error(fsm, "cannot start the engine");
    CZelvansModelAnimated* model = nullptr;
    // An explicit --model wins; when there is no model at all, the graph compiles with a null
    // model.
    const std::string file = modelFile.empty() ? CharacterModelIn(assetsDir) : modelFile;
    if (!file.empty()) {
        std::string reason;
        model = Import(world.world, file, 0.0f, reason);
        if (model == nullptr) return Error(file, reason);
    }
    CZelvansMoveGraph graph;
    if (graph.Compile(fsm.c_str(), assetsDir.c_str(), model) != 0) return CompileProblems(fsm, graph);

    // Column widths: negative left-aligns; the last column runs to the line's end.
    const int widths[movetext::kFrameColumns] = {-12, -8, 5, 7, 6, 8, 8, -11, 7, 9, 7, 8, 6, -16, -17, 0};
    auto print = [&](auto cell) {
        for (int c = 0; c < movetext::kFrameColumns; ++c) {
            const bool last = c + 1 == movetext::kFrameColumns;
            // TSV output ignores the widths and separates cells with tabs. In both forms the last
            // column prints bare, followed by a newline.
            if (tsv || last)
                std::printf("%s%s", cell(c), last ? "\n" : "\t");
            else
                std::printf("%*s ", widths[c], cell(c));
        }
    };
    // The header and the rows go through the same printer, so their columns line up.
    print([](int c) { return movetext::kFrameHeader[c]; });
    for (const movetext::FrameRow& row : movetext::FrameTable(graph))
        print([&](int c) { return row.cells[c].c_str(); });
    return kOk;
}

namespace {

// Both fighters of a match as zvtool play and zvtool replay load them.
struct Fighters {
    // Declared before the graphs and the match, so the engine starts first and, since members are
    // destroyed in reverse order, shuts down last.
    World world;
    CZelvansMoveGraph graphs[2];
    CZelvansMatch match;
    std::string fsms[2], models[2];

    // kOk, or kError after printing why.
    int Load(const PlayOptions& o) {
        std::string reason;
        if (world.world == nullptr) return Error(o.fsm, "cannot start the engine");
        // Without opponent files, P2 uses P1's model and graph.
        const std::string firstFile = o.model.empty() ? CharacterModelIn(o.assets) : o.model;
        if (firstFile.empty())
            return Error(o.assets, "holds no character model (.zvm or .ms3d); give --model");
        models[0] = firstFile;
        models[1] = o.opponentModel.empty() ? firstFile : o.opponentModel;
        fsms[0] = o.fsm;
        fsms[1] = o.opponent.empty() ? o.fsm : o.opponent;
        for (int p = 0; p < 2; ++p) {
            CZelvansModelAnimated* model = Import(world.world, models[p], 0.0f, reason);
            if (model == nullptr) return Error(models[p], reason);
            if (graphs[p].Compile(fsms[p].c_str(), o.assets.c_str(), model) != 0)
                return CompileProblems(fsms[p], graphs[p]);
        }
        if (match.Create(&graphs[0], &graphs[1], nullptr) != 0) return Error(o.fsm, "cannot start a match");
        return kOk;
    }

    // The character data hash a session or replay of these fighters carries.
    bool DataHash(const std::string& assets, std::uint64_t& hash) {
        // Both players' animations are read from the same assets folder.
        const std::string folders[2] = {assets, assets};
        const std::vector<std::string> files = movetext::CharacterFiles(fsms, models, folders);
        std::vector<const char*> names;
        for (const std::string& f : files) names.push_back(f.c_str());
        unsigned failed = 0;
        // On failure, failed holds the index of the file that could not be read, which names that
        // file in the error.
        if (ZelvansDataHash(names.data(), static_cast<unsigned>(names.size()), &hash, &failed) == 0)
            return true;
        Error(files[failed], "cannot be read");
        return false;
    }

    // Prints the events of the latest Step, each tagged with the given frame.
    void PrintEvents(std::uint32_t frame) const {
        const CZelvansMoveGraph* const named[2] = {&graphs[0], &graphs[1]};
        for (unsigned i = 0; i < match.NumEvents(); ++i)
            std::printf("%s\n", movetext::EventLine(frame, match.Events()[i], named).c_str());
    }
};

}  // namespace

int Play(const PlayOptions& o) {
    // The graph files are checked before the script is read; an empty opponent means none was
    // given and is skipped.
    for (const std::string& fsm : {o.fsm, o.opponent}) {
        const std::string unreadable = fsm.empty() ? "" : Unreadable(fsm);
        if (!unreadable.empty()) return Error(fsm, unreadable);
    }
    std::vector<movetext::ScriptLine> script;
    std::string reason;
    if (!movetext::ReadScript(o.inputs, script, reason)) return Error(o.inputs, reason);
    Fighters fighters;
    if (fighters.Load(o) != kOk) return kError;
    CZelvansMatch& match = fighters.match;

    CZelvansReplay replay;
    std::uint64_t dataHash = 0;
    // With --record, the data hash must be obtained and the replay reset. Without --record the
    // replay is still fed below but never written.
    if (!o.record.empty() && (!fighters.DataHash(o.assets, dataHash) || replay.Reset(&match, dataHash) != 0))
        return Error(o.record, "cannot record this match");

    movetext::ScriptPlayer player(script);
    // Without --frames, the match runs 120 frames past the script's last line, capped at
    // kMaxFrames; a script ending at frame 300 plays 420 frames.
    const std::uint32_t frames = o.frames > 0 ? static_cast<std::uint32_t>(o.frames)
                                              : std::min(player.LastFrame() + 120, movetext::kMaxFrames);
    for (std::uint32_t frame = 1; frame <= frames; ++frame) {
        std::uint8_t held[2], pressed[2];
        player.Advance(frame, held, pressed);
        ZelvansMoveInput inputs[2];
        for (int p = 0; p < 2; ++p) {
            ZelvansFighterStatus status{};
            // Each fighter's facing is read before the step, so script forward and back are turned
            // into the controller's directions relative to the opponent.
            match.GetFighter(static_cast<unsigned>(p), &status);
            inputs[p] = ZelvansMoveInput{movetext::ControllerDirections(held[p], status.facingRight != 0),
                                         pressed[p]};
        }
        // A hash is stored every 60 frames, before that frame's inputs: at frames 0, 60, 120 and
        // so on, plus a final one after the loop.
        if (frame % 60 == 1) replay.AddHash(frame - 1, match.Hash());
        // Inputs are recorded before the step, in the order Replay later feeds them to Step.
        replay.AddFrame(inputs[0], inputs[1]);
        match.Step(inputs[0], inputs[1]);
        fighters.PrintEvents(frame);
    }
    replay.AddHash(frames, match.Hash());
    if (!o.record.empty() && replay.Write(o.record.c_str()) != 0)
        return Error(o.record, "cannot write the replay");
    std::printf("hash: %016" PRIx64 "\n", match.Hash());
    return kOk;
}

int Replay(const PlayOptions& o, const std::string& file, bool verify) {
    CZelvansReplay replay;
    if (replay.Read(file.c_str()) != 0) return Error(file, replay.Error());
    Fighters fighters;
    if (fighters.Load(o) != kOk) return kError;
    std::uint64_t dataHash = 0;
    // The data hash is computed from the files named now and is passed with the match to Verify or
    // Begin.
    if (!fighters.DataHash(o.assets, dataHash)) return kError;
    CZelvansMatch& match = fighters.match;
    if (verify) {
        std::uint32_t bad = 0;
        // Verify plays the replay itself and checks its stored hashes, so no events print in this
        // mode.
        if (replay.Verify(&match, dataHash, &bad) != 0) return Error(file, replay.Error());
        std::printf("verified: %u frames, %u hashes agree\n", replay.NumFrames(), replay.NumHashes());
    } else {
        if (replay.Begin(&match, dataHash) != 0) return Error(file, replay.Error());
        // Frames print from 1, as in Play.
        for (std::uint32_t f = 0; f < replay.NumFrames(); ++f) {
            ZelvansMoveInput in[2];
            replay.GetInputs(f, in);
            match.Step(in[0], in[1]);
            fighters.PrintEvents(f + 1);
        }
    }
    std::printf("hash: %016" PRIx64 "\n", match.Hash());
    return kOk;
}

// Compiles the graph as Check's runtime step, using the assets folder's own model. When the engine
// or that model is unavailable, the graph compiles without a model and the import failure is not
// reported. An empty list means the runtime accepts the graph.
std::vector<std::string> RuntimeProblems(const std::string& fsm, const std::string& assetsDir) {
    World world;
    CZelvansModelAnimated* model = nullptr;
    const std::string file = CharacterModelIn(assetsDir);
    std::string reason;
    if (world.world != nullptr && !file.empty()) model = Import(world.world, file, 0.0f, reason);
    CZelvansMoveGraph graph;
    std::vector<std::string> problems;
    if (graph.Compile(fsm.c_str(), assetsDir.c_str(), model) == 0) return problems;
    for (unsigned i = 0; i < graph.NumProblems(); ++i) problems.push_back(graph.Problem(i));
    return problems;
}

}  // namespace zvtool
