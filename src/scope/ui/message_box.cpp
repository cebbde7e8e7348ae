#include "scope/ui/message_box.h"

#include <algorithm>
#include <array>

#include "base/soft_timer.h"
#include "platform/kit/types.h"
#include "scope/calibration/calibration.h"
#include "scope/core/ui_thread.h"
#include "scope/display/badge_row.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/run_state.h"
#include "scope/seams/dlog_hooks.h"
#include "scope/seams/script_hooks.h"
#include "scope/ui/backed_window.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/message_markup.h"
#include "scope/ui/saved_area.h"
#include "scope/ui/screen_redraw.h"

namespace {

constexpr std::size_t LongestParameter = 99;
constexpr int NormalTicks = 5 * TicksPerSecond;
constexpr int BriefTicks = 25;
constexpr int NoTimeOut = -20;

constexpr int TextLeft = 15;
constexpr int FirstLineTop = 12;
constexpr int LinePitch = 20;
constexpr int WidestLine = (ScreenWidth - 2 * TextLeft) / CellWidth;
constexpr GrColour MessageOrange = Rgb(255, 153, 0);
constexpr GrColour PlayKeyInk = Rgb(204, 204, 204);

// The texts inserted at <S1>..<S10> of the message shown.
std::array<std::string, 10> MessageParams;

struct {
    std::string markup;  // in the current language
    // Whether the box keeps a progress-bar line under its text; set by the callers that draw at once, and cleared by
    // closing.
    BoxMode mode = BoxMode::Plain;
    bool overApplication = false;
    SoftTimer timer;
    BackedWindow window;
    GrBox box;
    SavedArea underneath;
} MessageBoxState;

// The text and its time; the mode of the box stays as it is.
void SetMessage(std::string markup, int ticks) {
    MessageBoxState.markup = std::move(markup);
    MessageBoxState.timer.count = ticks;
}

int TicksOf(MessageTime time) {
    return time == MessageTime::Normal ? NormalTicks : time == MessageTime::Brief ? BriefTicks : NoTimeOut;
}

// The pixels under the box, written back when it goes.
void Msg_SaveBoxArea(GrBox box) { MessageBoxState.underneath.save(box); }
void Msg_RestoreBoxArea() { MessageBoxState.underneath.restore(); }

// The hint about replaying segments leaves a gap in its second line for a picture of the play key, which is drawn
// once for the capture that raised the hint, while its stopped segments can be replayed.
void DrawPlayKey(DrawableId canvas, const std::vector<MessageLine>& lines) {
    if (MenuState.pendingBottom != BottomMenu::Segments || !SegmentPlayNotePending || !Hor_IsStopped()) return;
    SegmentPlayNotePending = false;
    if (lines.size() < 2 || lines[1].empty()) return;
    const std::string_view text = lines[1].front().text;
    const std::size_t gap = text.find("       ");
    if (gap == text.npos) return;
    const int x = TextLeft + CellWidth * GrTextCells(text.substr(0, gap)) + 5;
    Gui_DrawStyleBox(canvas, BoxStyle::Grey, x, 30, 46, 19);
    GrSetGCForeground(Gui_GcDraw, PlayKeyInk);
    Disp_DrawStateGlyph(canvas, StateGlyph::RunThenPause, x + 6, 35);
}

// A message is set character by character in whole cells, whatever the font's own widths. Returns the width drawn.
int DrawCharacters(DrawableId canvas, std::string_view text, int x, int y) {
    int advance = 0;
    for (; !text.empty(); text.remove_prefix(GrFirstCharacter(text).size())) {
        const std::string_view character = GrFirstCharacter(text);
        GrText(canvas, Gui_GcText, x + advance, y, character);
        advance += CellWidth * GrTextCells(character);
    }
    return advance;
}

void Msg_RenderText(DrawableId canvas, const std::vector<MessageLine>& lines) {
    GrSetGCUseBackground(Gui_GcText, false);
    for (int y = FirstLineTop; const MessageLine& line : lines) {
        for (int x = TextLeft; const MessageRun& run : line) {
            GrSetGCForeground(Gui_GcText, run.colour);
            x += run.parameter ? Msg_DrawParamText(canvas, run.text, x, y) : DrawCharacters(canvas, run.text, x, y);
        }
        y += LinePitch;
    }
    GrSetGCForeground(Gui_GcText, Colour::White);
    if (MessageBoxState.markup == Translate(Msg_Text(Message::SegmentAutoPlayHint))) DrawPlayKey(canvas, lines);
}

GrBox ProgressTrack() { return {25, MessageBoxState.box.height - 40, MessageBoxState.box.width - 50, 25}; }

void DrawProgressFrame(DrawableId canvas) {
    const GrBox track = ProgressTrack();
    for (int out = 1; const GrColour colour : {Rgb(192, 192, 192), Colour::Grey, Rgb(32, 32, 32)}) {
        GrSetGCForeground(Gui_GcDraw, colour);
        GrRect(canvas, Gui_GcDraw, track.x - out, track.y - out, track.width + 2 * out, track.height + 2 * out);
        ++out;
    }
}

void PutOnScreen() {
    auto& state = MessageBoxState;
    Msg_SaveBoxArea(state.box);
    GrRaiseWindow(state.window.window());
    state.window.show();
}

void TakeOffScreen() {
    MessageBoxState.window.hide();
    Msg_RestoreBoxArea();
}

// Autoset and calibration repaint their screens whole once the box has gone, so what lay under it is stale.
bool IsUnderneathStale() { return MenuState.pendingBottom == BottomMenu::Autoset || Cal_InProgress(); }

void DrawProgressBar(DrawableId canvas, int permille) {
    const GrBox track = ProgressTrack();
    const int length = std::min(track.width * std::clamp(permille, 0, 1000) / 1000, track.width - 2);
    Gui_FillBox(canvas, Colour::White, track);
    Gui_FillBox(canvas, MessageOrange, {track.x, track.y, length, track.height});
}

}  // namespace

