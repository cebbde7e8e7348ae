// The bar of the selected measurements under the waveform area: two rows of four slots, each with its source's tag,
// the item's name and its latest value.
#include <algorithm>
#include <span>
#include <string>

#include "base/text.h"
#include "platform/kit/font.h"
#include "scope/core/system_settings.h"
#include "scope/display/badge.h"
#include "scope/display/display_settings.h"
#include "scope/display/glyphs.h"
#include "scope/display/interface_colours.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/measure/item_names.h"
#include "scope/measure/item_texts.h"
#include "scope/measure/measure.h"
#include "scope/measure/measure_menus.h"
#include "scope/seams/awg_hooks.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/language.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/source_tags.h"
#include "scope/ui/split_windows.h"

namespace {

constexpr int BarX = 24;
constexpr int BarWidth = 751;
constexpr int BarHeight = 39;
constexpr int BarYWithoutMenu = 441;
constexpr int BarYWithMenu = 361;
constexpr int SlotsPerRow = 4;
constexpr int SlotPitch = 186;
constexpr int SlotLeft = 3;
constexpr int TagWidth = 16;
constexpr int CharWidth = 8;
constexpr int NameField = 22;     // characters for the name and the value of one source
constexpr int PairField = 18;     // of a pair, whose second tag takes the rest
constexpr int TextBaseline = 12;  // below the top of a slot

DrawableId BarWindow;
DrawableId& MeasBarPixmap = Gui_Pixmap750x100;  // the single window's bar's background
// The bars of the split layouts' windows: two of two windows, four of four.
std::array<DrawableId, 2> DualBarWindows;
std::array<DrawableId, MaxWaveWindows> QuadBarWindows;

constexpr int QuadSlotPitch = 184;
constexpr int DualBarWidth = 751;
constexpr int QuadBarWidth = 374;
constexpr int SplitBarLeft = 27;
constexpr std::array<int, 2> QuadBarLefts{19, 416};
// The upper and the lower row of windows. The bars are seen only with the bottom menu: without it they lie below the
// screen.
constexpr std::array<int, 2> SplitBarYWithMenu{UpperFootY, Panel_LowerFootY(true)};
constexpr std::array<int, 2> SplitBarYWithoutMenu{545, 575};

bool BarShown() {
    return !Disp_IsSplitLayout() && DisplayModeState != DisplayMode::Spectrum && !Awg_IsArbEditorMenu() &&
           MeasListFlags.test(MeasBar::Main) && MeasSelection.main.count > 0;
}

int BarY() { return MenuState.pendingBottom == BottomMenu::None ? BarYWithoutMenu : BarYWithMenu; }

bool IsReferenceSource(MeasSource source) { return source >= MeasSource::Ref1 && source <= MeasSource::Ref4; }
bool IsDigitalSource(MeasSource source) { return source >= MeasSource::D0 && source <= MeasSource::D15; }
int DigitalOf(MeasSource source) { return static_cast<int>(source) - static_cast<int>(MeasSource::D0); }

// A second tag is drawn only for a channel or math.
bool HasSecondTag(MeasSource source) { return static_cast<int>(source) < MaxChannels || source == MeasSource::Math; }

// The tag area holds room for a second tag whenever the second source names a trace (a channel, a reference or
// math); one-source items carry none there.
bool HasSecondTagRoom(MeasSource source) { return source <= MeasSource::Math; }

TraceSource TraceOf(MeasSource source) { return static_cast<TraceSource>(source); }

// The four references share one tag in the bar, and math has one of the channels' size: every tag takes 16 pixels.
constexpr Glyph ReferenceTag = SolidBadge("R", 14, 15);
constexpr Glyph MathTag = SolidBadge("M", 14, 15);

const Glyph& TraceTag(MeasSource source) {
    return source == MeasSource::Math ? MathTag : Glyphs::SourceBadge(TraceOf(source));
}

// The colour of a slot's name and value while only its first tag is drawn.
GrColour NameColour(MeasSource source) {
    if (IsDigitalSource(source)) return DigitalChannelColour(DigitalOf(source));
    if (IsReferenceSource(source)) return Colour::ValueBlue;
    return SourceColour(TraceOf(source));
}

void DrawFirstTag(const PanelCanvas& canvas, MeasSource source, int x, int y) {
    if (IsDigitalSource(source)) return Gui_DrawSourceTag(canvas.drawable(), DigitalOf(source), x, y);
    if (IsReferenceSource(source)) return canvas.glyph(x, y, ReferenceTag, Disp_InterfaceColour(ColourId::PaleCyan));
    if (HasSecondTag(source)) canvas.glyph(x, y, TraceTag(source), SourceColour(TraceOf(source)));
}

constexpr int JapaneseCellPitch = 7;  // the Japanese interface font sets its cells closer than 8 pixels

// The item's name, then its value from the name's second blank on. The value is padded or cut so that name and value
// fill the slot's field; Japanese leaves it as it is. The figures and units of a value are drawn in the first
// language's font, as in every readout; "Ch Off" stays in the language's own. The field's last two cells belong to
// the tags, so nothing is drawn past them.
void DrawSlotText(const PanelCanvas& canvas, int x, int y, const std::string& name, std::string value, int field,
                  GrColour colour, bool measured) {
    const std::string head = name + "  ";
    const int cells = GrTextCells(head);
    const int shownCells = field - 2;
    const bool japanese = UiLanguage == Language::Japanese;
    if (!japanese) value.resize(static_cast<std::size_t>(std::max(field - cells, 0)), ' ');
    const int valueX = (japanese ? JapaneseCellPitch : CharWidth) * (cells - 1);
    const std::string tail(GrFirstCells(value, std::max(shownCells * CharWidth - valueX, 0) / CharWidth));
    if (UiLanguage == Language::English) {
        // One font throughout: the name and the value are one line.
        return canvas.text(x, y, std::string(GrFirstCells(head.substr(0, head.size() - 1) + tail, shownCells)), colour,
                           TextMode::Left);
    }
    canvas.text(x, y, std::string(GrFirstCells(head, shownCells)), colour, TextMode::Left);
    const auto drawValue = [&] { canvas.text(x + valueX, y, tail, colour, TextMode::Left); };
    if (measured) return Gui_WithFirstLanguageFont(drawValue);
    drawValue();
}

// The rows of the slots, from the top of the bar.
constexpr std::array<int, 2> SlotTops{3, 21};

constexpr int SlotHeight = 16;

int SlotPitchOfLayout();
DrawableId BarOfWaveWindow(int waveWindow);
std::string SlotValueText(const MeasListEntry& entry);

// Draws one slot into the bar of a waveform window (0 in the single layout): the tags, then the name and the value,
// each composed off screen and copied to its place, so that the slots around it are left as they are.
void Panel_DrawMeasSlot(const MeasListEntry& entry, int slot, int waveWindow) {
    const DrawableId bar = BarOfWaveWindow(waveWindow);
    if (!Gui_WindowExists(bar)) return;
    const std::string value = SlotValueText(entry);
    const int x0 = SlotLeft + (slot % SlotsPerRow) * SlotPitchOfLayout();
    const int y0 = SlotTops[static_cast<std::size_t>(slot / SlotsPerRow % 2)];
    const int textX = TagWidth * (HasSecondTagRoom(entry.secondSource) ? 2 : 1);

    GrColour colour = NameColour(entry.source);
    {
        const PanelCanvas tags(textX, SlotHeight, Colour::Black);
        DrawFirstTag(tags, entry.source, 0, 0);
        if (HasSecondTag(entry.secondSource)) {
            tags.glyph(TagWidth, 0, TraceTag(entry.secondSource), SourceColour(TraceOf(entry.secondSource)));
            colour = Colour::White;
        }
        tags.showIn(bar, x0, y0);
    }

    const int field = entry.group == MeasItemGroup::TwoSource ? PairField : NameField;
    const bool measured = value != NoSourceText;
    const PanelCanvas text(std::max(field - 2, 0) * CharWidth, SlotHeight, Colour::Black);
    DrawSlotText(text, 0, TextBaseline, Translate(Meas_ItemName(entry.item)),
                 measured ? value : Translate(N_("Ch Off")), field, colour, measured);
    text.showIn(bar, x0 + textX, y0);
}

// The slot an entry takes: its place in the list; with the alternative command sets the single window's bar keeps
// each entry in the slot it was given, so that the others stay where they are when one is removed.
bool EntriesKeepTheirSlots() { return SystemSettings.commandSetMode != CommandSet::Native && !Disp_IsSplitLayout(); }
int SlotOfEntry(const MeasListEntry& entry, int position) {
    return EntriesKeepTheirSlots() ? std::clamp<int>(entry.slot, 0, 2 * SlotsPerRow - 1) : position;
}

bool IsQuadLayout() { return DisplaySettings.displayLayout == DisplayLayout::FourWindows; }
// The slots are closer in the bars of the four windows.
int SlotPitchOfLayout() { return Disp_IsSplitLayout() && IsQuadLayout() ? QuadSlotPitch : SlotPitch; }

// Draws the first entries of a list, as many as its capacity for the bar, into the slots of a bar, and blanks the
// slots that no entry holds: those after the entries, or those of entries removed since, however many went.
void Panel_DrawMeasList(const MeasList& list, int waveWindow) {
    const int capacity = list.capacity;
    std::array<bool, 2 * SlotsPerRow> held{};
    for (int i = 0; i < std::min<int>(list.count, capacity); ++i) {
        const MeasListEntry& entry = list.entries[static_cast<std::size_t>(i)];
        const int slot = SlotOfEntry(entry, i);
        held[static_cast<std::size_t>(slot)] = true;
        Panel_DrawMeasSlot(entry, slot, waveWindow);
    }
    const int slots = EntriesKeepTheirSlots() ? static_cast<int>(held.size()) : capacity;
    for (int slot = 0; slot < slots; ++slot)
        if (!held[static_cast<std::size_t>(slot)]) Disp_ClearSlotTitle(slot, waveWindow);
}

// The list of a split layout's window: that of its channel, when the window shows one.
std::optional<int> WindowChannel(int window) {
    const TraceSource source = Menu_GetDefaultSource(window);
    if (!IsChannel(source)) return std::nullopt;
    return ChannelOf(source);
}

GrBox WindowBarPlace(int window) {
    const bool menuShown = MenuState.pendingBottom != BottomMenu::None;
    const bool quad = IsQuadLayout();
    const int row = quad ? window / 2 : window;
    const int y = (menuShown ? SplitBarYWithMenu : SplitBarYWithoutMenu)[static_cast<std::size_t>(row)];
    if (!quad) return {SplitBarLeft, y, DualBarWidth, PanelHeight};
    return {QuadBarLefts[static_cast<std::size_t>(window % 2)], y, QuadBarWidth, PanelHeight};
}

// Entries that a split window's bar holds.
int SplitCapacity() { return IsQuadLayout() ? 2 : 4; }

// The bit that shows a window's bar: the window's readout row of two, or the window of four.
MeasBar BarFlagOfWindow(int window) {
    constexpr std::array<MeasBar, 2> Rows{MeasBar::FirstWindow, MeasBar::SecondWindow};
    const auto w = static_cast<std::size_t>(window);
    return IsQuadLayout() ? QuadWindowBars[w] : Rows[w];
}

// The channel whose list a split window's bar shows, while its bit marks the bar as shown.
std::optional<int> ListedChannelOfWindow(int window) {
    if (!MeasListFlags.test(BarFlagOfWindow(window))) return std::nullopt;
    return WindowChannel(window);
}

DrawableId& BarOfWindow(int window) {
    const auto w = static_cast<std::size_t>(window);
    return IsQuadLayout() ? QuadBarWindows[w] : DualBarWindows[w];
}

// The bar of a waveform window: the single window's, or that of a window of the split layout in force.
DrawableId BarOfWaveWindow(int waveWindow) {
    if (!Disp_IsSplitLayout()) return waveWindow == 0 ? BarWindow : DrawableId::None;
    if (waveWindow < 0 || waveWindow >= Disp_WaveWindowCount()) return DrawableId::None;
    return BarOfWindow(waveWindow);
}

// The value an entry shows. The single window's entries show the measurement thread's copy once it measured the
// entry, the split windows' the result of their channel's item.
std::string SlotValueText(const MeasListEntry& entry) {
    if (Disp_IsSplitLayout()) return Meas_ItemText(entry.source, entry.item);
    const MeasList measured = Meas_SelectedEntries();
    std::string value(InvalidText);
    for (int j = 0; j < measured.count; ++j) {
        const MeasListEntry& m = measured.entries[static_cast<std::size_t>(j)];
        if (m.slotKey == entry.slotKey && m.item == entry.item && m.source == entry.source &&
            m.secondSource == entry.secondSource) {
            value = Meas_EntryValueText(j);
        }
    }
    return value;
}

void DestroyBars(std::span<DrawableId> bars) {
    for (DrawableId& bar : bars) Gui_DestroyWindow(bar);
}

// The list of a window's bar, with the capacity of the layout in force; none while the bar is not shown.
std::optional<MeasList> ListOfWindowBar(int window) {
    const auto channel = ListedChannelOfWindow(window);
    if (!channel) return std::nullopt;
    const std::scoped_lock lock(MeasListMutex);
    MeasList& kept = MeasSelection.channels[static_cast<std::size_t>(*channel)];
    kept.capacity = static_cast<std::uint16_t>(SplitCapacity());
    return kept;
}

// Each window whose bar is shown and whose list has entries gets its bar; the others, and those of the other split
// layout, have none. Having no background to come back from when uncovered, a bar is filled again at each placing;
// its slots are painted right after.
void PlaceWindowBars() {
    DestroyBars(IsQuadLayout() ? std::span<DrawableId>(DualBarWindows) : std::span<DrawableId>(QuadBarWindows));
    for (int window = 0; window < Disp_WaveWindowCount(); ++window) {
        DrawableId& bar = BarOfWindow(window);
        const auto list = ListOfWindowBar(window);
        if (list && list->count > 0) {
            const GrBox place = WindowBarPlace(window);
            ShowPanelWindow(bar, place);
            Gui_DrawStyleBox(bar, BoxStyle::BlackWhiteEdge, 0, 0, place.width, place.height);
        } else {
            Gui_DestroyWindow(bar);
        }
    }
}

// The single window's bar comes back from its background, the framed box, where a pop-up uncovers it; its edge is
// drawn again at each placing, and the whole box once the side menu column has closed over it.
void PlaceMainBar() {
    const GrBox place{BarX, BarY(), BarWidth, BarHeight};
    if (EnsureWindow(BarWindow, MainWindow, place)) {
        Gui_FillBox(MeasBarPixmap, SeeThroughColour, {0, 0, BarWidth, BarHeight});
        Gui_DrawStyleBox(MeasBarPixmap, BoxStyle::BlackWhiteEdge, 0, 0, BarWidth, BarHeight);
        GrSetBackgroundPixmap(BarWindow, MeasBarPixmap);
        GrMapWindow(BarWindow);
        Gui_DrawStyleBox(BarWindow, BoxStyle::BlackWhiteEdge, 0, 0, BarWidth, BarHeight);
    } else {
        ShowPanelWindow(BarWindow, place);
    }
    const BoxStyle style = std::exchange(MeasBarRefillFlag, false) ? BoxStyle::BlackWhiteEdge : BoxStyle::WhiteOutline;
    Gui_DrawStyleBox(BarWindow, style, 0, 0, BarWidth, BarHeight);
}

void PaintWindowBars() {
    for (int window = 0; window < Disp_WaveWindowCount(); ++window) {
        const DrawableId bar = BarOfWindow(window);
        const auto list = ListOfWindowBar(window);
        if (!list || list->count == 0 || !Gui_WindowExists(bar)) continue;
        Panel_DrawMeasList(*list, window);
    }
}

void DestroyWindowBars() {
    DestroyBars(DualBarWindows);
    DestroyBars(QuadBarWindows);
}

}  // namespace

