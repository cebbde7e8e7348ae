#include "scope/remote/commands/waveform_transfer.h"

#include <array>
#include <cstring>
#include <ctime>
#include <mutex>

#include "base/byte_order.h"
#include "base/month_names.h"
#include "base/number_format.h"
#include "base/text.h"
#include "base/vector_clones.h"
#include "platform/board/registers.h"
#include "platform/clock.h"
#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/requests.h"
#include "scope/acq/sample_record.h"
#include "scope/display/label_names.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_control.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/rtc.h"
#include "scope/hw/streams.h"
#include "scope/hw/windows.h"
#include "scope/storage/system_info.h"
#include "scope/storage/waveform_keys.h"
#include "scope/trigger/trigger_level.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/scale.h"
#include "scope/vertical/scale_tables.h"

namespace {

// Samples read from acquisition memory at a time.
constexpr std::size_t PieceSamples = 64 * 1024;
constexpr int BytesPerSample = 2;

std::string Exponent(double value) { return Format("%.3E", value + 0.0); }

// A plain loop over the samples, so that the compiler packs a vector of them a step: each word is made, its bytes
// turned high first and stored whole. The ground line is limited first, far enough out that no sample less it leaves
// 32 bits.
template <class Sample>
DSO_VECTOR_CLONES void PackWords(std::span<const Sample> samples, int groundCode, std::span<char> out) {
    constexpr int GroundLimit = 1 << 20;
    const int ground = std::clamp(groundCode, -GroundLimit, GroundLimit);
    const std::size_t count = std::min(samples.size(), out.size() / BytesPerSample);
    const Sample* in = samples.data();
    char* bytes = out.data();
    for (std::size_t i = 0; i < count; ++i) {
        const auto word = static_cast<std::uint16_t>(std::clamp(in[i] - ground, INT16_MIN, INT16_MAX));
        const std::uint16_t highFirst = HighByteFirst(word);
        std::memcpy(bytes + BytesPerSample * i, &highFirst, sizeof highFirst);
    }
}

// The block of a record's samples, packed a piece at a time into room that stays in the cache and added to the reply
// from there: the reply's memory is written once, and never cleared first. Each piece may leave as soon as it is
// added, while the next is made, and the line may end with the last one, before the acquisition runs again. The block
// was reserved whole, so the reply does not move while it is sent.
template <class Sample, class ReadPiece>
void ReplyPackedBlock(RemoteInterface& remote, std::size_t length, int groundCode, ReadPiece read) {
    static std::array<char, BytesPerSample * PieceSamples> packed;
    Scpi_BeginBlock(remote, length * BytesPerSample);
    for (std::size_t done = 0; done < length;) {
        const std::size_t count = std::min(PieceSamples, length - done);
        PackWords<Sample>(read(done, count), groundCode, packed);
        Scpi_Reply(remote, std::string_view(packed.data(), BytesPerSample * count));
        done += count;
        done < length ? Scpi_ReleaseReplySoFar(remote) : Scpi_ReleaseWholeReply(remote);
    }
}

std::string ClockText() {
    std::tm now{};
    Hw_ReadRtc(now);
    return Format("%.2d-%s-%.2d %.2d:%.2d:%.2d", now.tm_mday, std::string(MonthAbbreviation(now.tm_mon)).c_str(),
                  (now.tm_year + 1900) % 100, now.tm_hour, now.tm_min, now.tm_sec);
}

// The published record, for lengths that the readout holds whole.
TransferHeader DescribePublished(int channel, const SampleRecord& record, const DisplayRecord& display) {
    return {.channel = channel,
            .shown = Channels[channel].display != 0,
            .length = record.recordLength,
            .triggerSample = display.triggerSample,
            .triggerFraction = display.triggerFraction,
            .voltsPerDiv = Acq_RecordVoltsPerDiv(record),
            .probeFactor = ProbeFactor[std::min<int>(record.probeIndex, ProbeIndexCount - 1)],
            .probeType = record.unitIndex,
            .position = record.position,
            .timebaseIndex = record.timebaseIndex,
            .samplePeriod = record.sampleRate > 0 ? 1.0 / record.sampleRate : 0,
            .interpolation = display.interpolationClass};
}

// The valid samples of a roll record are at the end of its buffer.
std::span<const Code> ValidSamples(const SampleRecord& record) {
    const std::size_t start = record.layoutCode == AcqLayout::Roll ? AcqRecordPoints : 0;
    const std::size_t first = start >= static_cast<std::size_t>(record.recordLength) ? start - record.recordLength : 0;
    return std::span<const Code>(record.samples).subspan(first, record.recordLength);
}

// The acquisition publishes its records a few times a second, and at once after a single shot: a record that was
// taken before the command came is waited for.
void AwaitPublication(int channel) {
    constexpr platform::Duration Limit = 2s;
    const int taken = AcqDisplayRecords[channel].updateCount;
    platform::WaitFor("the published record", Limit, [&] {
        AcqNewData = true;
        const std::scoped_lock lock(AcqSampleMutex);
        const SampleRecord& record = AcqSampleRecords[channel];
        return record.recordLength > 0 && record.sequence != 0 && record.sequence - taken >= 0;
    });
}

void SendPublished(RemoteInterface& remote, int channel) {
    AwaitPublication(channel);
    const std::scoped_lock lock(AcqSampleMutex);
    const SampleRecord& record = AcqSampleRecords[channel];
    if (record.sequence == 0 || record.recordLength <= 0) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    TransferHeader header = DescribePublished(channel, record, AcqDisplayRecords[channel]);
    header.label = std::string(AnalogLabelTable[LabelIndexOf(ChannelSource(channel))].text());
    header.triggerLevel = Trig_LevelText(Trigger.source);
    header.horizontalPosition =
        MainTimebase.position * (NanosecondsPerDivision(header.timebaseIndex) * 1e-9) / PointsPerDivision;
    if (WaveformHeaderFlag) Scpi_Reply(remote, ScpiCmd_BuildWaveformHeader(header));
    const auto samples = ValidSamples(record);
    ReplyPackedBlock<Code>(remote, samples.size(), GroundCode(record.position),
                           [samples](std::size_t first, std::size_t count) { return samples.subspan(first, count); });
}

// The longest record does not fit the readout, so it comes from acquisition memory, a piece at a time.
void SendFromMemory(RemoteInterface& remote, int channel) {
    const DisplayRecord& display = AcqDisplayRecords[channel];
    const SegmentRecord segment = display.readout;
    const StreamObject& stream = Hw_GetStreamObject(display.column);
    const int length = RecordPoints(RecordLength::Points10M);
    if (!display.hasData() || stream.recordLength < length) return Scpi_SetError(remote, ScpiError::SettingsConflict);

    const int blocks = stream.recordLength / static_cast<int>(fpga::BlockSize);
    // A record that does not describe a segment of this stream is not read at all.
    const std::int64_t segmentEnd = (std::int64_t{segment.base} / blocks + 1) * stream.recordLength;
    if (segment.base < 0 || segmentEnd > platform::acq_memory::BankSize)
        return Scpi_SetError(remote, ScpiError::SettingsConflict);
    RingRead ring{.bank = channel,
                  .segment = segment.base / blocks,
                  .segmentSize = stream.recordLength,
                  .start = segment.readoutStart};
    TransferHeader header{
        .channel = channel,
        .shown = Channels[channel].display != 0,
        .length = length,
        .triggerSample = (segment.triggerAddress - segment.readoutStart + stream.recordLength) % stream.recordLength,
        .triggerFraction = segment.triggerFraction,
        .voltsPerDiv = Chan_GetVoltsPerDiv(ChannelSource(channel)),
        .probeFactor = ProbeFactor[Channels[channel].probeIndex],
        .probeType = static_cast<int>(Channels[channel].probeType),
        .position = display.position,
        .timebaseIndex = display.timebaseIndex,
        .samplePeriod = display.sampleRate > 0 ? 1.0 / display.sampleRate : 0,
        .interpolation = display.interpolationClass};
    header.label = std::string(AnalogLabelTable[LabelIndexOf(ChannelSource(channel))].text());
    header.triggerLevel = Trig_LevelText(Trigger.source);
    header.horizontalPosition =
        MainTimebase.position * (NanosecondsPerDivision(header.timebaseIndex) * 1e-9) / PointsPerDivision;
    if (WaveformHeaderFlag) Scpi_Reply(remote, ScpiCmd_BuildWaveformHeader(header));

    static std::array<std::uint8_t, PieceSamples> piece;
    const AcqMemoryHold hold;
    ReplyPackedBlock<std::uint8_t>(remote, static_cast<std::size_t>(length), GroundCode(display.position),
                                   [&](std::size_t, std::size_t count) {
                                       const auto samples = std::span(piece).first(count);
                                       Hw_ReadAcqRing(samples, ring);
                                       ring.start = static_cast<int>((ring.start + count) % ring.segmentSize);
                                       return std::span<const std::uint8_t>(samples);
                                   });
}

}  // namespace

