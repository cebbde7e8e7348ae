#include "scope/search/segment_save.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/number_format.h"
#include "base/text.h"
#include "platform/files.h"
#include "scope/acq/applied.h"
#include "scope/acq/code.h"
#include "scope/acq/display_record.h"
#include "scope/acq/raisers.h"
#include "scope/acq/requests.h"
#include "scope/acq/sample_ops.h"
#include "scope/acq/sample_record.h"
#include "scope/acq/segmented_state.h"
#include "scope/display/label_names.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/readout.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/save_file.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/waveform_capture.h"
#include "scope/storage/waveform_files.h"
#include "scope/storage/waveform_keys.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/scale.h"

namespace {

constexpr std::uint64_t SaveRoomNeeded = 2'000'000;  // bytes free before a save starts
constexpr int FileNameKey = 3;                       // of the segment save menu

std::uint16_t& Start() { return SaveRecallSettings.segmentSaveStart; }
std::uint16_t& End() { return SaveRecallSettings.segmentSaveEnd; }
int Captured() { return std::max<int>(SegmentStatSettings.captured, 1); }

void KeepRange() {
    End() = static_cast<std::uint16_t>(std::clamp<int>(End(), 1, Captured()));
    Start() = static_cast<std::uint16_t>(std::clamp<int>(Start(), 1, End()));
}

// The header of the channel's CSV file as a save of the channel writes it, for every point of the range, with the
// segment numbers as a third column.
std::string Header(const WaveformHeader& captured, CsvForm form, int points) {
    WaveformHeader header = captured;
    header.memoryLength = points * (End() - Start() + 1);
    const LabelRecord& label = AnalogLabelTable[static_cast<std::size_t>(static_cast<int>(header.kind))];
    std::string text = Save_CsvHeader(header, {.label = std::string(label.empty() ? "" : label.text())}, form);
    constexpr std::string_view LastLine = "Waveform Data,\r\n";
    if (text.ends_with(LastLine)) text.resize(text.size() - LastLine.size());
    return text + "Waveform Data,,Segment Page,\r\n";
}

}  // namespace

std::string Seg_SegmentLines(const WaveformHeader& header, const CsvLines& lines, std::span<const std::uint8_t> codes,
                             int segment, double stamp) {
    const double period = Save_SamplingPeriod(header, HeaderForm::CsvDetail);
    const double first = stamp - static_cast<double>(static_cast<float>(codes.size() / 2) * static_cast<float>(period));
    std::string text;
    for (std::size_t j = 0; j < codes.size(); ++j) {
        if (lines.form == CsvForm::Detail) text += Format("%.6e,", first + static_cast<double>(j) * period);
        text += lines.codeTexts[codes[j]];
        if (lines.form == CsvForm::Fast) text += " ,";
        if (j == 0) text += Format("%d,", segment);
        text += "\r\n";
    }
    return text;
}

