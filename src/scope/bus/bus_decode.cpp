#include "scope/bus/bus_decode.h"

#include <algorithm>
#include <atomic>

#include "scope/acq/applied.h"
#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/overview.h"
#include "scope/acq/status.h"
#include "scope/bus/bus_decoders.h"
#include "scope/bus/bus_search.h"
#include "scope/bus/decoder_import.h"
#include "scope/bus/event_table.h"
#include "scope/core/model.h"
#include "scope/core/sample_snapshot.h"
#include "scope/core/search_request.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/presence.h"
#include "scope/hw/readout.h"
#include "scope/la/la_record.h"
#include "scope/search/search.h"
#include "scope/search/search_settings.h"
#include "scope/storage/setup/bus_conditions.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu.h"
#include "scope/vertical/channel_settings.h"

namespace {

constexpr int LowestThreshold = 28;
constexpr int HighestThreshold = 228;
constexpr int MaxDataBitsCode = 4;  // five data bits
constexpr int NineDataBits = 9;
constexpr int DigitalLineBase = static_cast<int>(BusLine::D0);
constexpr int SwitchableDigitalBase = static_cast<int>(OptionalBusLine::D0);
constexpr int DigitalChannels = 16;

std::atomic<bool> StoppedDecodeWanted{false};
// Each channel's position when the record was stopped, by which its threshold code is read.
std::array<std::int32_t, MaxChannels> LatchedPositions{};

// The edges of the four lines a protocol may use, reused from pass to pass.
std::array<LineEdges, 4> WorkLines;
BusDecodeResult WorkResult;
// The logic analyzer's record of the pass, copied out under its lock.
std::vector<std::uint16_t> DigitalWords;
std::uint32_t DecodedDigitalSequence = 0;

// The edges of source code `code` of `kind`: an analog channel 0..3, or a digital channel from `digitalBase` on.
const LineEdges* Extract(const BusSampleSource& source, BusSourceKind kind, int code, int digitalBase, int slot) {
    LineEdges& line = WorkLines[static_cast<std::size_t>(slot)];
    if (kind == BusSourceKind::Digital) {
        const int bit = code - digitalBase;
        if (bit < 0 || bit >= DigitalChannels || source.digital.empty()) return nullptr;
        Bus_DigitalEdges(source.digital, La_BitOfChannel(bit), line);
        return &line;
    }
    if (code < 0 || code >= MaxChannels) return nullptr;
    const auto channel = static_cast<std::size_t>(code);
    if (!source.held[channel].empty()) {
        Bus_AnalogEdges(source.held[channel], source.threshold[channel], line);
    } else if (!source.live[channel].empty()) {
        const std::span<const std::int16_t> samples = source.live[channel];
        const auto first =
            std::min<std::size_t>(static_cast<std::size_t>(std::max(source.first[channel], 0)), samples.size() - 1);
        Bus_AnalogEdges(samples.subspan(first), source.threshold[channel], line);
        Bus_DelayEdges(line, static_cast<int>(first));
    } else {
        return nullptr;
    }
    return &line;
}

const LineEdges* Required(const BusSampleSource& source, BusSourceKind kind, BusLine line, int slot) {
    const int code = static_cast<int>(line);
    return Extract(source, kind, code, DigitalLineBase, slot);
}

const LineEdges* Switchable(const BusSampleSource& source, BusSourceKind kind, OptionalBusLine line, int slot) {
    const int code = static_cast<int>(line);
    if (line == OptionalBusLine::Off) return nullptr;
    return kind == BusSourceKind::Digital ? Extract(source, kind, code, SwitchableDigitalBase, slot)
                                          : Extract(source, kind, code - 1, 0, slot);
}

double SamplesPerBit(const BusSampleSource& source, std::int32_t bitRate) {
    return bitRate > 0 ? source.sampleRate / bitRate : 0;
}

void DecodeUart(std::size_t b, const BusSampleSource& source, BusSourceKind kind, BusDecodeResult& result) {
    const BusUartRecord& uart = BusUartParams;
    const UartDecodeSettings settings{
        .samplesPerBit = SamplesPerBit(source, uart.bitRate[b]),
        .idleHigh = uart.inverted[b] != 0,
        .dataBits = NineDataBits - std::min<int>(uart.dataBitsCode[b], MaxDataBitsCode),
        .parity = static_cast<UartParity>(std::min<int>(uart.parity[b], 2)),
        .packetView = uart.packetView[b] != 0,
        .endCharacter = Bus_UartEndCharacter(uart.endCharacterChoice[b]),
    };
    const LineEdges* tx = Switchable(source, kind, uart.tx[b], 0);
    const LineEdges* rx = Switchable(source, kind, uart.rx[b], 1);
    if (settings.samplesPerBit < 1 || (!tx && !rx)) return;
    Bus_DecodeUart(tx, rx, settings, result, uart.tx[b] != OptionalBusLine::Off);
}

// The channel of a source code, so that a source chosen for two lines is found in either kind.
int ChannelOf(BusLine line) { return static_cast<int>(line); }
int ChannelOf(OptionalBusLine line) { return static_cast<int>(line) - 1; }

void DecodeI2c(std::size_t b, const BusSampleSource& source, BusSourceKind kind, BusDecodeResult& result) {
    // SDA and SCL on one source carry no transfer.
    if (BusI2cParams.scl[b] == BusI2cParams.sda[b]) return;
    const LineEdges* scl = Required(source, kind, BusI2cParams.scl[b], 0);
    const LineEdges* sda = Required(source, kind, BusI2cParams.sda[b], 1);
    if (scl && sda) Bus_DecodeI2c(*scl, *sda, result, BusI2cParams.addressExcludesRw[b] != 0);
}

void DecodeSpi(std::size_t b, const BusSampleSource& source, BusSourceKind kind, BusDecodeResult& result) {
    const BusSpiRecord& spi = BusSpiParams;
    // The two-channel model has too few analog channels for the bus's lines.
    if (kind == BusSourceKind::Analog && !Sys_IsFourChannelModel()) return;
    // Select and clock must each have a source of their own; MOSI and MISO may share one.
    const int select = ChannelOf(spi.ss[b]), clock = ChannelOf(spi.sclk[b]);
    const std::array<OptionalBusLine, 2> data{spi.mosi[b], spi.miso[b]};
    const bool shared = std::any_of(data.begin(), data.end(), [&](OptionalBusLine line) {
        return line != OptionalBusLine::Off && (ChannelOf(line) == select || ChannelOf(line) == clock);
    });
    if (select == clock || shared) return;
    const LineEdges* sclk = Required(source, kind, spi.sclk[b], 0);
    const LineEdges* ss = Required(source, kind, spi.ss[b], 1);
    const LineEdges* mosi = Switchable(source, kind, spi.mosi[b], 2);
    const LineEdges* miso = Switchable(source, kind, spi.miso[b], 3);
    if (!sclk || !ss || (!mosi && !miso)) return;
    const SpiDecodeSettings settings{.risingClock = spi.risingClock[b] != 0,
                                     .selectActiveHigh = spi.ssActiveHigh[b] != 0,
                                     .wordBits = spi.wordSizeCode[b] + 1,
                                     .lsbFirst = spi.lsbFirst[b] != 0};
    Bus_DecodeSpi(*sclk, *ss, mosi, miso, settings, result);
}

void DecodeCan(std::size_t b, const BusSampleSource& source, BusSourceKind kind, BusDecodeResult& result) {
    constexpr std::uint8_t CanHigh = 0;
    const LineEdges* line = Required(source, kind, BusCanParams.source[b], 0);
    const CanDecodeSettings settings{.samplesPerBit = SamplesPerBit(source, BusCanParams.bitRate[b]),
                                     .dominantHigh = BusCanParams.probeType[b] == CanHigh};
    if (line && settings.samplesPerBit >= 1) Bus_DecodeCan(*line, settings, result);
}

void DecodeLin(std::size_t b, const BusSampleSource& source, BusSourceKind kind, BusDecodeResult& result) {
    const LineEdges* line = Required(source, kind, BusLinParams.source[b], 0);
    const LinDecodeSettings settings{.samplesPerBit = SamplesPerBit(source, BusLinParams.bitRate[b]),
                                     .sampleRate = source.sampleRate,
                                     .inverted = BusLinParams.inverted[b] != 0,
                                     .standard = static_cast<LinStandard>(std::min<int>(BusLinParams.standard[b], 2)),
                                     .idWithParity = BusLinParams.idWithParity[b] != 0};
    if (line && settings.samplesPerBit >= 1) Bus_DecodeLin(*line, settings, result);
}

bool AnyAnalogShown() {
    return std::any_of(Channels.begin(), Channels.end(), [](const ChannelSettings& c) { return c.display != 0; });
}

bool AnyDigitalBus() {
    for (int bus = 0; bus < BusCount; ++bus) {
        const auto b = static_cast<std::size_t>(bus);
        if (Bus_IsOn(bus) && (BusDecodeSettings.sourceKind[b] == BusSourceKind::Digital ||
                              BusDecodeSettings.protocol[b].type == BusType::Parallel))
            return true;
    }
    return false;
}

// The held overview of a long record is decoded whole, its digital channels too.
bool DecodesHeldOverview() { return DriveModeLongRecord && Acq_DataState.test(DataState::HeldAnalog); }

// Under LaRecordLock: the whole record read with the held overview, else the record on the screen.
const DigitalRecord& DecodedDigitalRecord() {
    return DecodesHeldOverview() && LaAuxRecord.sequence != 0 ? LaAuxRecord : LaMainRecord;
}

// The digital record, at the rate of its readout: the memory's rate over the readout's step.
void GatherDigital(BusSampleSource& source) {
    DigitalWords.clear();
    if (!HwPresence.laModule || !AnyDigitalBus()) return;
    const double memoryRate = AcqSourceHorizontal[0].sampleRate;
    const std::scoped_lock lock(LaRecordLock);
    const DigitalRecord& record = DecodedDigitalRecord();
    const int factor = std::max<int>(&record == &LaAuxRecord ? record.step : AcqReadoutDecimation.factor, 1);
    if (record.sequence == 0 || record.length <= 0 || memoryRate <= 0) return;
    const auto length = std::min<std::size_t>(static_cast<std::size_t>(record.length), record.samples.size());
    DigitalWords.assign(record.samples.begin(), record.samples.begin() + static_cast<std::ptrdiff_t>(length));
    DecodedDigitalSequence = record.sequence;
    source.digital = DigitalWords;
    source.digitalRate = memoryRate / factor;
    source.digitalTrigger = record.triggerSample;
}

// The samples of the newest record: the held overview of a long record, else the measurement snapshot.
BusSampleSource GatherSamples() {
    BusSampleSource source;
    GatherDigital(source);
    const bool held = DecodesHeldOverview() && AcqOverviewStream.length > 0;
    for (int channel = 0; channel < MaxChannels; ++channel) {
        const auto c = static_cast<std::size_t>(channel);
        const SampleRecord& record = MeasSnapshot[c];
        if (!Channels[c].display || record.recordLength <= 0) continue;
        const int position = Hor_IsRunning()       ? record.position
                             : LatchedPositions[c] ? LatchedPositions[c]
                                                   : record.position;
        source.threshold[c] = Bus_ThresholdCode(channel, position);
        // Times count from the trigger point of the record the samples come from, at the rate of their readout.
        const double readoutRate = record.sampleRate / record.place.step;
        if (held && AcqOverviewStream.lists(channel)) {
            // The overview thins the whole record, which the readout on the screen may show only a part of.
            const MemoryPlace overview = AcqOverviewPlace;
            source.held[c] = AcqOverviewStream.samples(channel);
            source.length = AcqOverviewStream.length;
            source.sampleRate = record.sampleRate / overview.step;
            source.triggerSample = overview.indexOf(record.place.offsetOf(record.triggerSample));
        } else {
            // A roll record that has not filled the screen holds its valid samples at the end of the readout.
            const int readout = std::min<int>(AcqRecordPoints, static_cast<int>(record.samples.size()));
            const bool filling = record.layoutCode == AcqLayout::Roll && record.recordLength < readout;
            const int length =
                filling ? readout : std::min<int>(record.recordLength, static_cast<int>(record.samples.size()));
            source.live[c] = std::span<const std::int16_t>(record.samples).first(static_cast<std::size_t>(length));
            source.first[c] = filling ? readout - record.recordLength : 0;
            source.length = length;
            source.sampleRate = readoutRate;
            source.triggerSample = record.triggerSample;
        }
    }
    return source;
}

void DecodeBus(BusType type, int bus, const BusSampleSource& source) {
    const auto b = static_cast<std::size_t>(bus);
    Bus_DecodeDispatch(type, bus, source, WorkResult);
    {
        const std::scoped_lock lock(EventTableLock);
        std::swap(BusResults[b], WorkResult);
        ++BusResultGeneration[b];
        BusNoResults[b] = BusResults[b].packets.empty() && BusResults[b].segments[0].empty() && !BusResults[b].overflow;
    }
    Bus_UpdateRowCount(bus);
    Bus_UpdateSearchMarks();
    // The search places the new matches on its next turn.
    if (Bus_IsSearchBusDecoding()) Search_BuildPeakTable();
    SearchDecodeState.raise(DecodeState::Redraw);
}

bool NewDigitalRecord() {
    const std::scoped_lock lock(LaRecordLock);
    const DigitalRecord& record = DecodedDigitalRecord();
    return record.sequence != 0 && record.sequence != DecodedDigitalSequence;
}

void DecodeOnBuses() {
    const BusSampleSource source = GatherSamples();
    for (int bus = 0; bus < BusCount; ++bus) {
        if (Bus_IsOn(bus)) DecodeBus(BusDecodeSettings.protocol[static_cast<std::size_t>(bus)].type, bus, source);
    }
}

}  // namespace

