/*
 * Reads the command line into an Options record and provides the usage text. ParseOptions walks
 * the arguments left to right: it stores each path option's value as given, and checks numeric
 * values through ParseInt and per-option ranges. It then rejects combinations that do not go
 * together: a custom model with fight options, hosting and joining at once, online play with
 * versus, replay or a custom model, recording while offline, a replay with a script or versus, and
 * an animation without a model. It returns kHelp as soon as --help is seen, kError with a one-line
 * reason in error, or kRun. Fields never named keep the values Options starts with.
 */
#include "options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// main prints this text for --help, and again after any parse error.
const char* UsageText() {
    return "usage: zelvans-view [options]\n"
           "\n"
           "Without files, plays the fight: you (P1) against the computer, both fighters\n"
           "played from their move graphs.\n"
           "\n"
           "  --inputs SCRIPT   drive P1 (and P2, when the script has P2 lines) from a script\n"
           "                    of FRAME PLAYER DIRECTIONS BUTTONS lines, as zvtool play reads\n"
           "  --versus          P2 is a second person (second controller or keyboard half)\n"
           "  --p1 FILE.fsm     P1 plays this move graph (animations from its folder)\n"
           "  --p2 FILE.fsm     P2 plays this move graph\n"
           "  --p1-animations DIR, --p2-animations DIR   where those graphs' animations are\n"
           "  --seed N          the computer player's seed (default 1)\n"
           "  --training        start in the training view (Tab toggles it)\n"
           "  --host PORT       play online: wait on UDP PORT for the other player (you are P1)\n"
           "  --join HOST:PORT  play online against the player hosting there (you are P2)\n"
           "  --delay N         frames of input delay online (0 to 30, default 2)\n"
           "  --record FILE     write the online match's replay to FILE\n"
           "  --replay FILE     play a replay file (window, or headless into PNG frames)\n"
           "  --model FILE      show a model (.zvm, .ms3d or .3ds)\n"
           "  --bvh FILE        a BVH skeleton and motion (into --model's model when given)\n"
           "  --anim FILE       an animation (.zva) for the model, played in a loop\n"
           "  --lights FILE     a light file (instead of the demo lights)\n"
           "  --particles FILE  a particle settings file: a continuous emitter beside the model\n"
           "  --headless        draw without a window (EGL), writing PNG frames with --out\n"
           "  --frames N        stop after N frames (headless default: 120, or with --inputs two seconds\n"
           "                    after the script's last frame)\n"
           "  --out DIR         write every frame as DIR/frame_NNNN.png\n"
           "  --size WxH        window or image size in pixels (default 800x600)\n"
           "  --camera K        start with the camera of number key K (1 to 9)\n"
           "  --plugin FILE     the ZelvanerGL plug-in to load\n"
           "  --assets DIR      folder of the demo assets\n"
           "  --help            this text\n"
           "\n"
           "Keys: arrows or W A S D move P1, U I J K: light punch, heavy punch, light kick, heavy kick,\n"
           "      Tab training view, 1 auto camera, 2-7 orthographic views, 8 trackball,\n"
           "      9 free camera (W/A/S/D, mouse), L wireframe, F flat shading, T textures, M mirror,\n"
           "      P particles, Esc quit.\n";
}

