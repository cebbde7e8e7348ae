// What the base instrument calls of the logic analyzer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scope/acq/source.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/ui/menu_ids.h"

struct DisplayRecord;
struct ReadoutBuffer;
struct SegmentRecord;

bool La_AnyDigitalChannelOn();
float La_ThresholdVolts(int digitalChannel);
void La_SelectTriggerSource(int digitalChannel);
// Programs the module's trigger registers for the trigger type in force; nothing without the module.
void La_ApplyDigitalTrigger();
void La_AllDigitalOff();
// The trigger, search and measurements back on analog sources, when the probe goes or a setup is recalled.
void La_ResetDigitalSources();
void La_ApplyDisplayMode();
// After a change of the display mode (the XY view left, the normal view set): the rows again, and the labels.
void La_RelayoutDigitalTraces();
// The analog views: whether one is on, whether the one the menu has selected is, and a redraw of their slots.
bool La_AnyAnalogViewOn();
bool La_IsSelectedAnalogViewShown();
void La_UpdateAnalogViewSlots();
// The views' layers, which are the first two references', and the colour of their traces.
void La_ApplyAnalogViewLayers();
void La_ApplyDigitalDisplay();
// The digital traces become the selected source while one is on, as the logic-analyzer menu opens.
void La_SelectForMenu();
void La_RegisterMenus();
// Copies a configuration file of the module into its flash partition; the module takes it at the next power-on.
void La_WriteModuleFirmware(std::string_view path);
// The keys of the digital channel menu: 1 the selection list, 2 its switch, 3 D0-D7, 4 D8-D15.
void La_DigitalMenuKey(int key);
// Every channel of the probe on, as the pod keys switch them.
void La_SwitchOnAllPods();
// The tags of the digital channels in the marker strip, and the group brackets or the tags of the moved traces.
void La_DrawPositionMarkers();
// Once a turn: ends move mode when its menu was left, and blinks the moved traces.
void La_ServiceSelectionBlink();
// The logic-analyzer module, its channel count (8 or 16; 0 while no module is known), and whether the logic trigger's
// or the logic search's pattern has a clock input.
bool Hw_LaModulePresent();
int La_ModuleModel();
bool La_TriggerPatternDefined();
bool La_SearchPatternDefined();

// Settings that name what the hardware cannot offer now go back to what it can: DigitalChannels without the module or
// its probe (false, and with `show` the message that says what is needed), DigitalBuses while bus B1 takes the
// probe's lines without a probe (always true). Module answers false and changes nothing.
enum class LaModuleCheck : std::uint8_t { DigitalBuses = 1, DigitalChannels = 2, Module = 3 };
bool La_HandleModuleEvent(LaModuleCheck check, bool show);
// The message that a digital feature needs the logic analyzer, as its maker names it.
void La_ShowModuleNeeded();

// Start-up, the once-a-second poll of the module, and the UI thread's turn.
void La_AllocBuffers();
// Gives the digital records' samples back.
void La_FreeBuffers();
void La_InitModule();
// The parallel bus trigger of bus `bus`, on the module's pattern trigger.
void Fpga_ProgramModuleParallel(int bus);
// Writes the parallel-bus bit assignment of LaModuleState to the module.
void La_WriteParallelBitAssignment();
void La_ApplyModuleAtStart();
// The digital tables with an empty window, as at start-up.
void La_LoadDisplayTable();
void La_PollModule();
void La_HandleProbePlug();
// The probe's calibration read from its memory again, and each pod's threshold set through it.
void La_LoadProbeCalibration();
void La_ApplyPodThresholds();
// The module started afresh with every digital setting, as after its threshold calibration.
void La_ApplyAllSettings();

// Sixteen channels, as the module reads the probe's second group.
bool La_HasWideProbe();
// The record whose window the digital samples share, for the record bar and the position limits while only digital
// channels are shown; none before the first acquisition.
const DisplayRecord* La_HeldRecord();
// The zoom key: the zoom screen's digital areas, rows and heights at once.
void La_RefreshZoomView();
// Acquisition thread: the rows, enables and views again after a change of the digital display.
void La_RefreshDigitalDisplay();
// The module captures while the acquisition runs and holds its record while it stands; a single capture starts afresh.
void La_RunStateChanged(bool stopped);
// The capture starts afresh: a roll then holds nothing of what came before it.
void La_ResetCapture();
// Whether the digital record holds a capture yet.
bool La_CaptureHeld();
// The analog views' tags in the marker strip, and the row of a view's tag at a view position.
void Ovl_DrawAnalogViewMarkers();
// One view, AnalogView1 or AnalogView2: its marker at the row of its position, or from a given row.
void Ovl_DrawAnalogViewMarker(TraceSource view);
void Ovl_PaintAnalogViewMarker(int row, TraceSource view);
int La_AnalogViewMarkerRow(int position, bool zoom);

