// Programs that the instrument starts for its scripts: an interpreter of the PC, given its words as they are (no
// shell), with a script of the instrument's storage. The instrument knows each by the id that starting it gave and
// ends only that one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The full path of a program found on PATH; empty when there is none.
std::string FindProgram(std::string_view name);

// The PC's path of a regular file in the instrument's storage, for the words of a program; nothing when the path
// would leave the root or names no such file.
std::optional<std::string> PcPathOf(std::string_view instrumentPath);

// The interpreter of Python scripts, with its words before the script's path: the one that the command line named,
// else micropython where it is installed, else python3 in isolated mode (-I), which reads no site folders or
// variables of the PC. Empty when there is none.
void SetPythonInterpreter(std::string program);
std::vector<std::string> PythonInterpreter();

// The player of MP3 files that scripts start with the file's path: the one that the command line named, else mp3play
// where it is installed. Empty when there is none.
void SetSoundPlayer(std::string program);
std::string SoundPlayer();

// Starts the program `words[0]` with the other words as its arguments, in the root folder, with nothing on its
// standard input. Its output goes where the instrument's goes. Nothing when it cannot be started.
std::optional<int> StartProgram(const std::vector<std::string>& words);

// Whether the program of that id still runs; one that has ended is collected.
bool ProgramRunning(int id);

// Sleeps until the program of that id has ended, and collects it. At once for an id that StartProgram did not give
// or that has been collected already.
void WaitForProgramEnd(int id);

// Asks the program to end, and ends it by force when it has not after `graceMs` of the PC's time; waits for it.
void EndProgram(int id, int graceMs = 1000);
// At switch-off: every program that StartProgram started, and no other.
void EndAllPrograms(int graceMs = 200);

}  // namespace platform