void Panel_PlaceMeasBars() {
    if (Disp_IsSplitLayout()) {
        PlaceWindowBars();
    } else {
        DestroyWindowBars();
    }
    if (!BarShown()) return Gui_DestroyWindow(BarWindow);
    PlaceMainBar();
}

void Panel_PaintMeasBars() {
    if (Disp_IsSplitLayout()) return PaintWindowBars();
    if (!BarShown() || !Gui_WindowExists(BarWindow)) return;
    const MeasList entries = [] {
        const std::scoped_lock lock(MeasListMutex);
        return MeasSelection.main;
    }();
    Panel_DrawMeasList(entries, 0);
}

void Panel_DestroyMeasBars() {
    Gui_DestroyWindow(BarWindow);
    DestroyWindowBars();
}

std::optional<int> Panel_MeasBarY(int waveWindow) {
    if (Disp_IsSplitLayout()) {
        if (waveWindow < 0 || waveWindow >= Disp_WaveWindowCount()) return std::nullopt;
        if (!Gui_WindowExists(BarOfWindow(waveWindow))) return std::nullopt;
        return WindowBarPlace(waveWindow).y;
    }
    if (waveWindow != 0 || !BarShown()) return std::nullopt;
    return BarY();
}

void Disp_ClearSlotTitle(int slot, int waveWindow) {
    constexpr int TitleWidth = 177, TitleHeight = 18;
    constexpr std::array<int, 2> TitleTops{1, 20};
    const DrawableId bar = BarOfWaveWindow(waveWindow);
    if (!Gui_WindowExists(bar)) return;
    const PanelCanvas canvas(TitleWidth, TitleHeight, Colour::Black);
    canvas.showIn(bar, SlotLeft + (slot % SlotsPerRow) * SlotPitchOfLayout(),
                  TitleTops[static_cast<std::size_t>(slot / SlotsPerRow % 2)]);
}

// The bar of the single window is hidden in the split layouts and comes back with the single one.
void Meas_FollowLayout() {
    Menu_UpdateSplitReadoutRows();
    PanelEraseFlags.raise(Panel::MeasBars);
    PanelPaintFlags.raise(Panel::MeasBars);
}
