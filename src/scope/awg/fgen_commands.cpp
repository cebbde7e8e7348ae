// The FUNCtion<n> commands of the simple generator module. Each works on its output as the current one and gives the
// current output back afterwards; a set waits until the module has been written.
#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "scope/acq/raisers.h"
#include "scope/awg/fgen_module.h"
#include "scope/remote/commands/shapes.h"
#include "scope/seams/awg_hooks.h"
#include "scope/ui/menu.h"

namespace {

using R = FgenRequest;

// Peak-to-peak volts at the full-scale level code, so volts = code * 3 / gain; with a gain of 100,
// code 50 is 1.5 V.
constexpr float VoltsAtFullScale = 3;
constexpr float LowRangeDivisor = 10;
// Added before a level code is truncated to an integer, so a quotient a hair under 29 still gives
// 29 and not 28.
constexpr float Rounding = 0.00001f;  // against codes that fall just short
// Serves twice: as the bound a stored offset scale must exceed, and as the amount taken off the
// scale when an offset is set.
constexpr float ScaleMargin = 0.000001f;
constexpr float MillivoltsPerVolt = 1000;
constexpr double HighestOffsetVolts = 1;

// Zero-based output from the command's suffix: FUNCtion2 gives 1. A suffix out of range lands on
// the nearest output, so the result can index the per-output arrays.
int OutputOf(const RemoteInterface& remote) { return std::clamp(Scpi_GetSuffix(remote), 1, FgenOutputCount) - 1; }

ScpiError RefuseAbsentOutput(const RemoteInterface& remote) {
    return Awg_FgenIsPresent(OutputOf(remote)) ? ScpiError::None : ScpiError::Hardware;
}

// Runs `work` on the addressed output as the current one, and makes the previous one current again on every path.
template <class Work>
void OnOutput(RemoteInterface& remote, Work work) {
    // A return inside `work` ends only the callable, so the handlers may leave early and the
    // restore below still runs.
    const std::int16_t previous = FgenCurrentOutput;
    FgenCurrentOutput = static_cast<std::int16_t>(OutputOf(remote));
    work();
    FgenCurrentOutput = previous;
}

// The requests are raised before the update is asked for, so that the update finds them pending.
void Finish(Flags<FgenRequest> requests) {
    FgenRequests.raise(requests);
    Hw_RequestGenUpdate();
    Menu_CloseAll();
}

struct LevelCal {
    float gain;       // G: the full-scale level code
    float threshold;  // T: below it the low range serves
    float shift;      // B: of the low range
};

// Reads the current output, so call it inside OnOutput. Whatever is not a square takes the sine
// group's values, and a full-scale code of zero is replaced by 100 because the callers divide by
// the gain.
LevelCal LevelCalOf() {
    const int output = FgenCurrentOutput;
    const bool square = Awg_FgenIsSquare();
    const FgenCalRecord& cal = FgenCal[output];
    const FgenGroupLevels& group = square ? FgenDerived[output].square : FgenDerived[output].sine;
    const float gain = square ? cal.fullScaleSquare : cal.fullScaleSine;
    return {gain > 0 ? gain : 100, group.minimum, static_cast<float>(group.shift)};
}

// Millivolts per offset code. A stored scale that is not finite or not above the margin gives way
// to the record's default; a stored scale that passes therefore stays positive when the setter
// subtracts the margin.
float OffsetScale() {
    const float scale = FgenCal[FgenCurrentOutput].offsetScale;
    return std::isfinite(scale) && scale > ScaleMargin ? scale : FgenCalRecord{}.offsetScale;
}

ScpiCommandDef Row(const char* leaf, int id, const char* summary) {
    return {.path = std::string("FUNCtion<1-2>:") + leaf, .id = id, .summary = summary, .guard = RefuseAbsentOutput};
}

ScpiCommandDef ModeRow() {
    ScpiCommandDef row = Row("MODe", 432, "Waveform of the module's output: SINE, SQUAre or TRIAngle");
    // The chosen number is stored directly as the waveform, so these values have to agree with
    // FgenWaveform.
    row.takes = {ChoiceParam({{"SINE", 0}, {"SQUAre", 1}, {"TRIAngle", 2}})};
    row.query = [](RemoteInterface& remote) {
        OnOutput(remote, [&] { Scpi_ReplyChoiceValue(remote, int{Awg_FgenCurrent().waveform}, KeywordForm::Long); });
    };
    row.set = [](RemoteInterface& remote) {
        OnOutput(remote, [&] {
            const int waveform = Scpi_GetChoiceParam<int>(remote);
            if (waveform == Awg_FgenCurrent().waveform) return;
            // The parameters are copied while the old waveform is still current; the amplitude is
            // clamped last, once the new one is selected.
            Menu_CopyGenWaveParams();
            Awg_FgenCurrent().waveform = static_cast<std::int16_t>(waveform);
            Awg_FgenSelectWaveform();
            Awg_FgenClampAmplitude();
            Finish(R::Waveform);
        });
    };
    return row;
}

ScpiCommandDef FrequencyRow() {
    ScpiCommandDef row = Row("FREQuency", 433, "Frequency of the module's output in Hz");
    row.takes = {RealParam};
    row.query = [](RemoteInterface& remote) {
        OnOutput(remote, [&] { Scpi_Reply(remote, Format("%.5E", Menu_GetAwgFreqRecord().frequency)); });
    };
    row.set = [](RemoteInterface& remote) {
        OnOutput(remote, [&] {
            // Stored as received; the check below has to come before the waveform is selected and
            // the request raised.
            Menu_GetAwgFreqRecord().frequency = Scpi_GetRealParam(remote);
            FgenEntry[FgenCurrentOutput].cursor = 0;
            Awg_FgenCheckFrequency();
            Awg_FgenSelectWaveform();
            Finish(Flags<R>(R::Frequency) | R::Amplitude);
        });
    };
    return row;
}

ScpiCommandDef AmplitudeRow() {
    ScpiCommandDef row = Row("AMPlitude", 434, "Amplitude of the module's output in Vpp into 50 ohm");
    row.takes = {RealParam};
    row.query = [](RemoteInterface& remote) {
        OnOutput(remote, [&] {
            const LevelCal cal = LevelCalOf();
            const float code = Menu_GetAwgFreqRecord().amplitude;
            // Undoes the setter's low-range conversion. With gain 100 and shift 50, low-range code
            // 50 is (50 + 50) / 10 = 10, reported as 0.3 V.
            const float level = Awg_FgenCurrent().lowRange == 1 ? (code + cal.shift) / LowRangeDivisor : code;
            Scpi_Reply(remote, Format("%.2E", static_cast<double>(level * VoltsAtFullScale / cal.gain)));
        });
    };
    row.set = [](RemoteInterface& remote) {
        OnOutput(remote, [&] {
            const LevelCal cal = LevelCalOf();
            const auto volts = static_cast<float>(Scpi_GetRealParam(remote));
            // Lowered by the rounding term so that a request exactly at the threshold stays in the
            // normal range: gain 100 and minimum 20 put it just under 0.6 V.
            const float threshold = cal.threshold * VoltsAtFullScale / cal.gain - Rounding;
            float code = volts / VoltsAtFullScale * cal.gain + Rounding;
            const bool low = volts < threshold;
            // The low range has ten times finer codes, moved down by the shift. For 0.3 V at gain
            // 100 and shift 50: 10 * 10 - 50 = 50.
            if (low) code = code * LowRangeDivisor - cal.shift;
            // The code means different volts in each range, so the flag is stored together with
            // it, and before the clamp.
            Awg_FgenCurrent().lowRange = low ? 1 : 0;
            // Held to what a 16-bit code can say before it is stored; the clamp then limits it properly.
            Menu_GetAwgFreqRecord().amplitude =
                static_cast<std::int16_t>(std::clamp(std::isfinite(code) ? code : 0.0f, -32768.0f, 32767.0f));
            Awg_FgenClampAmplitude();
            Finish(Flags<R>(R::Amplitude) | R::LowRange);
        });
    };
    return row;
}

ScpiCommandDef OffsetRow() {
    ScpiCommandDef row = Row("OFFSet", 435, "Offset of the module's output in V into 50 ohm");
    row.takes = {RealParam};
    row.query = [](RemoteInterface& remote) {
        OnOutput(remote, [&] {
            const float code = Menu_GetAwgFreqRecord().offset;
            const float divisor = Awg_FgenCurrent().lowRange == 1 ? LowRangeDivisor : 1;
            // Code times scale is millivolts, a tenth of that in the low range. At 2 mV a code,
            // 250 reads 0.5 V, or 0.05 V in the low range.
            Scpi_Reply(remote, Format("%.4E", static_cast<double>(code * OffsetScale() / divisor / MillivoltsPerVolt)));
        });
    };
    row.set = [](RemoteInterface& remote) {
        OnOutput(remote, [&] {
            const double requested = Scpi_GetRealParam(remote);
            const auto volts = static_cast<float>(
                std::isfinite(requested) ? std::clamp(requested, -HighestOffsetVolts, HighestOffsetVolts) : 0);
            const float factor = Awg_FgenCurrent().lowRange == 1 ? LowRangeDivisor : 1;
            // The slightly smaller divisor pushes the quotient away from zero for either sign,
            // against the truncating cast: 0.5 V at 2 mV a code gives 250.0001, stored as 250.
            Menu_GetAwgFreqRecord().offset =
                static_cast<std::int16_t>(volts / (OffsetScale() - ScaleMargin) * factor * MillivoltsPerVolt);
            Awg_FgenClampOffset();
            Finish(R::Offset);
        });
    };
    return row;
}

ScpiCommandDef DutyRow() {
    ScpiCommandDef row = Row("DUTYcycle", 436, "Duty cycle of the module's square in percent");
    row.takes = {RealParam};
    row.query = [](RemoteInterface& remote) {
        OnOutput(remote, [&] {
            // Duty belongs to the square alone; for another waveform both query and set answer
            // with a settings conflict, and the set changes nothing.
            if (!Awg_FgenIsSquare()) return Scpi_SetError(remote, ScpiError::SettingsConflict);
            Scpi_Reply(remote, Format("%.3E", static_cast<double>(Menu_GetAwgFreqRecord().duty)));
        });
    };
    row.set = [](RemoteInterface& remote) {
        OnOutput(remote, [&] {
            if (!Awg_FgenIsSquare()) return Scpi_SetError(remote, ScpiError::SettingsConflict);
            constexpr double LowestDuty = 0, HighestDuty = 100;  // the duty clamp narrows it by frequency
            const double requested = Scpi_GetRealParam(remote);
            // Fractions of a percent are dropped, 33.7 becoming 33, and a value that is not finite
            // becomes 50.
            Menu_GetAwgFreqRecord().duty = static_cast<std::int16_t>(
                std::isfinite(requested) ? std::clamp(requested, LowestDuty, HighestDuty) : 50);
            Awg_FgenClampDuty();
            Finish(R::Duty);
        });
    };
    return row;
}

ScpiCommandDef IdentityRow() {
    // Built without Row, and so without its guard: an absent output is answered with a text
    // instead of a hardware error.
    ScpiCommandDef row{
        .path = "OPTION:FUNCtion<1-2>", .id = 431, .summary = "Identity of the function generator module"};
    row.query = [](RemoteInterface& remote) {
        if (!Awg_FgenIsPresent(OutputOf(remote))) return Scpi_Reply(remote, "No Function generator option installed.");
        // The high byte is the major number and the low byte the minor, both in decimal: 0x010A
        // prints as V1.10.
        Scpi_Reply(remote, Format("KV9-WTR,V%d.%d", FgenVersion >> 8, FgenVersion & 0xFF));
    };
    return row;
}

}  // namespace

ScpiCommands Awg_FgenCommands() {
    return {IdentityRow(), ModeRow(), FrequencyRow(), AmplitudeRow(), OffsetRow(), DutyRow()};
}