void Bus_DecodeDispatch(BusType type, int bus, const BusSampleSource& analog, BusDecodeResult& result) {
    const auto b = static_cast<std::size_t>(bus);
    result.clear();
    // The parallel bus reads digital channels only.
    const BusSourceKind kind = type == BusType::Parallel ? BusSourceKind::Digital : BusDecodeSettings.sourceKind[b];
    // A bus on digital lines times its bits by the logic analyzer's record.
    BusSampleSource source = analog;
    if (kind == BusSourceKind::Digital) {
        source.length = static_cast<int>(analog.digital.size());
        source.sampleRate = analog.digitalRate;
        source.triggerSample = analog.digitalTrigger;
    }
    result.type = type;
    result.length = source.length;
    result.sampleRate = source.sampleRate;
    result.triggerSample = source.triggerSample;
    // With no analog channel shown there is no rate to time the bits by.
    if (kind == BusSourceKind::Analog && !AnyAnalogShown()) return;
    if (source.length <= 0 || source.sampleRate <= 0) return;
    switch (type) {
    case BusType::Uart: DecodeUart(b, source, kind, result); break;
    case BusType::I2c: DecodeI2c(b, source, kind, result); break;
    case BusType::Spi: DecodeSpi(b, source, kind, result); break;
    case BusType::Can: DecodeCan(b, source, kind, result); break;
    case BusType::Lin: DecodeLin(b, source, kind, result); break;
    case BusType::CanFd: Bus_ImportDecoderResults(bus, result); break;
    case BusType::Parallel: Bus_DecodeParallel(bus, source.digital, result); break;
    }
    result.type = type;
    result.length = source.length;
    result.sampleRate = source.sampleRate;
    result.triggerSample = source.triggerSample;
}

