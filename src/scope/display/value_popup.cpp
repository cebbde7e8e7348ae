// The pop-up of the trigger level or a channel's position, and the one of the beeper level.
#include "scope/display/value_popup.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "base/casts.h"
#include "base/soft_timer.h"
#include "base/text.h"
#include "platform/kit/types.h"
#include "scope/core/system_devices.h"
#include "scope/display/display_settings.h"
#include "scope/display/glyphs.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/record_bar.h"
#include "scope/display/redraw.h"
#include "scope/seams/script_hooks.h"
#include "scope/trigger/trigger_level.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/saved_area.h"
#include "scope/vertical/position.h"

namespace {

// ---- Trigger level and position

constexpr GrColour PopupBlue = Rgb(0, 51, 102);
constexpr int PopupY = 312;
constexpr int PopupHeight = 35;
constexpr int PopupRim = 5;
constexpr int ValueRoom = 150;  // beside the label

DrawableId ValueWindow;
SoftTimer ValueTimer;
SavedArea SaveUnderBlock;
std::int16_t ValuePopupWidth = 0;  // of the window last opened

// A label of another width replaces the window, and the block saved under it.
void OpenValueWindow(int width) {
    // The exchange records the new width even when the window is kept, and compares with the width
    // from the call before. Going from a label of 8 bytes to one of 13 gives a different width, so
    // the window is rebuilt.
    const bool sameWidth = width == std::exchange(ValuePopupWidth, static_cast<std::int16_t>(width));
    if (sameWidth && Gui_WindowExists(ValueWindow)) return;
    // The old window has to go before the next save: there is one saved block, and destroying the
    // window writes it back. Saving first would overwrite what still has to be restored.
    Disp_CloseValuePopup();
    const GrBox box{(ScreenWidth - width) / 2, PopupY, width, PopupHeight};
    // Taken before the new window is mapped, or the block would hold the pop-up itself.
    Disp_SaveUnder(box);
    ValueWindow = GrNewWindowEx(DrawableId::Root, box, SeeThroughColour);
    Disp_SetWindowNoBackground(ValueWindow);
    GrMapWindow(ValueWindow);
    Gui_DrawBevelBox(ValueWindow, PopupBlue, 0, 0, width, PopupHeight);
}

void ShowValue(const char* englishLabel, const std::string& value, GrColour colour) {
    const std::string label = Translate(englishLabel);
    // Counted in bytes, so that a label of wide characters has room to spare.
    const int width = CellWidth * static_cast<int>(label.size()) + ValueRoom;
    OpenValueWindow(width);
    // The canvas is 10 smaller than the window both ways, 25 rows out of 35. A new value in a kept
    // window thus leaves the bevel alone, which is drawn only on opening.
    const PanelCanvas canvas(width - 2 * PopupRim, PopupHeight - 2 * PopupRim, PopupBlue);
    canvas.text(width / 2 - 2 * PopupRim, 18, label + " = " + value, colour);
    canvas.showIn(ValueWindow, PopupRim, PopupRim);
}

// The level knob of the delay trigger moves its first stage.
const TriggerSettings& KnobTrigger() { return Trigger.type == TriggerType::Delay ? TriggerFirstStage : Trigger; }

// ---- Beeper level

constexpr GrBox BeeperBox{195, 363, 295, 80};

constexpr Glyph Speaker = [] {
    Glyph speaker(46, 36);
    for (int x = 2; x < 24; ++x) {
        // The magnet is a plain block 12 rows high up to column 13. From there the cone widens by
        // a row above and below per column, to a half height of 16 at column 23, which fills rows
        // 2 to 33.
        const int halfHeight = std::max(6, x - 7);
        for (int y = 18 - halfHeight; y < 18 + halfHeight; ++y) speaker.set(x, y);
    }
    return speaker;
}();

// Copies the speaker and lets `inkAt` decide each pixel from column 27 on. It gets x as a glyph
// column but y counted from the middle row, so -18 to 17.
constexpr Glyph SpeakerWith(auto inkAt) {
    Glyph glyph = Speaker;
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 27; x < glyph.width(); ++x) glyph.set(x, y, inkAt(x, y - glyph.height() / 2));
    return glyph;
}

