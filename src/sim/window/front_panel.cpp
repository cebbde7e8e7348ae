/*
 * Runs an SDL window that draws the instrument and passes the mouse and the keyboard on to it.
 * Each round of the loop handles the waiting events, then compares the LEDs, the frame and the
 * backlight with what was last shown, and paints only when something differs. The picture is built
 * in layers: a copy of the bare case, the controls on top of it, and the LCD last. Clicks and
 * wheel turns find their target in the same layout that the controls are painted from.
 */
#include "sim/window/front_panel.h"

#include <SDL.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "sim/window/panel_painter.h"

namespace sim {
namespace {

// The pause between two rounds, which limits the window to 50 updates a second.
constexpr Uint32 RefreshMilliseconds = 20;
// The default backlight setting. From here up the monitor shows the picture as it is.
constexpr double FullBacklight = 205;

// Linux key codes by USB usage, which is what SDL's scancodes are, from SDL_SCANCODE_A to SDL_SCANCODE_UP.
constexpr std::uint8_t KeyCodes[] = {
    KEY_A,     KEY_B,         KEY_C,          KEY_D,         KEY_E,          KEY_F,         KEY_G,
    KEY_H,     KEY_I,         KEY_J,          KEY_K,         KEY_L,          KEY_M,         KEY_N,
    KEY_O,     KEY_P,         KEY_Q,          KEY_R,         KEY_S,          KEY_T,         KEY_U,
    KEY_V,     KEY_W,         KEY_X,          KEY_Y,         KEY_Z,          KEY_1,         KEY_2,
    KEY_3,     KEY_4,         KEY_5,          KEY_6,         KEY_7,          KEY_8,         KEY_9,
    KEY_0,     KEY_ENTER,     KEY_ESC,        KEY_BACKSPACE, KEY_TAB,        KEY_SPACE,     KEY_MINUS,
    KEY_EQUAL, KEY_LEFTBRACE, KEY_RIGHTBRACE, KEY_BACKSLASH, KEY_BACKSLASH,  KEY_SEMICOLON, KEY_APOSTROPHE,
    KEY_GRAVE, KEY_COMMA,     KEY_DOT,        KEY_SLASH,     KEY_CAPSLOCK,   KEY_F1,        KEY_F2,
    KEY_F3,    KEY_F4,        KEY_F5,         KEY_F6,        KEY_F7,         KEY_F8,        KEY_F9,
    KEY_F10,   KEY_F11,       KEY_F12,        KEY_SYSRQ,     KEY_SCROLLLOCK, KEY_PAUSE,     KEY_INSERT,
    KEY_HOME,  KEY_PAGEUP,    KEY_DELETE,     KEY_END,       KEY_PAGEDOWN,   KEY_RIGHT,     KEY_LEFT,
    KEY_DOWN,  KEY_UP};
// The index is the distance from SDL_SCANCODE_A, so SDL_SCANCODE_C picks entry 2, KEY_C. A missing
// or extra entry would shift all that follow; this catches a wrong count, but not two entries in
// the wrong order.
static_assert(std::size(KeyCodes) == SDL_SCANCODE_UP - SDL_SCANCODE_A + 1);
constexpr std::uint8_t ModifierCodes[] = {KEY_LEFTCTRL,  KEY_LEFTSHIFT,  KEY_LEFTALT, KEY_LEFTMETA,
                                          KEY_RIGHTCTRL, KEY_RIGHTSHIFT, KEY_RIGHTALT};
static_assert(std::size(ModifierCodes) == SDL_SCANCODE_RALT - SDL_SCANCODE_LCTRL + 1);

std::optional<int> LinuxKeyCode(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_UP) return KeyCodes[code - SDL_SCANCODE_A];
    if (code >= SDL_SCANCODE_LCTRL && code <= SDL_SCANCODE_RALT) return ModifierCodes[code - SDL_SCANCODE_LCTRL];
    // Keys outside both ranges, such as the numeric keypad, have no code, and type drops their
    // events.
    return std::nullopt;
}

class FrontPanel {
public:
    // The window and the parts are kept by reference and must outlive the panel. The initialisers
    // build on each other, so layout_, case_ and picture_ must stay declared in this order.
    FrontPanel(SDL_Window& window, const Parts& parts, int channels)
        : window_(window), parts_(parts), layout_(LayOutPanel(channels)), case_(PaintCase(layout_)), picture_(case_) {}

