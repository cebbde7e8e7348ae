#include "scope/search/segment_save.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/number_format.h"
#include "base/text.h"
#include "platform/files.h"
#include "scope/acq/raisers.h"
#include "scope/acq/requests.h"
#include "scope/acq/sample_record.h"
#include "scope/acq/segmented_state.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/readout.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/save_settings.h"
#include "scope/ui/message_box.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/scale.h"

namespace {

std::uint16_t& Start() { return SaveRecallSettings.segmentSaveStart; }
std::uint16_t& End() { return SaveRecallSettings.segmentSaveEnd; }
int Captured() { return std::max<int>(SegmentSettings.captured, 1); }

void KeepRange() {
    End() = static_cast<std::uint16_t>(std::clamp<int>(End(), 1, Captured()));
    Start() = static_cast<std::uint16_t>(std::clamp<int>(Start(), 1, End()));
}

// What a segment of a channel needs to become volts and seconds.
struct ChannelScale {
    int channel;
    int zeroCode;
    double voltsPerCode;
    double samplePeriod;  // s
};

ChannelScale ScaleOf(int channel) {
    const ChannelSettings& settings = Channels[static_cast<std::size_t>(channel)];
    const float rate = AcqSampleRecords[static_cast<std::size_t>(channel)].sampleRate;
    return {channel, GroundCode(settings.position), Chan_InputVoltsPerDiv(settings) / double{CodesPerDivision},
            rate > 0 ? 1.0 / rate : 0};
}

std::string Header(const ChannelScale& scale, int points) {
    std::string text;
    const auto line = [&](const char* key, const std::string& value) {
        text += Format("%s,%s,\r\n", key, value.c_str());
    };
    line("Format", "1.0B");
    line("Memory Length", std::to_string(points * (End() - Start() + 1)));
    line("Source", Format("CH%d", scale.channel + 1));
    line("Vertical Units", "V");
    line("Vertical Scale", Format("%.3e", scale.voltsPerCode * CodesPerDivision));
    line("Horizontal Units", "S");
    line("Sampling Period", Format("%.3e", scale.samplePeriod));
    line("Segments", Format("%d-%d", Start(), End()));
    line("Mode", "Detail");
    text += "Waveform Data,\r\n";
    return text;
}

// One line a point: its time (from the segment's time stamp, the trigger in the middle), its volts, and on the first
// line the segment's number.
std::string SegmentLines(const ChannelScale& scale, std::span<const std::uint8_t> codes, int segment) {
    const double stamp = SegmentedState_GetTimeStamp(AcqSegState, segment - 1).value_or(0.0f);
    const double first = stamp - static_cast<double>(codes.size() / 2) * scale.samplePeriod;
    std::string text;
    for (std::size_t j = 0; j < codes.size(); ++j) {
        text += Format("%.6e,%.2e,", first + static_cast<double>(j) * scale.samplePeriod,
                       (codes[j] - scale.zeroCode) * scale.voltsPerCode);
        if (j == 0) text += Format("%d,", segment);
        text += "\r\n";
    }
    return text;
}

// Has the acquisition thread read one stored segment into the readout buffer.
std::optional<std::span<const std::uint8_t>> LoadSegment(int channel, int segment) {
    Hw_RequestSegmentLoad(SegmentLoad::Samples, segment - 1, 1u << channel);
    Acq_RestartAndWait();
    const SegmentCursor& cursor = AcqSegmentLoadRecord;
    if (cursor.busy || cursor.destination == nullptr) return std::nullopt;
    const ReadoutBuffer& buffer = *cursor.destination;
    const auto data = buffer.data[static_cast<std::size_t>(channel)];
    if (buffer.length <= 0 || static_cast<std::size_t>(buffer.length) > data.size()) return std::nullopt;
    return std::span<const std::uint8_t>(data.first(static_cast<std::size_t>(buffer.length)));
}

enum class Outcome { Saved, Incomplete, FileFailed };

Outcome Write(const std::string& path, int channel) {
    const ChannelScale scale = ScaleOf(channel);
    std::optional<platform::OutputFile> file = platform::OutputFile::create(path);
    if (!file) {
        Fm_RaiseFileError(path, FileError::Open);
        return Outcome::FileFailed;
    }
    for (int segment = Start(); segment <= End(); ++segment) {
        const auto codes = LoadSegment(channel, segment);
        if (!codes) return Outcome::Incomplete;  // the file keeps its old contents
        if (segment == Start() && !file->write(Header(scale, static_cast<int>(codes->size())))) break;
        if (!file->write(SegmentLines(scale, *codes, segment))) break;
        Msg_ShowProgress((segment - Start() + 1) * 1000 / (End() - Start() + 1));
    }
    if (file->commit()) return Outcome::Saved;
    Fm_RaiseFileError(path, FileError::Write);
    return Outcome::FileFailed;
}

}  // namespace

void Seg_SelectSaveBound(SaveBound bound) { SegmentSaveBound = bound; }

void Seg_SetSaveBoundPreset(bool upper) {
    if (SegmentSaveBound == SaveBound::Start) {
        Start() = upper ? End() : 1;
    } else {
        End() = static_cast<std::uint16_t>(upper ? Captured() : Start());
    }
    KeepRange();
}

void Seg_StepSaveBound(int steps) {
    const SaveBound bound = SegmentSaveBound;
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
    const int channel = SaveRecallSettings.segmentSaveSource;
    if (channel < 0 || channel >= MaxChannels || !Channels[static_cast<std::size_t>(channel)].display)
        return Msg_Show(Message::OpenSourceAndSaveAgain, Format("CH%d", channel + 1));
    if (Hor_IsRunning()) return Msg_Show(Message::SegmentsIncomplete);
    if (FmCurrentFolder.drive == Drive::Disk) {
        FileErrorFlags.raise(FileError::NeedsOtherDrive);
        Fm_ShowFileErrorMessage();
        return;
    }
    KeepRange();
    const std::string name = Fm_SuggestedName(SaveName::Csv);
    const std::string path = FmCurrentFolder.pathOf(name);
    switch (Write(path, channel)) {
    case Outcome::Saved:
        Msg_Show(Message::AllSegmentsSaved, FmCurrentFolder.shownPathOf(name));
        Fm_UpdateDefaultFileName(SaveName::Csv);
        break;
    case Outcome::Incomplete: Msg_Show(Message::SegmentsIncomplete); break;
    case Outcome::FileFailed: Fm_ShowFileErrorMessage(); break;
    }
}