// The label editor of the digital channels, the bus and the analog views: its menus, the knob on its pad, and the
// services of the redraw dispatch that paint it and take it away.
void Label_RegisterEditorMenus();
// The editor's sizes, set once when the interface starts.
void Label_InitEditorGeometry();
// A soft key of the label menus or of their keypads; other menus do nothing.
void Label_EditorMenuKey(SideMenu menu, int key);
void Label_StepCharacter(int steps);
const std::string& Label_EntryText();
bool Label_IsEditorOpen();
// Leaving the label menus by any other way than their own keys ends the editor.
void Label_TrackEditorContext();
// Ends an open editor: its windows go, and the bottom menu that it was opened from shows the label menu again, not the
// keypad, when it comes back.
void Label_RestoreEditorMenu();
// The windows of an open editor go in the next close pass; the open flag stays until the disk service of the file
// manager sees neither keypad open. The return key ends an open editor so, whatever else it closes.
void Label_RequestEditorClose();
// The file manager's disk service ends the editor's open flag with it.
void Label_ClearEditorOpen();
// The editor and its pad painted again, when it is open: after the help screen that covered it.
void Label_RequestEditorRepaint();
// The UI turn's look at a new opening, which it hands to the painters.
void Label_PollEditorOpen();
void Label_CloseEditorWindows();
void Label_ServiceEditor();

// The digital record: placed with each analog readout, read by the fetch stage (false while no digital channel or view
// is on), and handed to the display controller after the record.
void La_PlaceReadout(const SegmentRecord& record, const ReadoutBuffer& window);
// How the fetch stages read the digital record, chosen with the analog stages: the main window's record, that and
// the zoom window's, or the roll ring.
enum class DigitalLayout : std::uint8_t { Normal = 0, Zoom = 2, Roll = 3 };
void La_InstallStageSteps(DigitalLayout layout);
void La_ReadDigitalData(const ReadoutBuffer& window, int length);
// Reads the whole record that the overview readout has placed (see LaAuxRecord). Nothing without the module.
void La_ReadAuxDigitalRecord();
bool La_FetchRecord();
void La_AcqStep();
void La_RedrawStoredRecord();
// The publish of the records, first of all: copies the main digital record, and in the zoom state also the zoom
// record, into the measurement snapshot where they differ from the snapshot's, by sequence or window. A snapshot that
// the measurement thread is scanning is left for the next publish. Nothing without the module.
void La_CopyMeasurementSnapshot();
void La_CopyMeasurementSnapshotZoom();

// The logic search's marks on the digital record, in display points from the window's centre; none without a record.
std::optional<std::vector<float>> La_FindLogicMarks();

// ---- The digital timing measurements

enum class DigitalTimingKind : std::uint8_t { Frequency, Period, PositiveWidth, NegativeWidth, Duty };
inline constexpr int DigitalTimingKindCount = 5;

// Notes the digital channels that the selected measurements take, whenever the selection changes: the first eight
// entries of the measurement list with one source.
void La_MarkMeasuredDigitalChannels();
// A channel is measured when an entry takes it, when the summary panel shows it, or while the measurement menus'
// first source is any digital channel.
bool La_IsChannelMeasured(int channel);
// Measures every shown and measured channel on the last digital record, over the range of the measurements' gating.
// True when there was a record holding a capture to measure.
bool La_MeasureDigitalTiming();
// The texts of every channel's values of the last pass, written whole.
void La_FormatDigitalTiming();
// Every channel's values back to none and its texts to "?", as before the first pass.
void La_ResetDigitalTiming();
// Whether the digital record that the measurements take was read with other thresholds, timebase, position or display
// mode than the record before it: the statistics of its channels start over.
bool La_DigitalRecordRestarted();
// Of the last pass, in hertz, seconds or a fraction; none when the channel is off, not measured or there was no such
// value.
std::optional<float> La_DigitalTimingValue(int channel, DigitalTimingKind kind);
// "Ch Off" for a channel that is not shown, "?" for no value.
std::string La_DigitalTimingText(int channel, DigitalTimingKind kind, bool dropUnit = false);
// A channel's texts in the order of the analog time items: frequency, period, rise and fall time, the two widths and
// the duty cycle. The logic inputs have no edge times, so rise and fall time read as no value.
inline constexpr int DigitalTimeTextCount = 7;
std::array<std::string, DigitalTimeTextCount> La_DigitalTimeTexts(int channel);

