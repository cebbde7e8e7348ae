// The four reference waveforms: filling a slot, showing and selecting one, and its scale and position. A reference is
// numbered 0..3 here; it is source ReferenceSource(r) and has side menu SideMenu::Ref1 + r. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "scope/storage/waveform_record.h"

// What the knob changes while side key 1 or 2 of a reference menu has it.
enum class RefVerticalTarget : std::uint8_t { Scale, Position };
enum class RefHorizontalTarget : std::uint8_t { Timebase, Position };
inline RefVerticalTarget RefVertKnobTarget = RefVerticalTarget::Scale;
inline RefHorizontalTarget RefHorKnobTarget = RefHorizontalTarget::Timebase;

// Takes a waveform that a reader or a save has put together aside, with the scale and position at capture and zero
// adjustments. It is checked first: a record that does not make sense is refused and the slot stays as it was. Only
// then is the slot written and marked saved.
// `origin` says whether the record was read from a file or captured from a live source.
enum class RefRecordOrigin : std::uint8_t { Capture, File };
[[nodiscard]] bool Ref_CommitRecord(int reference, const WaveformRecord& parsed,
                                    RefRecordOrigin origin = RefRecordOrigin::Capture);

// When the math waveform is on and computed from the reference, has it computed again from the new data, and waits
// for that. Called after the slot received a new waveform.
void Ref_RefreshDependentMath(int reference);

// What an empty slot carries.
void Ref_ClearRecord(int reference);
void Ref_ResetSlotHeader(WaveformHeader& header);

// The REF key of bottom menu 29: shows, hides or selects. True when refused, when the slot is empty, or when the
// selection moved to another reference.
bool Ref_SelectToggle(int reference);
// After a reference was shown or hidden in the two-window layout: a third shown window takes the four-window layout,
// and the acquisition lays the windows out again. The four windows have a place for every reference already.
void Ref_FitSplitLayout();
void Ref_HideAll();
// In the XY view: switches off references that cannot make a pair.
void Ref_CheckXyPairs();
// One pair, REF1 with REF2 or REF3 with REF4. A shown reference takes its partner along when both can be drawn a
// point a sample; otherwise it is switched off, and its menu loses the selection. True when one was switched off.
bool Ref_CheckXyPair12();
bool Ref_CheckXyPair34();

// The selected reference, or -1.
int Ref_Selected();

// ---- Scale and position. Steps that would leave the tables are refused (false) and change nothing.
bool Ref_StepScale(int reference, int steps);
void Ref_MovePosition(int reference, int codes);
void Ref_UpdatePositionText(int reference);
bool Ref_StepTimebase(int reference, int steps);
void Ref_MoveHorPosition(int reference, int points);
void Ref_UpdateHorPositionText(int reference);
// By the knob of the reference menu, with the count of the menu framework.
void Ref_VerticalKnob(int reference, int count);
void Ref_HorizontalKnob(int reference, int count);

// "200m", "2.5k": a channel kind's scale, without the unit; other kinds keep their own text.
std::string Ref_FormatScale(int reference);

// Once a turn: in the zoom view, hides the references that could not be drawn there and names them.
void Ref_ServiceOverRangeNotice();
