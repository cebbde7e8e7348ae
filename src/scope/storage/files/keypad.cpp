/*
 * Shows a grid of characters in a window and builds a text from them, by knob and side keys or by
 * typed characters. A request opens the keypad, each change redraws the window, and accepting or
 * cancelling returns to the side menu it came from. One optional holds the whole state, and the
 * handlers do nothing while it is empty. Accepted text reaches the caller later, through
 * Fm_RunAfterMenus, when the keypad has been closed and its state is gone.
 */
#include "scope/storage/files/keypad.h"

#include <algorithm>
#include <optional>

#include "scope/display/interface_colours.h"
#include "scope/storage/files/files_service.h"
#include "scope/ui/backed_window.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_text.h"
#include "scope/ui/message_box.h"
#include "scope/ui/screen_redraw.h"

namespace {

constexpr int PadX = 40, PadTop = 90, PadWidth = 590;
constexpr int NoteHeight = 18;
constexpr int Columns = 16;
constexpr int CellWidth = 34;
constexpr int CellHeight = 24;
constexpr int GridTop = 78;
constexpr int Inset = 15;
constexpr GrColour FieldColour = Colour::Black;

// One keypad in use. `origin` is the side menu that Leave goes back to.
struct Keypad {
    KeypadRequest request;
    std::string text;
    int chosen = 0;  // in request.characters
    SideMenu origin = SideMenu::None;
};

// Empty while no keypad is open. The helpers below use it unchecked, so each entry point tests it
// first.
std::optional<Keypad> Open;
BackedWindow PadWindow;
GrBox PadBox{PadX, PadTop, PadWidth, 0};

// Rounds up, so a last row that is only partly filled still counts: 17 characters need 2 rows.
int GridRows() { return (static_cast<int>(Open->request.characters.size()) + Columns - 1) / Columns; }

// As tall as its characters and notes need.
GrBox BoxFor() {
    // The extra one is the hint with the length counter, which Draw puts before the request's own
    // notes. With 40 characters and one note the height is 78 + 72 + 4 + 36 + 8 = 198.
    const int notes = 1 + static_cast<int>(Open->request.notes.size());
    return {PadX, PadTop, PadWidth, GridTop + GridRows() * CellHeight + 4 + notes * NoteHeight + 8};
}

char ChosenCharacter() { return Open->request.characters[static_cast<std::size_t>(Open->chosen)]; }

// A name longer than the field scrolls: its end, where the next character goes, stays in view, and a mark at the start
// says that more lies before it.
std::string Shown(const MenuFont& font, int room) {
    constexpr std::string_view MoreBefore = "<";
    // A secret text shows one star per byte, so its length stays visible.
    const std::string shown = Open->request.secret ? std::string(Open->text.size(), '*') : Open->text;
    std::string line = shown + "_" + Open->request.suffix;
    if (Menu_LineWidth(font, line) <= room) return line;
    do {
        // Drops from the front until the mark and the rest fit; at least one character is left, so
        // the loop ends however narrow the room is.
        line.erase(0, 1);
    } while (line.size() > 1 && Menu_LineWidth(font, std::string(MoreBefore) + line) > room);
    return std::string(MoreBefore) + line;
}

void Draw() {
    if (!Open) return;
    // Created at the first drawing and kept for the next ones. The size is fixed here, so a
    // request with other characters or notes needs a new window.
    if (!PadWindow.exists()) PadWindow.create(PadBox = BoxFor());
    const DrawableId canvas = PadWindow.canvas();
    const MenuFont font = MenuFonts().front();
    Gui_DrawBevelBox(canvas, Colour::DarkGrey, 0, 0, PadBox.width, PadBox.height);
    Menu_DrawText(canvas, {Inset, 4, PadBox.width - 2 * Inset, 22}, Translate(Open->request.title), Colour::White);
    constexpr int FieldMargin = 6;
    const GrBox field{Inset, 30, PadBox.width - 2 * Inset, 30};
    Gui_FillBox(canvas, FieldColour, field);
    Menu_DrawLine(canvas, font, field.x + FieldMargin, 45, Shown(font, field.width - 2 * FieldMargin), Colour::White);

    const std::string_view characters = Open->request.characters;
    for (int i = 0; i < static_cast<int>(characters.size()); ++i) {
        const GrBox cell{Inset + (i % Columns) * CellWidth, GridTop + (i / Columns) * CellHeight, CellWidth - 2,
                         CellHeight - 2};
        const bool chosen = i == Open->chosen;
        Gui_FillBox(canvas, chosen ? Colour::Selection : Colour::Grey, cell);
        const char character = characters[static_cast<std::size_t>(i)];
        // A space would leave its cell looking empty, so it gets a name.
        const std::string glyph = character == ' ' ? Translate(N_("Sp")) : std::string(1, character);
        const int width = Menu_LineWidth(font, glyph);
        Menu_DrawLine(canvas, font, cell.x + (cell.width - width) / 2, cell.y + cell.height / 2, glyph,
                      chosen ? Colour::Black : Colour::White);
    }
    int y = GridTop + GridRows() * CellHeight + 4;
    // A copy, because the hint is inserted at its front; inserting into the request itself would
    // add another line at each drawing.
    std::vector<std::string> notes = Open->request.notes;
    notes.insert(notes.begin(), Translate(N_("VARIABLE chooses a character, Select enters it.")) + " " +
                                    std::to_string(Open->text.size()) + "/" + std::to_string(Open->request.longest));
    for (const std::string& note : notes) {
        Menu_DrawText(canvas, {Inset, y, PadBox.width - 2 * Inset, NoteHeight}, note, Colour::Text);
        y += NoteHeight;
    }
    PadWindow.show();
}

void Close() {
    // May be called again when the window has gone: leaving closes it here, and the menu's closed
    // handler calls this too.
    if (PadWindow.exists()) {
        const MessageBoxLift lift;
        PadWindow.destroy();
        Gui_RequestScreenRedraw();
    }
}

void Enter(char character) {
    // A full text takes no more characters, and the key is ignored without a message.
    if (Open->text.size() >= Open->request.longest) return;
    Open->text += character;
    Draw();
}

void BackSpace() {
    if (!Open->text.empty()) Open->text.pop_back();
    Draw();
}

void Clear() {
    Open->text.clear();
    Draw();
}

// Back to the menu that opened the keypad. `accepted` text goes to the caller once its menu is back.
void Leave(std::optional<std::string> accepted) {
    // The state is moved out and Open emptied before the menu changes, so handlers that run during
    // the change find no keypad. The origin and the accept function live on in `pad`.
    Keypad pad = std::move(*Open);
    Open.reset();
    Close();
    Menu_GoToSideMenu(pad.origin);
    // The function and the text are copied into the action, since `pad` is gone by the time it
    // runs. Cancel passes no text, so nothing is called.
    if (accepted && pad.request.accept)
        Fm_RunAfterMenus([accept = pad.request.accept, text = *accepted] { accept(text); });
}

void Accept() {
    // The keypad stays open behind the message, so the user can go on typing.
    if (Open->text.empty() && !Open->request.mayBeEmpty) return Msg_Show(Message::EditFileNameFirst);
    Leave(Open->text);
}

// The knob moves the highlight one character an event, however fast it turns.
void Fm_KnobNameChar(int count) {
    if (!Open || count == 0) return;
    const int last = static_cast<int>(Open->request.characters.size()) - 1;
    // Stops at both ends without wrapping, which keeps the index valid for ChosenCharacter.
    Open->chosen = std::clamp(Open->chosen + (count > 0 ? 1 : -1), 0, last);
    Draw();
}

namespace KeypadKey {
constexpr int EnterCharacter = 1, BackSpace = 2, Clear = 3, Accept = 4, Cancel = 5;
}

// The keypad's side keys; they do nothing once the keypad has been left, nor for another menu's keys.
void Fm_KeypadSideKey(SideMenu menu, int key) {
    // A late key press can arrive after the keypad has been left, and the actions below would then
    // use an empty Open.
    if (!Open || menu != SideMenu::FileKeypad) return;
    switch (key) {
    case KeypadKey::EnterCharacter: return Enter(ChosenCharacter());
    case KeypadKey::BackSpace: return BackSpace();
    case KeypadKey::Clear: return Clear();
    case KeypadKey::Accept: return Accept();
    case KeypadKey::Cancel: return Leave(std::nullopt);
    default: return;
    }
}

MenuAction KeypadKeyPress(int key) {
    return [key] { Fm_KeypadSideKey(SideMenu::FileKeypad, key); };
}

}  // namespace

