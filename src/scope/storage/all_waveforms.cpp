#include "scope/storage/all_waveforms.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "base/number_format.h"
#include "base/text.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/requests.h"
#include "scope/core/model.h"
#include "scope/display/label_names.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/presence.h"
#include "scope/hw/rtc.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/save_file.h"
#include "scope/storage/save_messages.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/system_info.h"
#include "scope/storage/waveform_actions.h"
#include "scope/storage/waveform_capture.h"
#include "scope/storage/waveform_keys.h"
#include "scope/ui/menu.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"
#include "scope/vertical/channel_settings.h"

namespace {

// The digital rows of a file saved while segmented memory is on.
constexpr std::size_t SegmentedDigitalRows = 1000;

// The keys of the lines after "Format,", in their order. The two dot addresses are there when a column rolls.
constexpr std::array ColumnKeys{HeaderKey::MemoryLength,
                                HeaderKey::IntpDistance,
                                HeaderKey::TriggerAddress,
                                HeaderKey::TriggerLevel,
                                HeaderKey::Source,
                                HeaderKey::VerticalUnits,
                                HeaderKey::VerticalUnitsDiv,
                                HeaderKey::VerticalUnitsExtendDiv,
                                HeaderKey::Label,
                                HeaderKey::ProbeType,
                                HeaderKey::ProbeRatio,
                                HeaderKey::VerticalScale,
                                HeaderKey::VerticalPosition,
                                HeaderKey::HorizontalUnits,
                                HeaderKey::HorizontalScale,
                                HeaderKey::HorizontalPosition,
                                HeaderKey::HorizontalMode,
                                HeaderKey::DisplayLastDotAddress,
                                HeaderKey::WaveformLastDotAddress,
                                HeaderKey::SincEtMode,
                                HeaderKey::SamplingPeriod,
                                HeaderKey::HorizontalOldScale,
                                HeaderKey::HorizontalOldPosition,
                                HeaderKey::Firmware,
                                HeaderKey::Time};
constexpr std::string_view Blank = " ";

using HeaderValues = std::map<std::string, std::string, std::less<>>;

// A reference holding a spectrum: its frequency axis starts at 0 and steps by a hundredth of its scale.
bool IsReferenceSpectrum(const ShownWaveform& column) {
    return column.extras.withAdjustment && IsSpectrum(column.record->kind);
}

double ReferenceSpectrumStep(const WaveformHeader& header) {
    return Save_ScaleNumber(header.horizontalScale.view()) / PointsPerDivision;
}

// The values of a single-source header, by key.
HeaderValues ValuesOf(const ShownWaveform& column, CsvForm form) {
    const std::string text = Save_FormatHeader(*column.record, column.extras,
                                               form == CsvForm::Fast ? HeaderForm::CsvFast : HeaderForm::CsvDetail);
    HeaderValues values;
    for (std::string_view line : Split(text, '\n')) {
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos || !line.ends_with(',') || line.size() <= comma + 1) continue;
        values.emplace(std::string(line.substr(0, comma + 1)),
                       std::string(line.substr(comma + 1, line.size() - comma - 2)));
    }
    values["Source,"] = column.source;
    // A spectrum's column starts its frequencies at its first point, in both layouts.
    if (IsSpectrum(column.record->kind)) values["Horizontal Position,"] = Fmt_SiTextToExponent("0");
    // A Go/No-Go template kept in a reference states the period of its sample rate, as its LSF file does.
    if (column.extras.withAdjustment && column.record->kind == WaveformKind::Template)
        values["Sampling Period,"] = Format("%.3E", Save_SamplingPeriod(*column.record, HeaderForm::Lsf));
    if (IsReferenceSpectrum(column)) {
        // A spectrum kept in a reference states its frequency step as its period, and no old position.
        values["Sampling Period,"] = Format("%.3E", ReferenceSpectrumStep(*column.record));
        values["Horizontal Old Position,"] = Fmt_SiTextToExponent("0");
        // Its position in divisions, with the unit after the number as this file has always written it.
        values["Vertical Position,"] = Format("%2EDiv", column.record->verticalPosition * SpectrumPositionStep);
    }
    return values;
}