    void run() {
        for (;;) {
            // The queue is emptied before anything is painted, so a burst of events costs one
            // refresh.
            for (SDL_Event event; SDL_PollEvent(&event);) {
                if (event.type == SDL_QUIT) return;
                handle(event);
            }
            refresh();
            SDL_Delay(RefreshMilliseconds);
        }
    }

private:
    void handle(const SDL_Event& event) {
        switch (event.type) {
        case SDL_MOUSEMOTION: pointer_ = {event.motion.x, event.motion.y}; break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) click({event.button.x, event.button.y});
            break;
        // This only lets go of the key in the picture; the panel got its press when the button
        // went down.
        case SDL_MOUSEBUTTONUP: state_.held = Key::None; break;
        case SDL_MOUSEWHEEL: turn(event.wheel.y); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: type(event.key); break;
        case SDL_WINDOWEVENT:
            // With painted_ empty, the next refresh finds the controls changed and presents the
            // whole panel again, not just the LCD.
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED) painted_.reset();
            break;
        default: break;
        }
    }

    void click(GrXy point) {
        // The LCD takes its clicks in its own pixels: a click at (136, 158) in the window is a
        // touch at (100, 100).
        if (point.x >= LcdBox.x && point.y >= LcdBox.y && point.x < LcdBox.x + LcdBox.width &&
            point.y < LcdBox.y + LcdBox.height)
            return parts_.panel.touch(point.x - LcdBox.x, point.y - LcdBox.y);
        const KeyCap* key = layout_.keyAt(point);
        const Knob* knob = layout_.knobAt(point);
        // A key goes before a knob. A knob that cannot be pushed gives Key::None, as the bare case
        // does, and then nothing is pressed.
        state_.held = key ? key->key : knob ? knob->push : Key::None;
        if (state_.held != Key::None) parts_.panel.press(state_.held);
    }

    // Rolling the wheel away turns clockwise, which the panel counts as positive.
    void turn(int detents) {
        // The position comes from the last mouse motion, so the wheel turns the knob that the
        // pointer rests on.
        const Knob* knob = layout_.knobAt(pointer_);
        if (!knob || detents == 0) return;
        // The sum is part of state_, so a turn also makes the next refresh repaint the controls.
        state_.knobDetents[knob->knob] += detents;
        parts_.panel.turn(knob->knob, detents);
    }

    void type(const SDL_KeyboardEvent& event) {
        using platform::KeyMotion;
        // SDL reports a key that is held down as more key-down events with repeat set.
        const auto motion = event.type == SDL_KEYUP ? KeyMotion::Release
                            : event.repeat          ? KeyMotion::Repeat
                                                    : KeyMotion::Press;
        if (const auto code = LinuxKeyCode(event.keysym.scancode)) parts_.keyboard.send(*code, motion);
    }

    void refresh() {
        for (std::size_t led = 0; led < state_.leds.size(); ++led)
            state_.leds[led] = parts_.panel.isLit(static_cast<Led>(led));
        // True on the first round as well, because painted_ starts out empty.
        const bool controlsChanged = state_ != painted_;
        if (controlsChanged) {
            // Controls are painted over the case, so the old ones must go first. This also wipes
            // the LCD area, which is why a change of the controls never takes the early return
            // below.
            picture_ = case_;
            PaintControls(picture_, layout_, state_);
            painted_ = state_;
        }
        Frame frame = parts_.display.compose();
        const int backlight = parts_.panel.backlight();
        if (!controlsChanged && frame == frame_ && backlight == backlight_) return;
        frame_ = std::move(frame);
        // backlight_ starts at -1, which the panel never reports, so the first round fills
        // litColours_ before paintLcd reads it.
        if (std::exchange(backlight_, backlight) != backlight) lightUp();
        paintLcd();
        present(controlsChanged ? GrBox{0, 0, PanelWidth, PanelHeight} : LcdBox);
    }

    void lightUp() {
        // The square root lifts the dim settings: a backlight of 51 is about a quarter of 205 and
        // gives a light of about 0.5. Every pixel value is worked out here once, which leaves
        // paintLcd a table lookup for each pixel.
        const double light = std::sqrt(std::min(backlight_ / FullBacklight, 1.0));
        for (std::size_t pixel = 0; pixel < litColours_.size(); ++pixel)
            litColours_[pixel] = Blend(Rgb(0, 0, 0), ToColour(static_cast<GrPixel>(pixel)), light);
    }

    void paintLcd() {
        // The rows of the frame follow each other directly, but in the picture they lie PanelWidth
        // apart. The first one starts at pixel 58 * 1360 + 36 = 78916.
        for (int y = 0; y < ScreenHeight; ++y) {
            std::ranges::transform(std::span(frame_).subspan(y * ScreenWidth, ScreenWidth),
                                   &picture_.pixels()[(LcdBox.y + y) * PanelWidth + LcdBox.x],
                                   [this](GrPixel pixel) { return litColours_[pixel]; });
        }
    }

    void present(GrBox box) {
        // Fetched anew each time, since SDL can replace the surface of a window and the old
        // pointer is then invalid.
        SDL_Surface* target = SDL_GetWindowSurface(&window_);
        // This wraps the pixels of picture_ without a copy; freeing the wrapper leaves them alone.
        const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> source(
            SDL_CreateRGBSurfaceWithFormatFrom(picture_.pixels().data(), PanelWidth, PanelHeight, 32,
                                               PanelWidth * sizeof(GrColour), SDL_PIXELFORMAT_XBGR8888),
            SDL_FreeSurface);
        SDL_Rect area{box.x, box.y, box.width, box.height};
        // SDL_BlitSurface writes the clipped rectangle back into area, so the source needs a copy
        // of its own.
        const SDL_Rect from = area;
        if (target && source && SDL_BlitSurface(source.get(), &from, target, &area) == 0)
            SDL_UpdateWindowSurfaceRects(&window_, &area, 1);
    }

    SDL_Window& window_;
    const Parts& parts_;
    const PanelLayout layout_;
    const Surface case_;

    GrXy pointer_;
    ControlState state_;

    // What the window shows.
    Surface picture_;
    std::optional<ControlState> painted_;
    Frame frame_;
    int backlight_ = -1;
    std::vector<GrColour> litColours_ = std::vector<GrColour>(1 << 16);  // of each RGB565 pixel
};

}  // namespace

std::optional<std::string> RunFrontPanel(const Parts& parts, int channels) {
    // Without a display SDL would fall back on drivers that show nothing, or take over the console.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11,wayland", SDL_HINT_DEFAULT);
    // The hints come before SDL_Init and the window, which read them. This one leaves SIGINT and
    // SIGTERM to the program instead of having SDL turn them into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The click that brings the window into focus also works the control under it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) return "there is no display";
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return SDL_GetError();
    // X11 shows a plain picture by itself, and that is far cheaper than OpenGL where there is no graphics card.
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

    const std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)> window(
        SDL_CreateWindow("dso", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, PanelWidth, PanelHeight, 0),
        SDL_DestroyWindow);
    if (!window) return SDL_GetError();
    // Keys are passed on by scancode, so SDL need not compose text from them.
    SDL_StopTextInput();
    // Done only once the window exists, so a failed start does not plug the keyboard in.
    parts.keyboard.plug(true);
    FrontPanel(*window, parts, channels).run();
    return std::nullopt;
}

}  // namespace sim
