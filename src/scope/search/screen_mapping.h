// Where the samples of a decoded record lie on the screen: a position in display points is
// (sample x 1000 / record length - 500) x expansion - shift, for the main pass and the zoom pass. The decode rows and
// the bus search's marks both place themselves by it, so over a stopped record they follow scale and position.
#pragma once

#include <array>
#include <span>
#include <vector>

struct SearchPassMapping {
    bool valid = false;
    double expansion = 1;  // display points per thousandth of the record
    double shift = 0;      // display points the record lies left of its centred, whole-width place
};

inline std::array<SearchPassMapping, 2> SearchScreenPasses{};  // main, zoom
// The main pass's expansion, and how far the scale moved since the last capture: 1 while acquisition runs.
inline double Search_DisplayExpansion = 1;
inline double Search_PositionScale = 1;

// Recomputes both passes from the shown record's views; run before every decode draw.
void Search_UpdateScreenMapping();
// A sample of a record of `recordLength` samples in display points from the centre of pass `pass`.
double Search_PointOf(int pass, double sample, int recordLength);

// Where the zoom window lies over the main window: the position of each (display points from the trigger, each in its
// own points) and the main window's time a division over the zoom window's.
struct ZoomWindowPlace {
    double mainPosition = 0;
    double zoomPosition = 0;
    double magnification = 1;

    bool operator==(const ZoomWindowPlace&) const = default;
};

// A point of the main window, from its centre, in points of the zoom window from that window's centre.
double Search_ZoomPointOf(double mainPoint, const ZoomWindowPlace& place);
// The other way round: a point of the zoom window, from its centre, in points of the main window from its centre.
double Search_MainPointOf(double zoomPoint, const ZoomWindowPlace& place);

// The entries of a list of main-window positions that fall in the zoom window, at their places there, and for each
// the index of the main entry that it is.
struct ZoomedEntries {
    std::vector<float> positions;
    std::vector<int> entries;
};
ZoomedEntries Search_PlaceInZoomWindow(std::span<const float> mainPositions, const ZoomWindowPlace& place);
