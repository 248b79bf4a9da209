// Runs the real tarrow executable as a player or a script would, for tests of its command line: what it
// printed (stdout and stderr together) and how it exited.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

struct CommandOutcome {
    int status = -1;  // the exit status; -1 when it did not exit normally or could not be started
    std::string output;
};

// One word for the shell, whatever it holds.
inline std::string ShellQuoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// `environment` goes before the command as it is (e.g. "env -u DISPLAY"); `arguments` are shell text.
inline CommandOutcome RunTarrowCommandLine(const std::string& arguments, const std::string& environment = "") {
    std::string command = environment.empty() ? "" : environment + " ";
    command += ShellQuoted(TARROW_EXECUTABLE) + " " + arguments + " 2>&1";
    CommandOutcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return outcome;
    std::array<char, 4096> buffer;
    while (std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe))
        outcome.output.append(buffer.data(), read);
    const int wait = pclose(pipe);
    outcome.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return outcome;
}

// Each argument reaches the executable as one word.
inline CommandOutcome RunTarrow(const std::vector<std::string>& arguments, const std::string& environment = "") {
    std::string line;
    for (const std::string& argument : arguments) line += (line.empty() ? "" : " ") + ShellQuoted(argument);
    return RunTarrowCommandLine(line, environment);
}

}  // namespace testing_support
