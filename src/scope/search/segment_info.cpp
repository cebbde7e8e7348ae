// The information window of segmented memory: what the last capture holds, over the waveform area while the segment
// menu is shown.
#include <atomic>
#include <ctime>

#include "base/number_format.h"
#include "base/text.h"
#include "scope/acq/segmented_state.h"
#include "scope/display/interface_colours.h"
#include "scope/display/panel_drawing.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segment_views.h"
#include "scope/search/segments.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"

namespace {

constexpr GrBox Place{200, 120, 360, 120};
constexpr GrColour Back = Colour::DarkGrey;
constexpr GrColour TitleColour = Colour::Selection;
constexpr int LabelX = 15, ValueX = 180, FirstBaseline = 50, LinePitch = 20;

DrawableId Window;
// Whether the window should be open, as opposed to whether it exists. The key handlers only change
// this wish; the close and open functions act on it.
bool Wanted = false;
std::atomic<bool> Redraw{false};

struct InfoLine {
    const char* label;
    std::string value;
};

std::array<InfoLine, 4> Lines() {
    const int captured = SegmentStatSettings.captured;
    // The pointer may be null, in which case the dash already in the buffer stays.
    const std::tm* start = SegmentedState_GetReferenceTime(AcqSegState, 0);
    char when[32] = "-";
    if (start) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", start);
    // A last segment is shown only from two captures on, since a single one is already the first.
    const std::string last = captured > 1 ? Seg_FormatTimeStamp(AcqSegState, captured - 1) : std::string();
    std::string channels;
    for (int c = 0; c < MaxChannels; ++c) {
        if (AcqSegState.channelMask & (1u << c)) channels += Format("%sCH%d", channels.empty() ? "" : " ", c + 1);
    }
    return {{{N_("Segments"), Format("%d / %d", captured, SegmentStatSettings.total)},
             {N_("First Segment"), when},
             {N_("Last Segment"), last.empty() ? "-" : "+" + last},
             {N_("Channels"), channels.empty() ? "-" : channels}}};
}

void Paint() {
    ShowPanelWindow(Window, Place);
    // Composed in bands of the shared canvas's height.
    constexpr int Band = Place.height / 2;
    const std::array<InfoLine, 4> lines = Lines();
    for (int top = 0; top < Place.height; top += Band) {
        const PanelCanvas canvas(Place.width, Band, Back);
        if (top == 0) canvas.text(LabelX, 24, Translate(N_("Segment Information")), TitleColour, TextMode::Left);
        int y = FirstBaseline - top;
        for (const InfoLine& line : lines) {
            // Draws a line in each band it touches. The baseline at 70 reaches into the first band
            // of 60 and is drawn there cut off, then again at 10 in the second band, which
            // completes it.
            if (y > 0 && y - LinePitch < Band) {
                canvas.text(LabelX, y, Translate(line.label), Colour::White, TextMode::Left);
                canvas.text(ValueX, y, line.value, Colour::White, TextMode::Left);
            }
            y += LinePitch;
        }
        canvas.showIn(Window, 0, top);
    }
}

}  // namespace

void Seg_CaptureInfoTexts() { Redraw = true; }
void Seg_RequestInfoRedraw() { Redraw = true; }

void Seg_ToggleInfoWindow() {
    // With segmented memory off the result is false whatever it was, so the window cannot be
    // opened then.
    Wanted = !Wanted && SegmentStatSettings.on;
    Redraw = true;
}

bool Seg_InfoKeyHook(Key key) {
    // The key is taken only while the window exists and the analyze menu is shown; otherwise false
    // leaves it to others.
    if (!Gui_WindowExists(Window) || key != Key::Side3 || MenuState.side != SideMenu::AnalyzeSegments) return false;
    Wanted = false;
    return true;
}

void Seg_TrackInfoWindow() {
    // Leaving the segment menu or segmented memory drops only the wish; Seg_CloseInfoWindow() then
    // destroys the window.
    if (MenuState.bottom != BottomMenu::Segments || !SegmentStatSettings.on) Wanted = false;
}

void Seg_CloseInfoWindow() {
    if (!Wanted && Gui_WindowExists(Window)) Gui_DestroyWindow(Window);
}

void Seg_OpenInfoWindow() {
    // The redraw request is consumed only while the window is wanted, so one made while it is
    // closed stays pending until it opens.
    if (Wanted && (Redraw.exchange(false) || !Gui_WindowExists(Window))) Paint();
}
