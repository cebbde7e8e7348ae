// Saving every waveform on the screen at once: side by side in one CSV file, or one LSF file each in a new folder.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scope/seams/la_hooks.h"
#include "scope/storage/waveform_files.h"

// A shown source and the record it is written from.
struct ShownWaveform {
    const WaveformRecord* record = nullptr;
    HeaderExtras extras;
    std::string source;     // "CH1", "REF2"
    std::string fileStem;   // of its file in a folder of one file each: "CH1", "Math", "Ref2"
    std::string quickStem;  // the same in a quick save's folder, after its prefix: "CH1", "M", "Ref2"
    int number = 0;         // as a source of a folder file: 0..3 the channels, 4 math, 5..8 the references
};

// A source of a folder of one file each, by its number (0..3 the channels, 4 math, 5..8 the references).
inline constexpr int FirstFolderReference = 5;
// Set while a quick save writes its folder: the files are named with QuickSaveLsfPrefix and the short stems.
inline bool QuickSaveActive = false;
// The name of the file of source `number` in the folder named by the current file name: "/ALL0001/CH1.LSF", or
// "/ALL0001/A0000M.LSF" while a quick save runs.
std::string Save_FolderFileName(int number, std::string_view extension);

// Captures a channel into its own record of the all-channel saves.
WaveformRecord& Save_CaptureChannelHeaderSlot(int channel);

// Captures every shown channel into its record, and the math waveform into the working record. True when math is
// shown and holds a result.
bool Save_CaptureAllHeaders();

// The shown channels as the last Save_CaptureAllHeaders took them, the math waveform when it held a result then, and
// the shown references that hold a waveform.
std::vector<ShownWaveform> Save_CapturedWaveforms();
// The same, captured now.
std::vector<ShownWaveform> Save_ShownWaveforms();

// Holds the acquisition still, so that the display records stay as captured, and lets it go on as it was.
class AcquisitionPause {
public:
    AcquisitionPause();
    ~AcquisitionPause();
    AcquisitionPause(const AcquisitionPause&) = delete;
    AcquisitionPause& operator=(const AcquisitionPause&) = delete;

private:
    bool before_;
};

// A new folder in the current folder that a save fills with files. When the save fails, what it wrote goes again,
// and the folder with it when nothing else has come into it.
struct FolderSave {
    std::string folder;
    std::vector<std::string> written{};

    // False, with the message that it exists, when the folder is there already.
    bool create();
    // Writes a file of the folder with `write`, which is given its name within the current folder (a writer that names
    // the file itself, by Save_FolderFileName, comes to the same one), and keeps it for a discard.
    bool add(std::string_view fileName, const std::function<bool(const std::string& name)>& write);
    void discard();
};

// The shown digital channels of the logic probe and the last digital record, which the files of all shown sources
// write as one group.
struct DigitalColumns {
    std::vector<int> channels;         // shown, from D15 down
    std::vector<int> bits;             // the sample bit of each; -1 reads 0
    std::vector<std::uint16_t> words;  // one a sample; of a roll not yet full only those acquired, the newest last
    std::size_t length = 0;            // points of the whole record
    bool roll = false;                 // taken in roll mode
    double samplePeriod = 0;           // seconds
    DigitalTakenSettings taken;        // the thresholds the samples were taken with
};
// None without the probe or without a shown channel.
DigitalColumns Save_ShownDigitalColumns();

// "Horizontal Mode," of a digital record: taken in roll mode, or the display mode it was taken in.
std::string_view Save_DigitalModeText(bool roll, DisplayMode taken);

// The progress with which the all-channel writer hands on its last row, when that row starts no thousand: the bar is
// full, and no room is asked for. At the first row of every thousand it hands on the permille, and room is asked for.
inline constexpr int AllChannelCsvDone = 1000;

// The CSV text of the sources side by side: a key and a value for each column, then a line for each point, each piece
// built in SaveTextBuffer from its start. The digital group comes last, its header values given once. `savedAt` is the
// "Time," of every column: the time of the save, as the clock gives it once for the whole file.
bool Save_FormatAllChannelCsv(const std::vector<ShownWaveform>& columns, CsvForm form, std::string_view savedAt,
                              const CsvSink& sink, const DigitalColumns& digital = {});

// Every waveform on the screen as Save_CaptureAllHeaders took it, side by side in one CSV file of the current folder
// under the current file name, with the progress in the box the caller opened. Nothing is returned: a refusal or a
// failure leaves its FileErrorFlags. Refused on the internal disk for a record of 1M points or more, and when a drive
// is already full.
void Save_WriteAllChannelCsv(CsvForm form);

// The prefix of the LSF files in the folder of a quick save: "A0000CH1.LSF".
inline constexpr std::string_view QuickSaveLsfPrefix = "A0000";

// Writes an LSF file of each shown waveform (Save_ShownWaveforms) into the set's folder, named by its stem ("CH1.LSF")
// or, while QuickSaveActive is raised, by the prefix and its short stem ("A0000M.LSF"). False when a file failed; the
// others are still written unless the drive is full. Nothing is written when the drive has less room than a save's
// reserve.
bool Save_AllShownLsf(FolderSave& set);

// A record of 1M points or more as CSV text is too large for the internal disk: true, with the flag that says so
// raised, when the current folder is on it.
bool Save_RefuseLongCsvOnDisk();

// Save source "All": by the waveform file type. True when saved; otherwise a message says why.
bool Save_AllWaveforms();
