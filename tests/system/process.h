// Runs another program to its end, such as dso-sim or a SCPI client.
#pragma once

#include <string>
#include <vector>

struct Outcome {
    int exitCode = -1;
    std::string output;  // standard output and standard error
};

// The first word is a path, or a name on PATH.
Outcome RunProgram(std::vector<std::string> words);
