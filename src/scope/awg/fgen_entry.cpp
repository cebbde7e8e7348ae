// The frequency entry of the simple module's outputs: the digit cursor and its knob steps, the decade presets, and the
// pop-up that shows the frequency with the cursor's digit marked while side menu 212 is open.
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "base/number_format.h"
#include "base/text.h"
#include "scope/acq/raisers.h"
#include "scope/awg/fgen_module.h"
#include "scope/display/interface_colours.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/redraw.h"
#include "scope/seams/awg_hooks.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/help_viewer.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"

namespace {

// Edits the current output's frequency one digit at a time or from a preset, and keeps the pop-up
// in step with it. Key and knob handlers change the wave record and the cursor, then raise two
// kinds of request: FgenRequests for the hardware and FgenEntryRequests for drawing.
// Awg_FgenEntryVisibility decides when the pop-up opens or closes, and Awg_FgenNumPadService does
// the window work. Cursor and preset live per output in FgenEntry, where a cursor of 0 means it
// has not been placed.
constexpr std::uint8_t DefaultCursor = 4;  // the 1 kHz digit
// The cursor counts digits from the left: 1 is the 1 MHz digit, 7 the 1 Hz digit and 8 the tenths.
constexpr std::uint8_t FirstCursor = 1, LastCursor = 8;
constexpr int TenthsCursor = 8;
constexpr int HighestWholeExponent = 7;

struct Preset {
    float frequency;
    const char* label;
};
// FgenEntryState::preset indexes this table, so the order matters: Awg_FgenResetEntry relies on
// entry 5 being 1 kHz, and entry 0 stands for the user's own frequency, not for 0 Hz.
constexpr std::array<Preset, 9> Presets{{{0, N_("User")},
                                         {0.1f, "100 mHz"},
                                         {1, "  1  Hz"},
                                         {10, " 10  Hz"},
                                         {100, "100  Hz"},
                                         {1000, "  1 kHz"},
                                         {10000, " 10 kHz"},
                                         {100000, "100 kHz"},
                                         {1000000, "  1 MHz"}}};

enum class EntryRequest : std::uint32_t { Close = 0x1, Frame = 0x2, Spare = 0x4, Rows = 0x8 };
FlagWord<EntryRequest> FgenEntryRequests;
// Set to 1 when the pop-up is asked for and back to 0 once its Close request has been served.
std::uint8_t FgenEntryOpen = 0;
DrawableId EntryWindow;

constexpr GrBox EntryPlace{277, 50, 350, 90};
constexpr GrColour EntryFill = Colour::DarkGrey;
constexpr GrColour CursorBlue = Rgb(0, 102, 204);
// CellWidth has to match the advance of one character in the row's font, as the cursor box is
// placed by character index.
constexpr int RowX = 12, ValueY = 30, TitleY = 4, HintY = 60, RowWidth = 300, RowHeight = 20, ValueTextX = 10,
              LabelTextX = 18, CellWidth = 8;

bool InOutputMenu() {
    return MenuState.bottom == BottomMenu::ModuleGenerator1 || MenuState.bottom == BottomMenu::ModuleGenerator2;
}
bool EntryMenuOpen() { return MenuState.side == SideMenu::ModuleFrequencyEntry; }

// Editing a frequency: the pop-up's menu, or the frequency key of an output menu holding the knob.
bool InContext() { return EntryMenuOpen() || (InOutputMenu() && Menu_KnobKey() == 1); }

FgenEntryState& Entry() { return FgenEntry[std::clamp<int>(FgenCurrentOutput, 0, FgenOutputCount - 1)]; }

// A remote frequency leaves the cursor unplaced, to come back on the kilohertz digit: whether the pop-up is drawn or
// a key moves it first.
std::uint8_t& PlacedCursor() {
    std::uint8_t& cursor = Entry().cursor;
    if (cursor == 0) cursor = DefaultCursor;
    return cursor;
}

// Raises requests only; Awg_FgenService writes the hardware later. Amplitude goes with frequency
// because the sine's level code depends on the frequency.
void Programme() {
    Awg_FgenSelectWaveform();
    FgenRequests.raise(Flags<FgenRequest>(FgenRequest::Frequency) | FgenRequest::Amplitude);
    Hw_RequestGenUpdate();
}

// The frequency as the pop-up shows it: "  1,234,567.8 Hz", the sign's place blank for a value of 0 or more.
std::string ValueRow(double frequency) {
    // Ten characters, padded with zeros: 1000 becomes "00001000.0" and is shown as "  0,001,000.0
    // Hz". Index 8 is the decimal point, which the format strings supply themselves. For a
    // negative value the sign takes index 0.
    const std::string d = Format("%010.1f", frequency);
    if (frequency >= 0) {
        return Format("  %c,%c%c%c,%c%c%c.%c %s", d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[9], "Hz");
    }
    return Format(" %c%c,%c%c%c,%c%c%c.%c %s", d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[9], "Hz");
}

void DrawRow(int y, const std::string& text, int x, std::optional<std::size_t> cursor = std::nullopt) {
    const PanelCanvas row(RowWidth, RowHeight, EntryFill);
    row.text(x, PanelBaseline + 1, text, Colour::White, TextMode::Left);
    // The row's text is already drawn, so the marked character is drawn again on top of its blue
    // cell.
    if (cursor && *cursor < text.size()) {
        const int at = x + static_cast<int>(*cursor) * CellWidth;
        Gui_FillBox(row.drawable(), CursorBlue, {at, 0, CellWidth, RowHeight});
        row.text(at, PanelBaseline + 1, text.substr(*cursor, 1), Colour::White, TextMode::Left);
    }
    row.showIn(EntryWindow, RowX, y);
}

void DrawEntryFrame() {
    ShowPanelWindow(EntryWindow, EntryPlace, EntryFill);
    const PanelCanvas frame(EntryPlace.width, EntryPlace.height, EntryFill);
    Gui_DrawBevelBox(frame.drawable(), EntryFill, 0, 0, EntryPlace.width, EntryPlace.height);
    constexpr int RuleY = 25, RuleLeft = 15, RuleRight = 334;
    Gui_FillBox(frame.drawable(), Colour::White, {RuleLeft, RuleY, RuleRight - RuleLeft + 1, 1});
    frame.showIn(EntryWindow);
}

void DrawEntryRows() {
    // Past this test Awg_FgenEntryRecord cannot return null, so the dereference below needs no
    // check of its own.
    if (!InContext() || !Gui_WindowExists(EntryWindow)) return;
    const int cursor = Awg_FgenEntryCursor().value_or(DefaultCursor);
    // Turns the digit number into an index in the row's text, skipping the leading blanks, commas
    // and point. Cursor 4 gives 4 + 8 / 3 = 6, the "4" of "  1,234,567.8 Hz"; cursor 8 gives 8 +
    // 12 / 3 = 12, the tenths.
    DrawRow(ValueY, ValueRow(Awg_FgenEntryRecord()->frequency), ValueTextX,
            static_cast<std::size_t>(cursor + (cursor + 4) / 3));
    DrawRow(TitleY, Translate("Frequency"), LabelTextX);
    DrawRow(HintY, Translate("Press \"Go Back\" key to exit."), LabelTextX);
}

}  // namespace

