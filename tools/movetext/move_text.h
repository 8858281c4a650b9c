// The text forms of a match shared by zvtool and the sample host: the input
// script (`FRAME PLAYER DIRECTIONS BUTTONS` lines) and the event lines, so a
// script gives the same lines whichever program plays it. Also the joint
// boxes a model without hit boxes gets, so both programs see the same hits.
#pragma once

#include <zelvans/moves.h>

#include <cstdint>
#include <string>
#include <vector>

class CZelvansModelAnimated;

namespace movetext {

// The longest match the tools play, and so the last frame a script may name.
constexpr std::uint32_t kMaxFrames = 10000000;

// Script directions, relative to the opponent.
constexpr std::uint8_t kUp = 1, kDown = 2, kForward = 4, kBack = 8;

struct ScriptLine {
    std::uint32_t frame;      // from 1
    int player;               // 0 or 1
    std::uint8_t directions;  // kUp ... kBack
    std::uint8_t buttons;     // MOVE_BUTTON_* pressed on that frame
};

// Reads a script; on failure `reason` names the line (or says the path is a
// folder).
bool ReadScript(const std::string& path, std::vector<ScriptLine>& lines, std::string& reason);
bool ParseScript(const std::string& text, std::vector<ScriptLine>& lines, std::string& reason);

// Plays a parsed script one frame at a time: held directions carry on, buttons
// are pressed on their frame only.
class ScriptPlayer {
public:
    explicit ScriptPlayer(const std::vector<ScriptLine>& lines) : lines_(lines) {}
    // The script's directions and presses of `frame` (frames ascending).
    void Advance(std::uint32_t frame, std::uint8_t directions[2], std::uint8_t pressed[2]);
    std::uint32_t LastFrame() const { return lines_.empty() ? 0 : lines_.back().frame; }

private:
    const std::vector<ScriptLine>& lines_;
    std::size_t next_ = 0;
    std::uint8_t held_[2] = {0, 0};
};

// Script directions to the controller's, for a fighter facing right or left.
std::uint8_t ControllerDirections(std::uint8_t directions, bool facingRight);
// The controller's directions back to script ones (F and B relative to the facing).
std::uint8_t ScriptDirections(std::uint8_t controller, bool facingRight);

std::string DirectionText(std::uint32_t joystick);
std::string ButtonText(std::uint32_t buttons);
// A command in players' notation: "236+LP", "F+LP", "LP", "66", "N".
std::string CommandText(std::uint32_t joystick, std::uint32_t buttons, std::uint8_t motion);
std::string MoveName(const CZelvansMoveGraph& graph, std::int32_t move);

// One event as `zvtool play` prints it, without the line end:
// "frame 22: P1 Punch hits P2 (High, 8.0)".
std::string EventLine(std::uint32_t frame, const ZelvansMoveEvent& e,
                      const CZelvansMoveGraph* const graphs[2]);

// The training view's advantage after a hit or block, the attacker's frames
// ahead of the defender (negative: behind): "advantage P1 +14".
std::string AdvantageText(int attacker, int frames);

// The files whose bytes make a netplay session's or replay's character data
// hash (ZelvansDataHash): per player the .fsm, the model, then every .zva of
// the animation folder by name; P1's then P2's.
std::vector<std::string> CharacterFiles(const std::string fsm[2], const std::string models[2],
                                        const std::string animationFolders[2]);

}  // namespace movetext
