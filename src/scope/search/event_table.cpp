// The event table of the search: the events or peaks that the last run found, numbered, with the current one
// highlighted and kept in view.
#include "scope/search/event_table.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "base/text.h"
#include "scope/display/interface_colours.h"
#include "scope/display/panel_drawing.h"
#include "scope/search/search.h"
#include "scope/search/search_results.h"
#include "scope/search/search_settings.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_state.h"

namespace {

// In the lower half of the waveform area, below the peaks of a spectrum.
constexpr int VisibleRows = 10;
constexpr int RowHeight = PanelHeight;
constexpr int Border = 4;
constexpr GrBox Place{300, 168, 340, Border * 2 + RowHeight*(VisibleRows + 1)};
constexpr int NumberX = 12, PlaceX = 70, ValueX = 210;
constexpr GrColour Back = Colour::DarkGrey;
constexpr GrColour TitleColour = Colour::Selection;
constexpr GrColour SelectedBack = Rgb(0, 94, 170);

DrawableId Window;
std::atomic<bool> Redraw{false};

bool IsTableMenu(SideMenu menu) { return menu == SideMenu::SearchPeakTable || menu == SideMenu::SpectrumPeakTable; }
bool Wanted() { return SearchSettings.on && IsTableMenu(MenuState.side); }
bool ListsPeaks() { return SearchSettings.type == SearchType::FftPeak; }

// The first row in view: the current one stays in the middle where the list allows it.
int FirstShown(int rows, int current) {
    if (current <= 0) return 0;
    return std::clamp(current - 1 - VisibleRows / 2, 0, std::max(rows - VisibleRows, 0));
}

void PaintRow(int y, GrColour back, const std::string& number, const EventTableRow& row, GrColour ink) {
    const PanelCanvas canvas(Place.width - 2 * Border, RowHeight, back);
    canvas.text(NumberX, PanelBaseline, number, ink, TextMode::Left);
    canvas.text(PlaceX, PanelBaseline, row.place, ink, TextMode::Left);
    if (!row.value.empty()) canvas.text(ValueX, PanelBaseline, row.value, ink, TextMode::Left);
    canvas.showIn(Window, Border, y);
}

void Paint() {
    ShowPanelWindow(Window, Place, Back);
    const std::vector<EventTableRow> rows = Search_EventTableRows();
    const int count = static_cast<int>(rows.size());
    const EventTableRow title{Translate(ListsPeaks() ? N_("Frequency") : N_("Time")),
                              ListsPeaks() ? Translate(N_("Value")) : std::string()};
    PaintRow(Border, Back, Translate(N_("No.")), title, TitleColour);
    const int first = FirstShown(count, SearchState.currentMark);
    for (int line = 0; line < VisibleRows; ++line) {
        const int index = first + line;
        const int y = Border + RowHeight * (line + 1);
        if (index >= count) {
            // An empty table says so in its first line; the others are cleared of rows shown before.
            const EventTableRow none{line == 0 ? Translate(N_("No events")) : std::string(), {}};
            PaintRow(y, Back, {}, none, Colour::White);
            continue;
        }
        const bool current = index + 1 == SearchState.currentMark;
        PaintRow(y, current ? SelectedBack : Back, std::to_string(index + 1), rows[static_cast<std::size_t>(index)],
                 Colour::White);
    }
}

// The next or previous event becomes the current one: a peak is marked, a waveform event centred.
void Step(MarkDirection direction) {
    ListsPeaks() ? Search_StepPeakMark(direction) : Search_GoToMark(direction);
    Search_RequestTableRedraw();
}

std::string CurrentText() {
    return Format("%d / %d", static_cast<int>(SearchState.currentMark), static_cast<int>(SearchState.total));
}

SideMenuDef TableMenu(SideMenu id) {
    return {.id = id,
            .title = id == SideMenu::SpectrumPeakTable ? N_("Peak Table") : N_("Event Table"),
            .keys = {{
                {.label = N_("Event"), .value = CurrentText, .knob = Search_KnobMenu311},
                {.label = N_("Previous"), .press = [] { Step(MarkDirection::Previous); }},
                {.label = N_("Next"), .press = [] { Step(MarkDirection::Next); }},
            }}};
}

}  // namespace

void Search_KnobMenu311(int count) {
    if (!Wanted()) return;
    for (int step = 0; step < std::abs(count); ++step) Step(count < 0 ? MarkDirection::Next : MarkDirection::Previous);
}

void Search_TrackEventTableWindow() {
    if (!Wanted() && Gui_WindowExists(Window)) Redraw = true;
}

void Search_CloseEventTable() {
    if (!Wanted() && Gui_WindowExists(Window)) Gui_DestroyWindow(Window);
}

void Search_RequestTableRedraw() { Redraw = true; }

void Search_PaintEventTable() {
    if (Wanted() && (Redraw.exchange(false) || !Gui_WindowExists(Window))) Paint();
}

void Search_RegisterEventTableMenus() {
    Menu_Register(TableMenu(SideMenu::SearchPeakTable));
    Menu_Register(TableMenu(SideMenu::SpectrumPeakTable));
}
