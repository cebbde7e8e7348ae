// The trigger levels. A channel's level counts pixels above its ground line, so it stays on the waveform when the
// position moves; the external level counts 5 mV. Sources without a level (line, digital) are ignored.
#pragma once

#include <array>
#include <initializer_list>
#include <string>

#include "scope/trigger/level_limits.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu_ids.h"

inline std::array<std::string, LevelSourceCount> TriggerLevelTexts;
inline std::array<std::string, MaxChannels> TriggerLowLevelTexts;

// The main levels and their texts as the source lists show them, by source (CH1-CH4, EXT). Only Trig_SaveLevelTexts
// writes them, after every change of a level text.
struct SavedLevelTexts {
    std::array<std::int32_t, LevelSourceCount> levels{};
    std::array<std::string, LevelSourceCount> texts;
};
inline SavedLevelTexts TriggerSavedLevelTexts;

// Mirrors the main levels (as whole codes) and their texts into TriggerSavedLevelTexts.
void Trig_SaveLevelTexts();
// The main level's text that the source lists show; empty for a source without a level.
std::string Trig_SavedLevelText(TriggerSource source);

// The voltage that the user asked for, at the input. It outlasts a scale at which the level would be off the screen.
inline std::array<float, MaxChannels> TriggerLevelVolts{};
inline std::array<float, MaxChannels> TriggerLowLevelVolts{};

// The mean of a DC-coupled signal under AC trigger coupling, in pixels, as the 50 % action last found it.
inline int TriggerAcOffset = 0;

// The thresholds of logic families, as the bus and logic menus list them.
enum class ThresholdPreset : std::int8_t { User, Ttl, Cmos5V, Cmos3V3, Cmos2V5, Ecl, Pecl, Zero };
inline std::array<ThresholdPreset, MaxChannels> ChannelThresholdPresets{};

// The text of a source's level; empty when it has none.
std::string Trig_LevelText(TriggerSource source, LevelKind kind = LevelKind::Main);

// The main level at the probe tip, in volts or amperes.
float Trig_GetLevelValue(TriggerSource source);

// For a source that has a level: what one pixel or step is worth at the probe tip, and the range of the level.
float Trig_LevelStepValue(TriggerSource source);
LevelBand Trig_LevelBand(TriggerSource source);

// ---- The arithmetic. None of it writes the hardware.

// Moves a level by the square of `steps`, within the screen. 0 steps only limit it and rebuild its text.
void Trig_StepLevel(int steps, TriggerSource source, LevelKind kind = LevelKind::Main);
// Moves a level by `step` pixels as they stand, limited in the direction of the step, and stores it.
void Trig_StepLevelCore(int step, TriggerSource source, LevelKind kind);

// Stores a level in its table and in every record, unchecked, and rebuilds its text.
void Trig_StoreLevel(TriggerSource source, LevelKind kind, float level);

// Trig_StepLevel by 0 for both levels of a channel, after its probe changed.
void Trig_RefreshChannelLevels(int channel);

// After a position change: the screen edge pushes the level along, and gives it back on the way home. `steps` moves
// the level as well where no edge holds it; the position knob passes 0.
void Trig_FollowPosition(int steps, int channel, LevelKind kind);
// Where the level goes for the channel's position: pushed by the screen edge while the position moves toward it, or
// back to the saved level once the position has given back as much as it took.
float Trig_FollowPositionCore(int steps, int channel, LevelKind kind);
void Trig_ClearLevelLatches(int channel);

// Keeps the voltage of both levels across a change of scale from `oldIndex`, at PreviousFinePercent.
void Trig_RescaleChannelLevels(int channel, int oldIndex, int oldFineCount);

void Trig_FormatLevelText(TriggerSource source, LevelKind kind = LevelKind::Main);

// ---- Writing

// Writes the channel's levels if the trigger in force uses them.
void Trig_WriteChannelLevels(int channel);

// Writes the external level if the logic or setup/hold inputs use it.
void Trig_RewriteLevels();

// After the channel's invert setting changed.
void Trig_InvertChannelLevels(int channel);

// ---- The actions of knob, keys and remote commands. They do nothing while the trace rolls.

void Trig_LevelKnob(int steps);
void Trig_LevelToZero();

// Step or set levels of the source that the level menus edit, and apply them together. A value is at the probe tip.
TriggerSource Trig_EditedLevelSource();
void Trig_StepSourceLevel(int steps, LevelKind kind);
struct LevelValue {
    LevelKind kind;
    float value;
};
void Trig_SetSourceLevels(std::initializer_list<LevelValue> levels);

// The side keys of the level menus that preset the level, and the one that centres it.
inline constexpr int TtlPresetKey = 3, EclPresetKey = 4, Level50PercentKey = 5;
// The panel's and the remote command's set-to-50 % pass no side key.
inline constexpr int NoSideKey = 0;

// The TTL (key 3) or ECL (key 4) threshold for the main level, or, from a remote command (no menu), for the low level
// of the types that have one. Nothing from the runt and rise/fall menus.
void Trig_SetLevelPreset(BottomMenu menu, int key, LevelKind kind = LevelKind::Main);
void Trig_SetDelayLevelPreset(LevelPreset preset);  // of the first stage

// Centres the level on the signal. Where that is not possible it says so, unless side key 5 of `menu` asked.
void Trig_SetLevel50Percent(SideMenu menu, int key);
void Trig_SetDelayLevel50Percent();

void Trig_SetThresholdPreset(int channel, ThresholdPreset preset);
