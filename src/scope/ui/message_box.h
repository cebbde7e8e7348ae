// The message box: the one place where the instrument speaks in words, with a progress bar for long work.
// UI thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/flags.h"
#include "platform/kit/types.h"
#include "scope/ui/message_ids.h"

enum class MessageTime : std::uint8_t {
    Normal = 0,       // 5 s
    UntilClosed = 1,  // until a key or Msg_CloseBox
    Brief = 2,        // 1.25 s
};

// Sets what "<S1>" to "<S10>" stand for. A text of more than 99 bytes is cut.
void Msg_SetParam(int number, std::string_view text);

// Draws a parameter's text where "<S1>" to "<S10>" stood in a box's line whose top is y, character by character in
// the colour of the message's text there, as markup never: its "<" are text. Returns the width drawn.
int Msg_DrawParamText(DrawableId canvas, std::string_view text, int x, int y);

// Asks for a message; it is drawn later in the same turn.
void Msg_Show(Message id, MessageTime time = MessageTime::Normal);
void Msg_Show(Message id, std::string_view param1, MessageTime time = MessageTime::Normal);
void Msg_ShowText(std::string_view text, MessageTime time = MessageTime::Normal);  // may hold "<L>" and colour tags
// A whole message in the markup of the message texts, from its first "<L>" to its "<E>".
void Msg_ShowMarkup(std::string_view markup, MessageTime time);
void Msg_RequestClose();
// Runs the shown message's time out, one kept until closed as well: the next expiry takes the box down.
void Msg_StopTimer();

// For work that blocks the UI thread, the box is drawn at once: the caller sets its text and mode, then calls
// Msg_DrawBox. The box stays until Msg_CloseBox; a progress box has one more line, for its bar, and a grey fill.
enum class BoxMode : std::uint8_t { Plain = 0, Progress = 1 };
void Msg_SetBoxText(Message id, BoxMode mode = BoxMode::Plain);
void Msg_EndProgress();    // the messages that follow in a shown box have no bar
void Msg_BeginProgress();  // and with this, they have one again

// What Msg_ShowProgress does to the bar of the box.
enum class ProgressDraw : std::uint8_t {
    Fill = 0x01,   // the bar for the permille
    Close = 0x40,  // closes the box instead
    Frame = 0x80,  // the frame and the empty track, then the fill
};
// Nothing without a box, and no bar in a box that was not begun with one.
void Msg_ShowProgress(int permille, Flags<ProgressDraw> draw = ProgressDraw::Fill);

void Msg_DrawBox();
void Msg_CloseBox();
// Takes down the busy box of a file operation that goes on: its later progress draws nothing until a box is drawn.
void Msg_CloseFileOpBox();
bool Msg_IsBoxShown();
bool Msg_HasTimedOut();  // a box is shown and its time is up

// Takes a shown box off the screen for as long as it lives, so that windows can come and go under it.
class MessageBoxLift {
public:
    MessageBoxLift();
    ~MessageBoxLift();
    MessageBoxLift(const MessageBoxLift&) = delete;
    MessageBoxLift& operator=(const MessageBoxLift&) = delete;

private:
    bool lifted_;
};

// Lets the next box appear over the screen of a script application.
void Msg_ShowOverApplication();

// The English markup of a message; empty for an id that is not used.
const char* Msg_Text(Message id);