std::string ScpiCmd_BuildWaveformHeader(const TransferHeader& h) {
    const double secondsPerDiv = static_cast<double>(NanosecondsPerDivision(h.timebaseIndex)) * 1e-9;
    std::string text;
    const auto field = [&text](std::string_view key, std::string_view value) {
        Save_AppendHeaderField(text, key, value);
    };
    field("Format,", WaveformFormatTag);
    field("Display,", h.shown ? "1" : "0");
    field("Memory Length,", std::to_string(h.length));
    field("IntpDistance,", std::to_string(h.triggerFraction));
    field("Trigger Address,", std::to_string(h.triggerSample));
    field("Trigger Level,", Fmt_SiTextToExponent(h.triggerLevel));
    field("Source,", Format("CH%d", h.channel + 1));
    field("Vertical Units,", h.probeType == static_cast<int>(ProbeType::Current) ? "A" : "V");
    field("Vertical Units Div,", "0");
    field("Vertical Units Extend Div,", std::to_string(h.probeType));
    field("Label,", h.label.empty() ? " " : h.label);
    field("Probe Type,", std::to_string(h.probeType));
    field("Probe Ratio,", Exponent(h.probeFactor));
    field("Vertical Scale,", Exponent(h.voltsPerDiv));
    field("Vertical Position,", Exponent(h.position * h.voltsPerDiv / CodesPerDivision));
    field("Horizontal Units,", "S");
    field("Horizontal Scale,", Exponent(secondsPerDiv));
    field("Horizontal Position,", Exponent(h.horizontalPosition));
    field("Horizontal Mode,", "Main");
    field("SincET Mode,", Save_SincModeText(h.interpolation));
    field("Sampling Period,", Exponent(h.samplePeriod));
    field("Horizontal Old Scale,", Exponent(secondsPerDiv));
    field("Horizontal Old Position,", Exponent(h.horizontalPosition));
    field("Firmware,", FirmwareVersionText);
    field("Time,", ClockText());
    return text + "Waveform Data;\n";
}

