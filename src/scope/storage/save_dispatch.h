// Every save and recall of the instrument goes through one of these, by the menu item that asks for it. UI thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "scope/horizontal/acquire_settings.h"
#include "scope/storage/save_settings.h"
#include "scope/ui/message_ids.h"

enum class SaveItem : std::uint16_t {
    Image = 40,
    Waveform = 41,
    Setup = 42,
    Segments = 158,
    ArbWaveform = 249,
    DataLogCsv = 317,
    FrequencyResponseCsv = 369,
    CodeFile = 370,
    ImpedanceCsv = 396,
    SpectrumCsv = 408,
};

enum class RecallItem : std::uint16_t { Waveform = 43, Setup = 44, ArbWaveform = 248 };

// Who asks for the save or recall: a soft key, or a remote command (*SAV, *RCL). Both are served alike.
enum class DispatchCaller : std::uint8_t { SoftKey = 0, Remote = 4 };

// True when the save ran, whatever came of it; false when it was refused before.
bool Save_Execute(SaveItem item, DispatchCaller caller = DispatchCaller::SoftKey);
// 0, except for the arbitrary waveform, which gives what Recall_ArbWaveform gave (ArbRecalled or ArbRecallRefused).
// A recall that a browser pick started forgets the pick afterwards, whatever came of it.
int Recall_Execute(RecallItem item, DispatchCaller caller = DispatchCaller::SoftKey);

// What a waveform save says first, in a message box, by the record it saves and where it goes.
struct WaveformSaveAnnouncement {
    RecordLength length = RecordLength::Points10k;
    StoragePlace to = StoragePlace::Reference;
    WaveformFileType type = WaveformFileType::Lsf;
    SaveSource source = SaveSource::Ch1;
    bool stageFollowsMathTypeOnly = false;  // the acquisition's state word holds that bit alone
    bool timedSaving = false;
};
std::optional<Message> Save_WaveformAnnouncement(const WaveformSaveAnnouncement& save);
