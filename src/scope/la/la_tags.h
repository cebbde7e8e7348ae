// The tags and marker icons of the digital channels: the channel tags of the marker strip, the check mark, the pin
// of a group and the bracket that stands beside a group's tags.
#pragma once

#include <optional>

#include "platform/kit/types.h"

// Where a channel's tag is drawn: the top of its row in the marker strip.
struct TagRecord {
    int top = 0;
};
struct TagColours {
    GrColour shape;   // the shape and the channel number
    GrColour inside;  // around the number
};

GrColour La_ChannelColour(int channel);
// Nothing while the screen is split into windows.
std::optional<TagRecord> La_GetTagPosition(int channel);
TagColours La_TagColours(int channel);
void La_DrawPositionTag(const TagRecord& tag, int channel);
// Never inverted: while a bus or an analog view is being worked on.
void La_DrawPlainPositionTag(const TagRecord& tag, int channel);
void La_DrawChannelPositionMarker(int channel);
void La_DrawMoveTagOf(int channel);
void La_DrawGroupMarkers();

// The check mark beside a switched-on item, drawn 3 pixels below y.
void La_DrawOnMark(DrawableId window, GrXy at);
// The pin that stands for a group in the position readout.
void La_DrawChannelMarker(DrawableId window, GrXy at, int style);
// The bracket beside a group of `count` channels; style 1 marks the selected group.
void La_DrawGroupMarker(DrawableId window, GrXy at, int count, int style);
// The height of that bracket in pixels, by view and row mode.
int La_GroupMarkerHeight(int count);
