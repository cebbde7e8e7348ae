/*
 * Shows and takes down four pop-up windows: an information window and a wiring picture for each of
 * the two sweeps. Opening or closing one from a key raises flags in that window's record, and the
 * service calls later act on them, so the windows are painted and destroyed in the services and
 * not in the key handling. The key hooks report whether a key was used up by closing a window or
 * still has its normal work to do. Fra_DestroyPopup bypasses the flags and removes everything at
 * once.
 */
#include "scope/apps/sweep/sweep_windows.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/number_format.h"
#include "base/text.h"
#include "platform/kit/kit.h"
#include "scope/apps/sweep/sweep_analysis.h"
#include "scope/apps/sweep/sweep_files.h"
#include "scope/apps/sweep/sweep_points.h"
#include "scope/apps/sweep/sweep_readouts.h"
#include "scope/apps/sweep/sweep_results.h"
#include "scope/display/interface_colours.h"
#include "scope/display/layout.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/redraw.h"
#include "scope/storage/setup/sweep_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"

namespace {

// Text rows are 20 pixels apart and the lowest one stands at 280, so a further row would fall on
// the bottom edge of this 300 pixel high box.
constexpr GrBox InfoBox{125, 30, 450, 300};
constexpr GrBox PictureBox{125, 50, 450, 300};
constexpr GrColour WindowFill = Colour::DarkGrey;
constexpr GrColour ImpTitleColour = Rgb(0x00, 0x41, 0xff);
constexpr int TextLeft = 30;
constexpr int TitleCentre = 225, TitleRow = 30;
// The number of the same soft key that the picture hooks test as Key::Bottom6; the two have to
// change together.
constexpr int PictureKey = 6;
constexpr int InputTagX = 140, OutputTagX = 150;  // the channels' tags after their labels
constexpr int TagGap = 6;                         // pixels between a label and its tag when the label is long
// The impedance picture closes on any key up to this code: the keys and the VARIABLE, level, timebase and position
// knobs. The scale knobs and the B2 key, whose codes lie above it, leave it open.
constexpr Key LastPictureClosingKey = Key::Ch4PositionKnob;

// The state of one window between the key that asks and the service that acts. `shown` follows the
// request at once, so it can be true before anything is on the screen and false while the window
// still waits to be destroyed.
struct PopupWindow {
    bool shown = false;
    bool drawRequested = false;
    bool closeRequested = false;
    DrawableId window = DrawableId::None;
};
PopupWindow FraInfo, ImpInfo, FraPicture, ImpPicture;

// A second request while the window is shown does nothing, so it is not drawn twice.
void Request(PopupWindow& popup) {
    if (popup.shown) return;
    popup.shown = true;
    popup.drawRequested = true;
    Disp_RequestPopupsHide();
}

// Closes the window at the next redraw; the screen under it is painted again.
bool Close(PopupWindow& popup) {
    // With no window open no repaint is requested, so the key hooks can call this for every key.
    if (!popup.shown) return false;
    popup.shown = false;
    popup.closeRequested = true;
    Disp_RequestPanelsRepaint();
    Disp_RequestPopupsHide();
    return true;
}

// The window is mapped and raised before its frame is painted, and the frame comes before the
// contents because it fills the whole box.
DrawableId OpenFrame(PopupWindow& popup, GrBox box) {
    EnsureWindow(popup.window, LayoutPageWindow, box);
    GrMapWindow(popup.window);
    GrRaiseWindow(popup.window);
    Gui_DrawBevelBox(popup.window, WindowFill, 0, 0, box.width, box.height);
    return popup.window;
}

void Line(DrawableId window, int y, const std::string& text) {
    Gui_DrawText(window, Gui_GcTextWhite, TextLeft, y, text, TextMode::Left);
}

// "Label: value", the label in the current language.
std::string Labelled(const char* label, const std::string& value) { return Translate(label) + " " + value; }

std::string Frequency(double hertz) { return Fmt_SiNumber(hertz, 2) + "Hz"; }
std::string Level(double volts) { return Fmt_SiNumber(volts, 3, SiRange::Micro) + "V"; }

// The label is measured as translated, so the tag moves right when a language needs more room. The
// tag has the channel's own colour; `channel` counts from 0 and is shown from 1.
void DrawChannelLine(DrawableId window, int y, int x, const char* label, int channel) {
    const std::string text = Translate(label);
    Line(window, y, text);
    x = Sweep_ChannelTagX(x, GrTextWidth(Gui_LanguageFont, text));
    GrSetGCForeground(Gui_GcText, ChannelColour(channel));
    GrSetGCUseBackground(Gui_GcText, false);
    Gui_DrawText(window, Gui_GcText, x, y, "CH" + std::to_string(channel + 1), TextMode::Left);
}

void DrawFraInfo(DrawableId window) {
    const SweepFileHeader& h = FraFileHeader;
    // Fills the shared time texts afresh at each drawing, and so must come before the two lines
    // that print them.
    Sweep_FormatTimeStamps(FraFileHeader, FraTimeTexts);
    // The remainder keeps an index from the header inside the table, as the % 4 below does for the
    // channels.
    const auto points = PointsPerDecade[h.pointsPerDecadeIndex % PointsPerDecade.size()];
    Line(window, 60, Labelled(N_("Start Time:"), FraTimeTexts.start));
    Line(window, 80, Labelled(N_("Stop Time:"), FraTimeTexts.end));
    DrawChannelLine(window, 100, InputTagX, N_("Input Source:"), h.inputChannel % 4);
    DrawChannelLine(window, 120, OutputTagX, N_("Output Source:"), h.outputChannel % 4);
    Line(window, 140,
         Labelled(N_("Total Points:"), std::to_string(FraResults.block.count)) + ", " +
             Labelled(N_("Points/Decade:"), std::to_string(points)));
    Line(window, 200, Translate(N_("AWG Setup")));
    Line(window, 220, Labelled(N_("Start Freq:"), Frequency(h.startFrequency)));
    Line(window, 240, Labelled(N_("Stop Freq:"), Frequency(h.stopFrequency)));
    Line(window, 260, Labelled(N_("Amplitude:"), Level(h.amplitude)));
    Line(window, 280, Labelled(N_("Amplitude Profile:"), Translate(h.profileOn ? N_("On") : N_("Off"))));
}

// The device type comes from the set-up of the page now in use, while the times, frequencies and
// levels come from the header of the run.
void DrawImpInfo(DrawableId window) {
    static constexpr std::array<const char*, 3> Types{"R", "L", "C"};
    const SweepFileHeader& h = ImpFileHeader;
    Sweep_FormatTimeStamps(ImpFileHeader, ImpTimeTexts);
    const ImpAxisSetup& setup = ImpSettings.pages[ImpSettings.analysisPage ? 1 : 0];
    GrSetGCForeground(Gui_GcText, ImpTitleColour);
    GrSetGCUseBackground(Gui_GcText, false);
    Gui_DrawText(window, Gui_GcText, TitleCentre, TitleRow, "IMPED Info", TextMode::Centred);
    Line(window, 60, Labelled(N_("Start Time:"), ImpTimeTexts.start));
    Line(window, 80, Labelled(N_("Stop Time:"), ImpTimeTexts.end));
    // An index above 2 is shown as "C", so the table is not read past its end.
    Line(window, 100, Labelled(N_("DUT Type:"), Types[std::min<std::size_t>(setup.deviceType, 2)]));
    Line(window, 120, Labelled(N_("Total Points:"), std::to_string(ImpResults.block.count)));
    Line(window, 160, Translate(N_("AWG Setup")));
    Line(window, 180, Labelled(N_("Start Freq:"), Frequency(h.startFrequency)));
    Line(window, 200, Labelled(N_("Stop Freq:"), Frequency(h.stopFrequency)));
    Line(window, 220, Labelled(N_("Ampl:"), Level(h.amplitude)));
    Line(window, 240, Labelled(N_("Offset:"), Level(h.offset)));
}

// ---- The wiring pictures, drawn from boxes, lines and labels at (30, 30) of the window.

constexpr int PictureLeft = 30, PictureTop = 30;
// Rows are counted from the picture's corner: the signal wire at 90 lies at 120 in the window.
constexpr int WireRow = 90, GroundRow = 200;

void Wire(DrawableId window, int x0, int y0, int x1, int y1) {
    GrLine(window, Gui_GcDraw, PictureLeft + x0, PictureTop + y0, PictureLeft + x1, PictureTop + y1);
}

// A box with its name in the middle. It leaves Gui_GcDraw in the interface colour, which wires
// drawn next then use. "GEN1" at (0, 70), 70 x 40, gets its text at x 30 + 0 + 35 = 65 and y 30 +
// 70 + 20 + 6 = 126.
void Part(DrawableId window, int x, int y, int width, int height, const char* name) {
    GrSetGCForeground(Gui_GcDraw, Disp_InterfaceColour(ColourId{2}));
    GrRect(window, Gui_GcDraw, PictureLeft + x, PictureTop + y, width, height);
    Gui_DrawText(window, Gui_GcTextWhite, PictureLeft + x + width / 2, PictureTop + y + height / 2 + 6, name,
                 TextMode::Centred);
}

// Marks where a channel is connected: a 7 x 7 square centred on the signal wire, a 40 pixel line
// up from it and the channel's name above.
void Probe(DrawableId window, int x, int channel) {
    GrSetGCForeground(Gui_GcDraw, ChannelColour(channel));
    GrFillRect(window, Gui_GcDraw, PictureLeft + x - 3, PictureTop + WireRow - 3, 7, 7);
    Wire(window, x, WireRow, x, WireRow - 40);
    GrSetGCForeground(Gui_GcText, ChannelColour(channel));
    GrSetGCUseBackground(Gui_GcText, false);
    Gui_DrawText(window, Gui_GcText, PictureLeft + x, PictureTop + WireRow - 46, "CH" + std::to_string(channel + 1),
                 TextMode::Centred);
    // Puts the interface colour back, or the wires drawn after a probe would take the channel's
    // colour.
    GrSetGCForeground(Gui_GcDraw, Disp_InterfaceColour(ColourId{2}));
}

// A wire from `top` down to the ground symbol.
void Ground(DrawableId window, int x, int top) {
    Wire(window, x, top, x, GroundRow);
    // Three bars, each 4 pixels lower and 8 shorter than the one before: 24, 16 and 8 pixels wide
    // at rows 200, 204 and 208.
    for (int bar = 0; bar < 3; ++bar)
        Wire(window, x - 12 + 4 * bar, GroundRow + 4 * bar, x + 12 - 4 * bar, GroundRow + 4 * bar);
}

void DrawFraPicture(DrawableId window) {
    // Taken from the present settings and not from the last run's header, so the picture shows the
    // wiring for the sweep as it is now set up.
    const int input = FraSettings.inputChannel % 4, output = FraSettings.outputChannel % 4;
    Part(window, 0, WireRow - 20, 70, 40, "GEN1");
    GrSetGCForeground(Gui_GcDraw, Disp_InterfaceColour(ColourId{2}));
    Wire(window, 70, WireRow, 150, WireRow);
    Part(window, 150, WireRow - 30, 110, 60, "DUT");
    Wire(window, 260, WireRow, 360, WireRow);
    Probe(window, 110, input);
    Probe(window, 320, output);
    // 205 is the middle of the "DUT" box (150 + 110 / 2), and WireRow + 30 is its lower edge.
    Ground(window, 205, WireRow + 30);
}

void DrawImpPicture(DrawableId window) {
    Part(window, 0, WireRow - 20, 70, 40, "GEN1");
    GrSetGCForeground(Gui_GcDraw, Disp_InterfaceColour(ColourId{2}));
    Wire(window, 70, WireRow, 130, WireRow);
    Part(window, 130, WireRow - 15, 80, 30, "Rref");
    Wire(window, 210, WireRow, 300, WireRow);
    // The channels are fixed here: CH1 before the reference resistor and CH2 between it and the
    // device.
    Probe(window, 100, 0);
    Probe(window, 260, 1);
    Part(window, 300, WireRow + 20, 80, 40, "DUT");
    Wire(window, 300, WireRow, 340, WireRow);
    Wire(window, 340, WireRow, 340, WireRow + 20);
    // The device box starts 20 below the wire and is 40 high, so its ground wire begins at WireRow
    // + 60, under its middle at 300 + 80 / 2 = 340.
    Ground(window, 340, WireRow + 60);
}

// Each flag is lowered before its work is done, so one request is served once. Drawing comes
// before closing: a window opened and closed again before any service ran is drawn and then
// destroyed, and none is left behind.
void Serve(PopupWindow& popup, GrBox box, void (*draw)(DrawableId)) {
    if (popup.drawRequested) {
        popup.drawRequested = false;
        draw(OpenFrame(popup, box));
    }
    if (popup.closeRequested) {
        popup.closeRequested = false;
        Gui_DestroyWindow(popup.window);
    }
}

// Sets the bottom menu's selection to the picture key and has that key drawn again.
void SelectPictureKey() {
    Menu_SelectBottomKey(MenuState.bottom, PictureKey);
    Menu_RequestBottomItemRedraw(PictureKey);
}

}  // namespace

