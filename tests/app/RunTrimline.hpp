#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

// The real program, run as a player or a script would, for the command tests of this folder.
struct RunResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error together
};

// Runs the program with these arguments; a run that does not end within `seconds` is stopped (the
// exit code is then 124), and killed 10 seconds later if it does not heed the stop.
inline RunResult RunTrimline(const std::string& args, int seconds = 60) {
    RunResult r;
    const std::string command =
        "timeout -k 10 " + std::to_string(seconds) + " " + std::string(TRIMLINE_EXE) + " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return r;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
        r.output += buffer;
    const int status = ::pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
