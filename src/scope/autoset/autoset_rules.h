// The arithmetic of autoset and autoranging: how a channel's extremes turn into a scale, a position, a trigger level
// and a timebase. None of it touches the instrument.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "scope/autoset/autoset_feed.h"
#include "scope/vertical/channel_settings.h"

// What a channel's search found out so far.
enum class AutosetVerdict : std::uint8_t { NotSearched, Fits, Searching, TooSmall = 4, Clipped };

// What one look at a channel's extremes says.
enum class LevelJudgement : std::uint8_t { Spans, Narrow, BothClipped = 3, OneClipped };
AutosetVerdict Autoset_VerdictState(LevelJudgement judgement);

// What an evaluation of a channel returns: its judgement in the high byte, and in the low byte what it changed, 0 for
// nothing.
using VerdictWord = std::uint16_t;
enum class EvaluationChange : std::uint8_t { None = 0, Scale = 0x01, Position = 0x10 };
constexpr unsigned ChangeBits(EvaluationChange change) { return static_cast<unsigned>(change); }
// A channel not evaluated yet counts as changed, so that the first cycle of a search evaluates it.
inline constexpr VerdictWord NotEvaluated = 0xFFFF;
constexpr VerdictWord Autoset_VerdictWord(LevelJudgement judgement, unsigned changes) {
    return static_cast<VerdictWord>((static_cast<unsigned>(judgement) << 8) | (changes & 0xFFu));
}
// A look that may not change the channel judges nothing: the signal counts as spanning the screen.
inline constexpr VerdictWord NotJudged = Autoset_VerdictWord(LevelJudgement::Spans, 0);
constexpr LevelJudgement Autoset_JudgementOf(VerdictWord word) { return static_cast<LevelJudgement>(word >> 8); }
constexpr bool Autoset_ChangedSetting(VerdictWord word) { return (word & 0xFFu) != 0; }

// A channel's extremes as the measurement thread reported them: codes from mid-scale, or the range marks.
struct ChannelExtremes {
    int max = 0;
    int min = 0;
    bool maxClipped() const { return max == OverRangeMark || max == UnderRangeMark; }
    bool minClipped() const { return min == OverRangeMark || min == UnderRangeMark; }
};

// Scale indices count up toward more volts per division.
struct ScaleLimits {
    int lowest = 2;  // the most sensitive that a search may choose
    int highest = 13;
};

// The scale ratio from index i to i + 1.
float Autoset_StepRatio(int index);
float Autoset_VoltsPerDiv(int index);

// The largest scale index 0..12 whose volts per division are at or below `voltsPerDiv`; 0 below the table.
int Autoset_ScaleIndexAtOrBelow(float voltsPerDiv);

// A fine scale of `voltsPerDiv`: the 1-2-5 index above it and the percent of the way down to the one below, -99..0.
struct FineScale {
    int scale;
    int percent;
};
FineScale Autoset_FineScaleFor(float voltsPerDiv);

// With AC coupling: the scale at which the signal fills the screen without clipping.
struct AcStep {
    int scale;
    LevelJudgement judgement;
};
AcStep Autoset_JudgeAcLevels(int scale, ChannelExtremes extremes, ScaleLimits limits);

// With DC coupling: scale and position that keep the whole signal with its DC level in view.
struct DcStep {
    int scale;
    int position;
    LevelJudgement judgement;
    int laterSteps = 0;   // more sensitive scales to try once the signal is centred
    int centreShift = 0;  // codes that move the signal's centre to the screen's, with later steps
};
DcStep Autoset_JudgeDcLevels(int scale, int position, ChannelExtremes extremes, ScaleLimits limits, int positionLimit);

// A trigger level in codes from 0 V between a signal's levels, codes from 0 V too; empty sides are clipped ones.
int Autoset_TriggerLevel(std::optional<int> high, std::optional<int> low);

// How many periods ten divisions hold; 0 for none or for too many at a fast timebase.
int Autoset_PeriodsOnScreen(int timebase, double hertz);

// The screen bands of several channels: centre and the largest peak-to-peak, in codes.
struct AutosetBand {
    int centre;
    int span;
};
AutosetBand Autoset_Band(int bands, int slot);

// The final scale and position of a channel in its band, from its levels in volts.
struct Arrangement {
    int scale;
    int position;
};
enum class FitMode : std::uint8_t { AcPriority = 1, FitScreen };
// A DC-coupled channel needs the position range for its mid level; in AC priority every channel but an AC-coupled
// one is shifted by it.
Arrangement Autoset_Arrange(float high, float low, Coupling coupling, FitMode fit, AutosetBand band, ScaleLimits limits,
                            const std::function<int(int scale)>& positionLimit);

// Autoranging: the scale that keeps a channel's extremes inside its band; the present one when it already fits. At
// most one side may be clipped: a signal beyond both edges takes two scales at once, which its channel knows.
int Autorange_ScaleForBand(int scale, int position, ChannelExtremes extremes, int bandTop, int bandBottom,
                           ScaleLimits limits);
