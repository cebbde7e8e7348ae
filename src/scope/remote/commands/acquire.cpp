// Acquisition: mode, averages, filter, record length, and the transfer of a channel's record.
#include <algorithm>
#include <cmath>

#include "base/number_format.h"
#include "base/text.h"
#include "scope/acq/acquire_menu.h"
#include "scope/acq/display_record.h"
#include "scope/acq/raisers.h"
#include "scope/acq/requests.h"
#include "scope/acq/sample_record.h"
#include "scope/core/model.h"
#include "scope/display/display_settings.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/run_control.h"
#include "scope/horizontal/run_state.h"
#include "scope/horizontal/sampling_plan.h"
#include "scope/math/fft_settings.h"
#include "scope/remote/commands/families.h"
#include "scope/remote/commands/waveform_transfer.h"
#include "scope/seams/script_hooks.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/views.h"
#include "scope/vertical/filter.h"
#include "scope/vertical/filter_settings.h"

namespace {

// Both bounds are powers of 2, 2 to the 1st and 2 to the 8th, so a count clamped to them gives an
// exponent from 1 to 8. The command's accepted range and AverageExponent share them and have to
// change together.
constexpr int LeastAverages = 2;
constexpr int MostAverages = 256;

// 2 to the power that the count is nearest to; halfway goes up.
int AverageExponent(int count) {
    // Clamping first bounds the loop below: a count of 0 or less ends up as exponent 1, and a huge
    // one as 8.
    count = std::clamp(count, LeastAverages, MostAverages);
    // The loop ends with the largest exponent whose power does not exceed the count. For 100 it
    // stops at 6, since 64 fits and 128 does not.
    int exponent = 0;
    while ((2 << exponent) <= count) ++exponent;
    // The count lies from `below` up to, but not including, twice `below`, so comparing its
    // distances to both ends finds the nearer power. For 100 they are 36 and 28, which gives 7, or
    // 128 averages; 95 has 31 and 33 and stays at 64. At 96 both are 32, and the strict comparison
    // sends it up to 128.
    const int below = 1 << exponent;
    return count - below < 2 * below - count ? exponent : exponent + 1;
}

ScpiError SetMode(AcquireMode mode) {
    // High resolution has a menu function of its own, so it leaves before the general selection
    // below.
    if (mode == AcquireMode::HighResolution) {
        Menu_SelectHighResolution();
        return ScpiError::None;
    }
    // Averaging is refused while segments are in use. The test comes before the selection, so a
    // refused command leaves the mode as it was; the other modes are not held back by segments.
    if (mode == AcquireMode::Average && Menu_IsSegmented()) return ScpiError::SettingsConflict;
    Menu_SelectAcqMode(mode);
    return ScpiError::None;
}

// A length the views, math, filters or averaging rule out is taken and then lowered to what they allow, with the
// message of the change; only a stopped record and the spectrum view keep theirs.
ScpiError SetRecordPoints(int points) {
    // Walks the enumeration by number, which needs its values to run without gaps from 0 to
    // Points10M. A longer record added after Points10M would stay unreachable until this bound
    // moves too.
    for (int index = 0; index <= static_cast<int>(RecordLength::Points10M); ++index) {
        const auto length = static_cast<RecordLength>(index);
        // The number has to match a length exactly: 5000 is not rounded to a neighbour but falls
        // through the loop and ends as DataOutOfRange. The average count, by contrast, is rounded.
        if (RecordPoints(length) != points) continue;
        // A request for the length already in force passes even with a stopped record or in the
        // spectrum view; a real change is what gets refused. A setup that is sent again unchanged
        // therefore raises no error here.
        if (length != Acquire.recordLength && (Hor_IsStopped() || DisplayModeState == DisplayMode::Spectrum))
            return ScpiError::SettingsConflict;
        // The wanted length has to be selected before the limits are applied, or there would be
        // nothing for them to lower. The result is None even when they do lower it, so a client
        // learns the length that holds by querying ACQuire:POINts.
        Menu_SelectRecordLength(length);
        Math_ApplyRecordLengthLimits();
        return ScpiError::None;
    }
    return ScpiError::DataOutOfRange;
}

// Switching off is never refused here, so a filter can be turned off even while filters are
// blocked. The switch acts on FilterChannel, so ACQuire:FILTer:SOURce has to come first when
// another channel is meant.
ScpiError SetFilter(bool on) {
    if (on && Menu_IsFilterBlocked()) return ScpiError::SettingsConflict;
    Chan_SetFilterEnable(FilterChannel, on);
    return ScpiError::None;
}

// The filter menu's channel; the third and fourth only where the model has them.
ScpiError SetFilterChannel(int channel) {
    // Channels count from 0, so on a model with two of them CH3 arrives as 2 and is refused, with
    // FilterChannel left as it was. The check also keeps the index within the model's channels for
    // the type, switch and cut-off commands that use it later.
    if (channel >= Sys_AnalogChannelCount) return ScpiError::SystemError;
    FilterChannel = static_cast<std::uint8_t>(channel);
    return ScpiError::None;
}

// A cut-off of the filter menu's channel: a number, kept within its limits, or DEFault for both of the type's.
ScpiCommandDef CutOffCommand(std::string path, CutOff cutOff, std::string summary) {
    // The number only fills the place that a choice needs. DEFault is the sole word, so the
    // handler asks whether a word came and does not read which.
    constexpr int Default = 0;
    // Both handlers capture `cutOff` by value because they outlive this call: they stay in the
    // command's row and run whenever a client sends it.
    return {.path = std::move(path),
            .summary = std::move(summary),
            .takes = {RealOrChoiceParam({{"DEFault", Default}})},
            .set =
                [cutOff](RemoteInterface& remote) {
                    // DEFault is dealt with before the check of the type, so it is accepted on
                    // either path. With a low pass, the LOWER command refuses a number but takes
                    // DEFault.
                    if (Scpi_IsChoiceParam(remote)) return Chan_ResetFilterFreqs();
                    // A number for a cut-off that the filter's type does not use is an error, and
                    // nothing is stored.
                    if (!Chan_FilterUses(Filters.channels[FilterChannel].type, cutOff)) {
                        return Scpi_SetError(remote, ScpiError::DataOutOfRange);
                    }
                    // The number passes through the limits before it is stored, so one beyond them
                    // is adjusted without an error. The commit takes no arguments and has to
                    // follow the store to find the new frequency.
                    Chan_StoreFilterFreq(FilterChannel, cutOff,
                                         Chan_LimitFilterFreq(FilterChannel, cutOff, Scpi_GetRealParam(remote)));
                    Chan_CommitFilterFreqs();
                },
            .query =
                [cutOff](RemoteInterface& remote) {
                    // The query does not look at the type, so it also replies for a cut-off that
                    // the present type leaves unused.
                    Scpi_Reply(remote, Format("%E", Chan_GetFilterFreq(FilterChannel, cutOff)));
                }};
}

// Sinc interpolation or equivalent time. The zoom, XY and split views and alternate triggering show sinc only.
ScpiError SetInterpolation(Interpolation interpolation) {
    // The state is tested before anything is stored, so a refused command leaves the interpolation
    // untouched.
    if (DisplayModeState != DisplayMode::Normal || Disp_IsSplitLayout() || Trigger.alternate)
        return ScpiError::SettingsConflict;
    // Stored first, because the hook on the next line is not handed the new value.
    Acquire.interpolation = interpolation;
    LuaDso_ApplyInterpolation();
    return ScpiError::None;
}

}  // namespace

