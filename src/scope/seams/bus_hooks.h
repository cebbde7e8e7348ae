// What the base instrument asks of the bus decoders, the bus trigger and the bus search, which define it, and the
// records they leave for the base to read.
#pragma once

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "scope/acq/sample_record.h"
#include "scope/storage/setup/bus_conditions.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/ui/menu_ids.h"

// The measurement thread, after a turn that measured new records, while the snapshot is held: decodes bus `bus`
// (0 or 1), which is on, with the decoder of its protocol `type`.
void Bus_DecodeBus(BusType type, int bus);
// The measurement thread, once a turn: decodes a stopped record again when a change asked for it.
void Bus_ServeStoppedDecode();
// The threads that change what a decode would give: decode again, from the record as it is.
void Bus_WaitSearchLock();
void Bus_ResetDecodePosition();
void Bus_RestartDecodeTimers();
void Bus_LatchChannelPositions();
void Bus_RestoreBusesAtStart();
void Bus_LoadDefaults();
// Puts a CAN FD data-phase rate outside the rates the decoder takes back to its default, on either bus.
void Bus_CheckDataPhaseRates();
// Makes the windows of the decode rows, once, with the other windows of the screen.
void Bus_CreateDecodeWindows();
// Places and shows the rows again from the settings, after a recall or a change of the view.
void Bus_RefreshDecodeLayout();
// The display layout changed, to the zoom layout or back: the rows carry their places over.
void Bus_SetZoomLayout(bool zoom);
void Bus_DecodeWindowService();
void Bus_AllBusesOff();
// Switches the decoding of bus `bus` (0 or 1) off and takes its rows away.
void Bus_TurnOff(int bus);
// The logic module's one bit assignment serves the parallel bus that is decoded, B1's first; without one each bit
// has the channel of its own number.
void Bus_LoadDecodedParallelAssignment();

// Programs the engine for bus `bus` if it is the trigger's bus and the trigger type is bus: 0; otherwise it only
// clears the engine: -1.
int Fpga_ApplyBusTrigger(int bus = BusTriggerSettings.sourceBus);
bool Bus_TriggerAvailable();
// On the change to the bus trigger type: a trigger bus that exists.
void Bus_PrepareTrigger();
int Bus_ThresholdChannel();
// Whether the shown side menu is one of a protocol's line thresholds (either bus).
bool Bus_IsThresholdMenuShown();
// Steps the bus-trigger threshold of `channel` and writes it.
void Bus_ThresholdStep(int steps, int channel);
void Bus_NoteThresholdCode(int channel, int code);
// SEARCH:COPY of the bus conditions, which the trigger and the search keep in records of the same form.
void Bus_CopySearchToTrigger();
void Bus_CopyTriggerToSearch();

// The bus-trigger and bus-search bottom menus of their source bus's type (a CAN bus by its condition).
BottomMenu Bus_TriggerMenuForBusType();
BottomMenu Bus_SearchMenuForBusType();

void Bus_RegisterMenus();
// The B1 key: the set-up menu of its protocol.
void Bus_KeyAction(int bus);

// The hooks of the screen's redraw for the table window.
void Bus_EventTableFollowMenu();
void Bus_CloseEventTable();
void Bus_TablePaintService();
void Bus_RequestTableRedraw();

// The marks of the last pass of the search's source bus, and their sample rate and length for the screen.
struct BusSearchMarkList {
    std::vector<int> samples;
    int length = 0;
    double sampleRate = 0;
    double triggerSample = 0;
};
inline std::mutex BusSearchLock;
inline BusSearchMarkList BusSearchMarks;
// Rebuilds the marks from the results when the bus search is on. Any thread; takes the locks itself.
void Bus_UpdateSearchMarks();

// A decoded sample s is sample s x toRecord + offset of the record on the screen.
struct BusScreenMap {
    RecordView view;
    double toRecord = 1;  // record samples per decoded sample
    double offset = 0;
    double recordLength = 0;  // of the record on the screen; 0 for the logic analyzer's
};
// The map of the main window (or of the zoom window) from the first shown channel's record, for a decoded sample a
// record sample, or nothing.
std::optional<BusScreenMap> Bus_ShownRecordMap(bool zoom);
// Brings the spans of one source kind up to date: the main pass's, and in the zoom display the zoom pass's too.
void Bus_UpdateTraceSpans(BusSourceKind kind);
// The readouts of the two time cursors on a bus, at display points 1..1000. "---" where nothing was decoded.
std::array<std::string, 2> Bus_CursorReadout(int bus, int pointA, int pointB);
