// The small coloured tags that stand for a source in keys, lists and readouts. (x, y) is the top left of each.
#pragma once

#include <string>
#include <string_view>

#include "platform/kit/types.h"
#include "scope/acq/source.h"
#include "scope/search/search_settings.h"
#include "scope/ui/menu_form.h"

// "CH1", "Ref2", "Math"; empty for any other source.
std::string SourceName(TraceSource source);

// How a digital channel's source box looks: black behind the number in its colour; greyed (a source that cannot be
// chosen now), a grey number in a white box; or whitened, a white box that keeps the number's colour, for a key whose
// source only stands unused for now.
enum class SourceBoxLook { Plain, Greyed, Whitened };
constexpr SourceBoxLook GreyedIf(bool greyed) { return greyed ? SourceBoxLook::Greyed : SourceBoxLook::Plain; }

// Digital channel 0..15: its number in a notched box of 20 x 13 whose top is y + 2, as `look` says; its number on a
// square of 14 x 15 in its colour; its number in its colour in a black notched tag of 20 x 13 from y.
void Gui_DrawSourceBox(DrawableId drawable, int channel, int x, int y, SourceBoxLook look = SourceBoxLook::Plain);
void Gui_DrawSourceTag(DrawableId drawable, int channel, int x, int y);
// Analog channel 0..3: its number in its colour in the black notched box of a digital channel.
void Gui_DrawChannelBox(DrawableId drawable, int channel, int x, int y);
void Gui_DrawDigitalLabelTag(DrawableId drawable, int channel, int x, int y);

// Arrows of 20 x 13: analog channel 0..3; a bus's ("B"); and one of the two groups of the digital channels, their
// analog waveforms 0..1 (A1, A2).
void Gui_DrawChannelArrowTag(DrawableId drawable, int channel, int x, int y);
void Gui_DrawArrowLabelTag(DrawableId drawable, int x, int y);
void Gui_DrawGroupArrowTag(DrawableId drawable, int which, int x, int y);
// The bus marker and the label marker of an analog waveform of the digital channels, as the label editor shows them.
void Gui_DrawBusMarker(DrawableId drawable, int x, int y);
void Gui_DrawLabelMarker(DrawableId drawable, int waveform, int x, int y);

// A digital channel 0..15 as the value of a side key, over blanks that keep the key's value row (Menu_SourceBoxRoom),
// and as a row of a pull-up list that has no text.
std::string Menu_SourceBoxRoom();
void Menu_DrawKeySourceBox(const MenuCanvas& key, int channel, bool greyed = false);
// The same with the box's point (as Gui_DrawSourceBox takes it) at (55, y) of the key.
void Menu_DrawKeySourceBoxAt(const MenuCanvas& key, int channel, int y);
void Menu_DrawKeyChannelBoxAt(const MenuCanvas& key, int channel, int y);  // analog channel 0..3
void Menu_DrawListSourceBox(const MenuCanvas& row, int channel);
// The same with the box at column `x` of the list window. The source lists of the trigger and the search put it
// this far behind the rows' text position (ListTextLeft), in a list this wide.
void Menu_DrawListSourceBoxAt(const MenuCanvas& row, int x, int channel);
inline constexpr int ListSourceBoxOffset = 46;
inline constexpr int ListSourceBoxListWidth = 125;
// A digital channel's box where the key's face puts its value, its middle on the value's line.
void Menu_DrawValueSourceBox(const MenuCanvas& key, const MenuValueSpot& at, int channel, SourceBoxLook look);

// A bus's name ("B1") on its purple box, at the left of a bottom key's value line, in the key's text colour: the bus
// that a trigger or search key works on.
inline constexpr GrBox KeyBusTagBox{10, 32, 19, 16};
void Menu_DrawKeyBusTag(const MenuCanvas& key, std::string_view name);

// The values of the keys that show the trigger source and the search source, painted where the key's face puts its
// value (MenuItemRecord::drawValue): the source's name on a field sized to it in the value colours of a side or a
// bottom key, or a digital channel's source box. The key's `value` is the same name (Trig_SourceName,
// Menu_SearchSourceName), which gives the room. A source that a family does not have (search EXT and AC line, trigger
// math and references) draws nothing.
void Menu_DrawTriggerSourceSideValue(const MenuCanvas& key, const MenuValueSpot& at);
void Menu_DrawTriggerSourceBottomValue(const MenuCanvas& key, const MenuValueSpot& at);
void Menu_DrawSearchSourceSideValue(const MenuCanvas& key, const MenuValueSpot& at);
void Menu_DrawSearchSourceBottomValue(const MenuCanvas& key, const MenuValueSpot& at);

// The source keys of the trigger and search menus: the side item of a source menu and the source key of a bottom
// menu.
void Gui_DrawTriggerSourceItem(const MenuCanvas& key, const MenuValueSpot& at);
void Menu_DrawTriggerSourceBox(const MenuCanvas& key, const MenuValueSpot& at);
void Gui_DrawSearchSourceItem(const MenuCanvas& key, const MenuValueSpot& at);
void Menu_DrawSearchSourceBox(const MenuCanvas& key, const MenuValueSpot& at);

// "CH1".."CH4", "Math", "Ref1".."Ref4", the picture of D0..D15; empty for a code that searches nothing.
std::string Menu_SearchSourceName(SearchSource source);