int Bus_ThresholdCode(int channel, int position) {
    const int level = Trigger.level[static_cast<std::size_t>(channel) % Trigger.level.size()];
    return std::clamp(CentreCode + position + level, LowestThreshold, HighestThreshold);
}

void Bus_DecodeBus(BusType type, int bus) {
    if (!Bus_IsOn(bus)) return;
    StoppedDecodeWanted = false;
    DecodeBus(type, bus, GatherSamples());
}

void Bus_ServeStoppedDecode() {
    const bool wanted = StoppedDecodeWanted.exchange(false);
    if (!Bus_AnyOn()) return;
    const bool running = Hor_IsRunning() && !AcqStopFlags;
    // The snapshot of a stopped record stays as the last turn left it; the acquisition writes no new one.
    if (wanted && !running) {
        DecodeOnBuses();
        return;
    }
    // With no analog channel on the screen no measured turn comes: a bus on the digital channels decodes each new
    // digital record here.
    if (running && !HwPresence.laModule) return;
    if (running && !AnyAnalogShown() && AnyDigitalBus() && NewDigitalRecord()) DecodeOnBuses();
}

void Bus_WaitSearchLock() { StoppedDecodeWanted = true; }

void Bus_ResetDecodePosition() { StoppedDecodeWanted = true; }

void Bus_RestartDecodeTimers() {}

void Bus_LatchChannelPositions() {
    for (std::size_t c = 0; c < LatchedPositions.size() && c < Channels.size(); ++c)
        LatchedPositions[c] = Channels[c].position;
}

bool Bus_IsSearchBusDecoding() { return SearchSettings.on && SearchSettings.type == SearchType::Bus && Bus_AnyOn(); }
