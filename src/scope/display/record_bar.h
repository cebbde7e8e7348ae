// The overview bar in the top row: the acquired record, the part of it that the screen shows, and the trigger point.
#pragma once

#include <array>
#include <atomic>

#include "scope/display/interface_colours.h"

// Set when a record was captured with the present settings; run/stop clears it.
inline std::atomic<bool> RecordFreshFlag{false};

// Navy: the digital channels have no one colour of their own.
inline constexpr GrColour DigitalBand = Rgb(0, 0, 128);

// The colour of each source code of the screen: the four channels, the four references, math, the digital channels
// and the two buses. The bar's band and the value pop-up use it.
inline constexpr std::array<GrColour, 12> SourceColorTable{
    Colour::Channel1,  Colour::Channel2,  Colour::Channel3, Colour::Channel4, Colour::Reference, Colour::Reference,
    Colour::Reference, Colour::Reference, Colour::Math,     DigitalBand,      Colour::Bus,       Colour::Bus};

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
