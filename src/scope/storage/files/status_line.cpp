/*
 * Draws one line of white text on black at a fixed place and remembers how many characters it
 * drew, so that a shorter text can first wipe the longer one before it.
 */
#include "scope/storage/files/status_line.h"

#include <algorithm>
#include <string>

#include "platform/kit/kit.h"
#include "scope/display/interface_colours.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"

namespace {

// Along the foot of the waveform area, on the overlay page.
constexpr int StatusX = 30;
constexpr int StatusBaseline = 392;
constexpr int LineTop = StatusBaseline - 13;
constexpr int LineHeight = 16;
constexpr int CellWidth = 8;
constexpr std::size_t LongestLine = 90;  // characters; the rest is cut

std::size_t ShownLength = 0;

void Blank(std::size_t characters) {
    if (characters == 0) return;
    // One cell wider than the text: 10 characters blank 88 pixels.
    Gui_FillBox(MainWindow, SeeThroughColour,
                {StatusX, LineTop, static_cast<int>(characters) * CellWidth + CellWidth, LineHeight});
}

}  // namespace

void Fm_ShowStatusText(std::string_view text) {
    text = text.substr(0, LongestLine);
    if (ShownLength > text.size()) Blank(ShownLength);
    GrSetGCUseBackground(Gui_GcDraw, true);
    GrSetGCBackground(Gui_GcDraw, Colour::Black);
    GrSetGCForeground(Gui_GcDraw, Colour::White);
    // The text is drawn with its background, so it covers a line of equal or shorter length
    // without blanking.
    Gui_DrawText(MainWindow, Gui_GcDraw, StatusX, StatusBaseline, text, TextMode::Uncut);
    GrSetGCUseBackground(Gui_GcDraw, false);
    ShownLength = text.size();
}

void Fm_ClearStatusText() {
    // The shown length never exceeds 90, so this always blanks the full 728 pixels, even when no
    // text is remembered.
    Blank(std::max(ShownLength, LongestLine));
    ShownLength = 0;
}
