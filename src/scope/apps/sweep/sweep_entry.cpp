/*
 * Lets the user edit one number of a sweep at a time, digit by digit, with one body of code shared
 * by both applications through the EntryApp tables Fra and Imp. Registered menu callbacks handle
 * the keys, the knob, opening and closing. They change the settings or the highlighted position at
 * once, but do not draw the window: they raise requests in the application's EntryState. The
 * service functions take those requests later, in a fixed order of close, frame, then value. A
 * changed value goes through step, limit check and store, and the window then reads it back from
 * the settings.
 */
#include "scope/apps/sweep/sweep_entry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "base/flags.h"
#include "base/text.h"
#include "scope/apps/sweep/sweep_analysis.h"
#include "scope/apps/sweep/sweep_points.h"
#include "scope/apps/sweep/sweep_view.h"
#include "scope/display/interface_colours.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/redraw.h"
#include "scope/storage/setup/sweep_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

constexpr const char* UpperClip = "value clipped to upper limit";
constexpr const char* LowerClip = "value clipped to lower limit";

void ClipMessage(const char* text) { Msg_Show(Message::DataOutOfRange, text); }

// ---- Limits

double CheckFrequency(double value, double previous, double lower, double upper) {
    // The two ends differ because a step of a high digit can fall far below the range: 100 Hz less
    // one unit of 100 kHz is -99,900 Hz, and the number then stays at 100 Hz.
    if (value > upper) {
        ClipMessage(UpperClip);
        return upper;
    }
    if (value < lower) {
        ClipMessage(LowerClip);
        return previous;
    }
    return value;
}

// The amplitude leaves room for the offset under the load's highest level.
double CheckAmplitude(double value, double previous, float offset, int step) {
    // The offset counts twice because the amplitude is peak to peak: with a maximum of 5 and an
    // offset of -1, the amplitude may reach 3.
    const double upper = std::fabs(Fra_MaxAmplitude() - 2 * std::fabs(offset));
    const double lower = Fra_MinAmplitude();
    if (value <= upper && value >= lower) return value;
    ClipMessage(value > upper ? UpperClip : LowerClip);
    // A default arrives with step 0 and a previous value of 0, so going back to the previous value
    // would store 0; it takes the nearer limit instead.
    if (step != 0) return previous;
    return value > upper ? upper : lower;
}

// The offset itself is never clamped: one outside the half range that the amplitude leaves is refused after a step.
double CheckOffset(double value, double previous, int step) {
    // The counterpart of CheckAmplitude's upper limit: with a maximum of 5 and an amplitude of 3,
    // the offset may run from -1 to 1. Each of the two checks reads the other's stored setting, so
    // a change to one moves the other's limit.
    const double half = std::fabs((Fra_MaxAmplitude() - ImpSettings.amplitude) / 2);
    if (value <= half && value >= -half) return value;
    ClipMessage(value > half ? UpperClip : LowerClip);
    return step != 0 ? previous : value;
}

// ---- Digits

// Per kind: the range of the highlighted digit, where it starts, the power of ten of its first place, and the
// decimals that a stepped value is rounded to.
struct DigitRange {
    // Positions count from the left, and both ends are included. Where first is 1, position 0 has
    // no digit that can be selected.
    std::uint8_t first, last, start;
    int topExponent;  // the unit of position p is 10^(topExponent - p)
    int decimals;
};
// The rows must stay in the order of EntryKind, whose value is the index here, in the position
// array of EntryState and in both title tables.
constexpr std::array<DigitRange, 5> Digits{{
    {0, 8, 5, 7, 6},  // start frequency: 10 MHz .. 0.1 Hz
    {0, 8, 5, 7, 6},  // stop frequency
    {1, 5, 2, 2, 3},  // amplitude: 10 V .. 1 mV
    {1, 5, 2, 2, 3},  // offset
    {1, 8, 4, 8, 0},  // reference resistance: 10 Mohm .. 1 ohm
}};

