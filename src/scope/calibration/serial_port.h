// The serial dialogues with bench instruments: the port settings, flushing, and reading one reply line.
#pragma once

#include <termios.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/board/board.h"

// Raw bytes at `baud`, with the data bits (5..8), parity (0 none, 1 odd, 2 even) and stop bits; 0.5 s between bytes.
termios Cal_SerialMakeTermios(speed_t baud, int dataBits, int parity, int stopBits);

struct SerialPort {
    platform::Device* device = nullptr;
    std::optional<termios> saved;  // the settings it had before
};

// Nothing when no adapter is plugged in.
std::optional<SerialPort> Cal_SerialOpen(std::string_view path);
// Applies the settings, with up to four attempts. False when none took.
bool Cal_SerialApply(SerialPort& port, const termios& settings);
// Puts back the settings that the port had.
void Cal_SerialClose(SerialPort& port);

// Discards what waits in both directions, unless `a` equals `b`.
void Cal_SerialFlush(SerialPort& port, int a, int b);
bool Cal_SerialSend(SerialPort& port, std::string_view text);
// After `wait`, the bytes up to and with a line feed, or those that came before 0.5 s passed without one. A line
// longer than `longest` is cut there, and the rest of it is read and dropped.
std::string Cal_SerialReadLine(SerialPort& port, std::chrono::milliseconds wait, std::size_t longest = 100);
