// The windows of the decode rows: each bus has up to two rows over the waveform area, and in the zoom layout a second
// set in the overview pane. Where they lie, how they follow the knob and the layout, and when they show.
#pragma once

#include <array>
#include <cstdint>

#include "scope/storage/setup/bus_settings.h"
#include "scope/ui/backed_window.h"

inline constexpr int DecodeRowWidth = 750;
inline constexpr int DecodeRowHeight = 25;
inline constexpr int DecodeRowX = 25;

// Where the first row may lie, in screen rows. In the zoom layout the rows over the zoomed view keep to the lower
// window and the second set to the overview pane.
struct RowLimits {
    int lowest, highest, highestOfTwo;
};
inline constexpr RowLimits NormalRowLimits{26, 387, 362};
inline constexpr RowLimits ZoomRowLimits{107, 388, 363};
inline constexpr RowLimits PaneRowLimits{18, 72, 47};
// Showing two rows keeps the second one on the screen.
inline constexpr int HighestShownTwoRows = 362;

// One bus on the screen, re-derived from the settings by Bus_RefreshDecodeLayout.
struct BusDecodeView {
    BusType type = BusType::Uart;
    std::uint8_t rows = 0;  // 0, 1 or 2
    std::int16_t rowPosition = 0;
    std::int16_t panePosition = 0;
    std::array<BackedWindow, 2> rowWindows;   // the normal layout, or the zoomed view of the zoom layout
    std::array<BackedWindow, 2> paneWindows;  // the overview pane of the zoom layout
};
inline PerBus<BusDecodeView> BusDecodeViews;
// Whether the rows are laid out for the zoom display.
inline bool BusZoomLayout = false;

// Shows or hides the windows of one bus where its view places them.
void Bus_ShowDecodeWindows(int bus, bool show);
// Switches a bus off, hiding its rows; the other bus lists in the event table.
void Bus_TurnOff(int bus);
// The VARIABLE knob on the row position of the table bus. The windows follow at most twice a second, by the sum.
void Bus_StepRowPosition(int steps);
// Moves the table bus's rows by `delta` screen rows within their limits and keeps the place in the settings.
void Bus_MoveTableBusRows(int delta);
// Before a line of the table bus is switched on (`added`) or off, while the view still has the old row count.
void Bus_MoveDecodeRows(bool added);
// Carries a bus's row position between the normal and the zoom layout.
void Bus_ConvertRowPosition(int bus, bool toZoom);
// Redraws the rows of one bus from its latest results; `forced` also when they and their place have not changed.
void Bus_DrawDecodeWindow(int bus, bool forced);
