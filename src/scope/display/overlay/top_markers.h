// The triangles on the top edge of the waveform windows: the trigger point in orange and the zoom window in green. An
// open V marks a window's centre.
#pragma once

#include <array>

#include "scope/display/overlay/geometry.h"

// The one-window markers: the trigger position (in the main, overview or lower window), and in the zoom display the
// zoom window in the overview, the overview's centre, the lower window's centre and the trigger in the lower window.
// The last entry gives the size of the centre mark.
enum class TopMarker : std::uint8_t {
    TriggerPosition,
    ZoomWindow,
    OverviewCentre,
    LowerCentre,
    LowerTrigger,
    CentreMark,
};
inline constexpr int TopMarkerCount = 6;
// A triangle's place is 13 columns wide and 7 rows high, with its tip on the lowest row.
inline constexpr MarkerPlace TopMarkerStartPlace{13, 7, 0, 7};
inline std::array<MarkerPlace, TopMarkerCount> TopMarkerPlaces{
    TopMarkerStartPlace, TopMarkerStartPlace, TopMarkerStartPlace,
    TopMarkerStartPlace, TopMarkerStartPlace, TopMarkerStartPlace,
};

// The column at which each kept grid was taken, where it goes back: the last drawn column of each entry, and in the
// split layouts of each channel's trigger position in two windows and of each window's in four.
inline std::array<int, TopMarkerCount> TopMarkerLastColumn{};
inline std::array<int, MaxChannels> SplitTopColumn{}, QuadTopColumn{};
// The channel whose trigger-position grid goes back into each of the two windows, NoSplitTopChannel for none.
inline constexpr int NoSplitTopChannel = -1;
inline std::array<int, 2> SplitTopChannel{NoSplitTopChannel, NoSplitTopChannel};

// The column of a horizontal position, in display points, on the top edge of the window with that centre column, by
// the horizontal scale of the window the cursors are in; kept as the place of marker `entry`. The XY view's overview
// counts as a 750-pixel window whatever the cursors are on.
int Ovl_PlaceTopMarker(int position, int centre, TopMarker entry);
// The same by the cursors' window alone.
int Ovl_PlaceTopMarkerPlain(int position, int centre, TopMarker entry);

// Places the trigger-position marker for the layout and display mode, and makes the window it stands in the target
// of the marks that follow: the overview or the main window, in the split layouts the window of the picked channel.
void Ovl_PlaceTriggerPositionMarker();
// The entry point of the handlers.
void Ovl_PlaceTriggerPositionMarkerAny();
// The same, and the grid under the target's centre mark kept.
void Ovl_PlaceTriggerPositionAndCentreMark();

// Each entry's marker in the target window: its grid kept at its place of now, written back where it was kept, and
// its picture, with the window's centre mark outside the zoom display.
void Ovl_CaptureTopMarkerGrid(TopMarker entry);
void Ovl_RestoreTopMarker(TopMarker entry);
void Ovl_PaintTopMarker(TopMarker entry);
// The grid under the centre mark of the target window, which every window of a layout shares.
void Ovl_CaptureCentreMarkGrid(TopMarker entry);
void Ovl_RestoreCentreMark(TopMarker entry);
// The grid under the trigger position of the target in the split layouts: kept by channel in two windows, by window
// in four.
void Ovl_CaptureSplitTopMarkerGrid(TopMarker entry, int channel);
void Ovl_CaptureTopMarkerGridQuad(int window);
// A window's own step of the four-window update: the grid under its trigger position kept.
void Ovl_CaptureQuadWindowTopMarker(int window);
// Write that grid back into the target at the column it was kept at, at the size of `entry`: in two windows that of
// the channel of the first and of the second window, in four that of window `window`. The centre mark is the caller's.
void Ovl_RestoreSplitTopMarker(TopMarker entry);
void Ovl_RestoreSplitTopMarker2(TopMarker entry);
void Ovl_RestoreQuadTopMarker(TopMarker entry, int window);
// The two-window restores, by window.
inline constexpr std::array<void (*)(TopMarker), 2> DualWindowTopRestores{Ovl_RestoreSplitTopMarker,
                                                                          Ovl_RestoreSplitTopMarker2};

// The handlers of the top-edge object. An update keeps the grid under the places the markers go to now; an erase
// writes it back, so erase, update and draw take the old markers away before the new ones are painted. The zoom
// display's lower window has its own three.
void Ovl_DrawTopMarkers();
void Ovl_EraseTopMarkers();
void Ovl_UpdateTopMarkers();
void Ovl_DrawZoomTopMarkers();
void Ovl_EraseZoomTopMarkers();
void Ovl_UpdateZoomTopMarkers();

// The places as they stand before anything is drawn; once, as the UI thread starts.
void Ovl_ResetTopMarkerPlaces();
