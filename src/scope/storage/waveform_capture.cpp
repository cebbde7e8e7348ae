#include "scope/storage/waveform_capture.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <string_view>
#include <vector>

#include "base/casts.h"
#include "base/number_format.h"
#include "base/text.h"
#include "base/time_format.h"
#include "platform/clock.h"
#include "scope/acq/code.h"
#include "scope/acq/display_record.h"
#include "scope/acq/sample_record.h"
#include "scope/cursor/cursor.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/position_text.h"
#include "scope/hw/rtc.h"
#include "scope/math/fft_engine.h"
#include "scope/math/fft_settings.h"
#include "scope/math/fft_span.h"
#include "scope/math/formula/formula.h"
#include "scope/math/math_menus.h"
#include "scope/math/math_request.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"
#include "scope/math/math_units.h"
#include "scope/storage/reference/reference.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/system_info.h"
#include "scope/storage/waveform_keys.h"
#include "scope/trigger/trigger_level.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/language.h"
#include "scope/vertical/scale.h"
#include "scope/vertical/scale_tables.h"

namespace {

using namespace std::chrono_literals;

constexpr int VoltUnitCode = 16;
constexpr int AmpereUnitCode = 36;
constexpr int UnitProbeIndex = 9;  // the probe ratio 1
constexpr std::string_view WholeRecordPositionText = "0.000s";

// The clock's "29-Dec-26 07:05:09", whole and as its date and its time.
void StampTime(WaveformHeader& header) {
    const std::string stamp = Hw_HeaderClockText();
    const std::size_t space = stamp.find(' ');
    header.dateAndTime = stamp;
    header.date = stamp.substr(0, space);
    header.time = stamp.substr(space + 1);
}

// The points from `first` on; those before it stay 0.
void CopyMathSamples(WaveformRecord& record, int length, int first = 0) {
    std::ranges::fill(record.samples, 0);
    std::scoped_lock lock(MathDataMutex);
    for (int point = std::max(first, 0); point < length; ++point)
        record.samples[static_cast<std::size_t>(point)] =
            static_cast<std::uint16_t>(std::min<int>(MathRecordBuffer[point], MaxCode));
}

// The time mode that a record states, by the layout its channel was acquired in.
WaveformTimeMode TimeModeOf(AcqLayout layout) {
    switch (layout) {
    case AcqLayout::SplitWindows: return WaveformTimeMode::Split;
    case AcqLayout::Zoom: return WaveformTimeMode::Zoom;
    case AcqLayout::Xy: return WaveformTimeMode::Xy;
    case AcqLayout::Roll: return WaveformTimeMode::Roll;
    default: return WaveformTimeMode::Main;
    }
}

// A position in the unit of its scale, as the readouts write it: "100mV", "-1.5V".
std::string PositionText(double value, std::string_view unit) {
    std::string text = Format("%.3E", value);
    Fmt_TextToSiText(SiTextStyle::Shortest, text);
    return text + std::string(unit);
}

// The probe ratios as a header states them, with the SI prefix of the ratio: "1m" for 0.001, "1k" for 1000.
constexpr std::array<std::string_view, ProbeIndexCount> ProbeRatioTexts{
    "1m", "2m", "5m", "10m", "20m", "50m", "100m", "200m", "500m", "1",
    "2",  "5",  "10", "20",  "50",  "100", "200",  "500",  "1k"};

std::string ProbeRatioText(int probeIndex) { return std::string(ClampedAt(ProbeRatioTexts, probeIndex)); }

// The header of a channel as its record and readout give it; the samples and the header alone differ from here.
void CaptureChannelPart(int channel, WaveformHeader& header) {
    const DisplayRecord& shown = AcqDisplayRecords[static_cast<std::size_t>(channel)];
    header = WaveformHeader{};
    header.kind = static_cast<WaveformKind>(channel);
    const int length = std::min(RecordPoints(Acquire.recordLength), MaxWaveformPoints);
    header.displayStep = shown.samplesPerPoint > 0 ? shown.samplesPerPoint : static_cast<float>(length) / 1000;
    header.verticalPosition = static_cast<std::int16_t>(shown.position);
    header.horizontalPosition = header.horizontalBase = header.horizontalOldPosition = shown.horizontalPosition;
    header.memoryLength = length;
    header.triggerAddress = shown.triggerSample;
    header.interpolationDistance = static_cast<std::int16_t>(shown.triggerFraction);
    header.sincMode = static_cast<std::int16_t>(shown.interpolationClass);
    header.timebaseIndex = static_cast<std::int16_t>(shown.timebaseIndex);
    header.verticalScaleIndex = static_cast<std::int16_t>(shown.scaleIndex);
    header.verticalFineNumber = static_cast<std::int16_t>(shown.finePercent);
    header.probeRatioIndex = static_cast<std::int16_t>(shown.probeIndex);

    const float secondsPerDivision = Hor_IndexToSecPerDiv(shown.timebaseIndex);
    header.horizontalScale = header.horizontalOldScale = Hor_TimebaseText(shown.timebaseIndex);
    header.sampleRate = 1 / (secondsPerDivision / header.displayStep / PointsPerDivision);
    std::string rate = Format("%.3E", header.sampleRate);
    Fmt_TextToSiText(SiTextStyle::Shortest, rate);
    header.sampleRateText = rate + Save_RateUnitText();
    header.horizontalUnit = "S";

    const bool current = shown.unitIndex == static_cast<int>(ProbeType::Current);
    header.probeType = current ? WaveformProbeType::Current : WaveformProbeType::Voltage;
    header.probeRatio = ProbeRatioText(shown.probeIndex);
    header.verticalScale = Chan_FormatScaleText(ChannelSource(channel));
    header.mathOperation = 0;
    header.verticalUnitCode = current ? AmpereUnitCode : VoltUnitCode;
    header.verticalUnit = current ? "A" : "V";
    // In the split layouts each channel's window keeps a trigger of its own; a reference that times math has none.
    const bool ownWindow = DisplaySettings.displayLayout != DisplayLayout::Single && channel < MaxChannels;
    header.triggerLevel =
        Trig_LevelText(ownWindow ? TriggerChannelRecords[static_cast<std::size_t>(channel)].source : Trigger.source);

    const std::string position = Hor_PointsTimeText(shown.horizontalPosition, shown.timebaseIndex);
    header.horizontalPositionText = header.horizontalOldPositionText = position;
    header.horizontalMode = TimeModeOf(shown.layoutCode);
    const bool rolling = header.horizontalMode == WaveformTimeMode::Roll;
    header.displayFull = !rolling || shown.flags.test(RecordFlag::HoldsData);
    header.displayLastDot = header.waveformLastDot = static_cast<std::uint32_t>(length);
    if (rolling) header.waveformLastDot = 0;

    const double volts = Save_ScaleNumber(header.verticalScale.view()) * header.verticalPosition / CodesPerDivision;
    header.verticalPositionText = PositionText(volts, "V");
    header.verticalAdjustment = 0;
    header.firmware = FirmwareVersionText;
    StampTime(header);
    header.validMark = ValidHeaderMark;
}

// The probe type that a math result of unit `code` states: a voltage or a current probe's, else another kind.
WaveformProbeType ProbeTypeOfUnit(int code) {
    if (code == VoltUnitCode) return WaveformProbeType::Voltage;
    return code == AmpereUnitCode ? WaveformProbeType::Current : WaveformProbeType::Other;
}

void CaptureChannel(int channel, WaveformRecord& record) {
    CaptureChannelPart(channel, record);
    static std::vector<Code> readout(SampleCapacity);
    const int count = std::clamp(Acq_ReadOutChannel(channel, readout), 0, record.memoryLength);
    std::ranges::fill(record.samples, 0);
    // A roll record that has not filled the screen keeps its newest point last.
    const int first = record.displayFull ? 0 : record.memoryLength - count;
    if (!record.displayFull) record.displayLastDot = static_cast<std::uint32_t>(count);
    for (int point = 0; point < count; ++point) {
        record.samples[static_cast<std::size_t>(first + point)] =
            static_cast<std::uint16_t>(std::clamp<int>(readout[static_cast<std::size_t>(point)], 0, MaxCode));
    }
    if (record.displayFull) record.memoryLength = std::max(count, 1);
    record.displayLastDot =
        record.displayFull ? static_cast<std::uint32_t>(record.memoryLength) : record.displayLastDot;
    if (record.horizontalMode != WaveformTimeMode::Roll) record.waveformLastDot = record.displayLastDot;
}

// The channel's header over the samples that the caller placed; their position is the caller's too. A template has a
// sample a display point, centred on the trigger.
void CaptureTemplate(int channel, WaveformRecord& record) {
    const std::int16_t position = record.verticalPosition;
    CaptureChannelPart(channel, record);
    record.verticalPosition = position;
    record.kind = WaveformKind::Template;
    record.displayLastDot = TemplateRecordPoints;
    record.memoryLength = TemplateRecordPoints;
    record.displayStep = 1;
    record.horizontalBase = TemplateRecordPoints / 2;
}

constexpr int DecibelUnitCode = 20;

// The FFT as shown: every bin of the transform, in dB or linear volts, its frequency axis as the horizontal texts.
void DescribeFft(WaveformRecord& record, int length) {
    const bool decibel = MathSettings.fftUnit == FftUnit::Decibel;
    record.kind = decibel ? WaveformKind::Fft : WaveformKind::FftRms;
    record.memoryLength = length;
    // The horizontal mode stays that of the source's record; a spectrum is always whole, also in roll mode.
    record.displayFull = true;
    record.displayLastDot = static_cast<std::uint32_t>(length);
    record.waveformLastDot = record.horizontalMode == WaveformTimeMode::Roll ? 0 : static_cast<std::uint32_t>(length);
    record.timebaseIndex = 0;
    record.verticalPosition = MathSettings.fftPosition;
    record.horizontalPosition = record.horizontalBase = MathSettings.fftHorizontalPosition;
    record.horizontalOldPosition = FftSpanMainCopy.points;
    record.horizontalPositionText = Format("%ld", static_cast<long>(record.horizontalBase));
    record.horizontalOldPositionText = Format("%ld", static_cast<long>(record.horizontalOldPosition));
    Math_UpdateScaleText();
    std::string scale = MathScaleText;
    if (decibel && scale.ends_with("dB")) scale.resize(scale.size() - 2);
    record.verticalScale = scale;
    record.verticalScaleIndex =
        static_cast<std::int16_t>(decibel ? MathSettings.fftDbScaleIndex : MathSettings.fftLinearScaleIndex);
    record.mathOperation = decibel ? 1 : 0;
    // A linear spectrum is in the unit of its source, which the source's header has given the record.
    if (decibel) {
        record.verticalUnit = "dB";
        record.verticalUnitCode = DecibelUnitCode;
    }
    // Transform bins a screen point.
    record.displayStep = FftSpanMainCopy.binsPerPoint > 0 ? FftSpanMainCopy.binsPerPoint : 1;
    record.probeRatioIndex = UnitProbeIndex;
    record.probeRatio = "1";
    // A spectrum keeps its source's sampling period here, as a field of a line that goes on.
    record.sampleRateText = Format("%.3E,", record.sampleRate > 0 ? 1 / record.sampleRate : 0.0);
    std::string perDivision = Format("%.3E", static_cast<double>(Cursor_GetFftHzPerPoint()) * PointsPerDivision);
    Fmt_TextToSiText(SiTextStyle::Shortest, perDivision);
    record.horizontalScale = record.horizontalOldScale = perDivision + "Hz";
    record.horizontalUnit = "Hz";
    record.triggerLevel = "0";
    record.verticalPositionText = Format("%.2f", record.verticalPosition * SpectrumPositionStep);
}

// The valid points of the roll record that gives the math waveform its timing.
int MathRollPoints() {
    return AcqDisplayRecords[static_cast<std::size_t>(Index(Math_GetPrimarySource()))].recordLength;
}

// A spectrum record is described by the current settings, so it may take only codes that were made with them: a save
// that comes while the spectrum is being remade for a new transform, unit or scale waits for the stage to finish.
constexpr platform::Duration RemadeSpectrumWait = 2s;

bool AwaitCurrentSpectrum() {
    const auto current = [] {
        const std::scoped_lock lock(MathDataMutex);
        return MathDataValid && FftResultMade == Fft_PlanOfSettings();
    };
    return current() || platform::WaitFor("the remade spectrum", RemadeSpectrumWait, current);
}

bool CaptureMath(WaveformRecord& record) {
    if (!MathSettings.shown || !MathDataValid || !MathRecordBuffer) return false;
    const bool fft = MathSettings.type == MathType::Fft;
    // A formula whose result is a spectrum has no scale that a spectrum record could state.
    if (Math_IsFftKind() && !fft) return false;
    if (fft && !AwaitCurrentSpectrum()) return false;
    const int length = fft ? std::min(MathPointCount.load(), MaxWaveformPoints)
                           : std::min({MathRecordLength.load(), MaxWaveformPoints, static_cast<int>(MathZoomHalf)});
    if (length <= 0) return false;
    if (fft) {
        CaptureChannelPart(static_cast<int>(Index(Math_GetPrimarySource())), record);
        DescribeFft(record, length);
        CopyMathSamples(record, length);
        return true;
    }
    const bool dual = MathSettings.type == MathType::Dual;
    // The first source gives the timing, its fine number and its horizontal positions too: what an earlier capture
    // left in those fields would be another waveform's.
    CaptureChannelPart(static_cast<int>(Index(Math_GetPrimarySource())), record);
    record.kind = dual ? WaveformKind::Math : WaveformKind::AdvancedMath;
    // Math has no window of its own in the split layouts: it states the level of the main trigger.
    record.triggerLevel = Trig_LevelText(Trigger.source);
    record.memoryLength = length;
    // A roll record that has not filled the screen holds its newest points at its end, and so does its math.
    const bool rolling = record.horizontalMode == WaveformTimeMode::Roll;
    const int drawn = record.displayFull ? length : std::clamp(MathRollPoints(), 0, length);
    record.displayLastDot = static_cast<std::uint32_t>(drawn);
    record.waveformLastDot = rolling ? 0 : static_cast<std::uint32_t>(length);
    record.verticalPosition = MathSettings.position;
    Math_UpdateScaleText();
    record.verticalScale = MathScaleText;
    const MathOperation operation = dual ? MathSettings.dualOperator : MathSettings.advOperator;
    const bool multiplicative = operation == MathOperation::Multiply || operation == MathOperation::Divide;
    record.verticalScaleIndex = dual ? MathSettings.dualScaleIndex : MathSettings.advScaleIndex;
    record.mathOperation = !dual || multiplicative ? static_cast<std::int8_t>(operation) : 0;
    const int unitCode = MathResultUnit.load();
    const std::string unit = Expr_UnitText(static_cast<UnitCode>(unitCode));
    record.verticalUnit = unit;
    record.verticalUnitCode = unitCode;
    // A product or a quotient is of no probe's kind, whatever its unit.
    record.probeType = dual && multiplicative ? WaveformProbeType::Other : ProbeTypeOfUnit(unitCode);
    record.probeRatioIndex = UnitProbeIndex;
    record.probeRatio = "1";
    const double volts = Save_ScaleNumber(record.verticalScale.view()) * record.verticalPosition / CodesPerDivision;
    record.verticalPositionText = PositionText(volts, unit);

    CopyMathSamples(record, length, length - drawn);
    return true;
}

}  // namespace

