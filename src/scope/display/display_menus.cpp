// The Display menu with its side menus: persistence, intensities and graticule.
#include "scope/display/display_menus.h"

#include <algorithm>

#include "base/casts.h"
#include "base/text.h"
#include "scope/acq/requests.h"
#include "scope/cursor/cursor.h"
#include "scope/display/display_hardware.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/overlay.h"
#include "scope/display/redraw.h"
#include "scope/display/screen_saver.h"
#include "scope/hw/display_images.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/split_windows.h"

namespace {

std::int8_t Limited(int value, int lowest, int highest) {
    return static_cast<std::int8_t>(std::clamp(value, lowest, highest));
}

// For the settings that move one step at a time, however fast the knob turns.
int Direction(int count) { return std::clamp(count, -1, 1); }

// The persistence choice of the main and of every window's acquisition settings.
void StorePersistence(std::int8_t persistence) {
    Acquire.persistence = persistence;
    for (AcquireSettings& window : WindowAcquire) window.persistence = persistence;
}

void ApplyPersistence() {
    Disp_RequestPersistenceUpdate();
    Acq_PlainPassAndWait();
}

void StoreGraticuleIntensity(int percent) {
    DisplaySettings.graticuleIntensity = Limited(percent, 10, 100);
    Disp_UpdateGraticuleColour();
}

// With the same type the grids keep their pixels and only take the new grey; the cursors and the trigger level
// marker drawn over them come back, and the record bar's frame follows.
void RedrawGridsInNewGrey() {
    Disp_RedrawGrids(DisplaySettings.displayLayout);
    Cursor_ReloadWindowSets();
    Ovl_DrawTriggerLevelMarker();
    RecordBarFlags.raise(RecordBar::Refresh);
}

void ApplyWaveIntensity() {
    Disp_RequestIntensityUpdate();
    Acq_PlainPassAndWait();
}

std::string PersistenceText() {
    if (Acquire.persistence == PersistenceInfinite) return N_("Infinite");
    if (Acquire.persistence == PersistenceOff) return N_("Off");
    std::string text;
    Hw_FormatPersistenceText(Acquire.persistence, text);
    return text;
}

// The persistence time on the value field of the Time key of its side menu, and of the Display menu's key.
void Disp_PaintPersistenceSideItem(const MenuCanvas& key, const MenuValueSpot& at) {
    Menu_DrawValueText(key, at, PersistenceText());
}

void Disp_PaintPersistenceBottomItem(const MenuCanvas& key, const MenuValueSpot& at) {
    Menu_DrawValueText(key, at, PersistenceText());
}

BottomMenuDef DisplayMenu() {
    return {.id = BottomMenu::Display,
            .keys = {{
                {.choices = N_("Dot|Vector"),
                 .choice = ChoiceOf(Acquire.waveStyle),
                 .press = [] { Menu_ToggleWaveStyle(BottomMenu::Display, DisplayBottomKey::WaveStyle); }},
                {.label = N_("Persistence"),
                 .value = PersistenceText,
                 .drawValue = Disp_PaintPersistenceBottomItem,
                 .opens = SideMenu::Persistence,
                 .knobKey = 1},
                {.label = N_("Intensity"), .opens = SideMenu::Intensity, .knobKey = 1},
                {.press = [] { Menu_IgnoreKey(BottomMenu::Display, DisplayBottomKey::Unused); }},
                {.label = N_("Graticule"), .opens = SideMenu::Graticule},
            }},
            .helpTopic = "DISP"};
}

SideMenuDef PersistenceMenu() {
    return {.id = SideMenu::Persistence,
            .title = N_("Persistence"),
            .keys = {{
                {.label = N_("Time"),
                 .value = PersistenceText,
                 .drawValue = Disp_PaintPersistenceSideItem,
                 .knobRows = PersistenceOff + 1,
                 .knob = Disp_PersistenceKnob},
                {.label = N_("Clear\nPersistence"), .press = Menu_ClearPersistence},
            }}};
}

std::string DisplayMenuValueText(int key) {
    const DisplaySettingsRecord& display = DisplaySettings;
    switch (key) {
    case DisplayMenuKey::WaveIntensity: return Format("%d%%", display.waveIntensity);
    case DisplayMenuKey::GraticuleIntensity: return Format("%d%%", display.graticuleIntensity);
    case DisplayMenuKey::Backlight: return Format("%d%%", display.backlight);
    case DisplayMenuKey::SaverMinutes: return Format("%dmin", display.screenSaverMinutes);
    default: return {};
    }
}

// The value of an item of the intensity menu on its field.
void Disp_PaintDisplayMenuItem(const MenuCanvas& canvas, const MenuValueSpot& at, int item) {
    Menu_DrawValueText(canvas, at, DisplayMenuValueText(item));
}

// A key that the menu's knob serves while it is marked.
MenuItemRecord DisplayMenuKnobKey(const char* label, int key) {
    return {.label = label,
            .value = [key] { return DisplayMenuValueText(key); },
            .drawValue = [key](const MenuCanvas& canvas,
                               const MenuValueSpot& at) { Disp_PaintDisplayMenuItem(canvas, at, key); },
            .press = [key] { Disp_DisplayMenuKey(SideMenu::Intensity, key); },
            .marked = true};
}

SideMenuDef IntensityMenu() {
    DisplaySettingsRecord& display = DisplaySettings;
    MenuItemRecord saverMinutes = DisplayMenuKnobKey(N_("Time"), DisplayMenuKey::SaverMinutes);
    saverMinutes.greyed = [&display] { return !display.screenSaverOn; };
    return {.id = SideMenu::Intensity,
            .title = N_("Intensity"),
            .keys = {{
                DisplayMenuKnobKey(N_("Waveform Intensity"), DisplayMenuKey::WaveIntensity),
                DisplayMenuKnobKey(N_("Graticule Intensity"), DisplayMenuKey::GraticuleIntensity),
                DisplayMenuKnobKey(N_("Backlight Intensity"), DisplayMenuKey::Backlight),
                {.label = N_("Backlight Auto-dim"),
                 .choices = N_("On|Off"),
                 .choice = [&display] { return display.screenSaverOn ? 0 : 1; },
                 .press = [] { Disp_DisplayMenuKey(SideMenu::Intensity, DisplayMenuKey::SaverOn); }},
                saverMinutes,
            }},
            .knob = Disp_DisplayMenuKnob};
}

MenuItemRecord GraticuleKey(const char* label, GraticuleType type) {
    const int key = static_cast<int>(type) + 1;
    return {.label = label, .chosen = WhenEquals(DisplaySettings.graticuleType, type), .press = [key] {
                Disp_GraticuleMenuKey(SideMenu::Graticule, key);
            }};
}

SideMenuDef GraticuleMenu() {
    return {.id = SideMenu::Graticule,
            .title = N_("Graticule"),
            .keys = {{
                GraticuleKey(N_("Full"), GraticuleType::Full),
                GraticuleKey(N_("Grid"), GraticuleType::Grid),
                GraticuleKey(N_("Cross Hair"), GraticuleType::Cross),
                GraticuleKey(N_("Frame"), GraticuleType::Frame),
            }}};
}

}  // namespace

