// The labelled tag that stands for a source, in the strip at the left of a window or on the top edge of the XY plot.
#pragma once

#include <string_view>

#include "scope/acq/source.h"
#include "scope/display/overlay/footprint.h"

// A tag points at its trace, or along its strip when the trace lies beyond that end.
enum class TagForm {
    // In a strip; the anchor is the strip's left column and the trace's row.
    Right,
    Up,
    Down,
    // On the XY plot; the anchor is the trace's column and the plot's top row.
    XyUp,
    XyRight,
    XyLeft,
    // The arrows of the windows of the zoom and XY displays, whose ends lie one row further in.
    ZoomUp,
    ZoomDown,
};

struct TagStyle {
    std::string_view label;
    GrColour body;
    GrColour outline;
    GrColour ink = outline;  // of the label
    bool cutCorner = false;
    bool narrow = false;        // for the strips of four windows
    bool stacked = false;       // on an arrow a two-letter label stands letter above digit
    GcId context = GcId::None;  // that paints the tag; the overlay's own when none
};

// The selected source's tag is filled with its colour; the others are `background` with a coloured outline. References
// have a corner cut off, since their labels are the channels' too.
TagStyle Ovl_TagStyleOf(TraceSource source, GrColour background);

void Ovl_PaintTag(DrawableId target, TagForm form, GrXy anchor, const TagStyle& style, Footprint* footprint = nullptr);

// Draws a label of the letters that tags use, centred on a point.
void Ovl_PaintTagLabel(DrawableId target, std::string_view label, GrXy centre, GrColour colour,
                       GcId context = GcId::None);