void Fm_OpenKeypad(KeypadRequest request) {
    // A keypad opened over another one takes over its origin; otherwise Cancel would lead back to
    // the keypad menu itself.
    const SideMenu origin = Open ? Open->origin : MenuState.side;
    // Read before the request is moved from.
    const std::size_t longest = request.longest;
    Open = Keypad{.request = std::move(request), .origin = origin};
    if (Open->request.characters.empty()) Open->request.characters = KeypadCharacters::Name;
    // Cuts a preset text to the limit, so a limit of 8 keeps the first 8 bytes of a longer name.
    Open->text = Open->request.text.substr(0, longest);
    PadWindow.destroy();  // another keypad may need another size
    Menu_GoToSideMenu(SideMenu::FileKeypad);
    Draw();
}

bool Fm_IsKeypadOpen() { return Open.has_value(); }

void Fm_DropAbandonedKeypad() {
    // The pending menu counts as well, so a keypad whose menu has been asked for but is not yet
    // shown is kept.
    if (!Open || MenuState.side == SideMenu::FileKeypad || MenuState.pendingSide == SideMenu::FileKeypad) return;
    Open.reset();
    // After the reset, so nothing can draw the window again once it is closed.
    Close();
}

// True says that a keypad was open and took the key, even if the character is not in its set and
// was ignored.
bool Fm_KeypadType(char character) {
    if (!Open) return false;
    switch (character) {
    case '\b': BackSpace(); break;
    case '\n': Accept(); break;
    case '\x1b': Leave(std::nullopt); break;
    default:
        // Typed characters are held to the same set as the grid, so the keyboard can't enter what
        // the knob can't reach.
        if (Open->request.characters.find(character) != std::string_view::npos) Enter(character);
    }
    return true;
}

