/*
 * Finds, for each shown channel marked for it, the vertical scale at which the signal fills the
 * range well without leaving it. Requests are gathered as bits for each kind of measurement and
 * served by Fra_RunAutoRange, which blocks while it captures. A search sets the timebase from the
 * measured frequency, then captures, judges the extreme codes and steps the scale until the
 * verdict is to keep it. The capture results pass through the shared MinMaxResult, whose settled
 * mark is set only after the closing pass of a run that searched.
 */
#include "scope/apps/sweep/auto_range.h"

#include <array>
#include <chrono>

#include "platform/clock.h"
#include "scope/acq/cal_capture.h"
#include "scope/acq/requests.h"
#include "scope/core/model.h"
#include "scope/core/reapply.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/front_end.h"
#include "scope/storage/setup/sweep_settings.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/scale.h"

namespace {

using namespace std::chrono_literals;

constexpr int LowestValidCode = 28, HighestValidCode = 228;
// The bands lie about code 128, the middle of 28 to 228. A finer step magnifies by 2 or 2.5, and
// 50 * 2 = 40 * 2.5 = 100, so a trace inside its band still ends within the valid codes after the
// step.
constexpr CodeSpan BandOfRatio2{178, 78};
constexpr CodeSpan BandOfRatio25{168, 88};
constexpr int RestartIndex = 2;
constexpr int CoarsestIndex = 13;
constexpr int FinestIndex = 0;
constexpr auto SettleTime = 10ms;
constexpr int PassesPerJudgement = 2;
constexpr int StepLimit = 5;
constexpr int ClampLimit = 5;  // the clamp after this many ends the search
constexpr int RestartShift = 4;
constexpr int NoFrequencyIndex = 33;
// A capture that has not come by then will not: the search ends at the scale it has.
constexpr auto PassTimeLimit = 2s;

// One word for each kind: bits 0 to 3 ask for a search of that channel, bits 4 to 7 ask that it
// begin at RestartIndex. Channel 2 thus uses 0x4 and 0x40.
std::array<std::uint16_t, 2> RequestMask{};

std::uint16_t& Mask(RangeKind kind) { return RequestMask[static_cast<std::size_t>(kind)]; }
std::uint16_t Bit(int channel) { return static_cast<std::uint16_t>(1u << channel); }
bool Shown(int channel) { return Channels[static_cast<std::size_t>(channel)].display != 0; }

// The timebase index below each upper bound, in rising order; `inclusive` says whether the bound itself belongs.
struct TimebaseBand {
    double bound;
    bool inclusive;
    int index;
};
constexpr std::array<TimebaseBand, 16> TimebaseBands{{
    {1, false, 28},
    {2.5, false, 26},
    {5, false, 25},
    {10, false, 24},
    {20, false, 22},
    {200, true, 21},
    {500, true, 20},
    {2000, true, 19},
    {4000, true, 18},
    {10'000, false, 17},
    {200'000, true, 16},
    {400'000, true, 15},
    {1'000'000, false, 14},
    {2'000'000, true, 13},
    {4'000'000, true, 12},
    {10'000'000, false, 11},
}};
constexpr int HighestFrequencyIndex = 10;

// Waits after applying the scale, so that the next capture doesn't see the front end still
// settling.
void SetScale(int channel, int index) {
    Channels[static_cast<std::size_t>(channel)].scaleIndex = static_cast<std::int8_t>(index);
    Chan_ApplyScale(channel);
    platform::Sleep(SettleTime);
}

}  // namespace

// Indexes 3, 6, 9 and 12 give 2.5, all others 2.
float Fra_ScaleStepRatio(int scaleIndex) {
    const bool twoToFive = scaleIndex > 0 && scaleIndex % 3 == 0 && scaleIndex <= 12;
    return twoToFive ? 2.5f : 2.0f;
}

RangeVerdict Fra_JudgeCodes(CodeSpan codes, int scaleIndex) {
    const auto outside = [](int code) { return code < LowestValidCode || code > HighestValidCode; };
    // Leaving the valid codes on either side is checked first and outweighs the band. Codes 170
    // and 95 are Finer at index 2, where the band is 178 to 78, but Keep at index 3, where it is
    // 168 to 88.
    if (outside(codes.largest) || outside(codes.smallest)) return RangeVerdict::Coarser;
    const CodeSpan band = Fra_ScaleStepRatio(scaleIndex) == 2.5f ? BandOfRatio25 : BandOfRatio2;
    const auto inside = [&](int code) { return code >= band.smallest && code <= band.largest; };
    return inside(codes.largest) && inside(codes.smallest) ? RangeVerdict::Finer : RangeVerdict::Keep;
}

int Fra_TimebaseIndexFor(double frequency) {
    for (const TimebaseBand& band : TimebaseBands) {
        // The first match wins, so the table must stay in rising order. A frequency of 200 gets
        // index 21, its bound being inclusive; 20 is not below its own bound and falls through to
        // 21 as well.
        if (frequency < band.bound || (band.inclusive && frequency == band.bound)) return band.index;
    }
    return HighestFrequencyIndex;
}

int Fra_TimebaseForFrequency(RangeKind kind) {
    switch (kind) {
    case RangeKind::FrequencyResponse: return Fra_TimebaseIndexFor(FraSettings.pointFrequency);
    case RangeKind::Impedance: return Fra_TimebaseIndexFor(ImpSettings.pointFrequency);
    }
    return NoFrequencyIndex;
}

// False means that no channel is shown and nothing was marked.
bool Fra_RequestAutoRange(RangeKind kind) {
    bool marked = false;
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        if (!Shown(channel)) continue;
        Mask(kind) |= Bit(channel);
        marked = true;
    }
    return marked;
}

// Only says where a search shall begin; the search itself still needs Fra_RequestAutoRange.
void Fra_MarkRangeRestart(RangeKind kind) {
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        if (Shown(channel)) Mask(kind) |= static_cast<std::uint16_t>(Bit(channel) << RestartShift);
    }
}

// Reads the bit and clears it, so one restart mark serves one search.
bool Fra_TakeRangeRestart(RangeKind kind, int channel) {
    const auto bit = static_cast<std::uint16_t>(Bit(channel) << RestartShift);
    const bool set = (Mask(kind) & bit) != 0;
    Mask(kind) &= static_cast<std::uint16_t>(~bit);
    return set;
}

// Keeps the restart bits: 0x35 becomes 0x30.
void Fra_ClearRangeRequests(RangeKind kind) { Mask(kind) &= static_cast<std::uint16_t>(~0xFu); }

// A negative channel runs the plain measurement and reports true even if it timed out. For a
// channel, false means that no capture came and the extremes still hold older values, which must
// not be judged.
bool Fra_MinMaxPass(int channel) {
    if (channel < 0) {
        Acq_RequestCalMeasure({});
        Acq_RestartAndWait();
        Acq_WaitCalMeasure(PassTimeLimit);
        return true;
    }
    MinMaxResult.settled = 0;
    Hw_RequestCalPathC(channel, MainTimebase.index, AcqCtrlImages.plannedColumn);
    Acq_RestartAndWait();
    if (!Acq_WaitCalMeasure(PassTimeLimit)) return false;
    MinMaxResult.largest = static_cast<std::uint16_t>(CalPeakMax);
    MinMaxResult.smallest = static_cast<std::uint16_t>(CalPeakMin);
    MinMaxResult.span = static_cast<std::uint16_t>(CalPeakSpan);
    return true;
}

RangeVerdict Fra_JudgeChannelRange(int channel, int scaleIndex) {
    bool captured = true;
    // Each pass overwrites the one before, so only the last is judged and only its success counts.
    for (int pass = 0; pass < PassesPerJudgement; ++pass) captured = Fra_MinMaxPass(channel);
    // Without a capture the present scale is kept, which ends the search there.
    if (!captured) return RangeVerdict::Keep;
    return Fra_JudgeCodes({MinMaxResult.largest, MinMaxResult.smallest}, scaleIndex);
}

void Fra_AutoRangeChannel(RangeKind kind, int channel) {
    MainTimebase.index = static_cast<std::int8_t>(Fra_TimebaseForFrequency(kind));
    Sys_ReapplyHorizontal();
    ChannelSettings& settings = Channels[static_cast<std::size_t>(channel)];
    settings.position = 0;
    Chan_ApplyToHardware(channel);
    int index = Fra_TakeRangeRestart(kind, channel) ? RestartIndex : settings.scaleIndex;
    SetScale(channel, index);

    int up = 0, down = 0, clamps = 0;
    // The search goes on while either direction has steps left. From index 2 to 13 takes 11
    // coarser steps, more than the limit of 5, and is still possible because no finer step was
    // used. A signal that swings the verdict to and fro uses up both and ends it.
    while (up < StepLimit || down < StepLimit) {
        const RangeVerdict verdict = Fra_JudgeChannelRange(channel, index);
        if (verdict == RangeVerdict::Keep) break;
        const int next = index + static_cast<int>(verdict);
        if (next > CoarsestIndex || next < FinestIndex) {
            if (clamps > ClampLimit) break;
            ++clamps;
            // A step past either end leaves the scale alone and measures again.
            continue;
        }
        index = next;
        SetScale(channel, index);
        ++(verdict == RangeVerdict::Coarser ? up : down);
    }
}

void Fra_RunAutoRange() {
    if (RequestMask[0] == 0 && RequestMask[1] == 0) return;
    bool searched = false;
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        if (!Shown(channel)) continue;
        for (const RangeKind kind : {RangeKind::FrequencyResponse, RangeKind::Impedance}) {
            if (!(Mask(kind) & Bit(channel))) continue;
            Fra_AutoRangeChannel(kind, channel);
            // Cleared after the search, for this kind alone. If the other kind is marked too, its
            // bit waits for the next call, since each channel gets one search in a run.
            Mask(kind) &= static_cast<std::uint16_t>(~Bit(channel));
            searched = true;
            break;
        }
    }
    if (!searched) return;
    Fra_MinMaxPass(-1);
    MinMaxResult.settled = 1;
}
