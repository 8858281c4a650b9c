/*
 * Converts between the text that players and scripts use and the move runtime's codes. ParseScript
 * turns FRAME PLAYER DIRECTIONS BUTTONS lines into ScriptLine records, and ScriptPlayer replays
 * them frame by frame as held directions and pressed buttons. ControllerDirections and
 * ScriptDirections swap facing-relative forward/back for the controller's left/right. Commands,
 * move names, runtime events and advantages are formatted as readable lines. CharacterFiles
 * gathers each player's graph file, model file and sorted .zva animations into one list. Parse
 * errors name the first bad line in reason and stop.
 */
#include "move_text.h"

#include <zelvans/model.h>
#include <zelvans/obb.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace movetext {
namespace {

// Each name's index is the area code; AreaName turns codes 5 and up into "?".
const char* const kAreaNames[] = {"Fake", "High", "Mid", "Low", "Unblockable"};
// kButtonNames and kButtonBits are parallel: entry b of one names the bit in the other, for both
// ParseButtons and ButtonText.
const char* const kButtonNames[] = {"LP", "RP", "LK", "RK"};
constexpr std::uint8_t kButtonBits[] = {MOVE_BUTTON_LP, MOVE_BUTTON_RP, MOVE_BUTTON_LK, MOVE_BUTTON_RK};

const char* AreaName(std::uint8_t code) {
    return code < 5 ? kAreaNames[code] : "?";
}

// "N" is neutral, 0; otherwise each letter sets the bit of its position in "UDFB", so "DF" sets
// bits 1 and 2, value 6. Repeated letters set the same bit again, and an empty word fails.
bool ParseDirections(const std::string& word, std::uint8_t& out) {
    out = 0;
    if (word == "N") return true;
    for (char c : word) {
        const char* letters = "UDFB";
        const char* at = std::strchr(letters, c);
        // strchr finds the string's terminator when c is '\0', so the explicit test is what
        // rejects an embedded NUL.
        if (at == nullptr || c == '\0') return false;
        out |= static_cast<std::uint8_t>(1u << (at - letters));
    }
    return !word.empty();
}

// "-" means no buttons; otherwise the word is split on '+' and each part must exactly match a
// button name, so "LP+LK" ORs both bits. A word that sets no bit fails.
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

// Command and cancel causes are absent here: EventLine replaces their text with the command that
// caused them.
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
        case MOVE_CAUSE_LAND:
            return "landing";
        default:
            return "?";
    }
}

}  // namespace

