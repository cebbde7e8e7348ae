// The arithmetic of the trigger times: their steps, their hardware counts and their texts.
#include <algorithm>

#include "base/text.h"
#include "scope/trigger/trigger_time.h"

namespace {

// Each band has four significant digits. A step out of a band ends on the nearest value of the neighbour.
struct TimeBand {
    std::int64_t first;
    std::int64_t last;
    std::int64_t step;
};

constexpr std::int64_t LongestFineTime = 3'999'000'000;  // whose count in ns still fits 32 bits
constexpr int CoarseCountNanoseconds = 4;

constexpr std::array<TimeBand, 8> TimeBands{{
    {MinTriggerTime, 9'999, 1},
    {10'000, 99'990, 10},
    {100'000, 999'900, 100},
    {1'000'000, 9'999'000, 1'000},
    {10'000'000, 99'990'000, 10'000},
    {100'000'000, 999'900'000, 100'000},
    {1'000'000'000, LongestFineTime, 1'000'000},
    {4'000'000'000, 9'999'000'000, 1'000'000},
}};

}  // namespace

std::int64_t Trig_StepTime(std::int64_t time, int clicks) {
    if (clicks == 0 || time > MaxTriggerTime) return std::clamp(time, MinTriggerTime, MaxTriggerTime);

    const auto lastBand = TimeBands.end() - 1;
    const auto band = std::find_if(TimeBands.begin(), lastBand, [time](const TimeBand& b) { return time <= b.last; });
    const std::int64_t stepped = time + clicks * band->step;
    if (stepped > band->last) return band == lastBand ? MaxTriggerTime : band[1].first;
    if (stepped < band->first) return band == TimeBands.begin() ? MinTriggerTime : band[-1].last;
    return stepped;
}

TriggerCount Trig_TimeToCount(std::int64_t time) {
    if (time > LongestFineTime) return {time / CoarseCountNanoseconds, true};
    return {time, false};
}

std::string Trig_FormatTime(std::int64_t time) {
    constexpr std::array Units{"ns", "us", "ms", "s"};
    std::size_t unit = 0;
    std::int64_t divisor = 1;
    for (; unit + 1 < Units.size() && time >= 1000 * divisor; ++unit) divisor *= 1000;

    std::string text = Format("%.3f", static_cast<float>(time) / static_cast<float>(divisor));
    text.resize(text[4] == '.' ? 4 : 5);
    return text + Units[unit];
}

int Trig_StepCodeToCount(int code) {
    // The codes from 101 up stand for fast turns; a code below them is a signed click count.
    struct FastTurn {
        std::uint8_t first;
        std::uint8_t last;
        int clicks;
    };
    constexpr std::array<FastTurn, 7> FastTurns{{
        {101, 101, 300},
        {102, 102, 5'000},
        {103, 103, 30'000},
        {104, 127, 100'000},
        {128, 153, -3'000},
        {154, 154, -1'000},
        {155, 155, -200},
    }};
    const auto byte = static_cast<std::uint8_t>(code);
    const auto turn =
        std::ranges::find_if(FastTurns, [byte](const FastTurn& t) { return byte >= t.first && byte <= t.last; });
    return turn != FastTurns.end() ? turn->clicks : static_cast<std::int8_t>(byte);
}