namespace {

// Asks the acquisition thread whether the capture has stamped its segments, then has it load one. False when either
// could not be done: the segmented capture is not complete.
bool LoadSegmentWhenReady(int segment, unsigned channels) {
    for (const SegmentLoad pass : {SegmentLoad::CheckReady, SegmentLoad::Samples}) {
        Hw_RequestSegmentLoad(pass, segment - 1, channels);
        Acq_RestartAndWait();
        if (AcqSegmentLoadRecord.busy) return false;
    }
    return true;
}

// Has the acquisition thread read one stored segment into the readout buffer.
std::optional<std::span<const std::uint8_t>> LoadSegment(int channel, int segment) {
    if (!LoadSegmentWhenReady(segment, 1u << channel)) return std::nullopt;
    const SegmentCursor& cursor = AcqSegmentLoadRecord;
    if (cursor.busy || cursor.destination == nullptr) return std::nullopt;
    const ReadoutBuffer& buffer = *cursor.destination;
    const auto data = buffer.data[static_cast<std::size_t>(channel)];
    if (buffer.length <= 0 || static_cast<std::size_t>(buffer.length) > data.size()) return std::nullopt;
    return std::span<const std::uint8_t>(data.first(static_cast<std::size_t>(buffer.length)));
}

// The codes through the channel's digital filter, when it is on, as the records it shows.
std::vector<std::uint8_t> Filtered(int channel, std::span<const std::uint8_t> codes) {
    std::vector<Code> samples(codes.size());
    Acq_WidenSamplesNeon(samples, codes);
    Acq_FilterChannelSamples(channel, samples);
    std::vector<std::uint8_t> filtered(samples.size());
    std::ranges::transform(samples, filtered.begin(),
                           [](Code code) { return static_cast<std::uint8_t>(std::clamp<int>(code, 0, MaxCode)); });
    return filtered;
}

enum class Outcome { Saved, Incomplete, FileFailed };

std::string CurrentFilePath() { return FmCurrentFolder.pathOf(FmCurrentFileName); }

// What both writers ask before they write: room on the drive, reported first as for every save, then a drive other
// than the internal disk, which has no room for segments. False with the error's flag raised.
bool WriterMayStart() {
    if (Fm_CheckFreeSpace(SaveRoomNeeded)) return false;
    if (!Fm_OnInternalDisk(FmCurrentFolder)) return true;
    FileErrorFlags.raise(FileError::NeedsOtherDrive);
    return false;
}

// The range of the analog save source into the current file, in the form given.
Outcome Save_WriteChannelSegments(CsvForm form) {
    if (!WriterMayStart()) return Outcome::FileFailed;
    const int channel = SaveRecallSettings.segmentSaveSource;
    const std::string path = CurrentFilePath();
    WaveformHeader header;
    Save_CaptureChannelHeader(channel, header);
    const CsvLines lines = Save_CsvLines(header, form, ",");
    std::optional<platform::OutputFile> file = platform::OutputFile::create(path);
    if (!file) {
        Fm_RaiseFileError(path, FileError::Open);
        return Outcome::FileFailed;
    }
    for (int segment = Start(); segment <= End(); ++segment) {
        const auto codes = LoadSegment(channel, segment);
        if (!codes) return Outcome::Incomplete;  // the file keeps its old contents
        if (segment == Start() && !file->write(Header(header, form, static_cast<int>(codes->size())))) break;
        // A segment without a time is written at 0 s.
        float stamp = 0;
        SegmentedState_GetTimeStamp(AcqSegState, segment - 1, stamp);
        if (!file->write(Seg_SegmentLines(header, lines, Filtered(channel, *codes), segment, stamp))) break;
        Msg_ShowProgress((segment - Start() + 1) * 1000 / (End() - Start() + 1));
    }
    if (file->commit()) return Outcome::Saved;
    Fm_RaiseFileError(path, FileError::Write);
    return Outcome::FileFailed;
}

// The segments of the digital channels carry their own times, but an analog channel that was on paced the capture.
const SegmentedState& DigitalStampState() {
    return Acq_ShownChannels() & AllChannelsMask ? AcqSegState : AcqDigitalSegState;
}

// The range of the digital save source into the current file, in the Detail form only, read from the module where
// each segment's load places it.
Outcome Save_WriteDigitalSegments() {
    if (!WriterMayStart()) return Outcome::FileFailed;
    const int channel = SaveRecallSettings.segmentSaveSource - SegmentSaveFirstDigital;
    const std::string path = CurrentFilePath();
    std::optional<platform::OutputFile> file = platform::OutputFile::create(path);
    if (!file) {
        Fm_RaiseFileError(path, FileError::Open);
        return Outcome::FileFailed;
    }
    const auto load = [](int segment) -> std::optional<double> {
        if (!LoadSegmentWhenReady(segment, 0) || AcqSegmentLoadRecord.record == nullptr) return std::nullopt;
        float stamp = 0;
        SegmentedState_GetTimeStamp(DigitalStampState(), segment - 1, stamp);
        return stamp;
    };
    const auto append = [&file](std::string_view text, int permille) {
        if (permille != NoProgress) Msg_ShowProgress(permille);
        return file->write(text);
    };
    switch (::Save_WriteDigitalSegments(channel, Start(), End(), load, append)) {
    case DigitalSegmentsOutcome::Incomplete: return Outcome::Incomplete;  // the file keeps its old contents
    case DigitalSegmentsOutcome::SinkFailed: break;
    case DigitalSegmentsOutcome::Saved:
        if (file->commit()) return Outcome::Saved;
        break;
    }
    Fm_RaiseFileError(path, FileError::Write);
    return Outcome::FileFailed;
}

}  // namespace

