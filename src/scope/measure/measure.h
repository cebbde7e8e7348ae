// The automatic measurements: the measurement thread's turn, and what the panels and remote replies read of it.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "base/flags.h"
#include "base/soft_timer.h"
#include "scope/measure/measure_lists.h"
#include "scope/measure/measure_result.h"
#include "scope/measure/measure_settings.h"
#include "scope/storage/setup/option_settings.h"

struct SampleRecord;
struct MeasGateInputs;
struct SourceScale;

// The measurement thread (AutoThread): its start, which forgets every channel's measurement state, then every turn.
void Sys_AutoThreadInit();
// Makes the statistics control new and clears every result, text and selected value that the thread published.
void Meas_ResetAll();
// Every source's window of zone runs emptied and its four counts 0, with the measurement thread's states held.
void Meas_ResetEdgeCounters();
void Meas_RunCycle();
// Held by the measurement thread while it scales and formats a turn's values, and by a reader that takes several
// values that must come from one turn.
inline std::mutex MeasTextTableMutex;

// How the values of a record measured through its gate become texts.
SourceScale Meas_RecordScale(const SampleRecord& record, MeasGatingMode mode, const MeasGateInputs& inputs, bool shown);

// The latest text of an item of a channel or math; "Ch Off" for a source that is off, "?" for no value.
std::string Meas_ItemText(MeasSource source, MeasItemId item);

// The latest value in volts, seconds, hertz, percent or counts.
MeasValue Meas_ScaledValue(MeasSource source, MeasItemId item);

// A remote query of a delay or the phase between two sources, or of the counts of the first: the measurement thread
// computes it at its next turn and writes its texts into the tables. Blocks for that turn; false when the thread does
// not answer in time. Any other item asks nothing.
bool Meas_RequestRemoteValue(MeasItemId item, MeasSource first, MeasSource second);
// The text of a delay or the phase between two sources as the tables hold it: that of the main list's entry between
// them or of the last remote request; "Ch Off" when either is off.
std::string Meas_PairText(MeasItemId item, MeasSource first, MeasSource second);
// The same values for the immediate measurement's sources, computed at once on the calling thread from the last turn's
// states: a delay by its index 0..7 (first rise to first rise .. first fall to last fall), the phase, the counts.
void Meas_ComputeDelayNow(int index);
void Meas_ComputePhaseNow();
void Meas_ComputeCountsNow(MeasSource source);

// A delay between two channels in seconds, or their phase in degrees, as the last turn measured them; none when it
// had no result or a channel was off. Does not wait, so the acquisition thread may call it.
std::optional<float> Meas_TwoSourceResult(MeasItemId item, int first, int second);

// The largest and smallest code of the channel's last pass, above its 0 V code; a row a code.
std::optional<int> Meas_ChannelMaxPixels(int channel);
std::optional<int> Meas_ChannelMinPixels(int channel);

// The frequency that the channel's last pass measured, in hertz.
std::optional<float> Meas_GetSourceFrequencyHz(int channel);
// The voltmeter's reading of a channel in one of its modes, from its own pass over the whole record; "?" before the
// first or without a value.
std::string Meas_VoltmeterText(int channel, DvmMode mode);

// The texts of the selected measurement at a list position: the value, then mean, min, max and deviation.
inline constexpr int StatisticsTextCount = 5;
using MeasEntryTexts = std::array<std::string, StatisticsTextCount>;
// Written only while the statistics are on.
MeasEntryTexts Meas_EntryTexts(int position);
// The value text alone, written with the statistics on or off: what the measurement bars and the slot query show.
std::string Meas_EntryValueText(int position);

// The main list as the measurement thread last saw it, with values and statistics.
MeasList Meas_SelectedEntries();

// A digital channel's timing item by its id, from the analyzer's five values of that channel (frequency, period, the
// two widths, duty); none for any other item or source, and for a channel that is off.
MeasValue Meas_GetResultItem(MeasItemId item, MeasSource digital);

// The value of such an entry in volts or amperes, seconds, hertz, volt-seconds, percent, degrees or counts; none
// without a value, and for the flicker and digital items.
MeasValue Meas_GetEntryValue(const MeasListEntry& entry);

// Who waits for a fresh turn of the measurement thread. Each has a semaphore of its own, which the thread posts at the
// end of the turn for every waiter of that kind that the turn found at its start.
enum class FreshPassWaiter { Script, CompatibilitySet, Other };
// Blocks until a whole turn that began after the call has ended. False after `seconds` without one.
bool Meas_WaitForFreshPass(double seconds, FreshPassWaiter waiter = FreshPassWaiter::Other);

// Whether the source of a snapshot slot is shown: a channel of the model whose display is on, the math trace, or the
// segment record of such a channel (slots 9..12). The references and any other slot are never shown. Non-zero when
// shown: a channel's display byte itself, 1 for math.
std::uint8_t Meas_IsSourceShown(int slot);

// Whether a digital channel, as a first (D0..D15) or second (SecondD0..SecondD15) source, is on; false for any other.
bool Meas_IsDigitalSourceOn(MeasSource source);

// Whether the acquisition is to restart the statistics at its next pass; the request is taken by the call.
bool Meas_TakeStatisticsReset();

// The bar of the selected measurements: placed and painted on the screen's paint request, destroyed on its erase.
void Panel_PlaceMeasBars();
void Panel_PaintMeasBars();
void Panel_DestroyMeasBars();
// Blanks the title and value of slot 0..7 of a bar: that of the single window (window 0), or of a split layout's
// window.
void Disp_ClearSlotTitle(int slot, int waveWindow);
// Follows a change of layout: the single window's bar goes in the split layouts and comes back with the single one.
void Meas_FollowLayout();
// The statistics come on or off as the layout now in force last had them.
void Meas_TakeStatisticsStateOfLayout();
// The row of its top edge, when it is shown over that waveform window.
std::optional<int> Panel_MeasBarY(int waveWindow);

// The requests of the summary panel; Values stays raised while the panel is on.
enum class MeasSummary : std::uint32_t { Close = 0x1, Frame = 0x2, Title = 0x4, Values = 0x8 };
inline Flags<MeasSummary> MeasSummaryFlags;

// The requests of the statistics table; Values stays raised while the table is on.
enum class MeasStatPanel : std::uint32_t { Close = 0x1, Frame = 0x2, Labels = 0x4, Values = 0x8 };
inline Flags<MeasStatPanel> MeasStatPanelFlags;

// Paces the values of the summary and of the statistics table, which are never shown together.
inline SoftTimer MeasPanelTimer;

// The summary of one source's items and the statistics table, served every UI turn.
void Meas_ServiceAllValuesPanel();
// The cells that the label of a single-source item may take in the summary, before its value.
int Meas_SummaryLabelCells(MeasItemId item);
void Meas_ServiceStatisticsPanel();
bool Meas_AllValuesPanelMustClose();
bool Meas_StatisticsPanelMustClose();
bool Meas_IsStatisticsWindowShown();
// Takes the statistics table down, if it is there, so that its service builds it anew on a later turn.
void Meas_CloseStatisticsPanel();
// Raise the close bit of the statistics table and of the summary: their services then take them down.
void Meas_RequestStatisticsTableClose();
void Meas_RequestSummaryClose();
// Asks for the whole summary of the source in force, or its close when there is none.
void Meas_RequestSummaryPanel();
// After a change of the summary source: its tag and values, or the close.
void Meas_RequestAllValuesRedraw();
// Something covered them: draw them again at once.
void Meas_RequestTablesRedraw();
