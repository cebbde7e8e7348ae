// Other programs: running one to its end, such as dso-sim or a SCPI client, and finding those that run.
#pragma once

#include <string>
#include <vector>

struct Outcome {
    int exitCode = -1;
    std::string output;  // standard output and standard error
};

// The first word is a path, or a name on PATH.
Outcome RunProgram(std::vector<std::string> words);

// The ids of the processes of the machine whose command line holds this text.
std::vector<int> ProcessesWith(const std::string& text);
