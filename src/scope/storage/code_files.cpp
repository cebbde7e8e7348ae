#include "scope/storage/code_files.h"

#include <algorithm>
#include <functional>

#include "base/text.h"
#include "platform/files.h"
#include "scope/acq/requests.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/hw/presence.h"
#include "scope/hw/windows.h"
#include "scope/math/math_settings.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/long_record_csv.h"
#include "scope/storage/save_file.h"
#include "scope/storage/save_messages.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/waveform_capture.h"
#include "scope/ui/menu.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"
#include "scope/vertical/channel_settings.h"

namespace {

using FieldAppender = void (*)(std::string&, std::string_view, std::string_view, long long);

// "Format,5.0K" and the three keys of these files, each through the field appender of the file's kind.
std::string CodeHeader(const WaveformHeader& header, std::string_view formula, FieldAppender append) {
    std::string text;
    append(text, "Format,", WaveformFormatTag, 0);
    append(text, "Source,", Save_SourceName(header, formula), 0);
    append(text, "Memory Length,", {}, header.memoryLength);
    append(text, "Zero Reference,", {}, ZeroReferenceOf(header));
    return text;
}

int PointsOf(const WaveformRecord& record) { return std::clamp(record.memoryLength, 0, MaxWaveformPoints); }

bool MarksMissing(const WaveformHeader& header) { return header.mathOperation == 7 || header.mathOperation == 10; }

// A roll record that has not filled the screen holds its points at the end; the ones before are not acquired yet.
int FirstHeldPoint(const WaveformRecord& record) {
    const int points = PointsOf(record);
    const bool filling = record.horizontalMode == WaveformTimeMode::Roll && !record.displayFull;
    return filling ? points - std::clamp(static_cast<int>(record.displayLastDot), 0, points) : 0;
}

// The value of a point and its comma: "Null," before the record holds data, "nan," where math has no value.
void AppendValue(std::string& text, const WaveformRecord& record, int point, int firstHeld, int zero) {
    const int code = record.samples[static_cast<std::size_t>(point)] & 0xFF;
    if (point < firstHeld) {
        text += "Null,";
    } else if (code == 0 && MarksMissing(record)) {
        text += "nan,";
    } else {
        text += std::to_string(code - zero);
        text += ',';
    }
}

int ZeroOf(const WaveformHeader& header, CodeForm form) {
    return form == CodeForm::Signed ? ZeroReferenceOf(header) : 0;
}

}  // namespace

std::string Save_HexHeader(const WaveformHeader& header, std::string_view formula) {
    return CodeHeader(header, formula, Save_AppendLsfField) + "Waveform Data;";
}

void Save_AppendHexCodes(std::string& bytes, std::span<const std::uint16_t> codes) {
    for (const std::uint16_t code : codes) {
        bytes += static_cast<char>(code & 0xFF);
        bytes += '\0';
    }
}

std::string Save_CodeCsvHeader(const WaveformHeader& header, std::string_view formula) {
    return CodeHeader(header, formula, Save_AppendCsvField) + "Waveform Data,\r\n";
}

void Save_AppendCodeCsvLines(std::string& text, std::span<const std::uint16_t> codes, int zero) {
    for (const std::uint16_t code : codes) {
        text += std::to_string((code & 0xFF) - zero);
        text += ",\r\n";
    }
}