void ScpiCmd_PackSamples(std::span<const Code> samples, int groundCode, std::span<char> out) {
    PackWords(samples, groundCode, out);
}

void ScpiCmd_PackRawSamples(std::span<const std::uint8_t> samples, int groundCode, std::span<char> out) {
    PackWords(samples, groundCode, out);
}

void ScpiCmd_SendChannelMemory(RemoteInterface& remote, int channel) {
    if (!Channels[channel].display) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    if (Acquire.recordLength != RecordLength::Points10M) return SendPublished(remote, channel);
    // A running acquisition would overwrite the record while it is read. Just after a change of the record length
    // the first long record may still be on its way.
    const bool wasRunning = Hor_IsRunning();
    if (wasRunning) {
        constexpr platform::Duration Limit = 3s;
        const DisplayRecord& display = AcqDisplayRecords[channel];
        platform::WaitFor("a record of 10M points", Limit, [&] {
            return display.hasData() && display.lengthIndex == static_cast<int>(RecordLength::Points10M);
        });
    }
    if (wasRunning) {
        QuietStopFlag = true;
        Hor_RunStop(RunRequest::Stop);
    }
    SendFromMemory(remote, channel);
    if (wasRunning) {
        QuietStopFlag = true;
        Hor_RunStop(RunRequest::Run);
    }
}
