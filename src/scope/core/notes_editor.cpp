/*
 * Runs a pop-up editor for six note texts and puts the saved texts on hardcopies and into text
 * files. The key functions draw nothing: they change a little state and raise a request bit, and
 * Key_NotesService later serves one request a turn and blinks the cursor. Editing works on copies
 * in NotesState.lines, filled from NotesTexts when the window is drawn and written back only by
 * Key_NotesSave, so leaving by Escape loses just the copies. The hardcopy functions read
 * NotesTexts alone and work with the editor closed.
 */
#include "scope/core/notes_editor.h"

#include <algorithm>
#include <array>

#include "base/casts.h"
#include "base/csv_text.h"
#include "base/flags.h"
#include "base/soft_timer.h"
#include "base/text.h"
#include "platform/files.h"
#include "scope/core/model.h"
#include "scope/core/notes_text.h"
#include "scope/core/ui_timers.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/geometry.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/storage/files/system_window.h"
#include "scope/storage/reference/ref_menus.h"
#include "scope/storage/system_info.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/help_viewer.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/message_box.h"
#include "scope/ui/screen_redraw.h"

namespace {

// The name is both the label in the window and the start of the field's line in the notes file.
// Box widths follow the text length at 8 pixels a character: 20 more characters make the Note box
// 160 pixels wider.
struct NoteField {
    const char* name;
    std::size_t maxLength;
    int boxWidth;
};
// The order is fixed: FirstChannelField and FieldExists rely on the channels standing together
// from index 1, with Note after them.
constexpr std::array<NoteField, 6> Fields{{
    {"Project", 30, 264},
    {"Ch1", 30, 264},
    {"Ch2", 30, 264},
    {"Ch3", 30, 264},
    {"Ch4", 30, 264},
    {"Note", 50, 424},
}};
constexpr int FieldCount = static_cast<int>(Fields.size());
constexpr int FirstChannelField = 1;

constexpr GrBox WindowBox{75, 100, 550, 235};
constexpr int LabelX = 35, BoxX = 110, TextX = 118;
// Positions are relative to the window. The pitch leaves one pixel between boxes; the last box
// starts at 23 + 5 * 25 = 148 and ends above the footer.
constexpr int FirstBoxY = 23, RowPitch = 25, BoxHeight = 24;
constexpr int BaselineInBox = 17, CursorInBox = 4, CursorWidth = 2, CursorHeight = 15;
constexpr int FooterBaseline = 200;
constexpr GrColour Navy = Rgb(0, 0, 128);
constexpr int BlinkTicks = TicksPerSecond / 2;

std::array<std::string, FieldCount> NotesTexts{"Project A"};

// What the keys ask of the editor; the UI turn serves one request a turn, in the order of NotesRequestOrder.
enum class NotesRequest : std::uint16_t {
    Open = 0x001,
    // Not in NotesRequestOrder: Key_NotesEscape takes this one, in the closing pass.
    CloseWithoutSaving = 0x002,
    Backspace = 0x004,
    SaveAndClose = 0x008,
    Type = 0x010,
    PrevField = 0x020,
    NextField = 0x040,
    CursorLeft = 0x080,
    CursorRight = 0x100,
    Delete = 0x200,
};

// The window stays None from Key_NotesOpen until the Open request is served, so an open editor
// does not yet mean that there is something to draw on.
struct Editor {
    std::array<NoteLine, FieldCount> lines{};
    int field = 0;
    int previousField = 0;
    char typed = 0;  // the character of the pending type request
    DrawableId window = DrawableId::None;
    bool cursorShown = false;
    FlagWord<NotesRequest> requests;
};
Editor NotesState;

// Project gives channel -1 and passes the first test, Note gives 4 and passes the second. With two
// analog channels, Ch3 and Ch4 give 2 and 3 and fail both.
bool FieldExists(int field) {
    const int channel = field - FirstChannelField;
    return channel < Sys_AnalogChannelCount || channel >= MaxChannels;
}

int BoxY(int field) { return FirstBoxY + RowPitch * field; }
int CellX(std::size_t position) { return TextX + CellWidth * static_cast<int>(position); }
NoteLine& CurrentLine() { return NotesState.lines[NotesState.field]; }

void DrawText(GrColour colour, int x, int baseline, std::string_view text) {
    GrSetGCForeground(Gui_GcDraw, colour);
    Gui_DrawText(NotesState.window, Gui_GcDraw, x, baseline, text, TextMode::Left);
}

GrColour BoxColour(int field) { return FieldExists(field) ? Colour::ValueBlue : Colour::Grey; }

void Key_NotesDrawBox(int field) {
    Gui_DrawBevelBox(NotesState.window, BoxColour(field), BoxX, BoxY(field), Fields[field].boxWidth, BoxHeight);
}

// A selected text shows in the colour of its box on navy.
struct TextColours {
    GrColour text;
    GrColour background;
};
TextColours ColoursOf(int field) {
    const bool selected = field == NotesState.field && NotesState.lines[field].allSelected;
    return selected ? TextColours{Colour::ValueBlue, Navy} : TextColours{Colour::Text, BoxColour(field)};
}

// The text on its own background, which covers what was drawn under it before.
void Key_NotesDrawField(int field) {
    const TextColours colours = ColoursOf(field);
    GrSetGCBackground(Gui_GcDraw, colours.background);
    // Switched off again below, because the other drawing here shares this graphics context and
    // expects text without a background.
    GrSetGCUseBackground(Gui_GcDraw, true);
    DrawText(colours.text, TextX, BoxY(field) + BaselineInBox, NotesState.lines[field].text);
    GrSetGCUseBackground(Gui_GcDraw, false);
}

// The character under the cursor drawn again, on its background, over the cursor bar; at the end of the text only its
// background.
void Key_NotesDrawCharAtCursor(int field) {
    const NoteLine& line = NotesState.lines[field];
    const TextColours colours = ColoursOf(field);
    const int top = BoxY(field) + CursorInBox;
    // Filling the whole cell removes the cursor bar, which lies inside it; the character then has
    // to be drawn again.
    Gui_FillBox(NotesState.window, colours.background, {CellX(line.cursor), top, CellWidth, CursorHeight});
    if (line.cursor >= line.text.size()) return;
    GrSetGCForeground(Gui_GcDraw, colours.text);
    GrText(NotesState.window, Gui_GcDraw, CellX(line.cursor), top, std::string_view(line.text).substr(line.cursor, 1));
}

enum class CursorMode { Erase, Draw, Keep };

// The cursor bar, two pixels wide, at the left edge of the character it stands before.
void Key_NotesDrawCursor(CursorMode mode, int field) {
    if (mode == CursorMode::Keep) return;
    const GrColour colour = mode == CursorMode::Draw ? Colour::Text : BoxColour(field);
    Gui_FillBox(NotesState.window, colour,
                {CellX(NotesState.lines[field].cursor), BoxY(field) + CursorInBox, CursorWidth, CursorHeight});
}

// Showing the cursor starts its blink anew. Over a selected text there is no cursor, only its place at the end.
void Key_NotesCursor(CursorMode mode, int field) {
    if (mode == CursorMode::Draw) {
        NotesBlinkTimer.count = BlinkTicks;
        NotesState.cursorShown = true;
    }
    NoteLine& line = NotesState.lines[field];
    // The timer and cursorShown were set above, so the blink keeps its rhythm during a selection
    // although no bar is drawn.
    if (line.allSelected) {
        line.cursor = line.text.size();
        return;
    }
    Key_NotesDrawCursor(mode, field);
}

void ShowCursor() { Key_NotesCursor(CursorMode::Draw, NotesState.field); }

// The bar covers part of a character, so hiding it means drawing that character again. An empty
// text has none, and its bar is painted over; for a selected text nothing is drawn.
void HideCursor(int field) {
    const NoteLine& line = NotesState.lines[field];
    if (!line.text.empty() && !line.allSelected) {
        Key_NotesDrawCharAtCursor(field);
    } else {
        Key_NotesCursor(CursorMode::Erase, field);
    }
}

void RepaintField(int field) {
    Key_NotesDrawBox(field);
    Key_NotesDrawField(field);
}

void Key_NotesDrawWindow() {
    if (Menu_IsListShown()) Menu_RequestListClose();
    for (int field = 0; field < FieldCount; ++field) {
        // Assigning a whole NoteLine also resets the cursor and the selection left from the last
        // session.
        NotesState.lines[field] = {.text = NotesTexts[field], .maxLength = Fields[field].maxLength};
    }
    NotesState.field = 0;
    CurrentLine().enter();
    // enter() selects only a text that is there; the first field starts selected even when empty,
    // and then shows no cursor bar.
    CurrentLine().allSelected = true;

    NotesState.window = GrNewWindowEx(DrawableId::Root, WindowBox, SeeThroughColour);
    GrMapWindow(NotesState.window);
    Gui_DrawBevelBox(NotesState.window, Colour::DarkGrey, 0, 0, WindowBox.width, WindowBox.height);
    for (int field = 0; field < FieldCount; ++field) {
        const GrColour colour = FieldExists(field) ? Colour::Text : Colour::Grey;
        DrawText(colour, LabelX, BoxY(field) + BaselineInBox, Format("%s:", Fields[field].name));
    }
    DrawText(Navy, LabelX, FooterBaseline, "--- [F10] : Save  ---  [ESC] : Exit ---");
    for (int field = 0; field < FieldCount; ++field) RepaintField(field);
    ShowCursor();
}

// ---- The editing steps, on the current field. Each that changes it ends with the cursor shown.

void Key_NotesDoType() {
    NoteLine& line = CurrentLine();
    // A replaced text can be longer than the one character that follows it, so the box is cleared
    // first. Otherwise the text only grows and covers itself; a full line, 30 characters in a
    // channel field, refuses the key.
    if (line.allSelected) {
        Key_NotesDrawBox(NotesState.field);
    } else if (line.text.size() >= line.maxLength) {
        return;
    }
    line.type(NotesState.typed);
    Key_NotesDrawField(NotesState.field);
    ShowCursor();
}

void Key_NotesDoDelete() {
    NoteLine& line = CurrentLine();
    // Nothing stands after a cursor at the end, but a selected text has its cursor there too and
    // must still be deleted.
    if (line.text.empty() || (!line.allSelected && line.cursor >= line.text.size())) return;
    // The shorter text would leave its old last character on the screen, so the box is painted
    // before the text is drawn again.
    Key_NotesDrawBox(NotesState.field);
    line.eraseForward();
    Key_NotesDrawField(NotesState.field);
    ShowCursor();
}

void Key_NotesDoBackspace() {
    NoteLine& line = CurrentLine();
    // This lets a selection through, since its cursor stands at the end of a text that is not
    // empty.
    if (line.cursor == 0) return;
    Key_NotesDrawBox(NotesState.field);
    line.eraseBackward();
    Key_NotesDrawField(NotesState.field);
    ShowCursor();
}

// The key has already moved the field; the one left is drawn without its selection or its cursor.
void EnterField() {
    const int left = NotesState.previousField;
    NoteLine& leftLine = NotesState.lines[left];
    if (leftLine.allSelected) {
        // Cleared before the repaint, which would otherwise leave the line marked as selected when
        // the focus comes back.
        leftLine.allSelected = false;
        RepaintField(left);
    } else {
        HideCursor(left);
    }
    CurrentLine().enter();
    // An empty field is not selected and looks the same with the focus, apart from the cursor.
    if (CurrentLine().allSelected) Key_NotesDrawField(NotesState.field);
    ShowCursor();
}

void Key_NotesDoNextField() { EnterField(); }
void Key_NotesDoPrevField() { EnterField(); }

void Key_NotesDoRight() {
    NoteLine& line = CurrentLine();
    if (line.allSelected) {
        // The cursor of a selection is already at the end, so this only drops the selection:
        // "Project A" keeps cursor 9. moveLeft goes to 0 instead.
        line.moveRight();
        RepaintField(NotesState.field);
    } else {
        if (line.cursor >= line.text.size()) return;
        // The cursor must be hidden before it moves, because HideCursor finds the cell to redraw
        // from line.cursor.
        HideCursor(NotesState.field);
        line.moveRight();
    }
    ShowCursor();
}

void Key_NotesDoLeft() {
    NoteLine& line = CurrentLine();
    if (line.cursor == 0) return;
    if (line.allSelected) {
        line.moveLeft();
        RepaintField(NotesState.field);
    } else {
        HideCursor(NotesState.field);
        line.moveLeft();
    }
    ShowCursor();
}

// With the flag down and the window None, Blink and the key functions do nothing until the next
// opening.
void DestroyWindow() {
    NotesEditorOpenFlag = false;
    Gui_DestroyWindow(NotesState.window);
    NotesState.window = DrawableId::None;
}

// F10: the texts were saved by the key.
void Key_NotesClose() {
    DestroyWindow();
    Disp_RequestPanelsRepaint();
    Msg_Show(Message::Complete);
}

struct NotesStep {
    NotesRequest request;
    void (*serve)();
};
// Open stands first because every other step draws in the window that it creates. Requests behind
// the one served keep their bits for later turns.
constexpr std::array NotesRequestOrder{
    NotesStep{NotesRequest::Open, Key_NotesDrawWindow},       NotesStep{NotesRequest::Delete, Key_NotesDoDelete},
    NotesStep{NotesRequest::Backspace, Key_NotesDoBackspace}, NotesStep{NotesRequest::Type, Key_NotesDoType},
    NotesStep{NotesRequest::SaveAndClose, Key_NotesClose},    NotesStep{NotesRequest::PrevField, Key_NotesDoPrevField},
    NotesStep{NotesRequest::NextField, Key_NotesDoNextField}, NotesStep{NotesRequest::CursorRight, Key_NotesDoRight},
    NotesStep{NotesRequest::CursorLeft, Key_NotesDoLeft},
};

void ServeFirstRequest() {
    for (const NotesStep& step : NotesRequestOrder) {
        // take() clears the bit as it tests it, so a request is served once.
        if (NotesState.requests.take(step.request).any()) return step.serve();
    }
}

// The cursor blinks, half a second on and half a second off.
void Blink() {
    if (!NotesEditorOpenFlag || NotesState.window == DrawableId::None || !Timer_Expired(NotesBlinkTimer)) return;
    if (NotesState.cursorShown) {
        NotesState.cursorShown = false;
        HideCursor(NotesState.field);
        // Set by hand here, as only showing the cursor restarts the timer by itself.
        NotesBlinkTimer.count = BlinkTicks;
    } else {
        ShowCursor();
    }
}

// A key that only raises its request while the editor is open.
void Ask(NotesRequest request) {
    if (NotesEditorOpenFlag) NotesState.requests.raise(request);
}

// The field changes at once, while the drawing waits for the request; previousField tells
// EnterField which line to tidy up.
void StepField(int direction) {
    if (!NotesEditorOpenFlag) return;
    int& field = NotesState.field;
    NotesState.previousField = field;
    do {
        // Adding FieldCount keeps the remainder from going negative: back from 0 gives 5, on from
        // 5 gives 0. With two channels, on from 2 skips 3 and 4 and lands on 5. The loop ends
        // because Project always exists.
        field = (field + FieldCount + direction) % FieldCount;
    } while (!FieldExists(field));
    Ask(direction > 0 ? NotesRequest::NextField : NotesRequest::PrevField);
}

// A line of the notes file, ended by CR LF as the CSV exports end theirs.
void Key_NotesAppendLine(std::string& text, std::string_view line) {
    text.append(line);
    Fmt_CsvEndLine({text});
}

// Where the notes go on the screen, in pixels: left of the trace, a little below its zero level.
struct NoteRows {
    int first;
    int last;
    int offset;  // from a row of the trace to one of the screen
};
constexpr int NoteLeft = 25;
constexpr std::array QuadWindowLefts{19, 416};
constexpr NoteRows UpperWindowRows{8, 232, 8};
constexpr NoteRows LowerWindowRows{8, 232, 272};
constexpr NoteRows SingleWindowRows{8, 472, 32};
constexpr NoteRows ZoomWindowRows{7, 393, 112};

int RowIn(const NoteRows& rows, int row) { return std::clamp(row, rows.first, rows.last) + rows.offset; }

GrXy NotePlace(int channel) {
    const int row = Ovl_GetTraceGeometry(ChannelSource(channel)).row;
    const int upperRow = RowIn(UpperWindowRows, row);
    const int lowerRow = RowIn(LowerWindowRows, row);
    switch (DisplaySettings.displayLayout) {
    case DisplayLayout::TwoWindows:
        return {NoteLeft, DisplaySettings.splitWindowSource[0] == ChannelSource(channel) ? upperRow : lowerRow};
    // Channels 0 and 1 share the upper half, 2 and 3 the lower. Channel 2 at row 100 lands at x
    // 19, y 372.
    case DisplayLayout::FourWindows: return {QuadWindowLefts[channel % 2], channel < 2 ? upperRow : lowerRow};
    case DisplayLayout::Single: break;
    }
    return {NoteLeft, RowIn(DisplayModeState == DisplayMode::Zoom ? ZoomWindowRows : SingleWindowRows, row)};
}

}  // namespace