int Msg_DrawParamText(DrawableId canvas, std::string_view text, int x, int y) {
    return DrawCharacters(canvas, text, x, y);
}

void Msg_SetParam(int number, std::string_view text) {
    if (number < 1 || number > std::ssize(MessageParams)) return;
    std::string& parameter = MessageParams[number - 1];
    parameter.clear();
    for (; !text.empty(); text.remove_prefix(GrFirstCharacter(text).size())) {
        if (parameter.size() + GrFirstCharacter(text).size() > LongestParameter) break;
        parameter += GrFirstCharacter(text);
    }
}

void Msg_Show(Message id, MessageTime time) {
    SetMessage(Translate(Msg_Text(id)), TicksOf(time));
    PanelPaintFlags.raise(Panel::MessageBox);
}

void Msg_Show(Message id, std::string_view param1, MessageTime time) {
    Msg_SetParam(1, param1);
    Msg_Show(id, time);
}

// A free text has two times: the usual one, or until it is closed.
void Msg_ShowText(std::string_view text, MessageTime time) {
    SetMessage("<L>" + std::string(text) + "<E>", time == MessageTime::Normal ? NormalTicks : NoTimeOut);
    PanelPaintFlags.raise(Panel::MessageBox);
}

void Msg_ShowMarkup(std::string_view markup, MessageTime time) {
    SetMessage(std::string(markup), TicksOf(time));
    PanelPaintFlags.raise(Panel::MessageBox);
}

void Msg_SetBoxText(Message id, BoxMode mode) {
    MessageBoxState.mode = mode;
    SetMessage(Translate(Msg_Text(id)), NoTimeOut);
}

void Msg_EndProgress() { MessageBoxState.mode = BoxMode::Plain; }
void Msg_BeginProgress() { MessageBoxState.mode = BoxMode::Progress; }

void Msg_RequestClose() {
    if (Msg_IsBoxShown()) PanelEraseFlags.raise(Panel::MessageBox);
}

void Msg_StopTimer() { MessageBoxState.timer.count = 0; }

void Msg_ShowOverApplication() { MessageBoxState.overApplication = true; }

void Msg_DrawBox() {
    auto& state = MessageBoxState;
    if (App_IsScriptRunning() && !state.overApplication) {
        state.mode = BoxMode::Plain;
        return;
    }
    if (RemoteBusy) return;
    state.overApplication = false;
    const auto lines = Msg_WrapLines(Msg_ParseMarkup(state.markup, MessageParams), WidestLine);
    if (lines.empty()) return;

    TakeOffScreen();
    state.box = Msg_PlaceBox(lines, state.mode == BoxMode::Progress, MenuState.pendingSide != SideMenu::None);
    state.window.create(state.box);
    const DrawableId canvas = state.window.canvas();
    // The rounded corners show what lies under them.
    GrCopyArea(canvas, Gui_GcCopy, 0, 0, state.box.width, state.box.height, DrawableId::Root, state.box.x, state.box.y);
    Gui_DrawBevelBox(canvas, state.mode == BoxMode::Progress ? Colour::Grey : MessageOrange, 0, 0, state.box.width,
                     state.box.height);
    Msg_RenderText(canvas, lines);
    PutOnScreen();
    if (state.mode == BoxMode::Progress) Msg_ShowProgress(0, ProgressDraw::Frame);
}

void Msg_ShowProgress(int permille, Flags<ProgressDraw> draw) {
    if (draw.test(ProgressDraw::Close)) return Msg_CloseBox();
    // A bar in a box without one would cover its text.
    if (!Msg_IsBoxShown() || MessageBoxState.mode != BoxMode::Progress) return;
    const DrawableId canvas = MessageBoxState.window.canvas();
    if (draw.test(ProgressDraw::Frame)) DrawProgressFrame(canvas);
    if (draw.test(ProgressDraw::Fill | ProgressDraw::Frame)) DrawProgressBar(canvas, permille);
    MessageBoxState.window.show();
}

void Msg_CloseFileOpBox() {
    Msg_EndProgress();
    PanelPaintFlags.clear(Panel::MessageBox);
    Msg_CloseBox();
}

void Msg_CloseBox() {
    if (!Msg_IsBoxShown()) return;
    if (IsUnderneathStale()) MessageBoxState.underneath.discard();
    TakeOffScreen();
    MessageBoxState.window.destroy();
    MessageBoxState.mode = BoxMode::Plain;
    // What changed under the box while it was up has come back as it was before.
    for (int key = 0; key <= SideKeyCount; ++key) Menu_RequestSideItemRedraw(key);
    Menu_RequestListRedraw();
    Gui_RequestScreenRedraw();
    Dlog_RedrawAuxWindows();
}

bool Msg_IsBoxShown() { return MessageBoxState.window.exists(); }

bool Msg_HasTimedOut() {
    return Msg_IsBoxShown() && Timer_Expired(MessageBoxState.timer) && MessageBoxState.timer.count != NoTimeOut;
}

MessageBoxLift::MessageBoxLift() : lifted_(Gui_GetWindowInfo(MessageBoxState.window.window(), WindowInfo::Mapped)) {
    if (lifted_) TakeOffScreen();
}

MessageBoxLift::~MessageBoxLift() {
    if (lifted_ && Msg_IsBoxShown() && !Gui_GetWindowInfo(MessageBoxState.window.window(), WindowInfo::Mapped))
        PutOnScreen();
}