void Disp_RegisterMenus() {
    Menu_Register(DisplayMenu());
    Menu_Register(PersistenceMenu());
    Menu_Register(IntensityMenu());
    Menu_Register(GraticuleMenu());
}

void Disp_SetWaveStyle(WaveStyle style) {
    Acquire.waveStyle = style;
    for (AcquireSettings& window : WindowAcquire) window.waveStyle = style;
    Disp_RequestWaveStyleUpdate();
    Acq_PlainPassAndWait();
}

void Menu_ToggleWaveStyle(BottomMenu menu, int key) {
    Disp_SetWaveStyle(Acquire.waveStyle == WaveStyle::Dots ? WaveStyle::Vectors : WaveStyle::Dots);
    Menu_SelectBottomKey(menu, key);
    Menu_StoreModeSlotSettings(menu);
}

void Menu_IgnoreKey(BottomMenu /*menu*/, int /*key*/) {}

// One step a detent, however fast the knob turns: clockwise towards the shorter times. The time is shown on the
// Display menu's key as well as on the side key.
void Disp_PersistenceKnob(int count) {
    if (Menu_KnobKey() != PersistenceTimeKey) return;
    const std::int8_t persistence = Limited(Acquire.persistence - Direction(count), 0, PersistenceOff);
    if (persistence == Acquire.persistence) return;
    StorePersistence(persistence);
    Menu_RequestBottomItemRedraw(DisplayBottomKey::Persistence);
    Menu_RequestSideItemRedraw(PersistenceTimeKey);
    ApplyPersistence();
}