const DigitRange& RangeOf(EntryKind kind) { return Digits[static_cast<std::size_t>(kind)]; }
bool IsFrequency(EntryKind kind) { return kind == EntryKind::Start || kind == EntryKind::Stop; }

// Removes what float storage adds: an amplitude of 0.2 reads back as about 0.200000003, and one
// step of 0.1 down gives exactly the double nearest to 0.1. Halves round away from zero, so both
// signs behave alike.
double RoundHalfAway(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// ---- The entry menus and their state

enum class EntryRequest : std::uint8_t { Close = 0x1, Frame = 0x2, NoDrawing = 0x4, Value = 0x8 };

struct EntryMenu {
    SideMenu id;
    EntryKind kind;
    // This number is what the Default key stores after the check; the text beside it is only
    // drawn. Change both together.
    double defaultValue;
    const char* defaultText;
};
// Frequency response, then impedance.
constexpr std::array<EntryMenu, 3> FraEntryMenus{{
    {SideMenu::FraStartEntry, EntryKind::Start, 100, "100Hz"},
    {SideMenu::FraStopEntry, EntryKind::Stop, 25e6, "25MHz"},
    {SideMenu::FraAmplitudeEntry, EntryKind::Amplitude, 0.2, "200mV"},
}};
constexpr std::array<EntryMenu, 5> ImpEntryMenus{{
    {SideMenu::ImpStartEntry, EntryKind::Start, 100, "100.00Hz"},
    {SideMenu::ImpStopEntry, EntryKind::Stop, 1000, "1.00kHz"},
    {SideMenu::ImpAmplitudeEntry, EntryKind::Amplitude, 0.2, "200mV"},
    {SideMenu::ImpOffsetEntry, EntryKind::Offset, 0, "0V"},
    {SideMenu::ImpReferenceEntry, EntryKind::Reference, 100, "100 Ohm"},
}};

struct EntryState {
    EntryKind kind = EntryKind::Start;
    // One position for each kind, so moving the highlight in one entry leaves the others where
    // they were.
    std::array<std::uint8_t, 5> position{Digits[0].start, Digits[1].start, Digits[2].start, Digits[3].start,
                                         Digits[4].start};
    Flags<EntryRequest> requests{};
    DrawableId window = DrawableId::None;
};
EntryState FraEntry, ImpEntry;

// What one application gives its entries: its menus, the value of a kind, the check and the menu that owns them.
struct EntryApp {
    // A reference, so the constant tables Fra and Imp still change the live state of their
    // application.
    EntryState& state;
    std::span<const EntryMenu> menus;
    double (*get)(EntryKind);
    void (*set)(EntryKind, double);
    // The arguments are the kind, the new value, the previous value and the step, where 0 means a
    // default.
    double (*check)(EntryKind, double, double, int);
    // Service draws the window only while this bottom menu is up.
    BottomMenu owner;
    SweepItemPainter paint;
};

double FraValue(EntryKind kind) {
    switch (kind) {
    case EntryKind::Start: return FraSettings.startFrequency;
    case EntryKind::Stop: return FraSettings.stopFrequency;
    // Amplitude is the one other kind that FraEntryMenus can make current.
    default: return FraSettings.amplitude;
    }
}
void SetFraValue(EntryKind kind, double value) {
    switch (kind) {
    case EntryKind::Start: FraSettings.startFrequency = value; break;
    case EntryKind::Stop: FraSettings.stopFrequency = value; break;
    // The narrowing to float happens after the limit check, so the stored amplitude can differ
    // from the checked one in its last bits.
    default: FraSettings.amplitude = static_cast<float>(value); break;
    }
}
double ImpValue(EntryKind kind) {
    switch (kind) {
    case EntryKind::Start: return ImpSettings.startFrequency;
    case EntryKind::Stop: return ImpSettings.stopFrequency;
    case EntryKind::Amplitude: return ImpSettings.amplitude;
    case EntryKind::Offset: return ImpSettings.offset;
    case EntryKind::Reference: return Imp_PageSetup().resistance;
    }
    return 0;
}
void SetImpValue(EntryKind kind, double value) {
    switch (kind) {
    case EntryKind::Start: ImpSettings.startFrequency = value; break;
    case EntryKind::Stop: ImpSettings.stopFrequency = value; break;
    case EntryKind::Amplitude: ImpSettings.amplitude = static_cast<float>(value); break;
    case EntryKind::Offset: ImpSettings.offset = static_cast<float>(value); break;
    case EntryKind::Reference: Imp_PageSetup().resistance = static_cast<float>(value); break;
    }
}

const EntryApp Fra{FraEntry,         FraEntryMenus, FraValue, SetFraValue, Fra_CheckEntryValue, BottomMenu::FraMain,
                   Fra_PaintSideItem};
const EntryApp Imp{
    ImpEntry, ImpEntryMenus, ImpValue, SetImpValue, Imp_CheckEntryValue, BottomMenu::ImpedanceMain, Imp_PaintSideItem};

// The null result is also the test for "not an entry menu of this application" in the key, knob
// and service code.
const EntryMenu* MenuOf(const EntryApp& app, SideMenu id) {
    const auto found = std::ranges::find(app.menus, id, &EntryMenu::id);
    return found == app.menus.end() ? nullptr : &*found;
}

// Returns the slot itself, so that a cursor move is remembered for this kind.
std::uint8_t& PositionOf(EntryState& state) { return state.position[static_cast<std::size_t>(state.kind)]; }

void RequestValueLine(EntryState& state) { state.requests.raise(EntryRequest::Value); }

void Opened(const EntryApp& app, const EntryMenu& menu) {
    app.state.kind = menu.kind;
    // A Close left pending by the entry before would make Service destroy the window and drop the
    // two requests raised next.
    app.state.requests.clear(EntryRequest::Close);
    app.state.requests.raise(EntryRequest::Frame | EntryRequest::Value);
}

void KeyAction(const EntryApp& app, SideMenu id, int key) {
    const EntryMenu* menu = MenuOf(app, id);
    if (!menu) return;
    EntryState& state = app.state;
    if (const int move = DigitEntryCursorMove(key); move != 0) {
        const DigitRange& range = RangeOf(state.kind);
        std::uint8_t& position = PositionOf(state);
        // The sum is formed as int, so a move left from position 0 gives -1 and is clamped to the
        // first digit instead of wrapping to 255. On the amplitude, a move left from position 1
        // stays at 1.
        position = static_cast<std::uint8_t>(std::clamp(position + move, int{range.first}, int{range.last}));
        RequestValueLine(state);
        return;
    }
    if (key != DigitEntryKey::Default) return;
    // The default of this menu's kind, checked as a change from nothing.
    const EntryKind before = std::exchange(state.kind, menu->kind);
    app.set(menu->kind, app.check(menu->kind, menu->defaultValue, 0, 0));
    RequestValueLine(state);
    // The value request is only a flag, so the window is drawn later, with the kind that is
    // restored here.
    state.kind = before;
    Sweep_RequestPlotRedraw();
}

void KnobStep(const EntryApp& app, int count) {
    // Needed before the sign is taken: a count of 0 would otherwise pass as -1 and raise the
    // number.
    if (count == 0) return;
    const EntryKind kind = app.state.kind;
    // However large the count, one call moves the digit by a single unit.
    const int sign = count > 0 ? 1 : -1;
    const double before = app.get(kind);
    const double stepped = Sweep_StepEntryDigit(kind, before, PositionOf(app.state), sign);
    // The value before the step goes in as the one to fall back on, and the nonzero step tells the
    // check that it may do so.
    app.set(kind, app.check(kind, stepped, before, sign));
    RequestValueLine(app.state);
    Sweep_RequestPlotRedraw();
}

// ---- The window

constexpr GrBox EntryPlace{277, 50, 350, 90};
constexpr GrColour EntryFill = Colour::DarkGrey;
constexpr GrColour HighlightFill = Rgb(0x00, 0x66, 0xcc);
// The rule keeps 15 pixels free on both sides of the 350 wide window: 350 - 1 - 15 = 334.
constexpr int RuleY = 25, RuleLeft = 15, RuleRight = 334;
constexpr int RowX = 12, TitleY = 4, ValueY = 30, HintY = 60, RowWidth = 300, RowHeight = 20;
// CellWidth must equal the advance of the panel font, since the highlight and the width of the
// hint are computed from it and not measured.
constexpr int LabelX = 18, ValueX = 10, CellWidth = 8, RowBaseline = 16, BevelWidth = 2;

// In the order of EntryKind. The texts are only marked here and are translated when drawn, so they
// follow the language then in use.
constexpr std::array<const char*, 5> KindTitles{N_("Start Frequency"), N_("Stop Frequency"), N_("Amplitude"),
                                                N_("Offset"), N_("Rref")};
// The side menu's title is shorter than the panel's.
constexpr std::array<const char*, 5> MenuTitles{N_("Start"), N_("Stop"), N_("Amplitude"), N_("Offset"), N_("Rref")};

// Cells of the panel font that a text takes: wide letters take two.
int CellsOf(std::string_view text) {
    constexpr char32_t FirstWideLetter = 0x1100;
    int cells = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte of a UTF-8 letter gives its length in bytes: 0x41 is one, 0xE4 is three.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        // Keeps the payload bits of the lead byte. For E4 B8 AD the mask is 0x0F, leaving 4, and
        // the two following bytes make it 0x4E2D, which takes two cells.
        char32_t letter = length == 1 ? lead : lead & (0x3f >> (length - 1));
        // The second bound stops a letter cut off at the end of the text from reading past it.
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            letter = (letter << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        cells += letter >= FirstWideLetter ? 2 : 1;
        i += length;
    }
    return cells;
}

void DrawRow(const EntryState& state, int y, const std::string& text, int x,
             std::optional<std::size_t> highlight = std::nullopt, int width = RowWidth, int left = RowX) {
    // The row is composed on its own canvas at full width, so a short text also covers a longer
    // one drawn there before. Here x counts within the row, while left and y place the row in the
    // window.
    const PanelCanvas row(width, RowHeight, EntryFill);
    row.text(x, RowBaseline, text, Colour::White, TextMode::Left);
    // A column past the end is ignored, as there is no character to mark.
    if (highlight && *highlight < text.size()) {
        // Counts one cell per byte, which holds for the plain ASCII value line: with x at 10,
        // column 4 starts at pixel 42.
        const int at = x + static_cast<int>(*highlight) * CellWidth;
        Gui_FillBox(row.drawable(), HighlightFill, {at, 0, CellWidth, RowHeight});
        // The fill has covered the digit, so it is drawn again on top.
        row.text(at, RowBaseline, text.substr(*highlight, 1), Colour::White, TextMode::Left);
    }
    row.showIn(state.window, left, y);
}

void DrawFrame(EntryState& state) {
    ShowPanelWindow(state.window, EntryPlace, EntryFill);
    GrRaiseWindow(state.window);
    // This canvas is as large as the window and covers the text rows too, so a frame must be
    // followed by DrawLines. Opened requests both for that reason.
    const PanelCanvas frame(EntryPlace.width, EntryPlace.height, EntryFill);
    Gui_DrawBevelBox(frame.drawable(), EntryFill, 0, 0, EntryPlace.width, EntryPlace.height);
    Gui_FillBox(frame.drawable(), Colour::White, {RuleLeft, RuleY, RuleRight - RuleLeft + 1, 1});
    frame.showIn(state.window);
}

void DrawLines(const EntryApp& app) {
    EntryState& state = app.state;
    // Service has already taken the request, so without a window it is spent; the next opening
    // raises a new one.
    if (!Gui_WindowExists(state.window)) return;
    // Reads the stored setting, so the window shows the number as the limit check left it.
    const EntryLine line = Sweep_EntryLine(state.kind, app.get(state.kind), PositionOf(state));
    DrawRow(state, TitleY, Translate(KindTitles[static_cast<std::size_t>(state.kind)]), LabelX);
    DrawRow(state, ValueY, line.text, ValueX, line.highlight);
    // A hint longer than its row in some language takes the window's whole width, centred.
    const std::string hint = Translate("Press \"Go Back\" key to exit.");
    const int hintWidth = CellsOf(hint) * CellWidth;
    // The English hint has 28 cells, or 224 pixels, and ends at 242, so it fits. The longest that
    // still does has 35 cells.
    if (LabelX + hintWidth <= RowWidth) {
        DrawRow(state, HintY, hint, LabelX);
    } else {
        constexpr int Inner = EntryPlace.width - 2 * BevelWidth;
        // The row lies between the bevels, 346 pixels wide: a hint of 40 cells, or 320 pixels,
        // starts 13 pixels in. One wider than the row starts at its left edge.
        DrawRow(state, HintY, hint, std::max(0, (Inner - hintWidth) / 2), std::nullopt, Inner, BevelWidth);
    }
}

void Service(const EntryApp& app) {
    EntryState& state = app.state;
    if (!state.requests.any()) return;
    // Close comes first and drops whatever else is pending, so nothing is drawn into a window
    // about to go. The plot is redrawn because the window lay over it.
    if (state.requests.test(EntryRequest::Close)) {
        Gui_DestroyWindow(state.window);
        state.requests.clear();
        Sweep_RequestPlotRedraw();
        return;
    }
    // The requests are left standing here, not dropped, and are served once an entry menu of this
    // application is up again.
    if (MenuState.bottom != app.owner || !MenuOf(app, MenuState.side)) return;
    // The frame must come before the value, or it would wipe the rows just drawn.
    if (state.requests.take(EntryRequest::Frame)) DrawFrame(state);
    state.requests.take(EntryRequest::NoDrawing);
    if (state.requests.take(EntryRequest::Value)) DrawLines(app);
}

// The page that opened an entry menu, where its Go Back key returns.
SideMenu ParentOf(SideMenu id) {
    switch (id) {
    case SideMenu::FraStartEntry:
    case SideMenu::FraStopEntry:
    case SideMenu::FraAmplitudeEntry: return SideMenu::FraGeneratorSetup;
    case SideMenu::ImpStartEntry:
    case SideMenu::ImpStopEntry:
    case SideMenu::ImpAmplitudeEntry:
    case SideMenu::ImpOffsetEntry: return SideMenu::ImpGeneratorSetup;
    case SideMenu::ImpReferenceEntry:
        // Relies on three consecutive menu ids starting at ImpResistorAxes: device type 1 gives
        // the second, and types 2 and above share the third.
        return SideMenu::ImpResistorAxes + std::min<int>(ImpSettings.pages[0].deviceType, 2);
    // Any other menu comes back unchanged, so the caller need not test for an entry menu first.
    default: return id;
    }
}

// The default value of an entry menu, on a dark field in the lower half of its key.
void DrawDefaultField(const MenuCanvas& key, const char* text) {
    constexpr int Margin = 14, FieldHeight = 22, FieldBottomGap = 12;
    // Placed from the bottom edge of the key: in a key 100 high, the field runs from 66 to 88.
    const GrBox field{key.x + Margin, key.y + key.height - FieldBottomGap - FieldHeight, key.width - 2 * Margin,
                      FieldHeight};
    Menu_DrawValueBoxColour(key, field, EntryFill);
    Menu_DrawText(key.drawable, field, text, Colour::White);
}

SideMenuDef EntryMenuDef(const EntryApp& app, const EntryMenu& menu, void (*knob)(int)) {
    const SideMenu id = menu.id;
    // The callbacks outlive this call and keep a pointer to the application and a reference to the
    // menu row. Both must therefore be objects that last, as the tables at namespace scope are.
    const EntryApp* owner = &app;
    const auto press = [owner, id](int key) { KeyAction(*owner, id, key); };
    return {.id = id,
            .title = MenuTitles[static_cast<std::size_t>(menu.kind)],
            .keys = {{
                DigitCursorKey(DigitEntryKey::CursorLeft, press),
                DigitCursorKey(DigitEntryKey::CursorRight, press),
                {},
                {.label = N_("Default"),
                 .note = " ",  // keeps the label in the upper half, over the default's field
                 .draw = [owner, id](const MenuCanvas& key) { owner->paint(key, {}, id, DigitEntryKey::Default); },
                 .press = [press] { press(DigitEntryKey::Default); }},
                GoBackKey([id] { return ParentOf(id); }),
            }},
            .knob = knob,
            .opened = [owner, &menu] { Opened(*owner, menu); },
            .closed = [owner] { owner->state.requests.raise(EntryRequest::Close); }};
}

}  // namespace