void Seg_SelectSaveBound(SaveBound bound) {
    // A remote command leaves the knob of any other page where it is.
    if (MenuState.side != SideMenu::SaveSegmentsRange) return;
    Menu_SetKnobKey(static_cast<int>(bound));
    for (const SaveBound key : {SaveBound::Start, SaveBound::End}) Menu_RequestSideItemRedraw(static_cast<int>(key));
}

std::optional<SaveBound> Seg_KnobSaveBound() {
    if (MenuState.side != SideMenu::SaveSegmentsRange) return std::nullopt;
    const int key = Menu_KnobKey();
    if (key != static_cast<int>(SaveBound::Start) && key != static_cast<int>(SaveBound::End)) return std::nullopt;
    return static_cast<SaveBound>(key);
}

void Seg_SetSaveBoundPreset(SaveBound bound, bool upper) {
    if (bound == SaveBound::Start) {
        Start() = upper ? End() : 1;
    } else {
        End() = static_cast<std::uint16_t>(upper ? Captured() : Start());
    }
    KeepRange();
    for (const SaveBound key : {SaveBound::Start, SaveBound::End}) Menu_RequestSideItemRedraw(static_cast<int>(key));
}

void Seg_StepSaveBound(SaveBound bound, int steps) {
    Seg_SetSaveBound(bound, (bound == SaveBound::Start ? Start() : End()) + steps);
}

void Seg_SetSaveBound(SaveBound bound, int segment) {
    if (bound == SaveBound::Start) {
        Start() = static_cast<std::uint16_t>(std::clamp<int>(segment, 1, End()));
    } else {
        End() = static_cast<std::uint16_t>(std::clamp<int>(segment, Start(), Captured()));
    }
    KeepRange();
}

void Save_SegmentsAction() {
    const int source = SaveRecallSettings.segmentSaveSource;
    const int digital = source - SegmentSaveFirstDigital;
    if (digital >= 0) {
        if (!Hw_LaModulePresent() || digital >= La_ModuleModel() || !La_IsChannelShown(digital))
            return Msg_Show(Message::OpenSourceAndSaveAgain, Format("D%d", digital));
    } else if (source >= MaxChannels || !Channels[static_cast<std::size_t>(source)].display) {
        return Msg_Show(Message::OpenSourceAndSaveAgain, Format("CH%d", source + 1));
    }
    // The segments of a digital channel lie in the same memory as the analog ones, which a capture overwrites.
    if (Hor_IsRunning()) return Msg_Show(Message::SegmentsIncomplete);
    KeepRange();
    const std::string name = FmCurrentFileName = Fm_SuggestedName(SaveName::Csv);
    // Segments are saved as CSV only: the Detail form when it is chosen, else the Fast one. The segment save menu
    // turns an LSF choice into the Detail form as it opens, so the Fast form of LSF is left to remote saves.
    const CsvForm form =
        SaveRecallSettings.waveformFileType == WaveformFileType::DetailCsv ? CsvForm::Detail : CsvForm::Fast;
    Outcome outcome = Outcome::FileFailed;
    {
        const SaveBusyScope busy;
        Msg_SetParam(1, FmCurrentFolder.shownPathOf(name));
        Msg_SetBoxText(Message::SegmentsSaved, BoxMode::Progress);
        Msg_DrawBox();
        outcome = digital >= 0 ? Save_WriteDigitalSegments() : Save_WriteChannelSegments(form);
        Msg_CloseBox();
    }
    switch (outcome) {
    case Outcome::Saved:
        Msg_Show(Message::AllSegmentsSaved, FmCurrentFolder.shownPathOf(name));
        Fm_UpdateDefaultFileName(SaveName::Csv);
        Menu_RequestSideItemRedraw(FileNameKey);  // it shows the next name
        break;
    case Outcome::Incomplete: Msg_Show(Message::SegmentsIncomplete); break;
    case Outcome::FileFailed: Fm_ShowFileErrorMessage(); break;
    }
}
