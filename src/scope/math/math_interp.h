// The interpolation of a math result onto the 1000 display points of a window whose source record is shown through
// interpolated points: the parameters, worked out as the acquisition works them out for the source, and the trace.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "scope/acq/display_record.h"
#include "scope/acq/math_display.h"
#include "scope/acq/source.h"

struct InterpParams {
    std::int16_t factor = 1;   // output points for every `divisor` input samples
    std::int16_t step = 1;     // samples that the record's readout stepped by; 1 for the fixed ratios
    std::int16_t divisor = 1;  // 1, 2 or 4
    std::int32_t start = 0;    // the first sample that the filter reads, its lead of samples before the first point
    std::int16_t phase = 0;    // of the first output point, in 1/factor of a sample: 0 .. factor - 1
};

// Which record of the source the parameters are read from.
enum class InterpSlot {
    ShownWindow = 0,  // the zoom-window record in the zoom display mode, else the main display record
    Main = 1,         // the main display record always
};

// The parameters for a record shown through interpolated points, whose samples (those of the math result that lies
// on them) number `recordLength`. Empty when the record has no expansion.
std::optional<InterpParams> Math_InterpParamsOf(const DisplayRecord& record, int recordLength);

// The parameters of each source's record, by source index: CH1..CH4, REF1..REF4, the edit function, and the
// zoom-window records of CH1..CH4. Both slots of a source work out its one entry, which the trace then reads.
inline constexpr int InterpSourceCount = 13;
extern std::array<InterpParams, InterpSourceCount> MathInterpParams;

// Works out the parameters for a channel source's record in the given slot into the source's entry. False when the
// trace is not to be interpolated: the record has no expansion, or the source is not a channel (a reference's result
// is interpolated as the reference itself is shown).
bool Math_RecordInterpParams(TraceSource source, InterpSlot slot);

// Works out the parameters for a channel source whose record holds no new data, so that its display record may not
// follow the window yet: the ratio from the timebase of the window that the slot names (the zoom window's in the
// zoom display mode, else the channel's own), the trigger place from the display record. False when the window shows
// no expansion of the record, or the source is not a channel.
bool Math_SourceInterpParams(TraceSource source, InterpSlot slot);

// Interpolates `trace` from the math result `record` and limits each cell to the screen's codes. False, and the trace
// left as it was, without parameters or when the window misses the result.
bool Math_InterpolateTrace(std::span<const std::uint16_t> record, std::span<std::uint16_t, 1000> trace,
                           const InterpParams* params);

// The FFT trace of one window: the view of the spectrum that the window shows, the display mapping of the spectrum's
// cells onto the window's points, and the parameters that spread the cells over points that each cover less than one
// cell. The main window's unit follows the main span record, the zoom window's the part of it under the zoom box.
struct FftTraceUnit {
    FftView (*viewOf)() = nullptr;
    FftView view;
    InterpolationGrid mapping;  // `num` display points for every `den` cells, the first cell `phase` / `den` points in
    InterpParams params;
};
inline FftTraceUnit FftMainTraceUnit, FftZoomTraceUnit;

// Works out the unit's parameters from the view it shows now, and its mapping. False when a display point covers one
// cell or more: the cells are then drawn as they stand.
bool Math_FftInterpParams(FftTraceUnit& unit);