bool Rolls(const WaveformRecord& record) { return record.horizontalMode == WaveformTimeMode::Roll; }

// One record for each channel, beside the working record that holds the math waveform.
WaveformRecord& ChannelHeaderSet(int channel) {
    static std::array<std::unique_ptr<WaveformRecord>, MaxChannels> records;
    auto& record = records[static_cast<std::size_t>(channel)];
    if (!record) record = std::make_unique<WaveformRecord>();
    return *record;
}

std::string LabelOf(int index) {
    const LabelRecord& label = AnalogLabelTable[static_cast<std::size_t>(index)];
    return std::string(label.empty() ? std::string_view{} : label.text());
}

// ---- The digital group: its header values are given once, by its first channel, the highest shown.

std::string ThresholdText(const DigitalColumns& digital, int channel) {
    return Fmt_SiTextToExponent(Format("%.2f", digital.taken.thresholds[static_cast<std::size_t>(channel)]));
}

// What the group adds to the header line of `key`.
std::string DigitalHeaderPart(std::string_view key, const DigitalColumns& digital, std::string_view savedAt) {
    std::string text;
    const int lead = digital.channels.front();
    const auto further = std::span(digital.channels).subspan(1);
    // The timebase the record was taken at, which may differ from the one in force now.
    const std::string scale =
        Format("%.3E", static_cast<double>(NanosecondsPerDivision(digital.taken.timebaseIndex)) * 1e-9);
    if (key == "Memory Length,") {
        Save_AppendCsvFieldNoEol(text, key, {}, digital.length);
    } else if (key == "IntpDistance,") {
        Save_AppendCsvFieldNoEol(text, key, Blank);
        text.append(further.size(), ' ');
    } else if (key == "Trigger Level,") {
        Save_AppendCsvFieldNoEol(text, "Threshold Used,", ThresholdText(digital, lead));
        for (const int channel : further) text += ThresholdText(digital, channel) + ",";
    } else if (key == "Source,") {
        Save_AppendCsvFieldNoEol(text, key, Format("D%d", lead));
        for (const int channel : further) text += Format("D%d,", channel);
    } else if (key == "Vertical Units,") {
        Save_AppendCsvFieldNoEol(text, key, "V");
    } else if (key == "Label,") {
        const LabelRecord& label = DigitalLabelTable[static_cast<std::size_t>(lead)];
        Save_AppendCsvFieldNoEol(text, key, label.empty() ? Blank : label.text());
    } else if (key == "Horizontal Units,") {
        Save_AppendCsvFieldNoEol(text, key, "S");
    } else if (key == "Horizontal Scale," || key == "Horizontal Old Scale,") {
        Save_AppendCsvFieldNoEol(text, key, scale);
    } else if (key == "Horizontal Mode,") {
        Save_AppendCsvFieldNoEol(text, key, Save_DigitalModeText(digital.roll, digital.taken.displayMode));
    } else if (key == "Sampling Period,") {
        Save_AppendCsvFieldNoEol(text, key, Format("%.3E", digital.samplePeriod));
    } else if (key == "Firmware,") {
        Save_AppendCsvFieldNoEol(text, key, FirmwareVersionText);
    } else if (key == "Time,") {
        Save_AppendCsvFieldNoEol(text, key, savedAt);
    } else {
        Save_AppendCsvFieldNoEol(text, key, Blank);
    }
    return text;
}