// Three arcs round the cone, and a cross.
constexpr Glyph SpeakerOn = SpeakerWith([](int x, int y) {
    // The arcs are centred on column 20, inside the cone. Squared distances avoid a root at
    // compile time: radius 10 takes 100 to 143, so on the middle row columns 30 and 31 are inked
    // and 32 is not.
    const int dx = x - 20;
    const int distance = dx * dx + y * y;
    const auto onArc = [distance](int radius) {
        return distance >= radius * radius && distance < (radius + 2) * (radius + 2);
    };
    // The first test keeps the arcs within 45 degrees above and below the axis.
    return y * y <= dx * dx && (onArc(10) || onArc(16) || onArc(22));
});
constexpr Glyph SpeakerOff = SpeakerWith([](int x, int y) {
    const int dx = x - 36;
    // Two diagonals through column 36, each three pixels wide in a row and cut off six rows from
    // the middle.
    return y * y <= 36 && ((dx - y) * (dx - y) <= 1 || (dx + y) * (dx + y) <= 1);
});

DrawableId BeeperWindow;
SoftTimer BeeperTimer;

// The bars rise to the right.
void Disp_DrawLevelBar(DrawableId drawable, GrColour colour, int bar) {
    // Top and height change together, so that all bars stand on the same foot: bar 0 is 46 + 15
    // and bar 2 is 40 + 21, both 61.
    Gui_DrawBevelBox(drawable, colour, 95 + 15 * bar, 46 - 3 * bar, 10, 15 + 3 * bar);
}

// The side menu's beeper key tells whether the beeper is on.
bool BeeperSwitched() {
    const BeeperSettingsRecord& beeper = BeeperSettings;
    // True when the last step crossed the muted level: on now and muted before, or off now and not
    // muted before. A step from one audible level to another gives false.
    return beeper.beeperOn == (beeper.beeperPrevLevel == BeeperSettingsRecord::Muted);
}

constexpr GrBox SpeakerBox{30, 22, 46, 36};

void DrawSpeaker() {
    // The two symbols ink different pixels, so the old one is wiped first.
    Gui_FillBox(BeeperWindow, Colour::Grey, SpeakerBox);
    Disp_DrawGlyph(BeeperWindow, BeeperSettings.beeperOn ? SpeakerOn : SpeakerOff, SpeakerBox.x, SpeakerBox.y,
                   Colour::Text);
}

// The frame, the speaker and every bar, lit up to the level.
void OpenBeeperWindow() {
    ShowPanelWindow(BeeperWindow, BeeperBox);
    Gui_DrawBevelBox(BeeperWindow, Colour::Grey, 0, 0, 285, BeeperBox.height);
    DrawSpeaker();
    for (int bar = 0; bar <= BeeperSettingsRecord::MaxLevel; ++bar)
        Disp_DrawLevelBar(BeeperWindow, bar <= BeeperSettings.beeperLevel ? Colour::White : Colour::Grey, bar);
}

constexpr int BeeperSideKey = 4;
constexpr int ChannelPositionKey = 6;  // of a channel's menu, which shows the position too

}  // namespace

void Disp_ShowValuePopup(bool triggerLevel) {
    if (DialogOpenFlag) {
        // A script's call clears the flag but still draws nothing; the next call is no longer held
        // back by it.
        if (App_IsScriptRunning()) DialogOpenFlag = false;
        return;
    }
    const TriggerSource source = KnobTrigger().source;
    if (IsDigital(source)) return;

    Disp_CloseBeeperPopup();
    // Restarted by each call, so the pop-up stays up while the value keeps changing and expires a
    // second after the last change.
    ValueTimer.count = TicksPerSecond;
    if (triggerLevel) {
        const TraceSource selected = DisplaySettings.selectedTrace;
        // In the split layout the level takes the colour of the selected channel; otherwise, or
        // with another kind of trace selected, it is white.
        const bool ownTrigger = Disp_IsSplitLayout() && IsChannel(selected);
        ShowValue(N_("Trigger Level"), Trig_LevelText(source),
                  ownTrigger ? SourceColorTable[static_cast<std::size_t>(Index(selected))] : Colour::White);
    } else {
        ShowValue(N_("Position"), ClampedAt(OffsetText, OffsetReadoutChannel),
                  ClampedAt(SourceColorTable, OffsetReadoutChannel));
        if (!App_IsScriptRunning() && MenuState.bottom >= BottomMenu::Ch1 && MenuState.bottom <= BottomMenu::Ch4)
            Menu_RequestBottomItemRedraw(ChannelPositionKey);
    }
}

