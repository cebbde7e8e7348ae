// The cursor menus: one for the time lines alone, one for both pairs. The knob moves the lines that keys 1 and 2
// give it; the other keys choose the units and make the lines the references of percent and degrees.
#include "scope/core/key_state.h"
#include "scope/cursor/cursor.h"
#include "scope/display/display_settings.h"
#include "scope/display/layout.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"

namespace {

constexpr const char* LineChoices = N_("1|2|1+2");

// The order of CursorLine as the keys show it.
int LineChoice(CursorLine line) { return line == CursorLine::First ? 0 : line == CursorLine::Second ? 1 : 2; }

constexpr int TimeLineKeyNumber = 1, LevelLineKeyNumber = 2;

bool TimeLinesHaveKnob() { return !ActiveCursorSet->badgeColumn; }

void StepHorizontalUnit() {
    const int next = (static_cast<int>(ActiveCursorSet->horizontalUnit) + 1) % 4;
    Cursor_SetHorizontalUnit(static_cast<CursorTimeUnit>(next));
}

void StepVerticalUnit() {
    Cursor_SetVerticalUnit(ActiveCursorSet->verticalUnit == CursorLevelUnit::Base ? CursorLevelUnit::Percent
                                                                                  : CursorLevelUnit::Base);
}

bool TimeReferencesUnused() {
    return ActiveCursorSet->horizontalUnit == CursorTimeUnit::Seconds ||
           ActiveCursorSet->horizontalUnit == CursorTimeUnit::Hertz;
}

// A digital channel or a bus has no levels to measure on the single screen; the XY view and the split screen keep
// the level lines.
bool LevelLinesUnused() { return !Disp_IsXyMode() && !Disp_IsSplitLayout() && IsLogicSource(ActiveCursorSet->source); }

MenuItemRecord TimeLineKey() {
    return {.label = N_("H Cursor"),
            .choices = LineChoices,
            .choice = [] { return TimeLinesHaveKnob() ? LineChoice(ActiveCursorSet->timeLine) : -1; },
            .press = [] { Cursor_CycleKnobLineH(MenuState.bottom, TimeLineKeyNumber); },
            .marked = true};
}

MenuItemRecord UnitKey() {
    return {.label = N_("H Unit"),
            .choices = "s|Hz|%|°",
            .choice = [] { return static_cast<int>(ActiveCursorSet->horizontalUnit); },
            .press = StepHorizontalUnit};
}

MenuItemRecord TimeReferenceKey() {
    return {
        .label = N_("Use Cursor\nas 100%"), .greyed = TimeReferencesUnused, .press = Cursor_UseTimeLinesAsReference};
}

void TurnKnob(int count) { Cursor_TurnSelected(Key_CurveStep(KnobCurve::Position650, count)); }

}  // namespace

void Cursor_RegisterMenus() {
    Menu_Register(BottomMenuDef{.id = BottomMenu::CursorH,
                                .keys = {{TimeLineKey(), {}, UnitKey(), TimeReferenceKey()}},
                                .knob = TurnKnob,
                                .select = [] { Cursor_CycleKnobLineH(BottomMenu::CursorH, TimeLineKeyNumber); },
                                .opened = [] { ActiveCursorSet->badgeColumn = 0; },
                                .editLed = true,
                                .helpTopic = "CURS"});
    Menu_Register(BottomMenuDef{
        .id = BottomMenu::CursorHV,
        .keys = {{
            TimeLineKey(),
            {.label = N_("V Cursor"),
             .choices = LineChoices,
             .choice = [] { return TimeLinesHaveKnob() ? -1 : LineChoice(ActiveCursorSet->levelLine); },
             .greyed = LevelLinesUnused,
             .press = [] { Cursor_CycleKnobLineV(BottomMenu::CursorHV, LevelLineKeyNumber); },
             .marked = true},
            UnitKey(),
            TimeReferenceKey(),
            {.label = N_("V Unit"),
             .choices = N_("Base|%"),
             .choice = [] { return static_cast<int>(ActiveCursorSet->verticalUnit); },
             .press = StepVerticalUnit},
            {.label = N_("Use Cursor\nas 100%"),
             .greyed = [] { return ActiveCursorSet->verticalUnit == CursorLevelUnit::Base; },
             .press = Cursor_UseLevelLinesAsReference},
        }},
        .knob = TurnKnob,
        // The pair that has the knob steps on, as its key would; the time lines answer as in the menu of their own.
        .select =
            [] {
                if (TimeLinesHaveKnob()) return Cursor_CycleKnobLineH(BottomMenu::CursorH, TimeLineKeyNumber);
                Cursor_CycleKnobLineV(BottomMenu::CursorHV, LevelLineKeyNumber);
            },
        .editLed = true,
        .helpTopic = "CURS"});
}