bool Sweep_DrawEntryDefault(const MenuCanvas& key, SideMenu menu) {
    using Menus = std::span<const EntryMenu>;
    // Both tables are searched, so either application's painter can pass its menu id, and an id
    // found in neither reports false.
    for (const Menus menus : {Menus(FraEntryMenus), Menus(ImpEntryMenus)}) {
        const auto found = std::ranges::find(menus, menu, &EntryMenu::id);
        if (found == menus.end()) continue;
        DrawDefaultField(key, found->defaultText);
        return true;
    }
    return false;
}

double Fra_CheckEntryValue(EntryKind kind, double value, double previous, int step) {
    switch (kind) {
    case EntryKind::Start: return CheckFrequency(value, previous, Fra_StartFreqMin(), Fra_StartFreqMax());
    case EntryKind::Stop: return CheckFrequency(value, previous, Fra_StopFreqMin(), Fra_StopFreqMax());
    // No entry here edits this offset, but it still narrows the room for the amplitude.
    case EntryKind::Amplitude: return CheckAmplitude(value, previous, FraSettings.offset, step);
    default: return value;  // the frequency response has no offset or reference entry
    }
}

double Imp_CheckEntryValue(EntryKind kind, double value, double previous, int step) {
    switch (kind) {
    case EntryKind::Start: return CheckFrequency(value, previous, Imp_StartFreqMin(), Imp_StartFreqMax());
    case EntryKind::Stop: return CheckFrequency(value, previous, Imp_StopFreqMin(), Imp_StopFreqMax());
    case EntryKind::Amplitude: return CheckAmplitude(value, previous, ImpSettings.offset, step);
    case EntryKind::Offset: return CheckOffset(value, previous, step);
    // A step past either end lands on the limit itself; the previous value and the step play no
    // part.
    case EntryKind::Reference: return std::clamp(value, Imp_RefResistanceMin(), Imp_RefResistanceMax());
    }
    return value;
}

