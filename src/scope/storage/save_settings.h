// Every choice of the save and recall menus, and the state of the reference waveforms and the internal slots.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "scope/acq/source.h"

inline constexpr int SetupSlotCount = 20;
inline constexpr int WaveformSlotCount = 20;

// Where something is saved to or recalled from. Only a waveform can be saved to a reference.
enum class StoragePlace : std::uint8_t { Reference, Slot, File };

enum class SaveSource : std::uint8_t { Ch1, Ch2, Ch3, Ch4, Math, Ref1, Ref2, Ref3, Ref4, D0, D15 = 24, AllDisplayed };
enum class LastSaveKind : std::uint8_t { Image = 2, None = 3 };
enum class ImageFormat : std::uint8_t { Png, Bmp };
enum class WaveformFileType : std::uint8_t { Lsf, DetailCsv, FastCsv };
enum class HardcopyAssignment : std::uint8_t { Image, Waveform, Setup, All };
enum class OtherSaveFormat : std::uint8_t { Hex, PlainText, SignedPlainText };
enum class SpectrumSaveTrace : std::uint8_t { Normal, MaxHold, MinHold, Average, AllDisplayed };
enum class LabelTarget : std::uint8_t { Ch1, Ch2, Ch3, Ch4, Ref1, Ref2, Ref3, Ref4, Set1, Set20 = 27, Math };

#pragma pack(push, 4)
// A list position counts the entries of a pull-up list, page markers included.
struct SaveRecallRecord {
    std::array<std::uint8_t, MaxReferences> refShown{};
    std::uint8_t setupSlotListPosition = 0;
    std::uint8_t setupSlot = 0;
    std::uint8_t labelPresetListPosition = 0;
    std::uint8_t recallWaveformListPosition = 0;
    std::uint8_t reserved1 = 0;
    SaveSource saveSource = SaveSource::Ch1;
    std::uint16_t reserved2 = 0;
    StoragePlace recallSetupFrom = StoragePlace::Slot;
    StoragePlace recallWaveformFrom = StoragePlace::Slot;
    std::uint8_t reserved3 = 0;
    StoragePlace saveSetupTo = StoragePlace::Slot;
    StoragePlace saveWaveformTo = StoragePlace::Reference;
    LastSaveKind lastSaveKind = LastSaveKind::None;
    std::array<std::uint8_t, 4> reserved4{};
    std::uint8_t targetReference = 0;  // that a waveform is saved or recalled into
    std::uint8_t waveformSlot = 0;
    std::array<std::uint8_t, SetupSlotCount> setupSlotSaved{};
    std::array<std::uint8_t, WaveformSlotCount> waveformSlotSaved{};
    std::uint8_t segmentSourceListPosition = 0;
    std::uint8_t fileTypeListPosition = 0;
    ImageFormat imageFormat = ImageFormat::Png;
    std::uint8_t reserved5 = 0;
    std::uint8_t imageInkSaver = 0;
    std::uint8_t fileManagerPending = 0;  // a save or recall waits for the file manager or the label editor
    std::uint8_t saveTargetListPosition = 0;
    LabelTarget labelTarget = LabelTarget::Ch1;
    std::uint8_t labelPreset = 0;
    WaveformFileType waveformFileType = WaveformFileType::Lsf;
    std::array<std::uint8_t, 4> reserved6{};
    std::array<std::uint16_t, MaxReferences> refSaved{};  // the reference holds a waveform
    std::array<std::int16_t, MaxReferences> refPositionAdjustment{};
    std::array<std::int16_t, MaxReferences> refPosition{75, 25, -25, -75};  // codes
    WaveformFileType recallFileType = WaveformFileType::Lsf;
    HardcopyAssignment hardcopyAssignment = HardcopyAssignment::Image;
    std::uint8_t saveSourceListPosition = 0;
    std::uint8_t labelTargetListPosition = 0;
    std::array<std::uint8_t, MaxChannels + MaxReferences> labelShown{};  // by TraceSource
    std::uint8_t labelDisplay = 0;                                       // what the label editor's key shows
    std::uint8_t segmentSaveSource = 0;                                  // 0..3 CH1..CH4, 4..19 D0..D15
    std::uint16_t segmentSaveStart = 1;
    std::uint16_t segmentSaveEnd = 1;
    std::uint8_t mathLabelShown = 0;
    OtherSaveFormat otherSaveFormat = OtherSaveFormat::Hex;
    SpectrumSaveTrace spectrumSaveTrace = SpectrumSaveTrace::Normal;
    std::array<std::uint8_t, 5> reserved7{};
};
#pragma pack(pop)
static_assert(sizeof(SaveRecallRecord) == 128);
static_assert(offsetof(SaveRecallRecord, saveWaveformTo) == 16 && offsetof(SaveRecallRecord, targetReference) == 22);
static_assert(offsetof(SaveRecallRecord, imageFormat) == 66 && offsetof(SaveRecallRecord, refSaved) == 78);
static_assert(offsetof(SaveRecallRecord, labelShown) == 106 && offsetof(SaveRecallRecord, mathLabelShown) == 120);

inline SaveRecallRecord SaveRecallSettings;

// Both take a reference number 0..3.
inline bool RefShown(int reference) { return SaveRecallSettings.refShown[static_cast<std::size_t>(reference)] != 0; }
inline bool RefSaved(int reference) { return SaveRecallSettings.refSaved[static_cast<std::size_t>(reference)] != 0; }
// Whether any of REF1..REF4 is on the screen.
inline bool Ref_AnyShown() {
    return std::ranges::any_of(SaveRecallSettings.refShown, [](std::uint8_t shown) { return shown != 0; });
}

// The states of the radio keys that choose between an internal slot and a file. They follow the settings above.
inline std::uint8_t SaveWaveToKey = 1;
inline std::uint8_t SaveSetupToKey = 1;
inline std::uint8_t RecallWaveFromKey = 0;
inline std::uint8_t RecallSetupFromKey = 1;

inline void Save_SyncPlaceKeys() {
    const auto isFile = [](StoragePlace place) { return place == StoragePlace::File; };
    SaveWaveToKey = isFile(SaveRecallSettings.saveWaveformTo) ? 2 : 1;
    SaveSetupToKey = isFile(SaveRecallSettings.saveSetupTo) ? 2 : 1;
    RecallWaveFromKey = isFile(SaveRecallSettings.recallWaveformFrom) ? 1 : 0;
    RecallSetupFromKey = isFile(SaveRecallSettings.recallSetupFrom) ? 2 : 1;
}