void Disp_SetPersistence(int choice) {
    const std::int8_t persistence = Limited(choice, 0, PersistenceOff);
    if (persistence == Acquire.persistence) return;
    StorePersistence(persistence);
    ApplyPersistence();
}

void Menu_ClearPersistence() {
    Disp_RequestPersistenceUpdate();
    Acq_PlainPassAndWait(AcqJob::ClearDisplays);
}

void Disp_DisplayMenuKey(SideMenu menu, int key) {
    DisplaySettingsRecord& display = DisplaySettings;
    if (menu != SideMenu::Intensity || (key == DisplayMenuKey::SaverMinutes && !display.screenSaverOn)) return;
    if (key == DisplayMenuKey::SaverOn) {
        display.screenSaverOn = !display.screenSaverOn;
        // the time key is greyed with the saver off
        Menu_RequestSideItemRedraw(DisplayMenuKey::SaverOn);
        Menu_RequestSideItemRedraw(DisplayMenuKey::SaverMinutes);
    } else if (key != Menu_KnobKey()) {
        Menu_SetKnobKey(key);
        // every knob key shows whether it has the knob
        for (const int item : {DisplayMenuKey::WaveIntensity, DisplayMenuKey::GraticuleIntensity,
                               DisplayMenuKey::Backlight, DisplayMenuKey::SaverMinutes})
            Menu_RequestSideItemRedraw(item);
    }
}

// The value changes first, so that the key is drawn again with the new one; the wave intensity then goes to the
// display and waits for the acquisition's pass.
void Disp_DisplayMenuKnob(int count) {
    DisplaySettingsRecord& display = DisplaySettings;
    const int key = Menu_KnobKey();
    switch (key) {
    case DisplayMenuKey::WaveIntensity:
        display.waveIntensity = Limited(display.waveIntensity - count, 0, 100);
        Menu_RequestSideItemRedraw(key);
        return ApplyWaveIntensity();
    case DisplayMenuKey::GraticuleIntensity:
        StoreGraticuleIntensity(display.graticuleIntensity - 10 * Direction(count));
        Menu_RequestSideItemRedraw(key);
        return RedrawGridsInNewGrey();
    case DisplayMenuKey::Backlight: Disp_SetBacklight(display.backlight - 2 * Direction(count)); break;
    case DisplayMenuKey::SaverMinutes:
        if (!display.screenSaverOn) return;
        Disp_SetScreenSaverMinutes(display.screenSaverMinutes - count);
        break;
    default: return;
    }
    Menu_RequestSideItemRedraw(key);
}

// The key of the type that was chosen and that of the new one are drawn again.
void Disp_GraticuleMenuKey(SideMenu menu, int key) {
    if (menu != SideMenu::Graticule) return;
    GraticuleType type = DisplaySettings.graticuleType;
    if (Menu_SelectSideChoice(0, type, key) == 0) return;
    Disp_SetGraticuleType(type);
}

void Disp_SetWaveIntensity(int percent) {
    DisplaySettings.waveIntensity = Limited(percent, 0, 100);
    ApplyWaveIntensity();
}

void Disp_SetGraticuleIntensity(int percent) {
    StoreGraticuleIntensity(percent);
    LayoutRequestFlags.raise(LayoutRequest::Grids);
    RecordBarFlags.raise(RecordBar::Refresh);
}

void Disp_SetGraticuleType(GraticuleType type) {
    if (type == DisplaySettings.graticuleType) return;
    DisplaySettings.graticuleType = type;
    Disp_RequestGridRepaint();
}

void Disp_SetBacklight(int percent) {
    DisplaySettings.backlight = Limited(percent, 2, 100);
    Disp_SetBacklightPercent(DisplaySettings.backlight);
}

void Disp_SetScreenSaverMinutes(int minutes) {
    DisplaySettings.screenSaverMinutes = static_cast<std::int16_t>(std::clamp(minutes, 1, 180));
    Disp_RestartScreenSaver();
}