EntryLine Sweep_EntryLine(EntryKind kind, double value, int position) {
    const DigitRange& range = RangeOf(kind);
    // Also keeps the index into the column tables below within bounds.
    const int p = std::clamp(position, int{range.first}, int{range.last});
    if (IsFrequency(kind)) {
        // Zero padding to ten characters fixes where each digit stands: 100 gives "00000100.0",
        // with the point at index 8. This holds for values from 0 to below 100 MHz. Position 5,
        // the hundreds, then maps to column 8 of " 00,000,100.0 Hz".
        const std::string d = Format("%010.1f", value);
        // Columns: a blank, two digits, a comma, three, a comma, three, the point and the tenths.
        constexpr std::array<std::size_t, 9> Columns{1, 2, 4, 5, 6, 8, 9, 10, 12};
        return {Format(" %c%c,%c%c%c,%c%c%c.%c %s", d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[9], "Hz"),
                Columns[static_cast<std::size_t>(p)]};
    }
    if (kind == EntryKind::Reference) {
        // Nine digits, of which the first is left out: 1000 gives "000001000" and shows as "
        // 00,001,000 Ohm". Position 4, the ten thousands, is column 6. Column 0 only fills the
        // place of position 0, which the clamp excludes.
        const std::string d = Format("%09.0f", value);
        constexpr std::array<std::size_t, 9> Columns{0, 2, 3, 5, 6, 7, 9, 10, 11};
        return {Format("  %c%c,%c%c%c,%c%c%c %s", d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], "Ohm"),
                Columns[static_cast<std::size_t>(p)]};
    }
    // The sign counts in the padded width, so the digits keep their columns: 0.2 gives "000.200"
    // and -1.5 gives "-01.500". For a negative value the minus replaces the second blank, and one
    // column table serves both signs. The magnitude must stay below 100.
    const std::string d = Format("%07.3f", value);
    constexpr std::array<std::size_t, 6> Columns{0, 2, 3, 5, 6, 7};
    const std::string text = value < 0 ? Format(" %c%c%c.%c%c%c %s", d[0], d[1], d[2], d[4], d[5], d[6], "Vpp")
                                       : Format("  %c%c.%c%c%c %s", d[1], d[2], d[4], d[5], d[6], "Vpp");
    return {text, Columns[static_cast<std::size_t>(p)]};
}

