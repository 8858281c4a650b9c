// zvtool: inspect, convert and check the files of a fighting game built on
// the engine. Each command returns the process exit code: 0 ok, 1 problems
// found, 2 usage or input/output error; errors go to standard error as
// "zvtool: FILE: reason".
#pragma once

#include <string>
#include <vector>

class CZelvansWorld;
class CZelvansModelAnimated;

namespace zvtool {

constexpr int kOk = 0;
constexpr int kProblems = 1;
constexpr int kError = 2;

int Info(const std::string& file);
int Convert(const std::string& in, const std::string& out, const std::string& animationsDir, float height);
int Check(const std::string& fsm, const std::string& assetsDir);

// The move runtime: the frame-data table of a graph, and a match played
// without drawing from an input script.
int Frames(const std::string& fsm, const std::string& assetsDir, const std::string& model, bool tsv);
struct PlayOptions {
    std::string fsm, assets, inputs, model, opponent, opponentModel;
    long frames = 0;     // 0: the script's last frame and two seconds more
    std::string record;  // a replay file to write; "" for none
};
int Play(const PlayOptions& options);
// A replay file played with the fighters of `options` (its script unused):
// the event lines and the final hash, or with `verify` every stored hash
// checked (exit 2 naming the first frame that differs).
int Replay(const PlayOptions& options, const std::string& file, bool verify);
// The problems the move runtime finds compiling the graph for the character
// model of the assets folder (the file's own joint names when there is none).
std::vector<std::string> RuntimeProblems(const std::string& fsm, const std::string& assetsDir);
// The first .zvm of the folder, else its first .ms3d, by name; "" for none.
std::string CharacterModelIn(const std::string& assetsDir);

// Prints "zvtool: FILE: reason" on standard error and returns kError.
int Error(const std::string& file, const std::string& reason);
// Lower-case extension without the dot; "" when none.
std::string Extension(const std::string& path);
// File name without folder and extension.
std::string Stem(const std::string& path);
// "" when the file can be opened for reading, else the reason.
std::string Unreadable(const std::string& path);

// Imports a .zvm, .ms3d, .bvh or .3ds file into `world` and returns the new
// model, or null with `reason` set. A MilkShape model keeps its own size
// unless `height` is positive.
CZelvansModelAnimated* Import(CZelvansWorld* world, const std::string& file, float height,
                              std::string& reason);

}  // namespace zvtool
