#include "scope/bus/decode_view.h"

#include <algorithm>
#include <mutex>

#include "base/text.h"
#include "scope/bus/bus_decode.h"
#include "scope/bus/event_table.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/presence.h"
#include "scope/la/la_record.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/vertical/channel_settings.h"

namespace {

constexpr std::string_view NoValue = "---";
constexpr std::string_view NoParallelValue = "----";  // a parallel value has no frame field to name
constexpr std::size_t ReadoutRoom = 21;               // characters of a cursor value text
constexpr double PointsPerPixel = 4.0 / 3.0;          // 1000 display points over 750 columns

// With no analog channel on the screen, the digital record places the decoded samples, as its traces lie.
std::optional<BusScreenMap> DigitalScreenMap(const BusDecodeResult& result, bool zoom) {
    const std::scoped_lock lock(LaRecordLock);
    const DigitalRecord& record = zoom && LaZoomRecord.sequence != 0 ? LaZoomRecord : LaMainRecord;
    if (record.sequence == 0 || record.length <= 0) return std::nullopt;
    const WindowGeometry& window = record.window;
    const int samples = window.lastSample - window.firstSample + 1;
    const double points = (window.lastPixel - window.firstPixel + 1) * PointsPerPixel;
    if (samples <= 0 || points <= 0) return std::nullopt;
    RecordView view{.start = window.firstSample,
                    .span = samples,
                    .firstPoint = static_cast<int>(window.firstPixel * PointsPerPixel),
                    .points = static_cast<int>(points),
                    .samplesPerPoint = static_cast<float>(samples / points)};
    return BusScreenMap{view, result.length > 0 ? static_cast<double>(record.length) / result.length : 1.0};
}

// Whole hexadecimal digits enough for the value.
int Cursor_HexBitWidth(std::uint32_t value) {
    int bits = 4;
    while (bits < 32 && (value >> bits) != 0) bits += 4;
    return bits;
}

std::string Hex(std::uint32_t value) {
    return Bus_FormatValue(Cursor_HexBitWidth(value), value, BusDisplayFormat::Hex);
}

// The names of the two lines of the two-line buses, in the order the readout shows them.
std::optional<std::array<std::string_view, 2>> PartNames(BusType type) {
    if (type == BusType::Spi) return std::array<std::string_view, 2>{"MOSI:", "MISO:"};
    if (type == BusType::Uart) return std::array<std::string_view, 2>{"Tx:", "Rx:"};
    return std::nullopt;
}

// A field of an imported decode reads as the decoder wrote its value; one without a value reads as nothing.
std::optional<std::string> ImportedFieldText(const BusDecodeResult& result, const BusSegment& s, const char* field) {
    if (s.text < 0 || s.text >= std::ssize(result.texts)) return std::nullopt;
    return field + result.texts[static_cast<std::size_t>(s.text)];
}

std::optional<std::string> KindText(const BusDecodeResult& result, const BusSegment& s) {
    const BusType type = result.type;
    switch (s.kind) {
    case BusSegmentKind::Start: return "Start";
    case BusSegmentKind::End: return "End";
    case BusSegmentKind::SpiWord:
    case BusSegmentKind::UartData:
    case BusSegmentKind::UartGlitchData: return Hex(s.value);
    case BusSegmentKind::I2cAddress: return "Addr:0x" + Hex(s.value);
    case BusSegmentKind::I2cData: return "Data:0x" + Hex(s.value);
    case BusSegmentKind::CanIdentifier: return "Id:" + Hex(s.value);
    case BusSegmentKind::CanDlc: return "DLC:" + Hex(s.value);
    case BusSegmentKind::CanData:
    case BusSegmentKind::LinData: return "Data:" + Hex(s.value);
    case BusSegmentKind::CanCrc: return "CRC:" + Hex(s.value);
    case BusSegmentKind::CanOverload: return "Overload Frame";
    case BusSegmentKind::CanErrorFrame: return "Error Frame";
    case BusSegmentKind::CanStuffError: return "Bit stuff Error";
    case BusSegmentKind::Error:
        return type == BusType::Can || type == BusType::CanFd ? std::optional<std::string>("Missing Ack")
                                                              : std::nullopt;
    case BusSegmentKind::LinBreak: return "Break";
    case BusSegmentKind::LinSync: return "Sync";
    case BusSegmentKind::LinIdentifier: return "Frame Id:" + Hex(s.value);
    case BusSegmentKind::LinParity: return "Parity:" + Hex(s.value);
    case BusSegmentKind::LinChecksum: return "Checksum:" + Hex(s.value);
    case BusSegmentKind::LinWakeUp: return "Wakeup";
    case BusSegmentKind::LinHeaderTime: return "HTE";
    case BusSegmentKind::AnnotationIdentifier: return ImportedFieldText(result, s, "Id:");
    case BusSegmentKind::AnnotationDlc: return ImportedFieldText(result, s, "DLC:");
    case BusSegmentKind::AnnotationData: return ImportedFieldText(result, s, "Data:");
    case BusSegmentKind::AnnotationCrc: return ImportedFieldText(result, s, "CRC:");
    // A parallel value in as many hex digits as the bus's bits need.
    case BusSegmentKind::ParallelValue: return Format("%0*X", (s.bits + 3) / 4, static_cast<unsigned>(s.value));
    default: return std::nullopt;
    }
}

std::string Cut(std::string text) {
    if (text.size() > ReadoutRoom) text.resize(ReadoutRoom);
    return text;
}

constexpr int LastRowColumn = 749;

// The columns of a view of a record on the screen.
std::optional<BusTraceSpan> SpanOfView(const RecordView& view) {
    if (view.points <= 0 || view.firstPoint < 0) return std::nullopt;
    const int first = static_cast<int>(view.firstPoint * ColumnsPerPoint);
    const int last = static_cast<int>((view.firstPoint + view.points) * ColumnsPerPoint) - 1;
    return BusTraceSpan{std::clamp(first, 0, LastRowColumn), std::clamp(last, 0, LastRowColumn)};
}

std::optional<BusTraceSpan> AnalogSpan(bool zoom) {
    const std::scoped_lock lock(AcqSampleMutex);
    for (std::size_t c = 0; c < Channels.size(); ++c) {
        if (!Channels[c].display) continue;
        const SampleRecord& record = AcqSampleRecords[c];
        if (record.sequence == 0 || record.recordLength <= 0) return std::nullopt;
        return SpanOfView(zoom && record.windowState == DisplayMode::Zoom ? Acq_ZoomView(record)
                                                                          : Acq_MainView(record));
    }
    return std::nullopt;
}

std::optional<BusTraceSpan> DigitalSpan(bool zoom) {
    if (!HwPresence.laModule) return BusTraceSpan{};
    // Asked every turn of the UI thread, while the acquisition thread may hold the records for a long readout: a
    // busy record keeps the span it had, and the next turn asks again.
    const std::unique_lock lock(LaRecordLock, std::try_to_lock);
    if (!lock.owns_lock()) return std::nullopt;
    const DigitalRecord& record = zoom && LaZoomRecord.sequence != 0 ? LaZoomRecord : LaMainRecord;
    if (record.sequence == 0) return std::nullopt;
    const WindowGeometry& window = record.window;
    return BusTraceSpan{std::clamp(window.firstPixel, 0, LastRowColumn),
                        std::clamp(window.lastPixel, 0, LastRowColumn)};
}

}  // namespace

