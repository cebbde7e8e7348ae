// The histogram view of one item: its bars over the item's range, the sigma bands or the cumulative curve, the bin
// cursor, the bin axis, and the panel of the item's statistics and of the bin under the cursor.
#pragma once

#include <cstdint>

#include "platform/kit/types.h"
#include "scope/apps/dlog/sample_log.h"

// The bars and marks into the upper part of the plot window, from the first `n` samples of the record.
void Dlog_DrawHistogram(DrawableId window, const DlogLog& log, std::uint32_t n);
// The bin axis between the bars and the panel.
void Dlog_DrawHistBinAxis(DrawableId window, const DlogLog& log);
// The labels of the statistics panel, the item's name and the row of the items that keep statistics.
void Dlog_DrawHistStatsPanel(DrawableId window);
void Dlog_DrawHistTitle(DrawableId window);
void Dlog_DrawHistItemRow(DrawableId window);
// The values of the panel; `binCount` is the count of the bin under the cursor.
void Dlog_DrawHistStatValues(DrawableId window, const DlogLog& log, std::uint32_t n, std::uint32_t binCount);
// The boxes of the items that keep statistics, each with a histogram of 30 bins, the histogram's item picked out.
void Dlog_DrawStatisticsStrip(DrawableId window, const DlogLog& log, std::uint32_t n);
void Dlog_DrawMiniHistograms(DrawableId window, const DlogLog& log, std::uint32_t n, int count);
void Dlog_DrawMiniHistogram(DrawableId window, const DlogLog& log, std::uint32_t n, int item, int position);
// A small cross of the bin axis, centred on (x, y).
void Dlog_DrawTickCross(DrawableId drawable, int x, int y);