double Sweep_StepEntryDigit(EntryKind kind, double value, int position, int count) {
    const DigitRange& range = RangeOf(kind);
    const int p = std::clamp(position, int{range.first}, int{range.last});
    const int sign = count > 0 ? 1 : count < 0 ? -1 : 0;
    // For the amplitude, position 3 is 10^(2 - 3) = 0.1 V, so a count of -1 takes 0.2 to 0.3.
    const double unit = std::pow(10.0, range.topExponent - p);
    if (IsFrequency(kind)) {
        // In millionths of a hertz, so that a tenth of a hertz steps exactly.
        constexpr double Scale = 1e6;
        // Example: 100 Hz at position 8 becomes 100,000,000 millionths, loses 100,000 and comes
        // back as 99.9 Hz. Frequencies of tens of megahertz still fit a double as whole numbers at
        // this scale.
        const double whole = std::round(value * Scale);
        const double step = std::trunc(sign * unit * Scale);
        return (whole - step) / Scale;
    }
    return RoundHalfAway(value - sign * unit, range.decimals);
}

// The reference is to the slot of the kind current at the call; once another entry opens, it still
// points at the older kind.
std::uint8_t& Fra_EntryDigitPosition() { return PositionOf(FraEntry); }
std::uint8_t& Imp_EntryDigitPosition() { return PositionOf(ImpEntry); }