WaveformRecord& SaveWorkRecord() { return WaveformRecords.work; }

std::string& SaveTextBuffer() {
    static std::string buffer = [] {
        std::string text;
        text.reserve(SaveTextBufferBytes + 1);
        return text;
    }();
    return buffer;
}

std::span<std::uint8_t> SampleStagingBuffer() {
    static std::vector<std::uint8_t> buffer(SampleStagingBytes);
    return buffer;
}

void Save_CaptureChannelHeader(int channel, WaveformHeader& header) {
    CaptureChannelPart(channel, header);
    // Without samples the header speaks of the whole record: from its first point, at every point.
    if (header.horizontalMode != WaveformTimeMode::Roll)
        header.displayLastDot = header.waveformLastDot = static_cast<std::uint32_t>(MaxWaveformPoints);
    if (header.horizontalMode != WaveformTimeMode::Zoom)
        header.horizontalPositionText = header.horizontalOldPositionText = WholeRecordPositionText;
}

bool Save_CaptureWaveform(int source, WaveformRecord& record, CapturePurpose purpose) {
    const bool channel = source >= 0 && source < MaxChannels;
    if (purpose == CapturePurpose::Template) {
        if (channel) CaptureTemplate(source, record);
        return channel;
    }
    if (source == MathCaptureSource) {
        if (!CaptureMath(record)) return false;
    } else if (channel) {
        CaptureChannel(source, record);
    } else {
        return false;
    }
    if (purpose != CapturePurpose::Reference) return true;
    return Ref_CommitRecord(SaveRecallSettings.targetReference % MaxReferences, record);
}

const WaveformRecord* Save_OriginRecord(RecordOrigin origin, int index) {
    if (origin == RecordOrigin::Reference) return &RefRecords[static_cast<std::size_t>(index % MaxReferences)];
    WaveformRecord& record = SaveWorkRecord();
    return Save_CaptureWaveform(index, record) ? &record : nullptr;
}

std::string Save_RateUnitText() {
    // The header field holds 11 bytes, "100.0M" and the unit with its end: a translation keeps to four bytes.
    return Translate(N_("SPS"));
}

std::string Save_MathFormulaText() { return Expr_BoxText().value_or(std::string{}); }