// The optional suffix of ACQuire does not select a channel: mode, averages and interpolation are
// common settings, and the filter rows act on FilterChannel, so ACQuire3:FILTer still means the
// filter menu's channel. MEMory alone reads its suffix, which is required there, and so it alone
// carries the guard against an absent channel. The average query turns the stored exponent back
// into a count, 3 giving 8, and clamps it first so that a stray value cannot cause an invalid
// shift.
ScpiCommands ScpiCmd_AcquireCommands() {
    return {
        ChoiceCommand(
            {.path = "ACQuire[<1-4>]:MODe", .summary = "Sample, peak detect, high resolution or average"},
            {{"SAMPle", AcquireMode::Sample},
             {"PDETect", AcquireMode::PeakDetect},
             {"HIRes", AcquireMode::HighResolution},
             {"AVERage", AcquireMode::Average}},
            [] { return Acquire.mode; }, SetMode),
        IntegerCommand(
            {.path = "ACQuire[<1-4>]:AVERage", .summary = "Averages, 2 to 256: the nearest power of 2"},
            {LeastAverages, MostAverages}, [] { return 1 << std::clamp<int>(Acquire.averageIndex, 0, 8); },
            [](int count) { Menu_SetAverageExponent(AverageExponent(count)); }),
        SwitchCommand(
            {.path = "ACQuire[<1-4>]:FILTer", .summary = "The digital filter of the filter menu's channel"},
            [] { return Filters.channels[FilterChannel].enabled != 0; }, SetFilter),
        ChoiceCommand(
            {.path = "ACQuire[<1-4>]:FILTer:SOURce", .summary = "The channel of the filter menu"},
            {{"CH1", 0}, {"CH2", 1}, {"CH3", 2}, {"CH4", 3}}, [] { return int{FilterChannel}; }, SetFilterChannel),
        SwitchCommand(
            {.path = "ACQuire[<1-4>]:FILTer:TRACking",
             .summary = "Every channel's filter follows that of the filter menu's channel"},
            [] { return FilterTracking != 0; }, Chan_SetFilterTracking),
        ChoiceCommand(
            {.path = "ACQuire[<1-4>]:FILTer:TYPe", .summary = "The type of the filter menu's channel's filter"},
            {{"LOWPass", FilterType::LowPass}, {"HIGHPass", FilterType::HighPass}, {"BANDPass", FilterType::BandPass}},
            [] { return Filters.channels[FilterChannel].type; }, Chan_SetFilterType),
        CutOffCommand("ACQuire[<1-4>]:FILTer:FREQuency:UPPER", CutOff::Upper,
                      "Its upper cut-off in Hz, or DEFault; refused for a high pass"),
        CutOffCommand("ACQuire[<1-4>]:FILTer:FREQuency:LOWER", CutOff::Lower,
                      "Its lower cut-off in Hz, or DEFault; refused for a low pass"),
        ChoiceCommand(
            {.path = "ACQuire[<1-4>]:INTERpolation", .summary = "Sinc interpolation or equivalent time"},
            {{"SIN", Interpolation::Sinc}, {"ET", Interpolation::EquivalentTime}}, [] { return Acquire.interpolation; },
            SetInterpolation),
        IntegerCommand(
            {.path = "ACQuire:POINts",
             .summary = "Record length: 1000, 10000, 100000, 1000000 or 10000000, lowered with a message to what the "
                        "view, math, filters and averaging allow"},
            AnyNumber, [] { return RecordPoints(Acquire.recordLength); }, SetRecordPoints),
        {.path = "ACQuire<1-4>:MEMory",
         .summary = "The channel's record: its keyed header (unless HEADer is off) and a block of 16-bit words, high "
                    "byte first, 25 to a division and 0 at 0 V",
         .guard = RefuseAbsentChannel,
         .query = [](RemoteInterface& remote) { ScpiCmd_SendChannelMemory(remote, ScpiCmd_Index(remote)); }},
    };
}