// With a place of 140, a label 90 wide ends at 126 with its gap, so the tag stays at 140; a label
// 120 wide pushes it to 30 + 120 + 6 = 156.
int Sweep_ChannelTagX(int place, int labelWidth) { return std::max(place, TextLeft + labelWidth + TagGap); }

void Fra_OpenInfo() {
    // A greyed menu item opens nothing.
    if (!Menu_IsSideItemGreyed(5)) Request(FraInfo);
}
void Imp_OpenInfo() {
    if (!Menu_IsSideItemGreyed(5)) Request(ImpInfo);
}
void Fra_OpenPicture() {
    Request(FraPicture);
    SelectPictureKey();
}
void Imp_OpenPicture() {
    Request(ImpPicture);
    SelectPictureKey();
}

// The open and close services run the same step, so whichever is called first serves both requests
// and the other finds the flags down.
void Fra_InfoOpenService() { Serve(FraInfo, InfoBox, DrawFraInfo); }
void Fra_InfoCloseService() { Serve(FraInfo, InfoBox, DrawFraInfo); }
void Imp_InfoOpenService() { Serve(ImpInfo, InfoBox, DrawImpInfo); }
void Imp_InfoCloseService() { Serve(ImpInfo, InfoBox, DrawImpInfo); }
void Fra_PictureOpenService() { Serve(FraPicture, PictureBox, DrawFraPicture); }
void Fra_PictureCloseService() { Serve(FraPicture, PictureBox, DrawFraPicture); }
void Imp_PictureOpenService() { Serve(ImpPicture, PictureBox, DrawImpPicture); }
void Imp_PictureCloseService() { Serve(ImpPicture, PictureBox, DrawImpPicture); }