// The group's cells of a row: in the Detail layout the time, in the Fast layout a blank cell, before the first
// channel's bit; the other channels' bits alone. The points that a roll not yet full has not taken read "Null".
void AppendDigitalCells(std::string& text, const DigitalColumns& digital, CsvForm form, int row, int& decade) {
    const auto rows = static_cast<int>(digital.length);
    if (row >= rows) {
        for (std::size_t k = 0; k < digital.channels.size(); ++k) text += " , ,";
        return;
    }
    const float step = static_cast<float>(digital.samplePeriod);
    const float first = -static_cast<float>(rows / 2) * step;
    if (form == CsvForm::Detail) {
        Save_AppendTime(text, static_cast<double>(first) + static_cast<double>(step) * row, decade);
    } else {
        text += " ,";
    }
    const int missing = rows - static_cast<int>(digital.words.size());
    const bool partRoll = digital.roll && missing != 0;
    for (std::size_t k = 0; k < digital.bits.size(); ++k) {
        if (row < missing) {
            text += "Null,";
            continue;
        }
        const int bit = digital.bits[k];
        const std::uint16_t word = digital.words[static_cast<std::size_t>(row - missing)];
        const int level = bit >= 0 ? word >> bit & 1 : 0;
        text += Format(partRoll && k == 0 ? "0%d," : "%d,", level);
    }
}

// While segmented memory is on, the digital record is one segment's: its first rows alone are written.
DigitalColumns SegmentRows(DigitalColumns digital) {
    digital.length = SegmentedDigitalRows;
    digital.words.resize(std::min(digital.words.size(), SegmentedDigitalRows));
    return digital;
}

}  // namespace

DigitalColumns Save_ShownDigitalColumns() {
    DigitalColumns digital;
    if (!HwPresence.laModule) return digital;
    for (int channel = LaChannelCount - 1; channel >= 0; --channel) {
        if (!La_IsChannelShown(channel)) continue;
        digital.channels.push_back(channel);
        // A stopped record is read by the assignment it was taken with. The module orders the bits by the assignment in
        // force whatever bus 1's type (it is the identity unless a bus decodes a parallel bus), so it is always asked.
        digital.bits.push_back(Hor_IsRunning() ? La_ParallelBitOfChannel(channel)
                                               : La_ParallelBitOfChannelAcq(channel));
    }
    if (digital.channels.empty()) return digital;
    const DigitalSaveSnapshot& saved = La_GetSaveSnapshot();
    digital.words = saved.samples;
    digital.length = std::max(saved.length, digital.words.size());
    digital.roll = saved.roll;
    digital.samplePeriod = saved.samplePeriod;
    digital.taken = saved.taken;
    return digital;
}

bool FolderSave::create() { return Save_MakeFolder(folder); }

bool FolderSave::add(std::string_view fileName, const std::function<bool(const std::string& name)>& write) {
    const std::string name = folder + "/" + std::string(fileName);
    if (!write(name)) return false;
    written.push_back(name);
    return true;
}

void FolderSave::discard() {
    for (const std::string& name : written) platform::RemoveFile(FmCurrentFolder.pathOf(name));
    written.clear();
    const std::string path = FmCurrentFolder.pathOf(folder);
    const auto left = platform::ListFolder(path);
    if (left && left->empty()) platform::RemoveTree(path);
}

WaveformRecord& Save_CaptureChannelHeaderSlot(int channel) {
    WaveformRecord& record = ChannelHeaderSet(channel);
    Save_CaptureWaveform(channel, record);
    return record;
}

namespace {

// Whether the math waveform held a result at the last capture of all headers.
bool MathHeaderHeld = false;

}  // namespace

bool Save_CaptureAllHeaders() {
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        if (Channels[static_cast<std::size_t>(channel)].display != 0) Save_CaptureChannelHeaderSlot(channel);
    }
    MathHeaderHeld = Save_CaptureWaveform(MathCaptureSource, SaveWorkRecord());
    return MathHeaderHeld;
}

AcquisitionPause::AcquisitionPause() : before_(AcqPauseFlag.exchange(true)) {}
AcquisitionPause::~AcquisitionPause() { AcqPauseFlag = before_; }