void Bus_TraceSpan(int pass, bool analog, std::array<BusTraceSpan, 2>& spans) {
    const bool zoom = pass == 1 && DisplayModeState == DisplayMode::Zoom;
    const std::optional<BusTraceSpan> span = analog ? AnalogSpan(zoom) : DigitalSpan(zoom);
    if (span) spans[static_cast<std::size_t>(pass & 1)] = *span;
}

void Bus_UpdateTraceSpans(BusSourceKind kind) {
    const bool analog = kind == BusSourceKind::Analog;
    auto& spans = BusTraceSpans[analog ? 0 : 1];
    Bus_TraceSpan(0, analog, spans);
    if (DisplayModeState == DisplayMode::Zoom) Bus_TraceSpan(1, analog, spans);
}

std::optional<BusScreenMap> Bus_ScreenMap(const BusDecodeResult& result, bool zoom) {
    if (std::none_of(Channels.begin(), Channels.end(), [](const ChannelSettings& c) { return c.display != 0; }))
        return DigitalScreenMap(result, zoom);
    const std::scoped_lock lock(AcqSampleMutex);
    for (std::size_t c = 0; c < Channels.size(); ++c) {
        const SampleRecord& record = AcqSampleRecords[c];
        if (!Channels[c].display || record.sequence == 0 || record.recordLength <= 0) continue;
        const RecordView view =
            zoom && record.windowState == DisplayMode::Zoom ? Acq_ZoomView(record) : Acq_MainView(record);
        if (view.points <= 0) return std::nullopt;
        // Decoded samples are placed by their time from the trigger point, which the two records share.
        const double recordRate = record.sampleRate / record.place.step;
        if (result.sampleRate > 0 && recordRate > 0) {
            const double toRecord = recordRate / result.sampleRate;
            return BusScreenMap{view, toRecord, record.triggerSample - result.triggerSample * toRecord,
                                static_cast<double>(record.recordLength)};
        }
        return BusScreenMap{view, result.length > 0 ? static_cast<double>(record.recordLength) / result.length : 1.0, 0,
                            static_cast<double>(record.recordLength)};
    }
    return std::nullopt;
}

