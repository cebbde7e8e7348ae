// Companion instruments on the USB host port: the function generator that can stand in for the built-in one, and the
// demo board. This is the generator's link: the generator's own lines are the generator option's business.
//
//     if (Comp_GeneratorAttached()) {
//         Comp_GeneratorSend("*IDN?");
//         const std::string reply = Comp_GeneratorReadReply(100ms);
//     }
//
// UI thread only.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

// What kind of generator is attached; outputs 0 while none is.
struct CompanionGenerator {
    int outputs = 0;  // 1 or 2
    int model = -1;   // 0 or 1: which family the ids belong to
};

bool Comp_GeneratorAttached();
CompanionGenerator Comp_AttachedGenerator();
// Writes the line and its line end. False when no generator is attached or the link failed.
bool Comp_GeneratorSend(std::string_view line);
// After `pause`, what has arrived up to and with a line feed, at most 100 bytes; empty when nothing has.
std::string Comp_GeneratorReadReply(std::chrono::milliseconds pause);
// Attaches a generator that has been plugged in, and detaches one that is gone; the UI loop does it every 2 s.
void Comp_AttachGenerator();

// Runs the demo board's preset: the board's lines, then the preset's setup. False, with message 128, without a board.
bool Comp_DemoRun(int category, int preset);
void Comp_RegisterMenus();
