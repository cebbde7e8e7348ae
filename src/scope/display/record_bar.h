// The overview bar in the top row: the acquired record, the part of it that the screen shows, and the trigger point.
#pragma once

#include <atomic>

// Set when a record was captured with the present settings; run/stop clears it.
inline std::atomic<bool> RecordFreshFlag{false};

void Panel_PaintRecordBar();
void Panel_DestroyRecordBar();

// Takes the bar's requests and computes its geometry from the basis they name. A request that concerns another family
// of source than the selected one leaves the geometry as it is.
void Panel_ComputeRecordBar();

// When RecordBar::PickBasis is raised: decides between the acquired record and the settings. Any thread.
void Panel_PickRecordBarBasis();

// With a bus selected, 1 when it takes its inputs from the digital channels (a parallel bus always does) and 0 when
// not; -1 for any other selected source.
int Panel_IsDigitalBusSelected();

// The lowest channel that is on, or 0 when none is.
int Disp_FirstShownChannel();