bool Save_FormatHex(const WaveformRecord& record, const FileSink& sink, std::string_view formula) {
    std::string& text = SaveTextBuffer();
    text = Save_HexHeader(record, formula);
    if (!sink(text)) return false;
    const int points = PointsOf(record);
    const int chunk = Save_RecordChunkPoints(points);
    for (int start = 0; start < points; start += chunk) {
        text.clear();
        const int end = std::min(points, start + chunk);
        Save_AppendHexCodes(
            text,
            std::span(record.samples).subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
        if (!sink(text)) return false;
    }
    return true;
}

std::vector<std::uint8_t> Save_EncodeHexFile(const WaveformRecord& record, std::string_view formula) {
    std::vector<std::uint8_t> file;
    Save_FormatHex(
        record,
        [&file](std::string_view bytes) {
            file.insert(file.end(), bytes.begin(), bytes.end());
            return true;
        },
        formula);
    return file;
}

int Save_PieceProgress(PieceProgress& bar, bool held) {
    const int pieces = std::max(bar.pieces, 1);
    const int step = std::max(pieces, 10) / 10;
    const int piece = held ? bar.heldDone++ : bar.missingDone++;
    if (piece % step != 0) return NoProgress;
    const int share = static_cast<int>(1000LL * piece / pieces);
    if (!held) return bar.base = share;
    return share + bar.base;
}

bool Save_FormatCodeCsv(const WaveformRecord& record, CodeForm form, const CsvSink& sink, std::string_view formula) {
    std::string& text = SaveTextBuffer();
    text = Save_CodeCsvHeader(record, formula);
    if (!sink(text, NoProgress)) return false;
    const int zero = ZeroOf(record, form);
    const int points = PointsOf(record);
    const int firstHeld = FirstHeldPoint(record);
    const int chunk = Save_RecordChunkPoints(points);
    PieceProgress bar{.pieces = points / chunk};
    // The points not acquired yet, then the points held, each part in pieces from its own start.
    const auto writePart = [&](int from, int to, bool held) {
        for (int start = from; start < to; start += chunk) {
            text.clear();
            const int end = std::min(to, start + chunk);
            for (int point = start; point < end; ++point) {
                AppendValue(text, record, point, firstHeld, zero);
                text += "\r\n";
            }
            if (!sink(text, Save_PieceProgress(bar, held))) return false;
        }
        return true;
    };
    return writePart(0, firstHeld, false) && writePart(firstHeld, points, true);
}

bool Save_WriteCodeCsvAll(const std::vector<ShownWaveform>& columns, CodeForm form, const CsvSink& sink,
                          const DigitalColumns& digital) {
    const bool withDigital = !digital.channels.empty();
    const int digitalRows = withDigital ? static_cast<int>(std::max(digital.length, digital.words.size())) : 0;
    // A roll not yet full has not taken its first points.
    const int digitalMissing = digitalRows - static_cast<int>(digital.words.size());
    std::string text;
    Save_AppendCsvFieldNoEol(text, "Format,", WaveformFormatTag);
    text += "\r\n";
    // A key and a value for each column, then what the digital group adds to the line.
    const auto line = [&](std::string_view key, const auto& valueOf, const std::string& group) {
        for (const ShownWaveform& column : columns) Save_AppendCsvFieldNoEol(text, key, valueOf(column));
        if (withDigital) text += group;
        text += "\r\n";
    };
    std::string names;
    if (withDigital) Save_AppendCsvFieldNoEol(names, "Source,", Format("D%d", digital.channels.front()));
    for (std::size_t k = 1; k < digital.channels.size(); ++k) names += Format("D%d,", digital.channels[k]);
    line(
        "Source,", [](const ShownWaveform& column) { return column.source; }, names);
    line(
        "Memory Length,", [](const ShownWaveform& column) { return std::to_string(column.record->memoryLength); },
        Format("Memory Length,%d,", digitalRows));
    line(
        "Zero Reference,", [](const ShownWaveform& column) { return std::to_string(ZeroReferenceOf(*column.record)); },
        "Zero Reference, ,");
    // The data key has no value.
    for (std::size_t k = 0; k < columns.size() + (withDigital ? 1 : 0); ++k) text += "Waveform Data,,";
    text += "\r\n";
    if (!sink(text, 0)) return false;

    struct Column {
        const WaveformRecord* record;
        int points;
        int firstHeld;
        int zero;
    };
    std::vector<Column> plan;
    int rows = 0;
    for (const ShownWaveform& column : columns) {
        const WaveformRecord& record = *column.record;
        plan.push_back({&record, PointsOf(record), FirstHeldPoint(record), ZeroOf(record, form)});
        rows = std::max(rows, PointsOf(record));
    }
    rows = std::max(rows, digitalRows);
    for (int start = 0; start < rows; start += CsvChunkPoints) {
        text.clear();
        const int end = std::min(rows, start + CsvChunkPoints);
        for (int row = start; row < end; ++row) {
            for (const Column& column : plan) {
                if (row >= column.points) {
                    text += " , ,";
                    continue;
                }
                AppendValue(text, *column.record, row, column.firstHeld, column.zero);
                text += " ,";
            }
            for (std::size_t k = 0; k < digital.bits.size(); ++k) {
                if (row >= digitalRows) {
                    text += " , ,";
                    continue;
                }
                if (row < digitalMissing) {
                    text += "Null, ,";
                    continue;
                }
                const int bit = digital.bits[k];
                const bool high =
                    bit >= 0 && (digital.words[static_cast<std::size_t>(row - digitalMissing)] >> bit & 1) != 0;
                // The first channel of a roll not yet full writes its bit with a leading 0.
                if (digitalMissing > 0 && k == 0) text += '0';
                text += high ? "1, ," : "0, ,";
            }
            text += "\r\n";
        }
        if (!sink(text, Save_RowsProgress(start, end, rows))) return false;
    }
    return true;
}

namespace {

bool IsReference(SaveSource source) { return source >= SaveSource::Ref1 && source <= SaveSource::Ref4; }
bool IsChannel(SaveSource source) { return source <= SaveSource::Ch4; }
int ReferenceOf(SaveSource source) { return static_cast<int>(source) - static_cast<int>(SaveSource::Ref1); }

bool IsCsv(CodeForm form) { return form != CodeForm::Hex; }

void ShowFailure() {
    if (!Fm_ShowFileErrorMessage()) Msg_Show(Message::WriteFileError);
}

// A record of a million points or more as text is too large for the internal disk, and a long-memory file is so at
// any record length.
bool RefusedOnDisk(bool always) {
    if (!Fm_OnInternalDisk(FmCurrentFolder) || (!always && Acquire.recordLength < RecordLength::Points1M)) return false;
    FileErrorFlags.raise(FileError::NeedsOtherDrive);
    return true;
}

// Shows why the source cannot be saved; false when it can.
bool RefuseSource(SaveSource source) {
    const int code = static_cast<int>(source);
    if (IsReference(source)) {
        const int reference = ReferenceOf(source);
        if (!RefSaved(reference)) {
            Msg_Show(Message::SaveWaveformFirst);
            return true;
        }
        if (reference == SaveRecallSettings.targetReference % MaxReferences &&
            SaveRecallSettings.saveWaveformTo == StoragePlace::Reference) {
            Msg_Show(Message::SourceIsDestination);
            return true;
        }
        return false;
    }
    if (IsChannel(source)) {
        if (Channels[static_cast<std::size_t>(code)].display != 0) return false;
        Msg_Show(Message::OpenSourceAndSaveAgain, Format("CH%d", code + 1));
        return true;
    }
    if (source == SaveSource::Math) {
        if (!MathSettings.shown) {
            Msg_Show(Message::OpenSourceAndSaveAgain, "MATH");
            return true;
        }
        if (Save_CaptureWaveform(MathCaptureSource, SaveWorkRecord())) return false;
    }
    // The digital channels have their own files, and math without a result has nothing to write.
    Msg_Show(Message::NotInThisMode);
    return true;
}

CodeForm OtherSaveForm() { return static_cast<CodeForm>(SaveRecallSettings.otherSaveFormat); }

SaveName NameKind(CodeForm form) { return IsCsv(form) ? SaveName::Csv : SaveName::Hex; }

// While timed saving runs, a save of signed codes shows no progress box; the other forms show theirs.
bool ShowsProgress(CodeForm form) { return form != CodeForm::Signed || !DlogRunning; }

std::string FormulaOf(const WaveformRecord& record) {
    return record.kind == WaveformKind::AdvancedMath ? Save_MathFormulaText() : std::string{};
}

// How a text file asks for room: each part for itself, or, for a file of every shown source, as much as the whole file
// so far before each thousand rows.
enum class CsvRoom : std::uint8_t { PerPart, WholeFile };

// Appends each piece to `save` and moves the bar of a shown progress box.
CsvSink AppendTo(SaveFile& save, CsvRoom room = CsvRoom::PerPart) {
    return [&save, room](std::string_view text, int permille) {
        const bool appended = room == CsvRoom::WholeFile ? Save_AppendWithRoom(save, text) : Save_Append(save, text);
        if (appended && permille != NoProgress) Msg_ShowProgress(permille);
        return appended;
    };
}

// A record as a HEX file in the current folder: its header, then two bytes a point.
bool WriteHex(const WaveformRecord& record, const std::string& name) {
    SaveFile save = Save_Create(SaveDestination::SaveFolder, name, 2ULL * static_cast<std::uint64_t>(PointsOf(record)));
    return save.ok() &&
           Save_FormatHex(
               record, [&save](std::string_view bytes) { return Save_Append(save, bytes); }, FormulaOf(record)) &&
           Save_Commit(save);
}

// A channel's record that is longer than a WaveformRecord holds, straight from capture memory, through `append`, with
// the place of the progress bar after each piece (NoProgress where it stays), from `bar` when there is one.
bool WriteLongRecord(int channel, CodeForm form, const CsvSink& append, PieceProgress* bar) {
    int zero = 0;
    std::string& text = SaveTextBuffer();
    const auto progress = [bar](bool held) { return bar ? Save_PieceProgress(*bar, held) : NoProgress; };
    return Save_ReadLongRecord(channel, {.header =
                                             [&](const WaveformHeader& header) {
                                                 zero = ZeroOf(header, form);
                                                 if (bar) bar->pieces = header.memoryLength / LongRecordChunkPoints;
                                                 text =
                                                     IsCsv(form) ? Save_CodeCsvHeader(header) : Save_HexHeader(header);
                                                 return append(text, NoProgress);
                                             },
                                         .chunk =
                                             [&](std::span<const std::uint16_t> codes, std::int64_t, int) {
                                                 text.clear();
                                                 if (IsCsv(form)) {
                                                     Save_AppendCodeCsvLines(text, codes, zero);
                                                 } else {
                                                     Save_AppendHexCodes(text, codes);
                                                 }
                                                 return append(text, progress(true));
                                             },
                                         // "Null," lines, or two zero bytes a point.
                                         .missing =
                                             [&](int count, std::int64_t, int) {
                                                 text.clear();
                                                 if (IsCsv(form)) {
                                                     for (int point = 0; point < count; ++point) text += "Null,\r\n";
                                                 } else {
                                                     text.assign(2 * static_cast<std::size_t>(count), '\0');
                                                 }
                                                 return append(text, progress(false));
                                             }});
}

}  // namespace

int Save_WriteHexFile(HexMode mode, int source) {
    const bool folder = mode == HexMode::AllChannels;
    const bool reference = mode == HexMode::Reference || (folder && source >= FirstFolderReference);
    const int index = folder && reference ? source - FirstFolderReference : source;
    const WaveformRecord* record =
        Save_OriginRecord(reference ? RecordOrigin::Reference : RecordOrigin::Capture, index);
    const std::string name = folder ? Save_FolderFileName(source, ".HEX") : FmCurrentFileName;
    return Fm_NoteWriteResult(record && WriteHex(*record, name)) ? CodeFileSaved : CodeFileFailed;
}

// Without stopping a running acquisition: the memory is held while it is read, so that the file is one record, and a
// roll goes on filling the record it had (stopping and running it again would start it afresh and lose what it had
// gathered).
void Save_WriteHexLongMemory(int channel) {
    if (RefusedOnDisk(true) || Fm_CheckFreeSpace(SaveReserveBytes)) return;
    Save_AwaitFirstRecord(channel);
    SaveFile save = Save_Create(SaveDestination::SaveFolder, FmCurrentFileName, 0);
    bool written = false;
    if (save.ok()) {
        const AcqMemoryHold hold;
        written = WriteLongRecord(
            channel, CodeForm::Hex, [&save](std::string_view bytes, int) { return Save_Append(save, bytes); }, nullptr);
    }
    Fm_NoteWriteResult(written && Save_Commit(save));
}

int Save_WriteCodeCsv(RecordOrigin origin, int source, bool raw) {
    if (RefusedOnDisk(false) || Fm_CheckFreeSpace(SaveReserveBytes)) return CodeFileFailed;
    const WaveformRecord* record = Save_OriginRecord(origin, source);
    if (!record) {
        Fm_NoteWriteResult(false);
        return CodeFileFailed;
    }
    SaveFile save = Save_Create(SaveDestination::SaveFolder, FmCurrentFileName, 0);
    const bool written =
        save.ok() &&
        Save_FormatCodeCsv(*record, raw ? CodeForm::Plain : CodeForm::Signed, AppendTo(save), FormulaOf(*record)) &&
        Save_Commit(save);
    return Fm_NoteWriteResult(written) ? CodeFileSaved : CodeFileFailed;
}

void Save_WriteCodeCsvLongMemory(int channel, bool raw) {
    if (RefusedOnDisk(true) || Fm_CheckFreeSpace(SaveReserveBytes)) return;
    SaveFile save = Save_Create(SaveDestination::SaveFolder, FmCurrentFileName, 0);
    PieceProgress bar;
    const bool written = save.ok() &&
                         WriteLongRecord(channel, raw ? CodeForm::Plain : CodeForm::Signed, AppendTo(save), &bar) &&
                         Save_Commit(save);
    Fm_NoteWriteResult(written);
}

int Save_CodeFileSource(int reference) {
    const SaveSource source = SaveRecallSettings.saveSource;
    const CodeForm form = OtherSaveForm();
    const std::string name = FmCurrentFileName = Fm_SuggestedName(NameKind(form));
    const bool live = !IsReference(source);
    const int index = live ? static_cast<int>(source) : reference;
    // A channel's 10M record is read from capture memory.
    const bool longRecord = IsChannel(source) && Acquire.recordLength > RecordLength::Points1M;
    {
        const SaveBusyScope busy;
        if (!IsCsv(form)) {
            Msg_SetBoxText(Message::PleaseWait);
            Msg_DrawBox();
            if (longRecord) {
                Save_WriteHexLongMemory(index);
            } else {
                Save_WriteHexFile(live ? HexMode::Live : HexMode::Reference, index);
            }
            Msg_CloseBox();
        } else {
            const bool raw = form == CodeForm::Plain;
            const bool progress = ShowsProgress(form);
            if (progress) {
                Msg_SetParam(1, FmCurrentFolder.shownPathOf(name));
                Msg_SetBoxText(Message::WaveformSavedToFile, BoxMode::Progress);
                Msg_DrawBox();
            }
            if (longRecord) {
                // Capture memory holds still while it is read; the acquisition runs again afterwards in auto only, so
                // a save that the drive refuses, or has no room for, is turned away before the acquisition is stopped.
                if (!RefusedOnDisk(true) && !Fm_CheckFreeSpace(SaveReserveBytes))
                    Save_WithRecordHeld(index, false, [&] {
                        Save_WriteCodeCsvLongMemory(index, raw);
                        return !FileErrorFlags.any();
                    });
            } else {
                Save_WriteCodeCsv(live ? RecordOrigin::Capture : RecordOrigin::Reference, index, raw);
            }
            if (progress) Msg_CloseBox();
        }
    }
    if (FileErrorFlags.any()) {
        ShowFailure();
        return CodeFileFailed;
    }
    Menu_RequestSideItemRedraw(2);
    Msg_Show(Message::WaveformSaved, FmCurrentFolder.shownPathOf(name));
    Fm_UpdateDefaultFileName(NameKind(form));
    return CodeFileSaved;
}

namespace {

// A HEX file of each shown waveform, captured now, in the new folder that the current file name names; with less room
// than a reserve on the drive, none. Each failure leaves its cause in FileErrorFlags, and a full drive ends the save.
void Save_HexAllToFolder() {
    if (Fm_CheckFreeSpace(SaveReserveBytes)) return;
    for (const ShownWaveform& column : Save_ShownWaveforms()) {
        Save_WriteHexFile(HexMode::AllChannels, column.number);
        if (FileErrorFlags.test(FileError::DiskFull | FileError::UsbFull)) return;
    }
}

// The CSV file of codes of every shown waveform, the digital channels included: none on a drive with less room than
// the reserve, and room for as much again as the file holds before each part. The acquisition is held from the
// capture of the columns until the file is closed.
bool WriteAllShownCodeCsv(CodeForm form, const std::string& name) {
    const AcquisitionPause pause;
    const std::vector<ShownWaveform> columns = Save_ShownWaveforms();
    if (Fm_CheckFreeSpace(SaveReserveBytes)) return false;
    const DigitalColumns digital = Save_ShownDigitalColumns();
    SaveFile save = Save_Create(SaveDestination::SaveFolder, name, 0);
    Msg_SetParam(1, FmCurrentFolder.shownPathOf(name));
    Msg_SetBoxText(Message::AllWaveformsSavedToFile, BoxMode::Progress);
    Msg_DrawBox();
    const bool written = save.ok() &&
                         Save_WriteCodeCsvAll(columns, form, AppendTo(save, CsvRoom::WholeFile), digital) &&
                         Save_Commit(save);
    Msg_CloseBox();
    return written;
}

// Every shown waveform, in the form of the Save Other menu: into a new folder of HEX files, or side by side into one
// CSV file. What a failure left behind is taken away again.
int Save_CodeFileAll() {
    const CodeForm form = OtherSaveForm();
    // The records hold a million points at most.
    if (Acquire.recordLength > RecordLength::Points1M) {
        Msg_SetBoxText(Message::Only1MRecord);
        Msg_DrawBox();
    }
    if (IsCsv(form) && RefusedOnDisk(false)) {
        ShowFailure();
        return CodeFileFailed;
    }
    const std::string name = Fm_SuggestedName(IsCsv(form) ? SaveName::AllCsv : SaveName::AllFolder);
    FileErrorFlags.clear();
    {
        const SaveBusyScope busy;
        if (IsCsv(form)) {
            Fm_NoteWriteResult(WriteAllShownCodeCsv(form, name));
        } else {
            FmCurrentFileName = name;
            if (!Save_MakeFolder(name)) return CodeFileFailed;  // it says why
            Save_HexAllToFolder();
            // The folder is new: whatever a failure left in it goes with it.
            if (FileErrorFlags.any()) platform::RemoveTree(FmCurrentFolder.pathOf(name));
        }
    }
    if (FileErrorFlags.any()) {
        ShowFailure();
        return CodeFileFailed;
    }
    Menu_RequestSideItemRedraw(2);
    Msg_Show(Message::AllWaveformsSaved, FmCurrentFolder.shownPathOf(name));
    Fm_UpdateDefaultFolderNames();
    return CodeFileSaved;
}

}  // namespace

int Save_CodeFileAction() {
    const SaveSource source = SaveRecallSettings.saveSource;
    if (source == SaveSource::AllDisplayed) return Save_CodeFileAll();
    if (RefuseSource(source)) return CodeFileFailed;
    return Save_CodeFileSource(IsReference(source) ? ReferenceOf(source) : 0);
}