namespace {

std::string FileStemOf(int number) {
    if (number < MathCaptureSource) return Format("CH%d", number + 1);
    if (number == MathCaptureSource) return "Math";
    return Format("Ref%d", number - MathCaptureSource);
}

std::string QuickStemOf(int number) { return number == MathCaptureSource ? "M" : FileStemOf(number); }

}  // namespace

std::string Save_FolderFileName(int number, std::string_view extension) {
    const std::string stem =
        QuickSaveActive ? std::string(QuickSaveLsfPrefix) + QuickStemOf(number) : FileStemOf(number);
    return "/" + FmCurrentFileName + "/" + stem + std::string(extension);
}

std::vector<ShownWaveform> Save_ShownWaveforms() {
    Save_CaptureAllHeaders();
    return Save_CapturedWaveforms();
}

std::vector<ShownWaveform> Save_CapturedWaveforms() {
    std::vector<ShownWaveform> shown;
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        if (Channels[static_cast<std::size_t>(channel)].display == 0) continue;
        const std::string name = Format("CH%d", channel + 1);
        shown.push_back({&ChannelHeaderSet(channel),
                         {.label = LabelOf(channel)},
                         name,
                         FileStemOf(channel),
                         QuickStemOf(channel),
                         channel});
    }
    WaveformRecord& math = SaveWorkRecord();
    if (MathHeaderHeld) {
        shown.push_back({&math,
                         {.formula = Save_MathFormulaText()},  // no label, as in its own file
                         Save_SourceName(math, Save_MathFormulaText()),
                         FileStemOf(MathCaptureSource),
                         QuickStemOf(MathCaptureSource),
                         MathCaptureSource});
    }
    for (int reference = 0; reference < MaxReferences; ++reference) {
        if (!RefShown(reference) || !RefSaved(reference)) continue;
        const WaveformRecord& record = RefRecords[static_cast<std::size_t>(reference)];
        const bool template_ = record.kind == WaveformKind::Template;
        const int number = FirstFolderReference + reference;
        shown.push_back({&record,
                         {.label = LabelOf(FirstRefLabel + reference), .withAdjustment = true},
                         template_ ? std::string("Go-NoGo") : Format("REF%d", reference + 1),
                         FileStemOf(number),
                         QuickStemOf(number),
                         number});
    }
    return shown;
}

namespace {

// The header rows of the file: a key and a value for each column.
std::string AllChannelHeader(const std::vector<ShownWaveform>& columns, CsvForm form, std::string_view savedAt,
                             const DigitalColumns& digital) {
    const bool withDigital = !digital.channels.empty();
    std::string text = "Format," + std::string(WaveformFormatTag) + ",\r\n";
    std::vector<HeaderValues> values;
    for (const ShownWaveform& column : columns) {
        values.push_back(ValuesOf(column, form));
        values.back()["Time,"] = savedAt;
    }
    const bool anyRolls =
        std::ranges::any_of(columns, [](const ShownWaveform& column) { return Rolls(*column.record); });
    for (const HeaderKey header : ColumnKeys) {
        const std::string_view key = Save_KeyText(header);
        const bool dotKey = header == HeaderKey::DisplayLastDotAddress || header == HeaderKey::WaveformLastDotAddress;
        if (dotKey && !anyRolls) continue;
        for (const HeaderValues& column : values) {
            const auto value = column.find(key);
            Save_AppendCsvFieldNoEol(text, key, value != column.end() ? std::string_view(value->second) : Blank);
        }
        if (withDigital) text += DigitalHeaderPart(key, digital, savedAt);
        text += "\r\n";
    }
    const std::size_t count = columns.size() + (withDigital ? 1 : 0);
    for (std::size_t column = 0; column < count; ++column)
        text += form == CsvForm::Fast ? "Mode,Fast," : "Mode,Detail,";
    text += "\r\n";
    for (std::size_t column = 0; column < count; ++column) text += "Waveform Data,,";
    text += "\r\n";
    return text;
}

// One sample of a column in a data row, in the column's two cells.
void AppendCell(std::string& text, const WaveformRecord& record, const CsvLines& column, CsvForm form, int row,
                int& decade) {
    const int length = std::clamp(record.memoryLength, 0, MaxWaveformPoints);
    if (row >= length) {
        text += " , ,";
        return;
    }
    if (form == CsvForm::Detail) Save_AppendTime(text, column.firstTime + row * column.timeStep, decade);
    const std::uint16_t word = record.samples[static_cast<std::size_t>(row)];
    const bool filling = !record.displayFull && row < length - static_cast<int>(record.displayLastDot);
    if (filling) {
        text += "Null,";
    } else if (column.marksMissing && word == 0) {
        text += "nan,";
    } else {
        text += column.codeTexts[word & 0xFF];
    }
    if (form == CsvForm::Fast) text += " ,";
}

}  // namespace

