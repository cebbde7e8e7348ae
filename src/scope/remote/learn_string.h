// The learn string of *LRN?: every setting that a command both sets and asks, written as the commands that set it
// again. Sent back, it restores the setup that the commands can reach.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One command a setting, joined by ";": ":CHANNEL1:SCALE 5.000E-01;:CHANNEL1:OFFSET ..." and so on, in the order of the
// command tables; the rows of the digital channels, which move the channels in between, come from the top row down and
// again from the bottom row up. UI thread.
std::string Scpi_BuildLearnString();

// The headers that the learn string asks, each keyword in capitals with its suffix ("CHANNEL1", "SCALE"), in order.
std::vector<std::vector<std::string>> Scpi_LearnHeaders();