// "12 P1 DF LP+RP" gives frame 12, player 0, directions D and F, buttons LP and RP; text after '#'
// is dropped. Frames run from 1 to kMaxFrames and may repeat but never decrease, so several lines
// can share a frame. Lines parsed before an error stay appended to the caller's vector.
bool ParseScript(const std::string& all, std::vector<ScriptLine>& lines, std::string& reason) {
    std::istringstream in(all);
    std::string text;
    std::uint32_t previous = 0;
    for (int number = 1; std::getline(in, text); ++number) {
        const std::string at = "line " + std::to_string(number) + ": ";
        const std::size_t hash = text.find('#');
        std::istringstream words(hash == std::string::npos ? text : text.substr(0, hash));
        std::string frame, player, directions, buttons, extra;
        // Blank and comment-only lines still advance the line number, so reported numbers match
        // the file.
        if (!(words >> frame)) continue;  // blank or comment
        // Exactly four words: a missing word or a fifth one is an error.
        if (!(words >> player >> directions >> buttons) || (words >> extra)) {
            reason = at + "expected FRAME PLAYER DIRECTIONS BUTTONS";
            return false;
        }
        ScriptLine line{};
        char* end = nullptr;
        const unsigned long value = std::strtoul(frame.c_str(), &end, 10);
        // strtoul accepts a leading '-' and wraps it, hence the explicit check; a non-null *end
        // catches trailing text such as "12a", and 0 is refused.
        if (frame.empty() || *end != '\0' || frame[0] == '-' || value == 0 || value > kMaxFrames) {
            reason = at + "'" + frame + "' is not a frame number from 1 to " + std::to_string(kMaxFrames);
            return false;
        }
        line.frame = static_cast<std::uint32_t>(value);
        // previous starts at 0, so any first frame passes.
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

bool ReadScript(const std::string& path, std::vector<ScriptLine>& lines, std::string& reason) {
    // A folder opens as a stream that reads nothing: an empty script.
    std::error_code ec;
    // The error_code form doesn't throw; on failure it returns false and the open below reports
    // the problem.
    if (std::filesystem::is_directory(path, ec)) {
        reason = "is a folder, not an input script";
        return false;
    }
    std::ifstream in(path);
    if (!in) {
        reason = "cannot open the input script";
        return false;
    }
    std::stringstream all;
    all << in.rdbuf();
    return ParseScript(all.str(), lines, reason);
}

// Frames must be asked for in non-decreasing order: lines earlier than the frame asked for are
// consumed without effect, so a skipped frame loses its input, directions included. Directions
// persist until that player's next line, buttons count only on their own frame, and lines sharing
// a frame OR theirs: "5 P1 F LP" and "5 P1 F RP" give pressed[0] = LP|RP.
void ScriptPlayer::Advance(std::uint32_t frame, std::uint8_t directions[2], std::uint8_t pressed[2]) {
    pressed[0] = pressed[1] = 0;
    for (; next_ < lines_.size() && lines_[next_].frame <= frame; ++next_) {
        if (lines_[next_].frame < frame) continue;  // a frame already played
        held_[lines_[next_].player] = lines_[next_].directions;
        pressed[lines_[next_].player] |= lines_[next_].buttons;
    }
    directions[0] = held_[0];
    directions[1] = held_[1];
}

// Forward is right when facing right and left otherwise; ScriptDirections is its inverse for the
// same facing, so F facing left becomes LEFT and LEFT facing left becomes F again.
std::uint8_t ControllerDirections(std::uint8_t directions, bool facingRight) {
    std::uint8_t out = 0;
    if (directions & kUp) out |= MOVE_INPUT_UP;
    if (directions & kDown) out |= MOVE_INPUT_DOWN;
    if (directions & kForward) out |= facingRight ? MOVE_INPUT_RIGHT : MOVE_INPUT_LEFT;
    if (directions & kBack) out |= facingRight ? MOVE_INPUT_LEFT : MOVE_INPUT_RIGHT;
    return out;
}

std::uint8_t ScriptDirections(std::uint8_t controller, bool facingRight) {
    std::uint8_t out = 0;
    if (controller & MOVE_INPUT_UP) out |= kUp;
    if (controller & MOVE_INPUT_DOWN) out |= kDown;
    if (controller & MOVE_INPUT_RIGHT) out |= facingRight ? kForward : kBack;
    if (controller & MOVE_INPUT_LEFT) out |= facingRight ? kBack : kForward;
    return out;
}

// Letters always come in the order U D F B, whatever the bit order; bits outside the four are
// dropped.
std::string DirectionText(std::uint32_t joystick) {
    if (joystick == 0) return "N";
    std::string text;
    if (joystick & kUp) text += "U";
    if (joystick & kDown) text += "D";
    if (joystick & kForward) text += "F";
    if (joystick & kBack) text += "B";
    return text;
}

// Gives an empty string when no button bit is set.
std::string ButtonText(std::uint32_t buttons) {
    std::string text;
    for (int b = 0; b < 4; ++b)
        if (buttons & kButtonBits[b]) text += (text.empty() ? "" : "+") + std::string(kButtonNames[b]);
    return text;
}

// A motion replaces the joystick text. Joystick 0 with LP gives "LP", D with LP gives "D+LP", and
// no buttons gives the direction alone, "N" when neutral.
std::string CommandText(std::uint32_t joystick, std::uint32_t buttons, std::uint8_t motion) {
    const std::string pressed = ButtonText(buttons);
    const std::string direction =
        motion != MOVE_MOTION_NONE ? ZelvansMotionNotation(motion) : DirectionText(joystick);
    if (pressed.empty()) return direction;
    return motion == MOVE_MOTION_NONE && joystick == 0 ? pressed : direction + "+" + pressed;
}

// A negative index or a failed lookup gives "?".
std::string MoveName(const CZelvansMoveGraph& graph, std::int32_t move) {
    ZelvansMoveInfo info;
    return move >= 0 && graph.GetMove(static_cast<unsigned>(move), &info) ? info.name : "?";
}

std::string EventLine(std::uint32_t frame, const ZelvansMoveEvent& e,
                      const CZelvansMoveGraph* const graphs[2]) {
    // Any player code above 1 becomes 1 so graphs[p] stays in range; the draw cases test e.player
    // itself before using p.
    const int p = e.player > 1 ? 1 : e.player, other = 1 - p;
    const CZelvansMoveGraph& own = *graphs[p];
    char text[320];
    const std::string name = MoveName(own, e.fromMove);
    switch (e.kind) {
        case MOVE_EVENT_TRANSITION: {
            std::string why = CauseText(e.cause);
            if (e.cause == MOVE_CAUSE_COMMAND) why = CommandText(e.joystick, e.buttons, e.motion);
            if (e.cause == MOVE_CAUSE_CANCEL) why = "cancel " + CommandText(e.joystick, e.buttons, e.motion);
            std::snprintf(text, sizeof text, "P%d %s -> %s (%s)", p + 1, name.c_str(),
                          MoveName(own, e.toMove).c_str(), why.c_str());
            break;
        }
        case MOVE_EVENT_CONTACT:
            std::snprintf(text, sizeof text, "P%d %s touches P%d", p + 1, name.c_str(), other + 1);
            break;
        case MOVE_EVENT_HIT:
            // The combo count appears only from the second hit on.
            if (e.combo > 1)
                std::snprintf(text, sizeof text, "P%d %s hits P%d (%s, %.1f, combo %u)", p + 1, name.c_str(),
                              other + 1, AreaName(e.area), e.damage, static_cast<unsigned>(e.combo));
            else
                std::snprintf(text, sizeof text, "P%d %s hits P%d (%s, %.1f)", p + 1, name.c_str(), other + 1,
                              AreaName(e.area), e.damage);
            break;
        case MOVE_EVENT_COUNTER:
            std::snprintf(text, sizeof text, "P%d %s is a counter hit", p + 1, name.c_str());
            break;
        case MOVE_EVENT_BLOCK:
            // A block names the defender first and the attacker's move after it.
            std::snprintf(text, sizeof text, "P%d blocks P%d %s", other + 1, p + 1, name.c_str());
            break;
        case MOVE_EVENT_KO:
            std::snprintf(text, sizeof text, "P%d KO", p + 1);
            break;
        case MOVE_EVENT_TIME_OVER:
            std::snprintf(text, sizeof text, "time over");
            break;
        case MOVE_EVENT_ROUND_END:
            if (e.player == MOVE_DRAW)
                std::snprintf(text, sizeof text, "round %u is a draw", static_cast<unsigned>(e.round));
            else
                std::snprintf(text, sizeof text, "round %u to P%d", static_cast<unsigned>(e.round), p + 1);
            break;
        case MOVE_EVENT_MATCH_END:
            if (e.player == MOVE_DRAW)
                std::snprintf(text, sizeof text, "the match is a draw");
            else
                std::snprintf(text, sizeof text, "the match to P%d", p + 1);
            break;
        case MOVE_EVENT_THROW:
            std::snprintf(text, sizeof text, "P%d %s throws P%d", p + 1, name.c_str(), other + 1);
            break;
        case MOVE_EVENT_THROW_ESCAPE:
            if (e.player == MOVE_DRAW)
                std::snprintf(text, sizeof text, "both throws break (throw escape)");
            else
                std::snprintf(text, sizeof text, "P%d escapes the throw (throw escape)", p + 1);
            break;
        case MOVE_EVENT_ROUND_START:
            std::snprintf(text, sizeof text, "round %u starts", static_cast<unsigned>(e.round));
            break;
        default:
            std::snprintf(text, sizeof text, "P%d ?", p + 1);
            break;
    }
    return "frame " + std::to_string(frame) + ": " + text;
}

// Attacker 0 with 3 frames gives "advantage P1 +3"; with -2 it gives "advantage P1 -2".
std::string AdvantageText(int attacker, int frames) {
    return "advantage P" + std::to_string(attacker + 1) + " " + (frames > 0 ? "+" : "") +
           std::to_string(frames);
}

// For each player in turn: the graph file, the model file, then the folder's regular files whose
// extension is .zva in any case. A folder that can't be read adds no animations, because the
// error_code form of the iterator doesn't throw.
std::vector<std::string> CharacterFiles(const std::string fsm[2], const std::string models[2],
                                        const std::string animationFolders[2]) {
    std::vector<std::string> files;
    for (int p = 0; p < 2; ++p) {
        files.push_back(fsm[p]);
        files.push_back(models[p]);
        std::vector<std::string> animations;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(animationFolders[p], error)) {
            std::string ext = entry.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            if (ext == ".zva" && entry.is_regular_file(error)) animations.push_back(entry.path().string());
        }
        // Directory order is the file system's: sorted, both machines list the same.
        std::sort(animations.begin(), animations.end());
        files.insert(files.end(), animations.begin(), animations.end());
    }
    return files;
}

}  // namespace movetext