// Empty outside an editing context. Inside one, reading the cursor also places it if it was 0.
std::optional<int> Awg_FgenEntryCursor() {
    if (!InContext()) return std::nullopt;
    return PlacedCursor();
}

FgenWaveSettings* Awg_FgenEntryRecord() { return InContext() ? &Menu_GetAwgFreqRecord() : nullptr; }

void Awg_FgenStepFrequency(int direction) {
    const auto cursor = Awg_FgenEntryCursor();
    FgenWaveSettings* wave = Awg_FgenEntryRecord();
    if (!cursor || !wave) return;
    // One call moves the digit by one unit, however large the knob count.
    direction = std::clamp(direction, -1, 1);
    // Cursor 4 gives 10^(7 - 4) = 1000 Hz, and cursor 8 gives 0.1^(8 - 7) = 0.1 Hz.
    const double step = *cursor <= HighestWholeExponent ? std::pow(10.0, HighestWholeExponent - *cursor)
                                                        : std::pow(0.1, *cursor - HighestWholeExponent);
    const double before = wave->frequency;
    wave->frequency = before - direction * step;
    // A non-zero answer from the check undoes the step.
    if (Awg_FgenCheckFrequency(direction, 0)) wave->frequency = before;
}

void Awg_KnobMenu212(int count) {
    Awg_FgenStepFrequency(count);
    Programme();
    FgenEntryRequests.raise(EntryRequest::Rows);
}

// Puts the cursor on the leading digit of the displayed value: 25,000 Hz has five whole digits, so
// the cursor becomes 8 - 5 = 3, the 10 kHz digit.
void Awg_FgenPlaceCursor() {
    FgenWaveSettings* wave = Awg_FgenEntryRecord();
    if (!wave) return;
    const double magnitude = std::abs(wave->frequency);
    // From 0.05 up to 1 Hz the row's one decimal shows a tenth, so no whole digit counts and the
    // cursor goes to 8. Smaller values show as 0.0 and take the 1 Hz digit, as 0 does.
    int digits = magnitude >= 1 || magnitude == 0 ? 1 : magnitude >= 0.05 ? 0 : 1;
    for (double decade = 10; decade <= 1e7 && magnitude >= decade; decade *= 10) ++digits;
    Entry().cursor = static_cast<std::uint8_t>(LastCursor - digits);
}

