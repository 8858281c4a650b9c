/*
 * Runs shell commands for the tool tests: RunCommand sends standard output and error to two temp
 * files named by process id and a call counter, runs the line through std::system, then reads both
 * files into a CommandResult and deletes them.
 */
#include "run_command.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "test_paths.h"

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string Quoted(const std::string& s) {
    std::string q = "'";
    // A quote inside ends the quoted word, adds an escaped quote and reopens it, so it's becomes
    // 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string AssetPath(const std::string& name) {
    return std::string(ZELVANS_ASSET_DIR) + "/" + name;
}

CommandResult RunCommand(const std::string& command, const std::string& env) {
    static int counter = 0;
    // Test cases run as separate processes, possibly at once: name by process too.
    const std::string base =
        zelvans::testing::TempPath("cmd_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
    const std::string full = (env.empty() ? "" : "env " + env + " ") + command + " >" +
                             Quoted(base + ".out") + " 2>" + Quoted(base + ".err");
    CommandResult r;
    const int status = std::system(full.c_str());
    // A command ended by a signal reports -1, not an exit status.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(base + ".out");
    r.err = Slurp(base + ".err");
    std::remove((base + ".out").c_str());
    std::remove((base + ".err").c_str());
    return r;
}
