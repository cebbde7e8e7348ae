// The markup of messages:
//   <L>  starts a line; a message begins with it      <E>  ends the message
//   <C0> black, <C1> dark blue, <C9> dark red; other digits change nothing
//   <S1> to <S10>  a parameter, taken as plain text
// Any other "<" is text.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/types.h"

struct MessageRun {
    std::string text;
    GrColour colour;
    bool parameter = false;  // the text of a parameter, which is a run of its own
    bool operator==(const MessageRun&) const = default;
};
using MessageLine = std::vector<MessageRun>;

std::vector<MessageLine> Msg_ParseMarkup(std::string_view markup, std::span<const std::string> parameters);

// Breaks the lines that are wider than `cells`, at a blank where there is one.
std::vector<MessageLine> Msg_WrapLines(const std::vector<MessageLine>& lines, int cells);

// Where the box of these lines goes. It stands further left beside a side menu.
GrBox Msg_PlaceBox(const std::vector<MessageLine>& lines, bool withProgressBar, bool besideSideMenu);
