// The state that every calibration procedure shares, the service levels that open the service menus, and the entry
// points that the rest of the instrument calls. UI thread only, unless a name says otherwise.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "platform/board/panel.h"

// ---- Service levels

inline constexpr int NormalLevel = 0;
inline constexpr int UserServiceLevel = 1;  // the user pages; only while the CH1 menu stays current
inline constexpr int ServiceLevel = 2;      // the service calibrations
inline constexpr int FactoryLevel = 3;      // unattended factory runs report to the status line

inline int CalServiceLevel = NormalLevel;
// With the factory level only: more items on the service pages, prompts per channel, the temperature table deletable.
inline bool CalExtendedService = false;

// Set while a calibration drives the hardware: the acquisition serves only its requests, and nothing is auto-saved.
inline std::atomic<bool> CalRunning{false};

// A service setting, off by default: every record goes through the processing stages, also where the display
// hardware could draw it by itself.
inline std::atomic<bool> Cal_ForceProcessing{false};

// A calibration runs: the screens it shows are repainted whole when it ends.
inline bool Cal_InProgress() { return CalRunning; }
// A temperature calibration runs: the measurement thread's level checks take the channels' means too.
inline std::atomic<bool> TempCalRunning{false};

// Holds the flag for as long as it lives.
class CalibrationRun {
public:
    CalibrationRun() { CalRunning = true; }
    ~CalibrationRun() { CalRunning = false; }
    CalibrationRun(const CalibrationRun&) = delete;
    CalibrationRun& operator=(const CalibrationRun&) = delete;
};

// Set by a remote calibration command: prompts do not wait for a key.
inline bool CalRemoteFlag = false;

// The keys that the procedures prompt for.
inline constexpr Key ContinueKey = Key::Side5;  // "F5", "the fifth icon in the right menu"
inline constexpr Key VerticalKey = Key::Side1;  // "F1", "the Vertical key"
inline constexpr Key TriggerLevelKey = Key::Side2;

// The text that a failing step leaves for its procedure to show.
inline std::string CalTextBuffer;

// Every key press first comes here; a press that does not continue a sequence ends it.
void Cal_ServiceKeyPressed();
// The side keys pressed while a channel menu shows no side menu spell the sequences.
void Cal_ServiceKeySequence(Key key);

// Drops the events that came before, shows `text` in the status line and what `prompt` draws, and waits for `key`,
// dropping every other event. Under remote control it only shows the prompt.
void Cal_WaitForKey(std::string_view text, Key key, const std::function<void()>& prompt = {});

// Progress texts: the status line at the factory level, else the message box.
void Cal_ShowStatus(std::string_view text);

// ---- Entry points

void Cal_RequestAdjustRedraw();
// "ON(0x3)": the compensation switch and the compensated channels, for the service levels.
std::string Cal_SpcStatusText();
void Cal_RegisterMenus();

// Whether ZCALib:APASS has opened the service commands.
bool Cal_ServiceCommandsUnlocked();
