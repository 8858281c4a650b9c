// zvtool frames and zvtool play: the move runtime from the command line.
#include <zelvans/model.h>
#include <zelvans/moves.h>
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

#include "zvtool.h"

namespace zvtool {
namespace {

const char* const kTypeNames[] = {"Movement", "Attack", "Hit", "Block"};
const char* const kAreaNames[] = {"Fake", "High", "Mid", "Low", "Unblockable"};
const char* const kButtonNames[] = {"LP", "RP", "LK", "RK"};
constexpr std::uint8_t kButtonBits[] = {MOVE_BUTTON_LP, MOVE_BUTTON_RP, MOVE_BUTTON_LK, MOVE_BUTTON_RK};

// Script directions, relative to the opponent.
constexpr std::uint8_t kUp = 1, kDown = 2, kForward = 4, kBack = 8;

const char* Named(const char* const* names, std::size_t count, std::uint8_t code) {
    return code < count ? names[code] : "?";
}

// Stops the world however the command ends.
struct World {
    CZelvansWorld* world = nullptr;
    World() { ZelvansStartup(&world); }
    ~World() { ZelvansShutdown(); }
};

// A model without hit boxes gets a cube on every joint, an eighth of the
// model's height on a side, centred on the joint.
void AddJointBoxes(CZelvansModelAnimated& model) {
    if (model.numOBBs != 0) return;
    // The height the match measures the model by: its bounds, else its height.
    float height = model.boundingBox.max.y - model.boundingBox.min.y;
    if (!(height > 0.0f)) height = model.height > 0.0f ? model.height : 1.0f;
    const float edge = height / 8.0f;
    for (unsigned j = 0; j < model.numJoints; ++j) {
        const auto joint = static_cast<unsigned char>(j);
        model.AddOBB(joint, joint, edge, edge, edge, false);
        Vector offset(0.0f, -edge / 2.0f, 0.0f, 0.0f), turn(0.0f, 0.0f, 0.0f, 0.0f);
        model.AdjustOBBTranslationRotation(joint, joint, offset, turn);
    }
}

std::string DirectionText(std::uint32_t joystick) {
    if (joystick == 0) return "N";
    std::string text;
    if (joystick & kUp) text += "U";
    if (joystick & kDown) text += "D";
    if (joystick & kForward) text += "F";
    if (joystick & kBack) text += "B";
    return text;
}

std::string ButtonText(std::uint32_t buttons) {
    std::string text;
    for (int b = 0; b < 4; ++b)
        if (buttons & kButtonBits[b]) text += (text.empty() ? "" : "+") + std::string(kButtonNames[b]);
    return text;
}

std::string MoveName(const CZelvansMoveGraph& graph, std::int32_t move) {
    ZelvansMoveInfo info;
    return graph.GetMove(static_cast<unsigned>(move), &info) ? info.name : "?";
}

int CompileProblems(const std::string& file, const CZelvansMoveGraph& graph) {
    for (unsigned i = 0; i < graph.NumProblems(); ++i) Error(file, graph.Problem(i));
    return kError;
}

struct ScriptLine {
    std::uint32_t frame;
    int player;
    std::uint8_t directions;  // kUp ... kBack
    std::uint8_t buttons;
};

bool ParseDirections(const std::string& word, std::uint8_t& out) {
    out = 0;
    if (word == "N") return true;
    for (char c : word) {
        const char* letters = "UDFB";
        const char* at = std::strchr(letters, c);
        if (at == nullptr || c == '\0') return false;
        out |= static_cast<std::uint8_t>(1u << (at - letters));
    }
    return !word.empty();
}

bool ParseButtons(const std::string& word, std::uint8_t& out) {
    out = 0;
    if (word == "-") return true;
    std::stringstream parts(word);
    std::string part;
    while (std::getline(parts, part, '+')) {
        int found = -1;
        for (int b = 0; b < 4; ++b)
            if (part == kButtonNames[b]) found = b;
        if (found < 0) return false;
        out |= kButtonBits[found];
    }
    return out != 0;
}

// Reads the script; on failure `reason` names the line.
bool ReadScript(const std::string& path, std::vector<ScriptLine>& lines, std::string& reason) {
    std::ifstream in(path);
    if (!in) {
        reason = "cannot open the input script";
        return false;
    }
    std::string text;
    std::uint32_t previous = 0;
    for (int number = 1; std::getline(in, text); ++number) {
        const std::string at = "line " + std::to_string(number) + ": ";
        const std::size_t hash = text.find('#');
        std::istringstream words(hash == std::string::npos ? text : text.substr(0, hash));
        std::string frame, player, directions, buttons, extra;
        if (!(words >> frame)) continue;  // blank or comment
        if (!(words >> player >> directions >> buttons) || (words >> extra)) {
            reason = at + "expected FRAME PLAYER DIRECTIONS BUTTONS";
            return false;
        }
        ScriptLine line{};
        char* end = nullptr;
        const unsigned long value = std::strtoul(frame.c_str(), &end, 10);
        if (frame.empty() || *end != '\0' || frame[0] == '-' || value == 0 || value > 0xFFFFFFu) {
            reason = at + "'" + frame + "' is not a frame number from 1";
            return false;
        }
        line.frame = static_cast<std::uint32_t>(value);
        if (line.frame < previous) {
            reason = at + "frame " + frame + " comes after frame " + std::to_string(previous);
            return false;
        }
        previous = line.frame;
        if (player != "P1" && player != "P2") {
            reason = at + "unknown player '" + player + "' (P1 or P2)";
            return false;
        }
        line.player = player == "P1" ? 0 : 1;
        if (!ParseDirections(directions, line.directions)) {
            reason = at + "unknown directions '" + directions + "' (N, or letters of U D F B)";
            return false;
        }
        if (!ParseButtons(buttons, line.buttons)) {
            reason = at + "unknown buttons '" + buttons + "' (-, or LP RP LK RK joined by +)";
            return false;
        }
        lines.push_back(line);
    }
    return true;
}

// Script directions to the controller's, for a fighter facing right or left.
std::uint8_t ControllerDirections(std::uint8_t directions, bool facingRight) {
    std::uint8_t out = 0;
    if (directions & kUp) out |= MOVE_INPUT_UP;
    if (directions & kDown) out |= MOVE_INPUT_DOWN;
    if (directions & kForward) out |= facingRight ? MOVE_INPUT_RIGHT : MOVE_INPUT_LEFT;
    if (directions & kBack) out |= facingRight ? MOVE_INPUT_LEFT : MOVE_INPUT_RIGHT;
    return out;
}

const char* CauseText(std::uint8_t cause) {
    switch (cause) {
        case MOVE_CAUSE_DEFAULT:
            return "end";
        case MOVE_CAUSE_REPEAT:
            return "again";
        case MOVE_CAUSE_RETURN:
            return "to start";
        case MOVE_CAUSE_HIT:
            return "hit";
        case MOVE_CAUSE_BLOCK:
            return "block";
        default:
            return "?";
    }
}

void PrintEvent(std::uint32_t frame, const ZelvansMoveEvent& e, CZelvansMoveGraph* const graphs[2]) {
    const int p = e.player, other = 1 - e.player;
    const CZelvansMoveGraph& own = *graphs[p];
    std::printf("frame %u: ", frame);
    switch (e.kind) {
        case MOVE_EVENT_TRANSITION: {
            std::string why = CauseText(e.cause);
            if (e.cause == MOVE_CAUSE_COMMAND) {
                const std::string buttons = ButtonText(e.buttons);
                why = e.joystick == 0   ? buttons
                      : buttons.empty() ? DirectionText(e.joystick)
                                        : DirectionText(e.joystick) + "+" + buttons;
            }
            std::printf("P%d %s -> %s (%s)\n", p + 1, MoveName(own, e.fromMove).c_str(),
                        MoveName(own, e.toMove).c_str(), why.c_str());
            break;
        }
        case MOVE_EVENT_CONTACT:
            std::printf("P%d %s touches P%d\n", p + 1, MoveName(own, e.fromMove).c_str(), other + 1);
            break;
        case MOVE_EVENT_HIT:
            std::printf("P%d %s hits P%d (%s, %.1f)\n", p + 1, MoveName(own, e.fromMove).c_str(), other + 1,
                        Named(kAreaNames, 5, e.area), e.damage);
            break;
        case MOVE_EVENT_COUNTER:
            std::printf("P%d %s is a counter hit\n", p + 1, MoveName(own, e.fromMove).c_str());
            break;
        case MOVE_EVENT_BLOCK:
            std::printf("P%d blocks P%d %s\n", other + 1, p + 1, MoveName(own, e.fromMove).c_str());
            break;
        case MOVE_EVENT_KO:
            std::printf("P%d KO\n", p + 1);
            break;
        default:
            std::printf("P%d ?\n", p + 1);
            break;
    }
}

}  // namespace

std::string CharacterModelIn(const std::string& assetsDir) {
    std::vector<std::string> zvm, ms3d;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(assetsDir, error)) {
        if (!entry.is_regular_file(error)) continue;
        const std::string path = entry.path().string();
        const std::string ext = Extension(path);
        if (ext == "zvm") zvm.push_back(path);
        if (ext == "ms3d") ms3d.push_back(path);
    }
    // Directory order is the file system's: sort, so the choice is stable.
    std::sort(zvm.begin(), zvm.end());
    std::sort(ms3d.begin(), ms3d.end());
    if (!zvm.empty()) return zvm.front();
    return ms3d.empty() ? "" : ms3d.front();
}

