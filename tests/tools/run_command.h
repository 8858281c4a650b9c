// Runs a command line through the shell for the tests of the command-line
// programs, capturing standard output and standard error separately.
#pragma once

#include <string>

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// `command` is passed to /bin/sh; `env` (may be empty) is prefixed as
// assignments, e.g. "DISPLAY=".
CommandResult RunCommand(const std::string& command, const std::string& env = "");
// Quotes a path for the shell.
std::string Quoted(const std::string& s);
std::string AssetPath(const std::string& name);
