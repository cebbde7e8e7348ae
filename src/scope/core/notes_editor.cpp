#include "scope/core/notes_editor.h"

#include <algorithm>
#include <array>

#include "base/casts.h"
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
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/message_box.h"
#include "scope/ui/screen_redraw.h"

namespace {

struct NoteField {
    const char* name;
    std::size_t maxLength;
    int boxWidth;
};
constexpr std::array<NoteField, 6> Fields{{
    {N_("Project"), 30, 264},
    {"Ch1", 30, 264},
    {"Ch2", 30, 264},
    {"Ch3", 30, 264},
    {"Ch4", 30, 264},
    {N_("Note"), 50, 424},
}};
constexpr int FieldCount = static_cast<int>(Fields.size());
constexpr int FirstChannelField = 1;

constexpr GrBox WindowBox{75, 100, 550, 235};
constexpr int LabelX = 35, BoxX = 110, TextX = 118;
constexpr int FirstBoxY = 23, RowPitch = 25, BoxHeight = 24;
constexpr int BaselineInBox = 17, CursorInBox = 4, CursorHeight = 15;
constexpr int FooterBaseline = 200;
constexpr GrColour Navy = Rgb(0, 0, 128);
constexpr int BlinkTicks = TicksPerSecond / 2;

std::array<std::string, FieldCount> NotesTexts{"Project A"};

struct Editor {
    std::array<NoteLine, FieldCount> lines{};
    int field = 0;
    DrawableId window = DrawableId::None;
    bool cursorShown = true;
    bool needsPaint = true;
    bool closeRequested = false;
};
Editor NotesState;

bool FieldExists(int field) {
    const int channel = field - FirstChannelField;
    return channel < Sys_AnalogChannelCount || channel >= MaxChannels;
}

int BoxY(int field) { return FirstBoxY + RowPitch * field; }

void DrawText(GrColour colour, int x, int baseline, std::string_view text) {
    GrSetGCForeground(Gui_GcDraw, colour);
    Gui_DrawText(NotesState.window, Gui_GcDraw, x, baseline, text, TextMode::Left);
}

void Key_NotesDrawField(int field) {
    const NoteLine& line = NotesState.lines[field];
    const bool current = field == NotesState.field;
    const int y = BoxY(field);
    const GrColour box = FieldExists(field) ? Colour::ValueBlue : Colour::Grey;
    Gui_DrawBevelBox(NotesState.window, box, BoxX, y, Fields[field].boxWidth, BoxHeight);

    const auto mark = [&](GrColour colour, std::size_t from, int width) {
        const int x = TextX + CellWidth * static_cast<int>(from);
        Gui_FillBox(NotesState.window, colour, {x, y + CursorInBox, width, CursorHeight});
    };
    // A selected text shows in the colour of its box on navy.
    const bool selected = current && line.allSelected;
    if (selected) mark(Navy, 0, CellWidth * GrTextCells(line.text));
    DrawText(selected ? Colour::ValueBlue : Colour::Text, TextX, y + BaselineInBox, line.text);
    if (current && !line.allSelected && NotesState.cursorShown) mark(Colour::Text, line.cursor, 2);
}

void Key_NotesDrawWindow() {
    NotesState.window = GrNewWindowEx(MainWindow, WindowBox, SeeThroughColour);
    GrMapWindow(NotesState.window);
    Gui_DrawBevelBox(NotesState.window, Colour::DarkGrey, 0, 0, WindowBox.width, WindowBox.height);
    for (int field = 0; field < FieldCount; ++field) {
        const GrColour colour = FieldExists(field) ? Colour::Text : Colour::Grey;
        DrawText(colour, LabelX, BoxY(field) + BaselineInBox, Format("%s:", Translate(Fields[field].name).c_str()));
    }
    DrawText(Navy, LabelX, FooterBaseline, "--- [F10] : Save  ---  [ESC] : Exit ---");
}

void Key_NotesClose() {
    NotesEditorOpenFlag = false;
    Gui_DestroyWindow(NotesState.window);
    Gui_RequestScreenRedraw(ScreenRedraw::KeepCursorBars);
    Disp_RequestPanelsRepaint();
}

// The cursor stays visible while the user works.
template <class Change>
void Edit(Change change) {
    if (!NotesEditorOpenFlag) return;
    std::invoke(change, NotesState.lines[NotesState.field]);
    NotesState.needsPaint = NotesState.cursorShown = true;
    NotesBlinkTimer.count = BlinkTicks;
}

void StepField(int direction) {
    int& field = NotesState.field;
    do {
        field = (field + FieldCount + direction) % FieldCount;
    } while (!FieldExists(field));
    Edit(&NoteLine::enter);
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
    switch (DisplaySettings.layout) {
    case DisplayLayout::TwoWindows:
        return {NoteLeft, DisplaySettings.splitWindowSource[0] == ChannelSource(channel) ? upperRow : lowerRow};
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
    if (Menu_IsListShown()) Menu_RequestListClose();

    NotesState = {};
    for (int field = 0; field < FieldCount; ++field) {
        NotesState.lines[field] = {.text = NotesTexts[field], .maxLength = Fields[field].maxLength};
    }
    NotesEditorOpenFlag = true;
    Edit(&NoteLine::enter);
}

void Key_NotesType(char character) {
    Edit([=](NoteLine& line) { line.type(character); });
}

void Key_NotesBackspace() { Edit(&NoteLine::eraseBackward); }
void Key_NotesDelete() { Edit(&NoteLine::eraseForward); }
void Key_NotesCursorLeft() { Edit(&NoteLine::moveLeft); }
void Key_NotesCursorRight() { Edit(&NoteLine::moveRight); }
void Key_NotesNextField() { StepField(1); }
void Key_NotesPrevField() { StepField(-1); }

void Key_NotesSave() {
    if (!NotesEditorOpenFlag) return;
    std::ranges::transform(NotesState.lines, NotesTexts.begin(), &NoteLine::text);
    Key_NotesClose();
    Msg_Show(Message::Complete);
}

void Key_NotesCloseRequest() { NotesState.closeRequested = true; }

void Key_NotesEscape() {
    if (NotesEditorOpenFlag && NotesState.closeRequested) Key_NotesClose();
}

void Key_NotesService() {
    if (!NotesEditorOpenFlag) return;
    if (NotesState.window == DrawableId::None) Key_NotesDrawWindow();
    if (std::exchange(NotesState.needsPaint, false)) {
        for (int field = 0; field < FieldCount; ++field) Key_NotesDrawField(field);
    } else if (Timer_Start(NotesBlinkTimer, BlinkTicks)) {
        NotesState.cursorShown = !NotesState.cursorShown;
        Key_NotesDrawField(NotesState.field);
    }
}

void Key_NotesShowOnTraces() {
    constexpr int Margin = 5, Height = 16, Baseline = 13;
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        const std::string& note = NotesTexts[FirstChannelField + channel];
        if (!Channels[channel].display || note.empty()) continue;
        const DrawableId window = Gui_ChannelTagWindows[channel];
        const GrXy place = NotePlace(channel);
        GrResizeWindow(window, CellWidth * GrTextCells(note) + 2 * Margin, Height);
        GrMoveWindow(window, place.x, place.y);
        GrMapWindow(window);
        GrSetGCForeground(Gui_GcDraw, ChannelColour(channel));
        Gui_DrawText(window, Gui_GcDraw, Margin, Baseline, note, TextMode::Left);
    }
}

void Key_NotesHideFromTraces() { std::ranges::for_each(Gui_ChannelTagWindows, GrUnmapWindow); }

void Key_NotesWriteFile(std::string_view imagePath) {
    const std::size_t extension = imagePath.rfind('.');
    if (extension == std::string_view::npos) return;
    std::string text;
    for (int field = 0; field < FieldCount; ++field) {
        if (FieldExists(field)) text += Format("%s : %s\r\n", Fields[field].name, NotesTexts[field].c_str());
    }
    const std::string path = std::string(imagePath.substr(0, extension)) + ".txt";
    if (!platform::WriteFile(path, AsBytes(text))) Msg_Show(Message::WriteFileError);
}