void Key_NotesOpen() {
    if (NotesEditorOpenFlag || !InstalledModules[FunctionModule::UsbKeyboard]) return;
    Disp_RequestPopupsHide();
    PanelEraseFlags.raise(Panel::MessageBox);
    SysUtil_CloseSysInfo();
    Ref_CloseInfoWindow();
    // Requests left over from the last session, such as a cursor move behind a save, must not
    // reach the new window.
    NotesState.requests.clear();
    NotesEditorOpenFlag = true;
    NotesState.requests.raise(NotesRequest::Open);
}

void Key_NotesType(char character) {
    if (!NotesEditorOpenFlag) return;
    // The character is stored before its request is raised, since Key_NotesDoType reads it when
    // served.
    NotesState.typed = character;
    Ask(NotesRequest::Type);
}

void Key_NotesBackspace() { Ask(NotesRequest::Backspace); }
void Key_NotesDelete() { Ask(NotesRequest::Delete); }
void Key_NotesCursorLeft() { Ask(NotesRequest::CursorLeft); }
void Key_NotesCursorRight() { Ask(NotesRequest::CursorRight); }
void Key_NotesNextField() { StepField(1); }
void Key_NotesPrevField() { StepField(-1); }

void Key_NotesSave() {
    if (!NotesEditorOpenFlag) return;
    // All six copies are saved here, in the key itself; serving the request only closes the
    // window.
    std::ranges::transform(NotesState.lines, NotesTexts.begin(), &NoteLine::text);
    Ask(NotesRequest::SaveAndClose);
}

