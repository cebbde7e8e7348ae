// The markup of help texts, laid out into pages. Line breaks in a text file mean nothing.
//   <L>  starts a line; a page holds 18             <E>  ends the text
//   <C0> plain, <C1> green, <C2> blue; each also ends a link
//   <C9HOME>  starts a link to the topic with that code
//   <A3> <B3>  go on in the second or third column, that many lines down; lines are no longer counted
//   <X>  moves two pixels right
//   <P10008002>  the picture of page 02 goes at (100, 080)
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/types.h"

// The widths in pixels that a line may take, from its left margin: on the page panel, and under it.
inline constexpr int HelpPageLineWidth = 752;
inline constexpr int HelpUsageLineWidth = 776;

struct HelpFragment {
    std::string text;
    GrXy at;         // from the start of the first line
    int colour = 0;  // the digit of the colour tag
    int link = 0;    // counted from 1 through the whole text; 0 for plain text
    bool operator==(const HelpFragment&) const = default;
};

struct HelpPage {
    std::vector<HelpFragment> fragments;
    std::optional<GrXy> picture;  // on the screen
    int firstLink = 0;            // 0 when the page has none
    int lastLink = 0;
};

struct HelpText {
    std::vector<HelpPage> pages;     // at least one
    std::vector<std::string> links;  // the topic code of link n is links[n - 1]
};

HelpText Help_LayOut(std::string_view markup);

// Where the reader is in a text.
struct HelpPlace {
    int page = 0;  // from 0
    int link = 0;
    bool operator==(const HelpPlace&) const = default;
};

// The links of the page (from 0), or with `onPage` false all links from the start of the text to the page's end.
int Help_CountLinks(const HelpText& text, int page, bool onPage);

// To the next or previous link of the page; past its last or first one, to the next or previous page.
HelpPlace Help_Step(const HelpText& text, HelpPlace place, bool forward);