std::optional<BusScreenMap> Bus_ShownRecordMap(bool zoom) {
    BusDecodeResult unit;  // one decoded sample, so that the map's ratio is the shown record's length
    unit.length = 1;
    return Bus_ScreenMap(unit, zoom);
}

double Bus_PointOf(const BusScreenMap& map, double sample) {
    const double perPoint = map.view.samplesPerPoint > 0 ? map.view.samplesPerPoint : 1.0;
    return map.view.firstPoint + (sample * map.toRecord + map.offset - map.view.start) / perPoint - HalfWindowPoints;
}

double Bus_SampleAt(const BusScreenMap& map, double point) {
    const double perPoint = map.view.samplesPerPoint > 0 ? map.view.samplesPerPoint : 1.0;
    return ((point + HalfWindowPoints - map.view.firstPoint) * perPoint + map.view.start - map.offset) / map.toRecord;
}

int Cursor_FindBusEventIndex(std::span<const BusSegment> events, int t) {
    return Cursor_FindBusEventAt(events, t, [](const BusSegment& event) { return event.start; });
}

std::optional<std::string> Bus_ElementText(const BusDecodeResult& result, int line, int sample) {
    const auto& segments = result.segments[static_cast<std::size_t>(line & 1)];
    // The last element that starts at or before the sample, and covers it; a mark covers a little either side.
    int found = Cursor_FindBusEventIndex(segments, sample);
    if (found < 0 || segments[static_cast<std::size_t>(found)].start > sample) return std::nullopt;
    // Of the elements that start on the same sample, the search may meet any: every one of them may cover it.
    while (found + 1 < std::ssize(segments) && segments[static_cast<std::size_t>(found) + 1].start <= sample) ++found;
    auto at = segments.begin() + found + 1;
    while (at != segments.begin()) {
        --at;
        if (at->end >= sample) return KindText(result, *at);
        if (at->start < sample) break;
    }
    return std::nullopt;
}

std::array<int, 2> Bus_CursorLineRows(int bus, BusType type) {
    const auto b = static_cast<std::size_t>(bus % BusCount);
    // MOSI and MISO keep their own rows; Rx takes the first row when Tx has no source.
    if (type == BusType::Spi) return {0, 1};
    return BusUartParams.tx[b] != OptionalBusLine::Off ? std::array<int, 2>{0, 1} : std::array<int, 2>{-1, 0};
}

std::string Bus_CursorValueText(const BusDecodeResult& result, std::array<int, 2> rows, std::optional<int> sample) {
    const auto names = PartNames(result.type);
    if (result.type == BusType::Parallel) {
        // A rolling record has no fixed sample under a cursor.
        const auto element = sample && !ChanRollMode() ? Bus_ElementText(result, 0, *sample) : std::nullopt;
        return Cut(element ? *element : std::string(NoParallelValue));
    }
    if (!names) {
        const auto element = sample ? Bus_ElementText(result, 0, *sample) : std::nullopt;
        return Cut(element ? *element : std::string(NoValue));
    }
    // Both lines are named, one that is off or shows nothing with "---".
    std::string text;
    for (std::size_t part = 0; part < names->size(); ++part) {
        const int row = rows[part];
        const auto element = sample && row >= 0 ? Bus_ElementText(result, row, *sample) : std::nullopt;
        if (part > 0) text += ' ';
        text += (*names)[part];
        text += element ? *element : std::string(NoValue);
    }
    return Cut(text);
}

std::array<std::string, 2> Bus_CursorReadout(int bus, int pointA, int pointB) {
    const std::scoped_lock lock(EventTableLock);
    const BusDecodeResult& result = BusResults[static_cast<std::size_t>(bus % BusCount)];
    const std::optional<BusScreenMap> map = Bus_IsOn(bus) ? Bus_ScreenMap(result, false) : std::nullopt;
    const std::array<int, 2> rows = Bus_CursorLineRows(bus, result.type);
    std::array<std::string, 2> texts;
    const std::array<int, 2> points{pointA, pointB};
    for (std::size_t k = 0; k < texts.size(); ++k) {
        std::optional<int> sample;
        if (map) sample = static_cast<int>(Bus_SampleAt(*map, points[k] - HalfWindowPoints));
        texts[k] = Bus_CursorValueText(result, rows, sample);
    }
    return texts;
}
