// zvtool: command-line companion of the engine.
//
//   zvtool info FILE
//   zvtool convert IN OUT.zvm [--animations DIR] [--height H]
//   zvtool check FILE.fsm --assets DIR
//   zvtool frames FILE.fsm --assets DIR [--model FILE] [--tsv]
//   zvtool play FILE.fsm --assets DIR --inputs SCRIPT [--model FILE] [--opponent FILE.fsm]
//               [--opponent-model FILE] [--frames N] [--record FILE]
//   zvtool replay FILE FILE.fsm --assets DIR [--verify] [--model FILE] [--opponent FILE.fsm]
//               [--opponent-model FILE]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "move_text.h"
#include "zvtool.h"

namespace {

// The usage text goes to stdout when asked for, and to stderr after any usage error.
const char* kUsage =
    "usage: zvtool COMMAND ...\n"
    "\n"
    "  info FILE             counts, names, joint tree and animations of a .zvm, .zva, .ms3d,\n"
    "                        .bvh or .3ds file; states, transitions and shortcuts of a .fsm file\n"
    "  convert IN OUT.zvm    convert a .ms3d, .3ds or .bvh file (or a .zvm) to a model file\n"
    "      --animations DIR  also write every animation as DIR/NAME.zva (BVH motion becomes keys)\n"
    "      --height H        scale a MilkShape model to height H (default: its own size)\n"
    "  check FILE.fsm --assets DIR\n"
    "                        check a move graph: animation files exist and load, attacking joints\n"
    "                        exist, transitions have both ends and a command, one starting state\n"
    "  frames FILE.fsm --assets DIR [--model FILE] [--tsv]\n"
    "                        the frame data of every move: startup, active and recovery frames,\n"
    "                        damage, area, hitstun, blockstun, hitstop, advantage on block and on hit\n"
    "  play FILE.fsm --assets DIR --inputs SCRIPT [--model FILE] [--opponent FILE.fsm]\n"
    "       [--opponent-model FILE] [--frames N] [--record FILE]\n"
    "                        play a match from an input script without drawing; prints its events\n"
    "                        and the hash of the final state (--frames: at most 10000000)\n"
    "  replay FILE FILE.fsm --assets DIR [--verify]\n"
    "                        play a recorded match with these fighters (--model, --opponent,\n"
    "                        --opponent-model as for play) and print its events and final hash;\n"
    "                        --verify checks every hash the replay stores\n"
    "  --help                this text\n"
    "\n"
    "Exit status: 0 ok, 1 problems found (check), 2 usage or input/output error (for frames\n"
    "and play also a graph the move runtime cannot play).\n";

// Prints the problem and the usage to stderr and returns kError, the exit code for usage errors.
int Usage(const char* problem) {
    std::fprintf(stderr, "zvtool: %s\n\n%s", problem, kUsage);
    return zvtool::kError;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage("no command");
    const std::string command = argv[1];
    // Help is recognized in three spellings only in the command position; after it, only "--help"
    // counts.
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Every option is parsed for every command, and a command ignores the ones it does not use,
    // e.g. info with --tsv.
    std::string positional[2], record, animations, assets, model, inputs, opponent, opponentModel;
    int numPositional = 0;
    float height = 0.0f;
    long frames = 0;
    bool tsv = false, verify = false;
    // Options and positional arguments may come in any order after the command.
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // "--help" anywhere prints the usage and exits 0, even after other arguments have been
        // read.
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--tsv") {
            tsv = true;
        } else if (a == "--verify") {
            verify = true;
        } else if (a == "--animations" || a == "--assets" || a == "--height" || a == "--model" ||
                   a == "--inputs" || a == "--opponent" || a == "--opponent-model" || a == "--frames" ||
                   a == "--record") {
            // The value is simply the next argument, so "--model --tsv" takes "--tsv" as the
            // model.
            if (i + 1 >= argc) return Usage((a + " needs a value").c_str());
            const std::string v = argv[++i];
            if (a == "--animations")
                animations = v;
            else if (a == "--assets")
                assets = v;
            else if (a == "--model")
                model = v;
            else if (a == "--inputs")
                inputs = v;
            else if (a == "--opponent")
                opponent = v;
            else if (a == "--opponent-model")
                opponentModel = v;
            else if (a == "--record")
                record = v;
            else if (a == "--frames") {
                char* end = nullptr;
                frames = std::strtol(v.c_str(), &end, 10);
                // Rejects empty text, trailing characters, zero, negatives and anything above
                // kMaxFrames: "120" passes, while "120x" and "0" do not.
                if (end == v.c_str() || *end || frames <= 0 || frames > long{movetext::kMaxFrames})
                    return Usage("--frames needs a positive whole number");
            } else {
                char* end = nullptr;
                height = std::strtof(v.c_str(), &end);
                // The negated test also rejects NaN, since every comparison with NaN is false.
                if (end == v.c_str() || *end || !(height > 0.0f))
                    return Usage("--height needs a positive number");
            }
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage(("unknown option " + a).c_str());
        } else if (numPositional < 2) {
            positional[numPositional++] = a;
        } else {
            return Usage(("unexpected argument " + a).c_str());
        }
    }
    // Each command checks its own count of positional arguments and its required options.
    if (command == "info") {
        if (numPositional != 1) return Usage("info takes one FILE");
        return zvtool::Info(positional[0]);
    }
    if (command == "convert") {
        if (numPositional != 2) return Usage("convert takes IN and OUT");
        // An empty animations folder means no .zva files are written; a height of 0 keeps the
        // model's own size.
        return zvtool::Convert(positional[0], positional[1], animations, height);
    }
    if (command == "check") {
        if (numPositional != 1) return Usage("check takes one FILE.fsm");
        if (assets.empty()) return Usage("check needs --assets DIR");
        return zvtool::Check(positional[0], assets);
    }
    if (command == "frames") {
        if (numPositional != 1) return Usage("frames takes one FILE.fsm");
        if (assets.empty()) return Usage("frames needs --assets DIR");
        return zvtool::Frames(positional[0], assets, model, tsv);
    }
    if (command == "play") {
        if (numPositional != 1) return Usage("play takes one FILE.fsm");
        if (assets.empty()) return Usage("play needs --assets DIR");
        if (inputs.empty()) return Usage("play needs --inputs SCRIPT");
        zvtool::PlayOptions options;
        options.fsm = positional[0];
        options.assets = assets;
        options.inputs = inputs;
        options.model = model;
        options.opponent = opponent;
        options.opponentModel = opponentModel;
        // frames stays 0 when --frames is absent, and Play then derives the length from the
        // script.
        options.frames = frames;
        options.record = record;
        return zvtool::Play(options);
    }
    if (command == "replay") {
        if (numPositional != 2) return Usage("replay takes FILE and FILE.fsm");
        if (assets.empty()) return Usage("replay needs --assets DIR");
        zvtool::PlayOptions options;
        // The replay file comes first and the graph second.
        options.fsm = positional[1];
        options.assets = assets;
        options.model = model;
        options.opponent = opponent;
        options.opponentModel = opponentModel;
        return zvtool::Replay(options, positional[0], verify);
    }
    return Usage(("unknown command " + command).c_str());
}
