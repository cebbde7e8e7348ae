// How a stored waveform becomes a trace under the timebase in force: the window into its samples that the display
// decimates, or 1000 interpolated points when it has fewer samples than points. Expansions above 500 are refused.
//
// The main and zoom display records of a reference describe its data as captured: `recordLength`, `timebaseIndex`
// (of the data), `samplesPerPoint` (at that timebase), `triggerSample` (display points from the middle of the data
// to the trigger at capture), `triggerFraction` (1/4096 sample), `centredStart` (the first sample), and `samples`.
// The conversion writes `timeRatio`, `shownRatio` (samples per point), `wholeRatio` (0: shown through `points`),
// `expansion` with its parts, `window` and `points`.
#pragma once

#include <cstdint>
#include <span>

#include "scope/acq/display_record.h"
#include "scope/storage/waveform_record.h"

// Bit r: reference r is shown and could not be converted for the zoom window (or the main timebase).
inline std::uint8_t RefOverRangeMask = 0;

inline constexpr float MaxExpansion = 500;

// Shows the reference at timebase `index`, from the start of its record: its header's scale and position, and the
// properties that the markers read.
void Ref_SetTimebaseIndex(int reference, int index);

// The horizontal position text of the reference in display points at timebase `index`.
std::int32_t Ref_HorPositionToPoints(int index, int reference);

// Ratio, expansion and steps of `record` at timebase `target`.
void Ref_ComputeDisplayRatio(int target, DisplayRecord& record);

// Where the window of `record` lies in the reference's stored samples, at the reference's position in the main window
// or, with `zoomWindow` in a zoom acquisition, in the zoom window; that position also goes to the zoom window's
// markers.
void Ref_ComputeDisplayWindow(int reference, DisplayRecord& record, bool zoomWindow);

// The 1000 points of `target` from the stored codes of `record` (the reference's), for an expansion of at most 500,
// at the reference's position in the window. `data` describes how the samples were taken.
void Ref_InterpolateWindow(const DisplayRecord& data, DisplayRecord& target, const WaveformRecord& record,
                           int reference, bool zoomWindow);
// The same for any samples laid out as the record of `data` (trigger sample and fraction, and how it was made) at
// `expansion`.
void Ref_InterpolatePoints(const DisplayRecord& data, float expansion, std::span<const std::uint16_t> samples,
                           double position, std::span<Code> out);
// Samples laid out as the reference's record, on the display points of its window as the reference itself is shown
// there; false when the reference is not shown through interpolated points.
bool Ref_InterpolateAsShown(int reference, bool zoomWindow, std::span<const std::uint16_t> samples,
                            std::span<Code> out);

enum class RefConvert { One, AllSaved };
void Ref_ConvertForDisplay(RefConvert which, int reference = 0);

// Saved references follow the main timebase, unless they would be expanded beyond the limit.
void Ref_AdoptAcquisitionTimebase();
