// The vertical range search before each sweep point: every shown channel gets the most sensitive scale at which its
// signal stays on the screen, judged by the largest and smallest code of single captures, and the timebase follows
// the point's frequency.
#pragma once

#include <cstdint>

// The two applications that ask for searches.
enum class RangeKind : int { FrequencyResponse = 0, Impedance = 1 };

// A search over at least one channel has ended; 0 from the start of the next capture of a search.
struct MinMaxResultRecord {
    std::uint16_t largest = 0;
    std::uint16_t smallest = 0;
    std::uint16_t span = 0;
    std::uint16_t settled = 0;
};
inline MinMaxResultRecord MinMaxResult;

// 1 to go one scale coarser, -1 one finer, 0 to keep.
enum class RangeVerdict : int { Finer = -1, Keep = 0, Coarser = 1 };

// Codes of a capture: valid 28..228, and the bands inside which the next finer scale would still fit.
struct CodeSpan {
    int largest = 0;
    int smallest = 0;
};
RangeVerdict Fra_JudgeCodes(CodeSpan codes, int scaleIndex);
// The factor between scale index d and d - 1: 2.5 where the 1-2-5 sequence goes from 2 to 5.
float Fra_ScaleStepRatio(int scaleIndex);
// The timebase index for a point frequency, Hz.
int Fra_TimebaseIndexFor(double frequency);
int Fra_TimebaseForFrequency(RangeKind kind);

// Marks every shown channel pending; true when one was.
bool Fra_RequestAutoRange(RangeKind kind);
// The first search of each shown channel starts at scale index 2.
void Fra_MarkRangeRestart(RangeKind kind);
bool Fra_TakeRangeRestart(RangeKind kind, int channel);
void Fra_ClearRangeRequests(RangeKind kind);
void Fra_RunAutoRange();
void Fra_AutoRangeChannel(RangeKind kind, int channel);
RangeVerdict Fra_JudgeChannelRange(int channel, int scaleIndex);
// One capture of a channel's extremes into MinMaxResult; a negative channel ends the capture mode. False when no
// record came in time.
bool Fra_MinMaxPass(int channel);