int Frames(const std::string& fsm, const std::string& assetsDir, const std::string& modelFile, bool tsv) {
    World world;
    if (world.world == nullptr) return Error(fsm, "cannot start the engine");
    CZelvansModelAnimated* model = nullptr;
    const std::string file = modelFile.empty() ? CharacterModelIn(assetsDir) : modelFile;
    if (!file.empty()) {
        std::string reason;
        model = Import(world.world, file, 0.0f, reason);
        if (model == nullptr) return Error(file, reason);
    }
    CZelvansMoveGraph graph;
    if (graph.Compile(fsm.c_str(), assetsDir.c_str(), model) != 0) return CompileProblems(fsm, graph);

    const int start = graph.StartingMove();
    ZelvansMoveInfo first{};
    graph.GetMove(static_cast<unsigned>(start), &first);
    const int onBlock = graph.ReactionMove(MOVE_TYPE_BLOCK, first.stance);
    const int onHit = graph.ReactionMove(MOVE_TYPE_HIT, first.stance);
    ZelvansMoveInfo blockMove{}, hitMove{};
    graph.GetMove(static_cast<unsigned>(onBlock), &blockMove);
    graph.GetMove(static_cast<unsigned>(onHit), &hitMove);

    const char* header[] = {"move",     "type",   "total", "startup",  "active",
                            "recovery", "damage", "area",  "on block", "on hit"};
    const char* format =
        tsv ? "%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n" : "%-12s %-8s %5s %7s %6s %8s %6s %-11s %8s %6s\n";
    std::printf(format, header[0], header[1], header[2], header[3], header[4], header[5], header[6],
                header[7], header[8], header[9]);
    for (unsigned i = 0; i < graph.NumMoves(); ++i) {
        ZelvansMoveInfo m;
        graph.GetMove(i, &m);
        const bool attack = m.type == MOVE_TYPE_ATTACK;
        auto number = [](long v) { return std::to_string(v); };
        auto signedNumber = [](long v) { return (v > 0 ? "+" : "") + std::to_string(v); };
        const std::string dash = "-";
        // Advantage: how many frames before the attacker the defender can act,
        // counted from the first active frame.
        const long remaining = m.totalFrames - m.startupFrames;
        char damage[32];
        std::snprintf(damage, sizeof damage, "%.1f", m.damage);
        std::printf(
            format, m.name, Named(kTypeNames, 4, m.type), number(m.totalFrames).c_str(),
            attack ? number(m.startupFrames).c_str() : dash.c_str(),
            attack ? number(m.activeFrames).c_str() : dash.c_str(),
            attack ? number(m.recoveryFrames).c_str() : dash.c_str(), attack ? damage : dash.c_str(),
            attack ? Named(kAreaNames, 5, m.area) : dash.c_str(),
            attack && onBlock >= 0 ? signedNumber(blockMove.totalFrames - remaining).c_str() : dash.c_str(),
            attack && onHit >= 0 ? signedNumber(hitMove.totalFrames - remaining).c_str() : dash.c_str());
    }
    return kOk;
}