// Registered once, for all requests. The closed handler drops the state only when the next side
// menu is not the keypad, so a keypad that replaces another keeps its new request.
void Fm_RegisterKeypadMenu() {
    const auto confirm = [] {
        // Asked for through a function because the label belongs to the request that is open;
        // without one, or with an empty label, the key reads OK.
        return Open && !Open->request.confirmLabel.empty() ? Open->request.confirmLabel : std::string(N_("OK"));
    };
    // clang-format off
    Menu_Register(SideMenuDef{.id = SideMenu::FileKeypad, .title = N_("Keypad"), .keys = {{
        {.label = N_("Enter Character"), .press = KeypadKeyPress(KeypadKey::EnterCharacter)},
        {.label = N_("Back Space"), .press = KeypadKeyPress(KeypadKey::BackSpace)},
        {.label = N_("Clear"), .press = KeypadKeyPress(KeypadKey::Clear)},
        {.label = confirm, .press = KeypadKeyPress(KeypadKey::Accept)},
        {.label = N_("Cancel"), .press = KeypadKeyPress(KeypadKey::Cancel)},
    }},
    .knob = Fm_KnobNameChar,
    .select = KeypadKeyPress(KeypadKey::EnterCharacter),
    .opened = Draw,
    .closed = [] { if (Open && MenuState.pendingSide != SideMenu::FileKeypad) { Open.reset(); } Close(); },
    .back = KeypadKeyPress(KeypadKey::Cancel),
    .editLed = true});
    // clang-format on
}