bool Save_FormatAllChannelCsv(const std::vector<ShownWaveform>& columns, CsvForm form, std::string_view savedAt,
                              const CsvSink& sink, const DigitalColumns& shown) {
    std::optional<DigitalColumns> segment;
    if (SegmentStatSettings.on && !shown.channels.empty()) segment = SegmentRows(shown);
    const DigitalColumns& digital = segment ? *segment : shown;
    std::string& text = SaveTextBuffer();
    text = AllChannelHeader(columns, form, savedAt, digital);
    const bool withDigital = !digital.channels.empty();
    if (!sink(text, NoProgress)) return false;

    std::vector<CsvLines> lines;
    int rows = 0;
    for (const ShownWaveform& column : columns) {
        CsvLines& line = lines.emplace_back(Save_CsvLines(*column.record, form, ","));
        if (IsReferenceSpectrum(column)) {
            line.firstTime = 0;
            line.timeStep = ReferenceSpectrumStep(*column.record);
        }
        // Each column's first time and step are kept in single precision; a row's time is worked out from them in
        // double precision.
        line.firstTime = static_cast<float>(line.firstTime);
        line.timeStep = static_cast<float>(line.timeStep);
        rows = std::max(rows, std::clamp(column.record->memoryLength, 0, MaxWaveformPoints));
    }
    if (withDigital) rows = std::max(rows, static_cast<int>(digital.length));
    std::vector<int> decades(columns.size() + 1, 0);
    const auto appendRow = [&](int row) {
        for (std::size_t index = 0; index < columns.size(); ++index)
            AppendCell(text, *columns[index].record, lines[index], form, row, decades[index]);
        if (withDigital) AppendDigitalCells(text, digital, form, row, decades.back());
        text += "\r\n";
    };
    // The first row of every thousand goes alone, with its progress, so that the room is asked for all that is written
    // up to it; the last row, when it is not such a row, shows the bar full.
    for (int start = 0; start < rows; start += CsvChunkPoints) {
        text.clear();
        appendRow(start);
        if (!sink(text, static_cast<int>(1000LL * start / rows))) return false;
        const int end = std::min(rows, start + CsvChunkPoints);
        const int last = end == rows && end - 1 > start ? end - 1 : end;
        text.clear();
        for (int row = start + 1; row < last; ++row) appendRow(row);
        if (!text.empty() && !sink(text, NoProgress)) return false;
        if (last == end) continue;
        text.clear();
        appendRow(last);
        if (!sink(text, AllChannelCsvDone)) return false;
    }
    return true;
}

namespace {

bool WriteLsfSet(const std::string& folder) {
    FolderSave set{folder};
    if (!set.create()) return false;
    if (!Save_AllShownLsf(set)) {
        set.discard();
        return false;
    }
    return true;
}

}  // namespace

