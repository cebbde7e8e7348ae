// The simple function generator module: its settings, calibration record and the operations that limit the settings
// and program the module. Setters raise FgenRequests and call Hw_RequestGenUpdate; the acquisition thread writes the
// module in Awg_FgenService.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/flags.h"
#include "scope/seams/awg_hooks.h"
#include "scope/storage/setup/fgen_settings.h"
#include "scope/ui/menu_ids.h"

struct MenuCanvas;
struct MenuValueSpot;

// What the module's flash keeps for an output.
struct FgenCalRecord {
    std::uint16_t version = 0x0100;  // high byte major, low byte minor
    std::uint16_t reserved1 = 1;
    float clock = 80'530'640;             // Hz, of the synthesiser
    std::int16_t offsetZero = 1550;       // mV on the offset channel for no offset
    std::uint16_t fullScaleSine = 100;    // Fn: the level code of full scale, sine and triangle
    std::uint16_t fullScaleSquare = 100;  // Fs
    std::int16_t reserved2 = 0;
    float offsetScale = 1.333334f;  // mV per offset unit
    float dutySlope = 0.98f;        // V of the duty threshold
    float dutyBase = 0.09f;
    std::uint8_t reserved3[8]{};
    std::int16_t sineReference = 1910;  // mV
    std::uint8_t reserved4[2]{};
    float sineUnity = 1.0f;
    std::uint8_t reserved5[8]{};
    std::array<std::int16_t, 128> sineCorrection{};  // mV of offset error, by level code
    std::int16_t squareReference = 1850;             // mV
    std::uint8_t reserved6[2]{};
    float squareUnity = 1.0f;
    std::uint8_t reserved7[8]{};
    std::array<std::int16_t, 128> squareCorrection{};
};
static_assert(sizeof(FgenCalRecord) == 580);
static_assert(offsetof(FgenCalRecord, sineReference) == 36 && offsetof(FgenCalRecord, sineCorrection) == 52);
static_assert(offsetof(FgenCalRecord, squareReference) == 308 && offsetof(FgenCalRecord, squareCorrection) == 324);
inline constexpr int FgenHeaderBytes = 36;  // the part of the record that the program rewrites on every store

// Derived from a full-scale level F: the smallest normal-range code, the shift of the low range and its floor.
struct FgenGroupLevels {
    float minimum = 10;
    std::int16_t shift = 90;
    std::int16_t floor = -80;
};
struct FgenDerivedLevels {
    FgenGroupLevels sine, square;
};
struct FgenCalibratedLevels {
    std::int16_t sine = 100, square = 100;  // Kn and Ks, as the flash holds them
};

enum class FgenRequest : std::uint32_t {
    Waveform = 0x001,
    Frequency = 0x002,
    Amplitude = 0x004,
    Offset = 0x008,
    Duty = 0x010,
    SquareReference = 0x020,
    SineReference = 0x040,
    StoreCal = 0x200,
    LowRange = 0x800,
};

inline std::array<FgenCalRecord, FgenOutputCount> FgenCal{};
inline std::array<FgenDerivedLevels, FgenOutputCount> FgenDerived{};
inline std::array<FgenCalibratedLevels, FgenOutputCount> FgenCalLevels{};
inline std::array<std::uint16_t, FgenOutputCount> FgenControlShadow{};
inline std::int16_t FgenCurrentOutput = 0;
inline FlagWord<FgenRequest> FgenRequests;
inline std::uint8_t FgenSquareActive = 0;
inline std::uint8_t FgenFlashState = 0;  // not 0 while a load has not finished well
// Read from the board at start-up: bit 0 output 1, bit 1 output 2; the version from the module's record.
inline std::uint8_t FgenPresentOutputs = 0;
inline std::uint16_t FgenVersion = 0;

bool Awg_FgenIsPresent(int output);
FgenOutputSettings& Awg_FgenCurrent();
FgenWaveSettings& Menu_GetAwgFreqRecord();
bool Awg_FgenIsSquare();
// The frequency presets that the current output's waveform offers, "User" first: a triangle has no 1 MHz preset.
int Awg_FgenPresetCount();