// Takes down the windows of both applications, whatever its prefix says, without waiting for a
// service.
void Fra_DestroyPopup() {
    for (PopupWindow* popup : {&FraInfo, &FraPicture, &ImpInfo, &ImpPicture}) {
        // Clearing the record afterwards also drops pending requests, so a later service neither
        // draws the window again nor destroys it twice.
        Gui_DestroyWindow(popup->window);
        *popup = {};
    }
    Fra_CloseBodeReadout();
    Imp_CloseReadout();
    Fra_CloseAxisTitleTags();
    Imp_CloseAxisTitleTags();
    Imp_ZoomWindowClose();
}

// The information key that opened the window only closes it; any other key closes it and goes on.
bool Fra_InfoKeyClose(Key key) { return Close(FraInfo) && key == Key::Side5; }
bool Imp_InfoKeyClose(Key key) { return Close(ImpInfo) && key == Key::Side5; }

bool Fra_PictureKeyClose(Key key) {
    if (!Close(FraPicture)) return false;
    // Another key has closed the picture but goes on to its own work, so the picture key is not
    // selected again.
    if (key != Key::Bottom6) return false;
    SelectPictureKey();
    return true;
}

bool Imp_PictureKeyClose(Key key) {
    // Tested before Close, so that a key above the limit leaves the picture open.
    if (key > LastPictureClosingKey) return false;
    return Close(ImpPicture) && key == Key::Bottom6;
}

bool Sweep_WindowKeyHook(Key key) {
    // Stops at the first hook that uses the key up. A key that none of them uses passes through
    // all four, and so can close several windows before it goes on.
    return Fra_InfoKeyClose(key) || Fra_PictureKeyClose(key) || Imp_InfoKeyClose(key) || Imp_PictureKeyClose(key);
}