void Disp_CloseValuePopup() { Gui_DestroyWindow(ValueWindow); }

void Disp_SaveUnder(GrBox box) { SaveUnderBlock.save(box); }
void Disp_RestoreUnder() { SaveUnderBlock.restore(); }
DrawableId Disp_ValuePopupWindow() { return ValueWindow; }

void Disp_ShowBeeperPopup() {
    const bool switched = BeeperSwitched();
    if (DialogOpenFlag) {
        // The key is redrawn even when a dialog keeps the pop-up from showing, since the beeper's
        // state has changed all the same.
        if (switched) Menu_RequestSideItemRedraw(BeeperSideKey);
        return;
    }
    Disp_CloseValuePopup();
    BeeperTimer.count = 3 * TicksPerSecond;

    const BeeperSettingsRecord& beeper = BeeperSettings;
    if (!Gui_WindowExists(BeeperWindow)) OpenBeeperWindow();
    // Only the bars between the old level and the new one change.
    const int lower = std::min(beeper.beeperPrevLevel, beeper.beeperLevel);
    const int upper = std::max(beeper.beeperPrevLevel, beeper.beeperLevel);
    // From level 2 to 5 bars 3, 4 and 5 turn white, and from 5 to 2 the same three turn grey. With
    // equal levels the loop does nothing.
    for (int bar = lower + 1; bar <= upper; ++bar)
        Disp_DrawLevelBar(BeeperWindow, bar <= beeper.beeperLevel ? Colour::White : Colour::Grey, bar);
    if (!switched) return;
    DrawSpeaker();
    Menu_RequestSideItemRedraw(BeeperSideKey);
}

// It lies over the badge row, and has saved nothing of it.
void Disp_CloseBeeperPopup() {
    // Each value shown calls this, so without the test every turn of a knob would ask for a
    // repaint of the panels.
    if (BeeperWindow == DrawableId::None) return;
    Gui_DestroyWindow(BeeperWindow);
    Disp_RequestPanelsRepaint();
}

void Disp_ExpireValuePopups() {
    // Only a flag is raised here, and only while the window exists, so a timer that has run out
    // asks for nothing once its pop-up is gone.
    if (Timer_Expired(BeeperTimer) && BeeperWindow != DrawableId::None) PanelEraseFlags.raise(Panel::BeeperPopup);
    if (Timer_Expired(ValueTimer) && ValueWindow != DrawableId::None) PanelEraseFlags.raise(ValuePopups);
}

void Disp_StopValuePopupTimer() { ValueTimer.count = 0; }
void Disp_StopBeeperPopupTimer() { BeeperTimer.count = 0; }

void Disp_StepBeeperLevel(int delta) {
    BeeperSettingsRecord& beeper = BeeperSettings;
    // Kept for the drawing, which works out from it which bars changed and whether the beeper was
    // switched.
    beeper.beeperPrevLevel = beeper.beeperLevel;
    // The sum is clamped as an int and narrowed afterwards, so a large delta stops at the end of
    // the range instead of wrapping.
    beeper.beeperLevel =
        static_cast<std::int8_t>(std::clamp<int>(beeper.beeperLevel + delta, beeper.Muted, beeper.MaxLevel));
    // Raised before the test below, so that a step against either end still shows the pop-up,
    // though the device is left alone.
    PanelPaintFlags.raise(Panel::BeeperPopup);
    if (beeper.beeperLevel == beeper.beeperPrevLevel) return;
    beeper.beeperOn = beeper.beeperLevel != beeper.Muted;
    Sys_SetAudioLevel();
}

void Disp_RequestBeeperPopup() {
    BeeperSettings.beeperOn = BeeperSettings.beeperLevel != BeeperSettings.Muted;
    (Gui_WindowExists(BeeperWindow) ? PanelEraseFlags : PanelPaintFlags).raise(Panel::BeeperPopup);
    // The other pop-ups named here are taken down whether the beeper's own is being opened or
    // closed.
    PanelEraseFlags.raise(Panel::TriggerLevelPopup | Panel::MessageBox | Panel::ImagePreview);
}