int Play(const PlayOptions& o) {
    std::vector<ScriptLine> script;
    std::string reason;
    if (!ReadScript(o.inputs, script, reason)) return Error(o.inputs, reason);

    World world;
    if (world.world == nullptr) return Error(o.fsm, "cannot start the engine");
    const std::string firstFile = o.model.empty() ? CharacterModelIn(o.assets) : o.model;
    if (firstFile.empty()) return Error(o.assets, "holds no character model (.zvm or .ms3d); give --model");
    const std::string files[2] = {firstFile, o.opponentModel.empty() ? firstFile : o.opponentModel};
    CZelvansModelAnimated* models[2] = {nullptr, nullptr};
    for (int p = 0; p < 2; ++p) {
        models[p] = Import(world.world, files[p], 0.0f, reason);
        if (models[p] == nullptr) return Error(files[p], reason);
        // Distinct names: the same file may be loaded for both players.
        std::snprintf(models[p]->name, sizeof models[p]->name, "P%d", p + 1);
        AddJointBoxes(*models[p]);
    }
    CZelvansMoveGraph graph1, graph2;
    CZelvansMoveGraph* const graphs[2] = {&graph1, &graph2};
    const std::string fsms[2] = {o.fsm, o.opponent.empty() ? o.fsm : o.opponent};
    for (int p = 0; p < 2; ++p)
        if (graphs[p]->Compile(fsms[p].c_str(), o.assets.c_str(), models[p]) != 0)
            return CompileProblems(fsms[p], *graphs[p]);
    CZelvansMatch match;
    if (match.Create(&graph1, &graph2, nullptr) != 0) return Error(o.fsm, "cannot start a match");

    const std::uint32_t last = script.empty() ? 0 : script.back().frame;
    const std::uint32_t frames = o.frames > 0 ? static_cast<std::uint32_t>(o.frames) : last + 120;
    std::uint8_t held[2] = {0, 0};
    std::size_t next = 0;
    for (std::uint32_t frame = 1; frame <= frames; ++frame) {
        std::uint8_t pressed[2] = {0, 0};
        for (; next < script.size() && script[next].frame == frame; ++next) {
            held[script[next].player] = script[next].directions;
            pressed[script[next].player] |= script[next].buttons;
        }
        ZelvansMoveInput inputs[2];
        for (int p = 0; p < 2; ++p) {
            ZelvansFighterStatus status{};
            match.GetFighter(static_cast<unsigned>(p), &status);
            inputs[p] = ZelvansMoveInput{ControllerDirections(held[p], status.facingRight != 0), pressed[p]};
        }
        match.Step(inputs[0], inputs[1]);
        for (unsigned i = 0; i < match.NumEvents(); ++i) PrintEvent(frame, match.Events()[i], graphs);
    }
    std::printf("hash: %016" PRIx64 "\n", match.Hash());
    return kOk;
}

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
