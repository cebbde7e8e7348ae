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

// The demo menu's actions: the knob steps the preset, the list key picks the category, the run key runs the preset.
void Comp_DemoPresetKnob(int count);
void Comp_DemoListKey();
bool Comp_DemoRunKey();
// The board's categories and the spectrum one; the XY one is not offered.
bool Comp_DemoIsCategoryAvailable(int category);
// The info window of the demo menu (its passes are in the option hooks), with the text of the current preset.
void Comp_DemoOpenInfoWindow();
void Comp_DemoDrawInfo();