void Fra_EntryKeyAction(SideMenu menu, int key) { KeyAction(Fra, menu, key); }
void Imp_EntryKeyAction(SideMenu menu, int key) { KeyAction(Imp, menu, key); }

void Fra_EntryKnobStep(int count) { KnobStep(Fra, count); }
void Imp_EntryKnobStep(int count) { KnobStep(Imp, count); }

void Fra_KnobAction(int count) {
    // The open side menu only decides between number and cursor. Which number moves is the kind
    // that Opened last recorded.
    if (MenuOf(Fra, MenuState.side)) return Fra_EntryKnobStep(count);
    Fra_StepCursor(count);
}

void Imp_KnobAction(int count) {
    if (MenuOf(Imp, MenuState.side)) return Imp_EntryKnobStep(count);
    Imp_StepCursor(count);
}

void Fra_NumPadService() { Service(Fra); }
void Imp_NumPadService() { Service(Imp); }
// Only looks at the request: it stays true until Service has destroyed the window or an entry
// opens again.
bool Fra_NumPadMustClose() { return FraEntry.requests.test(EntryRequest::Close); }
bool Imp_NumPadMustClose() { return ImpEntry.requests.test(EntryRequest::Close); }

SideMenu Sweep_EntryParent(SideMenu menu) { return ParentOf(menu); }

void Sweep_RegisterEntryMenus() {
    // The loop must take the rows by reference, as the opened callback keeps a reference to the
    // row; a copy would be gone after each turn.
    for (const EntryMenu& menu : FraEntryMenus) Menu_Register(EntryMenuDef(Fra, menu, Fra_KnobAction));
    for (const EntryMenu& menu : ImpEntryMenus) Menu_Register(EntryMenuDef(Imp, menu, Imp_KnobAction));
}