// Limits, run by every setter after a change.
void Awg_FgenSelectWaveform();
void Awg_FgenClampAmplitude();
void Awg_FgenClampOffset();
void Awg_FgenClampDuty();
std::int16_t Awg_FgenBestLevel();
void Awg_FgenDeriveLevels();
// The parameters of the output's current waveform become those of each of its waveforms, so that the next waveform
// chosen starts from them.
void Menu_CopyGenWaveParams();
// Holds the frequency to its range; true when it had to, which also shows the message. `save` keeps the result as
// the user frequency; `skip` does nothing.
bool Awg_FgenCheckFrequency(int save = 0, int skip = 0);

// Programming the module (the current output).
std::uint16_t Awg_FgenReadReg(std::uint32_t offset);
void Awg_FgenWriteReg(std::uint32_t offset, std::uint16_t value);
void Awg_FgenSelectDevice(int device);
void Awg_FgenSetSquareBit(int on);
void Awg_FgenSetLowRangeBit(int on);
long Awg_FgenSendWord(std::uint32_t value, int byteCount);
void Awg_FgenSetLevelVoltage(std::uint32_t channel, float volts);
std::uint32_t Awg_FgenTuningWord(double frequency, int multiplier);
void Awg_FgenApplyFrequency();
void Awg_FgenInitSynth();
void Awg_FgenApplyAmplitude();
void Awg_FgenApplyOffset();
void Awg_FgenApplyDuty();
void Awg_FgenApplySquareRef();
void Awg_FgenApplySineRef();
void Awg_FgenApplyReferences();
void Awg_FgenApplyWaveform();
void Awg_FgenService();

// The calibration record in the module's flash.
std::int8_t Awg_FgenStoreCalRecord(int verify);
std::int8_t Awg_FgenLoadCalRecord();
std::int8_t Awg_FgenEraseFlash(int sectors);
void Awg_FgenNominalLevels(int output);
void Awg_FgenLoadAll();
// Reads which outputs the module has from the board.
void Awg_FgenDetect();

// The calibration against channel 1, on the current output: channel 1 set up at a scale index with a trigger level
// (105 for 50 %) and an acquisition mode; the full calibration of references, offset tables and levels; the offset
// trim and full-scale levels alone, stored in the flash.
void Awg_FgenSetupScopeChannel(int scale, int level, int mode, int channel);
void Awg_FgenAutoCalibrate();

// The frequency entry of the current output. The cursor and the record are there only while a frequency is being
// edited (the pop-up's menu, or the frequency key with the knob).
std::optional<int> Awg_FgenEntryCursor();
FgenWaveSettings* Awg_FgenEntryRecord();
// One digit step at the cursor; a step past a limit is refused with the message.
void Awg_FgenStepFrequency(int direction);
// The knob in the pop-up's menu: a step, and the output programmed.
void Awg_KnobMenu212(int count);
// The knob on the frequency key (mode 1): steps, or with 0 steps the preset just chosen; the cursor then goes to the
// leading digit.
void Awg_FgenApplyEntry(int mode, int steps);
void Awg_FgenPlaceCursor();
// The keys of the pop-up's menu (DigitEntryKey): the cursor left and right, and the chosen preset applied; false when
// the preset key is greyed.
bool Awg_FgenEntryKey(SideMenu menu, int key);
// The list row of a preset ("User", "100 mHz" .. "  1 MHz"), and the pop-up menu's value of the chosen one, as a
// text and painted on the value field of the menu's Preset key.
std::string Awg_FgenDrawPresetLabel(int index);
std::string Awg_FgenPresetValueText(SideMenu menu);
void Awg_FgenDrawPresetValue(const MenuCanvas& canvas, const MenuValueSpot& at, SideMenu menu);
std::uint8_t& Awg_FgenEntryPreset();
void Awg_FgenResetEntry();  // the 1 kHz preset and its digit
// The pop-up is created and its rows drawn once its menu is shown.
void Awg_FgenRequestEntryWindow();
void Awg_FgenRegisterMenus();