void Awg_FgenApplyEntry(int mode, int steps) {
    constexpr int KnobMode = 1;
    FgenWaveSettings* wave = Awg_FgenEntryRecord();
    if (mode != KnobMode || !wave) return;
    if (steps != 0) {
        // Turning the knob steps the frequency only while "User" is chosen.
        if (Entry().preset == 0) Awg_FgenStepFrequency(steps);
        Awg_FgenCheckFrequency(steps, 0);
    } else {
        // Zero steps means the preset itself is applied: "User" brings back the saved user
        // frequency, and the cursor then moves to the new leading digit.
        const std::uint8_t preset = std::min<std::uint8_t>(Entry().preset, Presets.size() - 1);
        wave->frequency = preset == 0 ? Entry().userFrequency : double{Presets[preset].frequency};
        Awg_FgenCheckFrequency(0, 0);
        Awg_FgenPlaceCursor();
    }
    Programme();
    FgenEntryRequests.raise(EntryRequest::Rows);
}

// Returns false only for the Default key with "User" chosen; keys that do nothing here still
// return true.
bool Awg_FgenEntryKey(SideMenu menu, int key) {
    const bool entryMenu = menu == SideMenu::ModuleFrequencyEntry;
    if (const int move = DigitEntryCursorMove(key); move != 0) {
        std::uint8_t& cursor = PlacedCursor();
        cursor = static_cast<std::uint8_t>(cursor + move);
        // A move left from digit 1 gives 0, which would read as unplaced and jump to the 1 kHz
        // digit, so it is held at 1.
        if (entryMenu) cursor = std::clamp(cursor, FirstCursor, LastCursor);
        FgenEntryRequests.raise(EntryRequest::Rows);
        return true;
    }
    if (key != DigitEntryKey::Default) return true;
    if (Entry().preset == 0) return false;  // nothing to apply while "User" is chosen
    if (entryMenu) {
        // Sets the preset's frequency but leaves the cursor on its present digit, unlike
        // Awg_FgenApplyEntry.
        Menu_GetAwgFreqRecord().frequency =
            Presets[std::min<std::size_t>(Entry().preset, Presets.size() - 1)].frequency;
        Programme();
    }
    FgenEntryRequests.raise(EntryRequest::Rows);
    return true;
}

std::string Awg_FgenDrawPresetLabel(int index) {
    const Preset& preset = Presets[std::clamp<std::size_t>(index, 0, Presets.size() - 1)];
    return index == 0 ? Translate(preset.label) : std::string(preset.label);
}

// Empty for another menu, for "User" and for an index past the table.
std::string Awg_FgenPresetValueText(SideMenu menu) {
    const std::uint8_t preset = Entry().preset;
    if (menu != SideMenu::ModuleFrequencyEntry || preset == 0 || preset >= Presets.size()) return {};
    return Fmt_SiNumber(Presets[preset].frequency, 2) + "Hz";
}

void Awg_FgenDrawPresetValue(const MenuCanvas& canvas, const MenuValueSpot& at, SideMenu menu) {
    Menu_DrawValueText(canvas, at, Awg_FgenPresetValueText(menu));
}

void Awg_FgenNumPadService() {
    if (!FgenEntryRequests.any()) return;
    // Close wins over whatever else is pending: the window goes, and a Frame or Rows request
    // raised with it is dropped.
    if (FgenEntryRequests.take(EntryRequest::Close).any()) {
        Gui_DestroyWindow(EntryWindow);
        FgenEntryRequests.clear();
        FgenEntryOpen = 0;
        return;
    }
    // Outside the entry menu the drawing requests stay pending until it opens.
    if (!EntryMenuOpen()) return;
    // The frame's canvas covers the whole window, so the rows have to be drawn after it.
    if (FgenEntryRequests.take(EntryRequest::Frame).any()) DrawEntryFrame();
    // Nothing is drawn for Spare; it is taken so that it does not keep the request word non-empty.
    FgenEntryRequests.take(EntryRequest::Spare);
    if (FgenEntryRequests.take(EntryRequest::Rows).any()) DrawEntryRows();
}

void Awg_FgenEntryVisibility() {
    if (Help_IsOpen()) return;
    // A pending Close blocks opening. Once it has been served FgenEntryOpen is 0, and a later call
    // can open the pop-up again if the menu is still up.
    if (InOutputMenu() && EntryMenuOpen() && !FgenEntryRequests.test(EntryRequest::Close)) {
        if (FgenEntryOpen == 0) {
            FgenEntryOpen = 1;
            FgenEntryRequests.raise(Flags<EntryRequest>(EntryRequest::Frame) | EntryRequest::Spare |
                                    EntryRequest::Rows);
        }
    } else if (FgenEntryOpen == 1) {
        FgenEntryRequests.raise(EntryRequest::Close);
        Disp_RequestPanelsRepaint();
    }
}

void Awg_FgenRequestEntryWindow() {
    FgenEntryRequests.raise(Flags<EntryRequest>(EntryRequest::Frame) | EntryRequest::Rows);
}

bool Awg_FgenNumPadMustClose() { return FgenEntryRequests.test(EntryRequest::Close); }

// Sets the preset and cursor to 1 kHz, but not the frequency itself.
void Awg_FgenResetEntry() {
    Entry().preset = 5;
    Entry().cursor = DefaultCursor;
}

std::uint8_t& Awg_FgenEntryPreset() { return Entry().preset; }