// The states of the channels under the time cursors at these display points, D15 first in groups of four: "0" or
// "1" for a channel that is shown, "-" for one that is not. All "-" where a cursor lies outside the record.
std::array<std::string, 2> La_CursorStateTexts(bool zoom, std::array<int, 2> points);

// The digital record as a CSV file: Detail, the time and level of one channel a line, or Fast, the word of all
// channels a line, bit n for Dn. The sink takes each block of text with the progress in permille; false stops.
using DigitalCsvSink = std::function<bool(std::string_view text, int permille)>;
bool Save_WriteDigitalCsvDetail(int channel, const DigitalCsvSink& sink);
bool Save_WriteDigitalCsvFast(const DigitalCsvSink& sink);
// The same for the 10M record, read in blocks straight from the module's memory: the newest record of capture memory,
// every sample of it. False when there is none, and, with the flag that asks for another drive, when the current
// folder is on the internal disk.
bool Save_WriteDigitalCsvDetailLong(int channel, const DigitalCsvSink& sink);
bool Save_WriteDigitalCsvFastLong(const DigitalCsvSink& sink);

// The captured segments `first` to `last` (counted from 1) of a digital channel as one Detail file. The loader has the
// acquisition thread load a segment, which places the module's readout on it, and gives its time stamp in seconds;
// none when it could not.
using DigitalSegmentLoader = std::function<std::optional<double>(int segment)>;
enum class DigitalSegmentsOutcome : std::uint8_t { Saved, Incomplete, SinkFailed };
DigitalSegmentsOutcome Save_WriteDigitalSegments(int channel, int first, int last, const DigitalSegmentLoader& load,
                                                 const DigitalCsvSink& sink);

// A channel is shown while it is on and the probe has it.
bool La_IsChannelShown(int channel);

// Which sample bit carries each channel, as the bit assignment says: -1 for a channel that it leaves out, which
// La_BitOfChannel reads at its own bit.
int La_ParallelBitOfChannel(int channel);
// The same by the assignment that the last main record was read with.
int La_ParallelBitOfChannelAcq(int channel);

// The settings a digital record was taken with, which the headers of its files and transfers describe also after they
// have changed.
struct DigitalTakenSettings {
    std::array<float, 16> thresholds{};  // volts, of D0 to D15
    int timebaseIndex = 0;
    int column = 0;             // the record column (stream) that the capture was stored in
    std::int32_t position = 0;  // display points from the trigger to the centre of the screen
    DisplayMode displayMode = DisplayMode::Normal;

    bool operator==(const DigitalTakenSettings&) const = default;
};
// Those of the last main record; the current ones before the first.
DigitalTakenSettings La_TakenSettings();

struct DigitalSaveSnapshot {
    // One word a sample, bit n the channel that the bit assignment puts there. Of a roll that has not yet filled the
    // screen only the samples acquired so far, the newest last.
    std::vector<std::uint16_t> samples;
    // Points of the whole record: of a roll not yet full more than the samples, the missing points coming first.
    std::size_t length = 0;
    bool roll = false;        // the record was taken in roll mode, whatever the timebase says now
    int triggerSample = 0;    // index of the first sample after the trigger
    double samplePeriod = 0;  // seconds from one sample to the next; 0 before the first acquisition
    DigitalTakenSettings taken;
};
// The digital save snapshot: the copy of the last main record that the waveform savers and the remote data queries
// read, all of them on the UI thread. Filled by La_CopySnapshot.
extern DigitalSaveSnapshot LaSaveSnapshot;
// Copies the last main record into LaSaveSnapshot under the record lock; empty before the first one.
void La_CopySnapshot();
// The same, once a stopped record that is being read in again has been read; returns LaSaveSnapshot.
const DigitalSaveSnapshot& La_GetSaveSnapshot();
// While the acquisition is stopped: a pass lets a stopped record that is being read in again, as for a segment just
// chosen, end first, and the snapshot as it stands is returned. Null while the acquisition runs.
const DigitalSaveSnapshot* La_RequestSnapshot();

// A value that could not be measured.
inline constexpr float NoTimingResult = 600;
// The text of one value: "?" for none, the SI prefix chosen by the size, the digits cut rather than rounded up.
// Without the unit when `dropUnit` is set.
std::string La_FormatTimingValue(DigitalTimingKind kind, float value, bool dropUnit = false);
