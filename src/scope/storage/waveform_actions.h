// Saving a waveform into a reference, an internal slot or a file, and recalling one into a reference. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "scope/storage/save_file.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/waveform_capture.h"
#include "scope/storage/waveform_files.h"
#include "scope/storage/waveform_keys.h"
#include "scope/storage/waveform_record.h"

// What an LSF file is written from, and where to.
enum class LsfMode : std::uint8_t {
    WaveSlot = 0,             // a fresh capture of the source, into "Wave%d.LSF" of the selected internal slot
    File = 1,                 // a fresh capture of the source, under the current file name in the current folder
    CaptureToReference = 2,   // a fresh capture of the source into the target reference, then its own file
    AllChannels = 3,          // a fresh capture of source 0..4 or reference source 5..8, into the folder that the
                              // current file name names, as Save_FolderFileName names it
    Reference = 4,            // the reference slot given as source, into its own file "Ref%d.LSF"
    ReferenceToWaveSlot = 5,  // the reference slot given as source, into "Wave%d.LSF" of the selected internal slot
    Template = 6,             // the Go/No-Go template that the target reference holds, under the header of the channel
                              // given as source, into the reference's own file
    ReferenceToFile = 7,      // the reference slot given as source, under the current file name in the current folder
};
// One record as an LSF file, header and samples in pieces. The source is a capture source (0..3 the channels, 4 the
// math waveform) or a reference slot 0..3, by the mode; in a folder also a reference 5..8. 0 when the file is in place,
// else 1; the pending file error says why. A capture that the target reference refuses gives LsfCaptureRefused and
// leaves the reference as it was; one that it takes stays in it whether or not its file is written.
inline constexpr int LsfCaptureRefused = 2;
int Save_WriteLsfFile(LsfMode mode, int source);

// A one-source CSV file of the Detail or the Fast form, under the current file name in the current folder, with the
// progress in the message box that the caller opened. Nothing is returned: a refusal or a failure leaves its
// FileErrorFlags, which the caller shows. A record of 1M points or more is refused on the internal disk.
void Save_WriteCsvDetail(RecordOrigin origin, int index);
void Save_WriteCsvFast(RecordOrigin origin, int index);
// The same for a channel 0..3 whose record is too long to be captured whole, read from capture memory with the
// acquisition stopped; refused on the internal disk for any record length.
void Save_WriteCsvLongMemory(CsvForm form, int channel);

// "Wave3.LSF" of slot 2, and "Ref1.LSF" of reference 0: the files in the wave folder.
std::string Save_WaveSlotFileName(int slot);
std::string Save_RefFileName(int reference);

// What a recall into the target reference came to; a failure or a refusal has said why.
enum class RecallResult : std::uint8_t { Recalled = 0, Failed = 1 };

// By the choices of SaveRecallSettings. True when it was saved; otherwise a message says why.
bool Save_WaveformAction();
// The same for a recall, which also has the panels of whatever is shown painted again.
RecallResult Recall_WaveformAction();

// The destinations of a waveform save: the target reference, the selected waveform slot, a file of the current
// folder, and a file of a record too long to be captured whole.
bool Save_ToReference(SaveSource source);
bool Save_ToWaveSlot(SaveSource source);
bool Save_SourceToFile(SaveSource source);
bool Save_LongMemoryCsv(SaveSource source);
bool Save_DigitalCsv(SaveSource source);

// The sources of a waveform recall into the target reference.
RecallResult Recall_FromWaveSlot();
RecallResult Recall_FromWaveFile();

// Switches the target reference on, which a recall has filled.
void Recall_MarkTargetShown();

// "<name> can't be opened."
void Recall_ShowOpenError(std::string_view shown);

// Writes the reference into its own file, or under another name of the wave folder. False when it was not written.
bool Save_StoreReferenceFile(int reference);
bool Save_StoreReferenceAs(int reference, std::string_view name);

// What a read of a waveform file does with the reference besides filling its slot.
enum class RefStore : std::uint8_t {
    Keep,   // only the slot: the reference's own file read back, at power-on or after a setup recall
    Store,  // a recall: the reference is shown and written into its own file, for the next start
};

// The path of the reference's own file, "/home/dso/wave/Ref1.LSF" of reference 0.
std::string Ref_OwnFilePath(int reference);

// Reads an LSF or Fast CSV file into a reference. False, with the slot as it was, when the file is refused; the
// caller says why, since only it knows the name the user knows the file by.
bool Recall_ReadWaveformFile(const std::string& path, int reference, RefStore store);
bool Recall_ReadCsvWaveformFile(const std::string& path, int reference, RefStore store);
