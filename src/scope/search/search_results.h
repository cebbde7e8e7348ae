// What the last search run found, and the user's marks, as the screen shows them.
#pragma once

#include <cstdint>
#include <vector>

#include "base/flags.h"

// Positions in display points from the window's centre, -500..500.
struct SearchPositions {
    std::vector<float> main;
    std::vector<float> zoomed;       // those in the zoom window, or in the lower window of the split frequency views
    std::vector<int> zoomedEntries;  // for each of `zoomed`, the index in `main` of the same event or mark
};

struct SearchResults {
    SearchPositions events;
    SearchPositions marks;
    bool valid = false;
    std::int32_t total = 0;        // events found, on screen or not
    std::int32_t listed = 0;       // events in the event table
    std::int16_t currentMark = 0;  // counted from 1; 0 none
};
inline SearchResults SearchState;

enum class SearchRefresh : std::uint8_t {
    NewResults = 0x1,
    ResultPanel = 0x2,  // cleared by the panel once it has redrawn its text
};
inline FlagWord<SearchRefresh> SearchRefreshFlags;