void Key_NotesCloseRequest() { Ask(NotesRequest::CloseWithoutSaving); }

// The edit copies are dropped; the saved texts stay as they were.
void Key_NotesEscape() {
    // The request is taken before the flag is looked at, so one that comes after the editor has
    // closed is used up and cannot close a later session.
    if (!NotesState.requests.take(NotesRequest::CloseWithoutSaving).any() || !NotesEditorOpenFlag) return;
    DestroyWindow();
    Gui_RequestScreenRedraw(ScreenRedraw::KeepCursorBars);
    Disp_RequestPanelsRepaint();
    Help_RequestPageRedraw();
}

void Key_NotesService() {
    if (!NotesEditorOpenFlag) return;
    // Served before the blink: a step that shows the cursor restarts the timer, and one that
    // closes the window makes Blink return.
    ServeFirstRequest();
    Blink();
}

void Key_NotesShowOnTraces() {
    constexpr int Margin = 5, Height = 16, Baseline = 13;
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        const std::string& note = NotesTexts[FirstChannelField + channel];
        // Channel 0 reads field 1, Ch1. A hidden channel or an empty note leaves its tag window
        // alone.
        if (!Channels[channel].display || note.empty()) continue;
        const DrawableId window = Gui_ChannelTagWindows[channel];
        const GrXy place = NotePlace(channel);
        // The window is fitted to the text, with 5 pixels on each side, and moved before it is
        // mapped, so it first appears in its place.
        GrResizeWindow(window, CellWidth * GrTextCells(note) + 2 * Margin, Height);
        GrMoveWindow(window, place.x, place.y);
        GrMapWindow(window);
        GrSetGCForeground(Gui_GcDraw, ChannelColour(channel));
        Gui_DrawText(window, Gui_GcDraw, Margin, Baseline, note, TextMode::Left);
    }
}

// Unmaps the tag windows of all channels, whether or not a note was shown in them.
void Key_NotesHideFromTraces() { std::ranges::for_each(Gui_ChannelTagWindows, GrUnmapWindow); }

void Key_NotesWriteFile(std::string_view imagePath) {
    // The last dot marks the extension: "shot.bmp" gives "shot.txt". A path without a dot, the
    // empty one included, writes nothing.
    const std::size_t extension = imagePath.rfind('.');
    if (extension == std::string_view::npos) return;
    std::string text;
    for (int field = 0; field < FieldCount; ++field) {
        // Channels that the model lacks are left out, so a two-channel instrument writes four
        // lines, the first like "Project : Project A".
        if (FieldExists(field))
            Key_NotesAppendLine(text, Format("%s : %s", Fields[field].name, NotesTexts[field].c_str()));
    }
    const std::string path = std::string(imagePath.substr(0, extension)) + ".txt";
    // The image is saved already; a notes file that could not be written is said, so that no one takes the image
    // for one with its notes beside it.
    if (platform::Sys_WriteFileSynced(path, AsBytes(text)) < 0) Msg_Show(Message::WriteFileError);
}
