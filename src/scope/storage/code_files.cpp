#include "scope/storage/code_files.h"

#include <algorithm>

#include "base/text.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/save_file.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/waveform_capture.h"
#include "scope/ui/menu.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"
#include "scope/vertical/channel_settings.h"

namespace {

// "Format,5.0K" and the three keys of these files, each ended by `end`.
std::string CodeHeader(const WaveformRecord& record, std::string_view formula, std::string_view end) {
    std::string text;
    const auto add = [&](std::string_view key, const std::string& value) {
        text += key;
        text += value;
        text += end;
    };
    add("Format,", std::string(WaveformFormatTag));
    add("Source,", Save_SourceName(record, formula));
    add("Memory Length,", std::to_string(record.memoryLength));
    add("Zero Reference,", std::to_string(ZeroReferenceOf(record)));
    return text;
}

int PointsOf(const WaveformRecord& record) { return std::clamp(record.memoryLength, 0, MaxWaveformPoints); }

bool MarksMissing(const WaveformRecord& record) { return record.mathOperation == 7 || record.mathOperation == 10; }

}  // namespace

std::vector<std::uint8_t> Save_EncodeHexFile(const WaveformRecord& record, std::string_view formula) {
    const std::string head = CodeHeader(record, formula, ";") + "Waveform Data;";
    std::vector<std::uint8_t> file(head.begin(), head.end());
    const int points = PointsOf(record);
    file.reserve(file.size() + 2 * static_cast<std::size_t>(points));
    for (int point = 0; point < points; ++point) {
        file.push_back(static_cast<std::uint8_t>(record.samples[static_cast<std::size_t>(point)] & 0xFF));
        file.push_back(0);
    }
    return file;
}

bool Save_WriteCodeCsv(const WaveformRecord& record, CodeForm form, const CsvSink& sink, std::string_view formula) {
    if (!sink(CodeHeader(record, formula, ",\r\n") + "Waveform Data,\r\n", 0)) return false;
    const int zero = form == CodeForm::Signed ? ZeroReferenceOf(record) : 0;
    const int points = PointsOf(record);
    // A roll record that has not filled the screen holds its points at the end.
    const bool filling = record.horizontalMode == WaveformTimeMode::Roll && !record.displayFull;
    const int firstHeld = filling ? points - std::clamp(static_cast<int>(record.displayLastDot), 0, points) : 0;
    std::string text;
    for (int start = 0; start < points; start += CsvChunkPoints) {
        text.clear();
        const int end = std::min(points, start + CsvChunkPoints);
        for (int point = start; point < end; ++point) {
            const int code = record.samples[static_cast<std::size_t>(point)] & 0xFF;
            if (point < firstHeld) {
                text += "Null,\r\n";
            } else if (code == 0 && MarksMissing(record)) {
                text += "nan,\r\n";
            } else {
                text += std::to_string(code - zero);
                text += ",\r\n";
            }
        }
        if (!sink(text, static_cast<int>(1000LL * end / points))) return false;
    }
    return true;
}

namespace {

bool IsReference(SaveSource source) { return source >= SaveSource::Ref1 && source <= SaveSource::Ref4; }

// The record to write, or nothing with the message of why not.
const WaveformRecord* SourceRecord(SaveSource source) {
    const int code = static_cast<int>(source);
    if (IsReference(source)) {
        const int reference = code - static_cast<int>(SaveSource::Ref1);
        if (!RefSaved(reference)) {
            Msg_Show(Message::SaveWaveformFirst);
            return nullptr;
        }
        return &RefRecords[static_cast<std::size_t>(reference)];
    }
    if (source <= SaveSource::Ch4) {
        if (Channels[static_cast<std::size_t>(code)].display == 0) {
            Msg_Show(Message::OpenSourceAndSaveAgain, Format("CH%d", code + 1));
            return nullptr;
        }
        WaveformRecord& record = Save_WorkRecord();
        Save_CaptureChannel(code, record);
        return &record;
    }
    // Math, the digital channels and the set of all shown waveforms are saved by their own owners.
    Msg_Show(Message::NotInThisMode);
    return nullptr;
}

}  // namespace

bool Save_CodeFileAction() {
    const CodeForm form = static_cast<CodeForm>(SaveRecallSettings.otherSaveFormat);
    const WaveformRecord* record = SourceRecord(SaveRecallSettings.saveSource);
    if (!record) return false;
    const SaveName kind = form == CodeForm::Hex ? SaveName::Hex : SaveName::Csv;
    const std::string name = Fm_SuggestedName(kind);
    bool saved = false;
    {
        const SaveBusyScope busy;
        if (form == CodeForm::Hex) {
            saved = Save_WriteFile(Save_EncodeHexFile(*record), name, SaveDestination::SaveFolder);
        } else {
            SaveFile save = Save_Create(SaveDestination::SaveFolder, name, 0);
            Msg_SetParam(1, FmCurrentFolder.shownPathOf(name));
            Msg_BeginProgress(Message::WaveformSavedToFile);
            saved = save.ok() &&
                    Save_WriteCodeCsv(*record, form,
                                      [&save](std::string_view text, int permille) {
                                          Msg_ShowProgress(permille);
                                          return Save_Append(save, text);
                                      }) &&
                    Save_Commit(save);
            Msg_CloseBox();
        }
    }
    if (!saved) {
        if (!Fm_ShowFileErrorMessage()) Msg_Show(Message::WriteFileError);
        return false;
    }
    Menu_RequestSideItemRedraw(2);
    Msg_Show(Message::WaveformSaved, FmCurrentFolder.shownPathOf(name));
    Fm_UpdateDefaultFileName(kind);
    return true;
}
