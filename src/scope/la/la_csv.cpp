// The digital record as comma-separated text: the Detail form of one channel, a time and a level a line, and the Fast
// form of all channels, the word of each sample a line.
#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "base/number_format.h"
#include "base/text.h"
#include "scope/acq/applied.h"
#include "scope/acq/engine_state.h"
#include "scope/display/label_names.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/position_text.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/presence.h"
#include "scope/hw/rtc.h"
#include "scope/hw/streams.h"
#include "scope/hw/windows.h"
#include "scope/la/la_layout.h"
#include "scope/la/la_record.h"
#include "scope/la/la_snapshot.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/all_waveforms.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/system_info.h"
#include "scope/storage/waveform_files.h"
#include "scope/storage/waveform_keys.h"

namespace {

enum class DigitalCsvForm : std::uint8_t { Detail, Fast };

constexpr int ShortRecord = 1000;
constexpr int SmallBlock = 100, LargeBlock = 1000, LongBlock = 10'000;
constexpr int Permille = 1000;
constexpr const char* LineEnd = "\r\n";

class Header {
public:
    void field(std::string_view key, std::string_view value) { Save_AppendCsvField(text_, key, value); }
    void empty() { text_ += LineEnd; }
    void bare(std::string_view key) { text_ += std::string(key) + LineEnd; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

void HorizontalFields(Header& header, bool roll, const DigitalTakenSettings& taken) {
    const double secondsPerDiv = static_cast<double>(NanosecondsPerDivision(taken.timebaseIndex)) * 1e-9;
    header.field("Horizontal Units,", "S");
    header.field("Horizontal Scale,", Format("%.3E", secondsPerDiv));
    // The position as the timebase panel shows it, in seconds with a prefix.
    header.field("Horizontal Position,", Hor_PointsTimeText(taken.position, taken.timebaseIndex));
    header.field("Horizontal Mode,", Save_DigitalModeText(roll, taken.displayMode));
}

// A channel's own name, or one blank for none.
std::string LabelOf(int channel) {
    const LabelRecord& label = DigitalLabelTable[static_cast<std::size_t>(channel)];
    return label.empty() ? std::string(" ") : std::string(label.text());
}

// A segment file names the threshold as the level its samples were taken at.
std::string DetailHeader(double samplePeriod, std::int64_t length, int channel, bool roll,
                         const DigitalTakenSettings& taken, std::string_view thresholdKey = "Threshold Used,") {
    Header header;
    header.field("Format,", WaveformFormatTag);
    header.field("Memory Length,", std::to_string(length));
    header.field(thresholdKey,
                 Fmt_SiTextToExponent(Format("%.2fV", taken.thresholds[static_cast<std::size_t>(channel)])));
    header.field("Source,", Format("D%d", channel));
    header.field("Label,", LabelOf(channel));
    header.empty();
    header.field("Vertical Units,", "V");
    header.empty();
    header.empty();
    HorizontalFields(header, roll, taken);
    header.field("Sampling Period,", Format("%.3E", samplePeriod));
    header.field("Firmware,", FirmwareVersionText);
    header.field("Time,", Hw_HeaderClockText());
    header.bare("Mode,Detail,");
    header.bare("Waveform Data,");
    return header.text();
}

std::string FastHeader(double samplePeriod, std::int64_t length, std::int64_t triggerSample, bool roll,
                       const DigitalTakenSettings& taken) {
    const int channels = LaChannelCount;
    Header header;
    header.field("Format,", WaveformFormatTag);
    std::string shown;
    for (int n = channels - 1; n >= 0; --n) shown += La_IsChannelShown(n) ? '1' : '0';
    header.field("Display,", shown);
    header.field("Memory Length,", std::to_string(length));
    header.field("IntpDistance,", "0");
    header.field("Trigger Address,", std::to_string(triggerSample));
    for (int pod = channels / 4 - 1; pod >= 0; --pod)
        header.field(Format("Threshold%d_%d,", 4 * pod, 4 * pod + 3),
                     Format("%.2fV", taken.thresholds[static_cast<std::size_t>(4 * pod)]));
    header.field("Vertical Units,", "V");
    for (int n = channels - 1; n >= 0; --n) header.field(Format("Label%d,", n), LabelOf(n));
    header.field("Firmware,", FirmwareVersionText);
    HorizontalFields(header, roll, taken);
    header.field("SincET Mode,", Save_SincModeText(DigitalSamplesClass));
    header.field("Sampling Period,", Format("%.3E", samplePeriod));
    header.field("Time,", Hw_HeaderClockText());
    header.bare("Mode,Fast,");
    header.bare("Waveform Data,");
    return header.text();
}

// The sample bit of each channel; -1 for one that the bit assignment leaves out, which reads 0. A stored record is read
// by the assignment it was taken with. The module orders the bits by the assignment in force, which is the identity
// unless a bus decodes a parallel bus, either bus: so the bit is always found through it, and not only when bus 1's
// type is parallel, which would read another channel's bit for a parallel bus 2 or a bus 1 that is not decoding.
std::array<int, MaxDigitalChannels> ChannelBits() {
    std::array<int, MaxDigitalChannels> bits{};
    for (int n = 0; n < MaxDigitalChannels; ++n) bits[n] = La_RecordBitOfChannel(n);
    return bits;
}

// The lines of the points of a record that has `length` of them, taken a block at a time: `words` gives the samples of
// the points from `first` on, as many as the span it is given holds. The first `missing` points, of a roll record not
// yet full, read "Null". A Detail line's time counts from the record's middle, `origin` seconds from the file's zero.
struct DigitalLines {
    DigitalCsvForm form = DigitalCsvForm::Detail;
    int channel = 0;
    std::int64_t length = 0, missing = 0;
    int block = LargeBlock;
    double samplePeriod = 0, origin = 0;
    std::int64_t half = 0;  // points before the middle
};

using BlockReader = std::function<void(std::int64_t first, std::span<std::uint16_t> words)>;

// Every point is written: a record that is no whole number of blocks ends with a shorter one. `progress` turns the
// points written so far into the permille that the sink is given, or NoProgress where the bar stays.
bool WriteLines(const DigitalLines& lines, const BlockReader& words, const DigitalCsvSink& sink,
                const std::function<int(std::int64_t done)>& progress) {
    const bool fast = lines.form == DigitalCsvForm::Fast;
    const std::array<int, MaxDigitalChannels> bits = ChannelBits();
    const auto level = [&bits](std::uint16_t word, int channel) {
        return bits[channel] < 0 ? 0u : static_cast<unsigned>(word >> bits[channel] & 1);
    };
    const double half = static_cast<float>(lines.half) * static_cast<float>(lines.samplePeriod);
    std::vector<std::uint16_t> block(static_cast<std::size_t>(lines.block));
    std::string text;
    for (std::int64_t first = 0; first < lines.length; first += lines.block) {
        const std::int64_t end = std::min<std::int64_t>(first + lines.block, lines.length);
        const std::int64_t taken = std::max(first, lines.missing);
        const auto count = static_cast<std::size_t>(std::max<std::int64_t>(end - taken, 0));
        if (count > 0) words(taken - lines.missing, std::span(block).first(count));
        text.clear();
        for (std::int64_t k = first; k < end; ++k) {
            const std::string time =
                fast ? std::string{}
                     : Format("%.6e,", lines.origin + static_cast<double>(k) * lines.samplePeriod - half);
            if (k < lines.missing) {
                text += time + "Null," + LineEnd;
                continue;
            }
            const std::uint16_t word = block[static_cast<std::size_t>(k - taken)];
            if (fast) {
                unsigned ordered = 0;
                for (int n = 0; n < LaChannelCount; ++n) ordered |= level(word, n) << n;
                text += Format("0x%x,%s", ordered, LineEnd);
            } else {
                text += time + Format("%u,%s", level(word, lines.channel), LineEnd);
            }
        }
        if (!sink(text, progress(end))) return false;
    }
    return true;
}

// The bar of a file of one record moves every tenth of its blocks, by the blocks written before.
std::function<int(std::int64_t)> ProgressByBlocks(const DigitalLines& lines) {
    const auto blocks = static_cast<int>((lines.length + lines.block - 1) / lines.block);
    return [blocks, block = lines.block](std::int64_t done) {
        return Save_CsvChunkProgress(static_cast<int>((done - 1) / block), blocks);
    };
}

// The sample period that a digital file states and counts its times by: the single-precision period of the file's
// header.
double FilePeriod(double samplePeriod) { return static_cast<float>(samplePeriod); }

bool WriteDigitalCsv(int channel, DigitalCsvForm form, const DigitalCsvSink& sink) {
    const DigitalSaveSnapshot& saved = La_GetSaveSnapshot();
    const double period = FilePeriod(saved.samplePeriod);
    // In roll mode the whole record, of which the points acquired so far fill the end.
    const auto length = static_cast<int>(saved.length);
    const bool fast = form == DigitalCsvForm::Fast;
    if (!sink(fast ? FastHeader(period, length, saved.triggerSample, saved.roll, saved.taken)
                   : DetailHeader(period, length, channel, saved.roll, saved.taken),
              0))
        return false;
    const DigitalLines lines{.form = form,
                             .channel = channel,
                             .length = length,
                             .missing = length - static_cast<int>(saved.samples.size()),
                             .block = length > ShortRecord ? LargeBlock : SmallBlock,
                             .samplePeriod = period,
                             .half = length / 2};
    return WriteLines(
        lines,
        [&saved](std::int64_t first, std::span<std::uint16_t> words) {
            std::copy_n(saved.samples.begin() + first, words.size(), words.begin());
        },
        sink, ProgressByBlocks(lines));
}

// The newest record in capture memory, read whole at the rate it was taken, from the module in blocks. The record is
// centred on its trigger as the analog channels' long record is.
bool WriteDigitalCsvLong(int channel, DigitalCsvForm form, const DigitalCsvSink& sink) {
    // Ten million lines have no room on the internal disk, whichever form they take.
    if (Fm_OnInternalDisk(FmCurrentFolder)) {
        FileErrorFlags.raise(FileError::NeedsOtherDrive);
        return false;
    }
    const int points = RecordPoints(RecordLength::Points10M);
    std::optional<LongDigitalRecord> record = La_NewestLongRecord(points);
    if (!record) return false;
    const DigitalTakenSettings taken = La_TakenSettings();
    const bool fast = form == DigitalCsvForm::Fast;
    // The Detail file times its lines by the memory's own rate; the Fast file states the snapshot's period and
    // trigger address, as the short Fast file does.
    const DigitalSaveSnapshot& saved = La_GetSaveSnapshot();
    const double period = FilePeriod(fast ? saved.samplePeriod : record->samplePeriod);
    if (!sink(fast ? FastHeader(period, points, saved.triggerSample, record->roll, taken)
                   : DetailHeader(period, points, channel, record->roll, taken),
              0))
        return false;
    const DigitalLines lines{.form = form,
                             .channel = channel,
                             .length = points,
                             .missing = points - std::clamp(record->acquired, 0, points),
                             .block = LongBlock,
                             .samplePeriod = period,
                             .half = points / 2};
    return WriteLines(
        lines, [&record](std::int64_t, std::span<std::uint16_t> words) { La_ReadDataBlock(record->from, words); }, sink,
        ProgressByBlocks(lines));
}

}  // namespace

std::optional<LongDigitalRecord> La_NewestLongRecord(int points) {
    // The digital channels may be all that is shown: the stream and rate are the acquisition's.
    const float rate = AcqSourceHorizontal[0].sampleRate;
    const int column = AcqCtrlImages.appliedColumn;
    if (rate <= 0 || points <= 0) return std::nullopt;
    const StreamObject& stream = Hw_GetStreamObject(column);
    const SegmentRecord* newest = Hw_LoadSegmentInfo(column, Hw_GetStreamFirstSegment(column));
    if (!newest || stream.recordLength <= 0) return std::nullopt;
    // The samples are read one after the other from capture memory, at the rate they were taken.
    LongDigitalRecord record{.from = {.base = std::int64_t{newest->base} * fpga::BlockSize,
                                      .ring = stream.recordLength,
                                      .offset = Hw_WrapAddress(stream, newest->triggerAddress - points / 2 + 1),
                                      .step = 1},
                             .points = points,
                             .acquired = points,
                             .trigger = points / 2,
                             .samplePeriod = 1.0 / static_cast<double>(rate)};
    if (MainTimebase.roll) {
        record.roll = true;
        // The roll's record is the samples taken since it started, the newest last.
        const std::int64_t taken = std::int64_t{newest->length} * std::max<int>(newest->step, 1);
        record.acquired = static_cast<int>(std::min<std::int64_t>(taken, points));
        const std::int64_t end = std::int64_t{newest->readoutStart} + taken;
        record.from.offset = Hw_WrapAddress(stream, static_cast<int>(end - record.acquired));
    }
    return record;
}

bool Save_WriteDigitalCsvDetail(int channel, const DigitalCsvSink& sink) {
    return WriteDigitalCsv(channel, DigitalCsvForm::Detail, sink);
}

bool Save_WriteDigitalCsvFast(const DigitalCsvSink& sink) { return WriteDigitalCsv(0, DigitalCsvForm::Fast, sink); }

bool Save_WriteDigitalCsvDetailLong(int channel, const DigitalCsvSink& sink) {
    return WriteDigitalCsvLong(channel, DigitalCsvForm::Detail, sink);
}

bool Save_WriteDigitalCsvFastLong(const DigitalCsvSink& sink) {
    return WriteDigitalCsvLong(0, DigitalCsvForm::Fast, sink);
}

// One Detail file of the segments' samples one after the other, each segment's time axis from its own time stamp.
DigitalSegmentsOutcome Save_WriteDigitalSegments(int channel, int first, int last, const DigitalSegmentLoader& load,
                                                 const DigitalCsvSink& sink) {
    const int segments = last - first + 1;
    const float rate = AcqSourceHorizontal[0].sampleRate;
    // The header describes the stored acquisition that the segments belong to.
    La_CopySnapshot();
    const DigitalSaveSnapshot& saved = LaSaveSnapshot;
    std::vector<std::uint16_t> samples;
    for (int segment = first; segment <= last; ++segment) {
        const std::optional<double> stamp = load(segment);
        int points = 0;
        const std::optional<ModuleReadout> placed = La_PlacedReadout(&points);
        if (!stamp || !placed || points <= 0 || rate <= 0) return DigitalSegmentsOutcome::Incomplete;
        const double samplePeriod = placed->step / static_cast<double>(rate);
        if (segment == first && !sink(DetailHeader(samplePeriod, std::int64_t{segments} * points, channel, false,
                                                   saved.taken, "Trigger Level,"),
                                      0))
            return DigitalSegmentsOutcome::SinkFailed;
        // The middle of a segment of whole thousands lies on its time stamp; a shorter one starts there.
        const DigitalLines lines{.form = DigitalCsvForm::Detail,
                                 .channel = channel,
                                 .length = points,
                                 .block = points > ShortRecord ? LargeBlock : SmallBlock,
                                 .samplePeriod = samplePeriod,
                                 .origin = *stamp,
                                 .half = points / ShortRecord * (ShortRecord / 2)};
        // The whole segment in one read of the module's memory, then written a block at a time.
        ModuleReadout from = *placed;
        samples.resize(static_cast<std::size_t>(points));
        La_ReadDataBlock(from, samples);
        // The progress counts whole segments, as the analog channels' segment save does.
        const int done = segment - first;
        const bool written = WriteLines(
            lines,
            [&samples](std::int64_t start, std::span<std::uint16_t> words) {
                std::copy_n(samples.begin() + start, words.size(), words.begin());
            },
            sink, [&](std::int64_t end) { return end >= points ? Permille * (done + 1) / segments : NoProgress; });
        if (!written) return DigitalSegmentsOutcome::SinkFailed;
    }
    return DigitalSegmentsOutcome::Saved;
}