namespace {

// Accepts only whole decimal text from 0 to 1000000. "42" gives 42, while "", "12x" and "-3" fail.
// strtol also lets a leading '+' or leading whitespace through. The upper bound keeps the cast to
// int exact.
bool ParseInt(const char* text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // end == text catches an empty or non-numeric string, and *end != '\0' catches trailing
    // characters.
    if (end == text || *end != '\0' || v < 0 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

ParseResult ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as this option's value and advances i, so the outer loop does
        // not read the value as an option. The value is taken verbatim, even one starting with
        // "--". At the end of the arguments it sets "X needs a value".
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        // --help returns at once: arguments after it are neither read nor checked, and combination
        // rules are not applied.
        if (a == "--help" || a == "-h") return ParseResult::kHelp;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--model") {
            if (!value(o.model)) return ParseResult::kError;
        } else if (a == "--bvh") {
            if (!value(o.bvh)) return ParseResult::kError;
        } else if (a == "--anim") {
            if (!value(o.anim)) return ParseResult::kError;
        } else if (a == "--lights") {
            if (!value(o.lights)) return ParseResult::kError;
        } else if (a == "--particles") {
            if (!value(o.particles)) return ParseResult::kError;
        } else if (a == "--out") {
            if (!value(o.outDir)) return ParseResult::kError;
        } else if (a == "--plugin") {
            if (!value(o.plugin)) return ParseResult::kError;
        } else if (a == "--assets") {
            if (!value(o.assets)) return ParseResult::kError;
        } else if (a == "--inputs") {
            if (!value(o.inputs)) return ParseResult::kError;
            // A folder would play as an empty script.
            std::error_code ec;
            // The error_code form of is_directory does not throw. A missing path gives false here
            // and is left for the script reader to report.
            if (std::filesystem::is_directory(o.inputs, ec)) {
                error = o.inputs + ": is a folder, not an input script";
                return ParseResult::kError;
            }
        } else if (a == "--p1") {
            if (!value(o.p1)) return ParseResult::kError;
        } else if (a == "--p2") {
            if (!value(o.p2)) return ParseResult::kError;
        } else if (a == "--p1-animations") {
            if (!value(o.p1Animations)) return ParseResult::kError;
        } else if (a == "--p2-animations") {
            if (!value(o.p2Animations)) return ParseResult::kError;
        } else if (a == "--versus") {
            o.versus = true;
        } else if (a == "--training") {
            o.training = true;
        } else if (a == "--seed") {
            int seed = 0;
            if (!value(v)) return ParseResult::kError;
            if (!ParseInt(v.c_str(), seed)) {
                error = "--seed needs a number from 0 to 1000000, not '" + v + "'";
                return ParseResult::kError;
            }
            // ParseInt has already bounded the value to 0–1000000, so the cast to uint32_t keeps
            // it unchanged.
            o.seed = static_cast<std::uint32_t>(seed);
        } else if (a == "--host") {
            if (!value(v)) return ParseResult::kError;
            // A port of 0 is refused here, which is why the check below can treat a hostPort of 0
            // as "not hosting".
            if (!ParseInt(v.c_str(), o.hostPort) || o.hostPort < 1 || o.hostPort > 65535) {
                error = "--host needs a port from 1 to 65535, not '" + v + "'";
                return ParseResult::kError;
            }
        } else if (a == "--join") {
            if (!value(v)) return ParseResult::kError;
            // The value is split at its last colon: "::1:7000" gives host "::1" and port 7000.
            // ":7000" is refused for its empty host, and "host:" for its empty port, which
            // ParseInt rejects.
            const std::size_t colon = v.rfind(':');
            if (colon == std::string::npos || colon == 0 ||
                !ParseInt(v.substr(colon + 1).c_str(), o.joinPort) || o.joinPort < 1 || o.joinPort > 65535) {
                error = "--join needs HOST:PORT (a port from 1 to 65535), not '" + v + "'";
                return ParseResult::kError;
            }
            o.joinHost = v.substr(0, colon);
        } else if (a == "--delay") {
            if (!value(v)) return ParseResult::kError;
            // ParseInt already refuses negatives, so this bounds the delay to 0–30.
            if (!ParseInt(v.c_str(), o.delay) || o.delay > 30) {
                error = "--delay needs a number of frames from 0 to 30, not '" + v + "'";
                return ParseResult::kError;
            }
        } else if (a == "--record") {
            if (!value(o.record)) return ParseResult::kError;
        } else if (a == "--replay") {
            if (!value(o.replay)) return ParseResult::kError;
        } else if (a == "--frames") {
            if (!value(v)) return ParseResult::kError;
            // --frames 0 is refused, so a run with --frames always draws at least one frame.
            if (!ParseInt(v.c_str(), o.frames) || o.frames < 1) {
                error = "--frames needs a positive number, not '" + v + "'";
                return ParseResult::kError;
            }
        } else if (a == "--camera") {
            if (!value(v)) return ParseResult::kError;
            // Exactly one character from '1' to '9' is accepted and stored as the character
            // itself, which is what SelectCamera compares against.
            if (v.size() != 1 || v[0] < '1' || v[0] > '9') {
                error = "--camera needs a number key from 1 to 9, not '" + v + "'";
                return ParseResult::kError;
            }
            o.camera = v[0];
        } else if (a == "--size") {
            if (!value(v)) return ParseResult::kError;
            int w = 0, h = 0;
            char x = 0, extra = 0;
            // sscanf must fill exactly three items. "800x600" gives 800, 'x', 600. "800x600p" also
            // fills the fourth item and is refused. "800 600" reads ' ' as the separator and fails
            // the 'x' test.
            if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') ||
                w < 16 || h < 16 || w > 8192 || h > 8192) {
                error = "--size needs WIDTHxHEIGHT (16 to 8192), not '" + v + "'";
                return ParseResult::kError;
            }
            o.width = w;
            o.height = h;
        } else {
            error = "unknown argument '" + a + "'";
            return ParseResult::kError;
        }
    }
    // The combination checks run after all arguments, so the order of options on the line does not
    // matter.
    if (o.Custom() && (!o.inputs.empty() || !o.p1.empty() || !o.p2.empty() || o.versus)) {
        error = "--inputs, --p1, --p2 and --versus play the fight; they do not go with --model or --bvh";
        return ParseResult::kError;
    }
    // Both a host port and a join host are set only when both options were given.
    if (o.hostPort != 0 && !o.joinHost.empty()) {
        error = "--host and --join: a side either hosts or joins";
        return ParseResult::kError;
    }
    if (o.Netplay() && (o.versus || o.Custom() || !o.replay.empty())) {
        error = "--host and --join play online; they do not go with --versus, --replay, --model or --bvh";
        return ParseResult::kError;
    }
    // An offline --record is refused here and points to zvtool instead.
    if (!o.record.empty() && !o.Netplay()) {
        error =
            "--record records an online match: give --host or --join (zvtool play --record records a script)";
        return ParseResult::kError;
    }
    if (!o.replay.empty() && (o.Custom() || !o.inputs.empty() || o.versus)) {
        error =
            "--replay plays the recorded inputs; it does not go with --inputs, --versus, --model or --bvh";
        return ParseResult::kError;
    }
    // --anim is loaded into the --model's model, so it cannot stand alone.
    if (!o.anim.empty() && o.model.empty()) {
        error = "--anim needs --model";
        return ParseResult::kError;
    }
    return ParseResult::kRun;
}