bool Save_AllShownLsf(FolderSave& set) {
    // The set is written whole or not at all: with less room than a reserve on the drive, nothing goes in.
    if (Fm_CheckFreeSpace(SaveReserveBytes)) return false;
    const std::vector<ShownWaveform> columns = Save_ShownWaveforms();
    FmCurrentFileName = set.folder;
    // A file that fails leaves the others to be tried; only a full drive ends the set, after a file and before a
    // reference.
    const auto full = [] { return FileErrorFlags.test(FileError::DiskFull | FileError::UsbFull); };
    bool written = true;
    for (const ShownWaveform& column : columns) {
        if (column.number >= FirstFolderReference && full()) return false;
        const std::string stem = QuickSaveActive ? std::string(QuickSaveLsfPrefix) + column.quickStem : column.fileStem;
        written = set.add(stem + ".LSF", [&column](const std::string&) {
            return Save_WriteLsfFile(LsfMode::AllChannels, column.number) == 0;
        }) && written;
        if (full()) return false;
    }
    return written;
}

void Save_WriteAllChannelCsv(CsvForm form) {
    if (Save_RefuseLongCsvOnDisk() || FileErrorFlags.test(FileError::DiskFull | FileError::UsbFull) ||
        Fm_CheckFreeSpace(SaveReserveBytes))
        return;
    SaveFile save = Save_Create(SaveDestination::SaveFolder, FmCurrentFileName, 0);
    if (!Fm_NoteWriteResult(save.ok(), FileError::Open)) return;  // a name the folder cannot take
    const DigitalColumns digital = Save_ShownDigitalColumns();
    const bool complete = Save_FormatAllChannelCsv(
        Save_CapturedWaveforms(), form, Hw_HeaderClockText(),
        [&save](std::string_view text, int permille) {
            if (permille == NoProgress) return Save_Append(save, text);
            if (permille != AllChannelCsvDone && Fm_CheckFreeSpace(save.length + text.size())) {
                save.file.reset();
                return false;
            }
            Msg_ShowProgress(permille);
            return Save_Append(save, text);
        },
        digital);
    Fm_NoteWriteResult(complete && Save_Commit(save));
}

bool Save_RefuseLongCsvOnDisk() {
    if (Acquire.recordLength < RecordLength::Points1M || !Fm_OnInternalDisk(FmCurrentFolder)) return false;
    FileErrorFlags.raise(FileError::NeedsOtherDrive);
    return true;
}

bool Save_AllWaveforms() {
    const WaveformFileType type = SaveRecallSettings.waveformFileType;
    const bool csv = type != WaveformFileType::Lsf;
    if (csv && Save_RefuseLongCsvOnDisk()) {
        Fm_ShowFileErrorMessage();
        return false;
    }
    const std::string name = Fm_SuggestedName(csv ? SaveName::AllCsv : SaveName::AllFolder);
    if (!csv && platform::Stat(FmCurrentFolder.pathOf(name))) {
        Msg_Show(Message::FolderExists);
        return false;
    }
    bool saved = false;
    {
        const SaveBusyScope busy;
        if (csv) {
            FmCurrentFileName = name;
            {
                // The records stay as captured, from before the box is drawn until it is closed.
                const AcquisitionPause pause;
                Save_CaptureAllHeaders();
                Save_BeginProgress(Message::AllWaveformsSavedToFile, FmCurrentFolder.shownPathOf(name));
                Save_WriteAllChannelCsv(type == WaveformFileType::FastCsv ? CsvForm::Fast : CsvForm::Detail);
                Save_EndProgress();
            }
            saved = !FileErrorFlags.any();
        } else {
            saved = WriteLsfSet(name);
        }
    }
    if (!saved) {
        if (!Fm_ShowFileErrorMessage()) Msg_Show(Message::WriteFileError);
        return false;
    }
    Menu_RequestSideItemRedraw(3);
    Save_ShowSaved(Message::AllWaveformsSaved, FmCurrentFolder.shownPathOf(name));
    Fm_UpdateDefaultFolderNames();
    return true;
}

std::string_view Save_DigitalModeText(bool roll, DisplayMode taken) {
    if (roll) return "Roll Mode";
    switch (taken) {
    case DisplayMode::Zoom: return "Window Zoom";
    case DisplayMode::Xy: return "XY Mode";
    case DisplayMode::Split: return "Split Mode";
    default: return "Main";
    }
}
