// The mask test's menus: the bottom menu, and the side menus of the source, the violation, the tolerance mask with
// its tolerances, the user mask with its areas and vertices; their value texts and the VARIABLE knob.
#include "scope/apps/limits/mask_menus.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "base/casts.h"
#include "base/number_format.h"
#include "base/time_format.h"
#include "scope/apps/limits/mask_test.h"
#include "scope/core/model.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/position_text.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/volts_per_div.h"
#include "scope/seams/script_hooks.h"
#include "scope/storage/files/browser.h"
#include "scope/storage/files/file_names.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"
#include "scope/vertical/channel_settings.h"

namespace {

// Horizontal tolerances are hundredths of a division, so 1..400 is 0.01 to 4.00 div; vertical ones
// are codes of 0.04 div, so 2..100 is 0.08 to 4.00 div.
constexpr int MostHorizontalTolerance = 400, LeastHorizontalTolerance = 1;
constexpr int MostVerticalTolerance = 100, LeastVerticalTolerance = 2;
// The furthest a vertex may lie from the centre. Added to column 500 and code 128 these give
// columns 0..1000 and codes 28..228, which stay inside the limit tables and above the code 0 that
// marks a free column.
constexpr int HalfWidth = 500, HalfHeight = 100;

// The side keys that the handlers tell apart.
constexpr int SourceKey = 1;
// The key numbers are positions in the key lists of Mask_RegisterMenus, counted from 1 with blank
// entries included: Save on Violation is fifth because two blanks stand before it. Moving an entry
// there means changing its number here.
constexpr int SaveOnViolationKey = 5;
constexpr int ToleranceUnitsKey = 1, HorizontalToleranceKey = 2, VerticalToleranceKey = 3;
constexpr int AreaNumberKey = 1, AreaUnitsKey = 2;
constexpr int VertexNumberKey = 1, VertexStateKey = 2, VertexXKey = 3, VertexYKey = 4;

// A numeric knob step: one unit against the count's sign, as the knob lowers a value when turned up.
int NumericStep(int count) { return -std::clamp(count, -1, 1); }

// Steps of a tolerance, a coordinate or the vertex number ask this first, as does the way into the
// edit menu; when it holds they show a message and leave the settings alone.
bool EditRefused() { return Mask_IsRefusedView() || Hor_IsRolling(); }

// Channels are stored from 0 and shown from 1, so channel 0 reads CH1.
std::string SourceName(int channel) { return "CH" + std::to_string(channel + 1); }

int SourceCount() { return Sys_IsFourChannelModel() ? MaxChannels : 2; }

using RowPainter = void (*)(const MenuCanvas& row, int entry);

// The list keeps a reference to the setting, so the setting has to outlive the registered menu;
// the callers pass fields of MaskSettings. `after` may be null and runs once the new channel is
// stored.
MenuList SourceList(std::uint8_t& source, void (*after)(), RowPainter painter) {
    return MenuList{.count = SourceCount,
                    .index = ChoiceOf(source),
                    .text = SourceName,
                    .choose =
                        [&source, after](int row) {
                            // Picking the channel that is already set does nothing, so it does not
                            // stop a running test either.
                            if (row == source) return;
                            source = static_cast<std::uint8_t>(row);
                            if (after) after();
                        },
                    .drawText = painter};
}

// The order is that of the stored setting: 0 is divisions, 1 the channel's own units. UnitsText
// repeats both words, and a change of wording has to be made in both places.
constexpr std::array<const char*, 2> UnitNames{N_("Divisions"), N_("Current")};
std::string UnitText(int row) { return ClampedAt(UnitNames, row); }

// Only the way amounts are shown changes. The settings stay in hundredths and codes, and the text
// functions convert them each time they are asked, so nothing has to be recalculated here.
MenuList UnitsList(std::uint8_t& units, RowPainter painter) {
    return {.count = static_cast<int>(UnitNames.size()),
            .index = ChoiceOf(units),
            .text = UnitText,
            .choose = [&units](int row) { units = static_cast<std::uint8_t>(row); },
            .drawText = painter};
}

}  // namespace

// The compared channel and the channel the automatic mask is drawn around are listed alike, as are the units of the
// tolerances and of the areas.
void Mask_DrawCompareSourceEntry(const MenuCanvas& row, int entry) { Menu_DrawListRowText(row, SourceName(entry)); }
void Mask_DrawReferenceSourceEntry(const MenuCanvas& row, int entry) { Menu_DrawListRowText(row, SourceName(entry)); }
void Mask_DrawUnitEntry(const MenuCanvas& row, int entry) { Menu_DrawListRowText(row, UnitText(entry)); }
void Mask_DrawAreaUnitEntry(const MenuCanvas& row, int entry) { Menu_DrawListRowText(row, UnitText(entry)); }

namespace {

std::string Divisions(double value) {
    std::array<char, 24> text{};
    // Two decimals are enough for both stored units, whose steps are 0.01 and 0.04 div; 150
    // hundredths read "1.50 div", as do 37.5 codes' worth of height. Text too long for the buffer
    // would be cut, not written past it.
    std::snprintf(text.data(), text.size(), "%.2f div", value);
    return text.data();
}

// A horizontal amount in hundredths of a division, as divisions or as time.
std::string HorizontalText(int hundredths, bool inUnits) {
    if (!inUnits) return Divisions(hundredths * DivisionsPerColumn);
    return Hor_PointsTimeText(hundredths, MainTimebase.index);  // a hundredth of a division is a display point
}

// A vertical amount in codes, as divisions or in the channel's units.
std::string VerticalText(int codes, bool inUnits, int channel) {
    if (!inUnits) return Divisions(codes * DivisionsPerCode);
    const ChannelSettings& settings = Channels[channel];
    // The scale includes the probe's factor, so the amount is the one at the probe's tip. With 25
    // codes to a division, 50 codes at 0.5 V per division read as 1 V; a current probe changes the
    // unit to amperes.
    const float perDivision = Hw_ApplyProbeFactor(Hw_VoltsPerDivFine(settings.scaleIndex, 0), settings.probeIndex);
    const char* unit = settings.probeType == ProbeType::Current ? "A" : "V";
    return Fmt_SiValue(codes * static_cast<double>(perDivision) / CodesPerDivision, unit, 3);
}

// The selected numbers count from 1, so a 0 in either setting would index before the array. Both
// functions return references into MaskSettings, and a step through them changes the stored mask
// itself.
MaskArea& SelectedArea() { return MaskSettings.areas[MaskSettings.selectedArea - 1]; }
MaskPoint& SelectedPoint() { return SelectedArea().points[MaskSettings.selectedPoint - 1]; }

// Moves a tolerance by one unit however large the count is, then has the tolerance mask built
// again so that it matches the new value.
void StepTolerance(std::uint16_t& tolerance, int count, int least, int most) {
    if (EditRefused()) return Msg_Show(Message::NotInThisMode);
    const int step = NumericStep(count);
    if (step == 0) return;
    // The sum is an int, so a step below the least value is caught by the clamp before the cast to
    // an unsigned type could wrap it.
    tolerance = static_cast<std::uint16_t>(std::clamp(tolerance + step, least, most));
    Mask_BuildToleranceMask(true);
}

// Moves one coordinate of a vertex by a stored unit within -limit..limit. It only raises requests
// for the drawing; the limits per column are not rebuilt here.
void StepCoordinate(std::int16_t& value, int count, int limit) {
    if (EditRefused()) return Msg_Show(Message::NotInThisMode);
    const int step = NumericStep(count);
    if (step == 0) return;
    value = static_cast<std::int16_t>(std::clamp(value + step, -limit, limit));
    MaskRequests.raise(MaskRequest::EraseAreas | MaskRequest::DrawVertices);
}

// Changes the area being edited, stopping at the first and the last instead of going round.
void StepArea(int count) {
    const int step = NumericStep(count);
    if (step == 0) return;
    // The range has to match MaskAreaCount, as SelectedArea uses the number as an index without
    // checking it.
    MaskSettings.selectedArea = static_cast<std::uint8_t>(std::clamp(MaskSettings.selectedArea + step, 1, 8));
    // Each area starts again at its first vertex, so the vertex menu does not carry over a
    // position from the area left behind.
    MaskSettings.selectedPoint = 1;
    MaskRequests.raise(MaskRequest::EraseAreas | MaskRequest::DrawVertices);
}

// Steps through all ten slots, the unused ones too, since a vertex has to be selected before its
// state can be switched on.
void StepPoint(int count) {
    if (EditRefused()) return Msg_Show(Message::NotInThisMode);
    const int step = NumericStep(count);
    if (step == 0) return;
    MaskSettings.selectedPoint =
        static_cast<std::uint8_t>(std::clamp(MaskSettings.selectedPoint + step, 1, MaskPointsPerArea));
    MaskRequests.raise(MaskRequest::EraseAreas | MaskRequest::DrawVertices);
}

void SaveMask() { Mask_SaveFile(Fm_SuggestedName(SaveName::Msk)); }

// The browser lists the mask files; the one picked is loaded, back in this menu.
void LoadMask() {
    Fm_OpenBrowser({.filter = FileKind::Msk, .pick = [](const std::string& name) {
                        // The name is stored before the load and so is remembered whatever the
                        // load's outcome.
                        Fm_RecallName(FileKind::Msk) = name;
                        Mask_LoadFile(name);
                    }});
}

bool IsRunning() { return MaskSettings.running == 1; }

// A user mask is not edited while it is being tested.
void OpenEditMenu() {
    if (IsRunning() || EditRefused()) return Msg_Show(Message::NotInThisMode);
    // The knob is given to the area number, so that it can be turned at once without pressing a
    // key first.
    Menu_SetKnobKey(AreaNumberKey);
    Menu_GoToSideMenu(SideMenu::MaskEdit);
}

// Greys the tolerance and create entries of the automatic mask. It looks at the channel that mask
// is drawn around, which may differ from the one being tested.
bool SourceOff() { return !Mask_IsChannelShown(MaskSettings.toleranceSource); }

void ReturnToApplications() {
    MenuState.applicationKeyMenu = BottomMenu::Applications;
    App_ReturnToLauncher();
}

}  // namespace

void Mask_OnSourceKey() { Menu_ToggleSideList(SourceKey); }

void Mask_OnToleranceSourceKey() { Menu_ToggleSideList(SourceKey); }

// Key 1 stands for a stored 0 (stop) and key 2 for a stored 1 (continue), matching the values that
// mark the two entries as chosen in the menu.
void Mask_OnViolationKey(int key) { Menu_SelectSideChoice(0, MaskSettings.continueOnViolation, key); }

void Mask_OnSaveOnViolationKey() {
    // Any value other than 1 counts as off and becomes 1.
    MaskSettings.saveOnViolation = MaskSettings.saveOnViolation == 1 ? 0 : 1;
    Menu_RequestSideItemRedraw(SaveOnViolationKey);
}

// The units key opens or closes its list; the other two close a list left open, as they are set
// with the knob.
void Mask_OnToleranceKey(int key) {
    if (key == ToleranceUnitsKey) {
        Menu_ToggleSideList(key);
    } else {
        Menu_RequestListClose();
    }
    Menu_SetKnobKey(key);
    // Both amounts are redrawn whichever key was pressed, so the entry that loses the knob is
    // refreshed along with the one that gets it.
    Menu_RequestSideItemRedraw(HorizontalToleranceKey);
    Menu_RequestSideItemRedraw(VerticalToleranceKey);
}

// Works like the tolerance keys, but redraws just the pressed entry. The units key takes the knob
// as well, although its entry has no knob handler.
void Mask_OnAreaKey(int key) {
    Menu_SetKnobKey(key);
    key == AreaUnitsKey ? Menu_ToggleSideList(key) : Menu_RequestListClose();
    Menu_RequestSideItemRedraw(key);
}

void Mask_OnPointKey(int key) {
    // The state is a switch, not a knob value: the branch returns before the knob is reassigned,
    // so the knob stays with the number, X or Y it had.
    if (key == VertexStateKey) {
        Mask_ToggleSelectedPoint();
        return Menu_RequestSideItemRedraw(VertexStateKey);
    }
    Menu_SetKnobKey(key);
    Menu_RequestListClose();
    for (const int shown : {VertexNumberKey, VertexXKey, VertexYKey}) Menu_RequestSideItemRedraw(shown);
}

// Picks the setting and its range by key. The entry is redrawn even when the step was refused or
// stopped at the end of the range.
void Mask_KnobTolerance(int key, int count) {
    if (key == HorizontalToleranceKey) {
        StepTolerance(MaskSettings.horizontalTolerance, count, LeastHorizontalTolerance, MostHorizontalTolerance);
    } else if (key == VerticalToleranceKey) {
        StepTolerance(MaskSettings.verticalTolerance, count, LeastVerticalTolerance, MostVerticalTolerance);
    }
    Menu_RequestSideItemRedraw(key);
}

void Mask_KnobArea(int count) {
    StepArea(count);
    Menu_RequestSideItemRedraw(AreaNumberKey);
}

void Mask_KnobPoint(int key, int count) {
    if (key == VertexNumberKey) {
        StepPoint(count);
        // State, X and Y are read from the selected vertex, so a new number makes all four entries
        // out of date.
        for (const int shown : {VertexNumberKey, VertexStateKey, VertexXKey, VertexYKey})
            Menu_RequestSideItemRedraw(shown);
        return;
    }
    // The coordinate is passed by reference, so the step writes into the selected area's own
    // point. X may reach 5 divisions from the centre and Y 4.
    if (key == VertexXKey) StepCoordinate(SelectedPoint().x, count, HalfWidth);
    if (key == VertexYKey) StepCoordinate(SelectedPoint().y, count, HalfHeight);
    Menu_RequestSideItemRedraw(key);
}

namespace {

// The words are returned in English and translated by the painters below. They have to equal those
// in UnitNames, where they are marked for translation.
const char* UnitsText(bool inSourceUnits) { return inSourceUnits ? "Current" : "Divisions"; }

// What the keys of the tolerance, area and vertex menus show, by key; a key without a value has none.
std::string ToleranceValueText(int key) {
    switch (key) {
    case ToleranceUnitsKey: return UnitsText(MaskSettings.toleranceInSourceUnits);
    case HorizontalToleranceKey:
        return HorizontalText(MaskSettings.horizontalTolerance, MaskSettings.toleranceInSourceUnits);
    case VerticalToleranceKey:
        // The tolerance is converted with the scale of the channel the mask is drawn around; the
        // vertices below use the tested channel's scale instead, so the same number of codes can
        // read differently.
        return VerticalText(MaskSettings.verticalTolerance, MaskSettings.toleranceInSourceUnits,
                            MaskSettings.toleranceSource);
    default: return {};
    }
}

std::string AreaEditValueText(int key) {
    switch (key) {
    case AreaNumberKey: return std::to_string(MaskSettings.selectedArea);
    case AreaUnitsKey: return UnitsText(MaskSettings.userMaskInSourceUnits);
    default: return {};
    }
}

// The state key has no text here, as its entry shows an Off|On choice of its own.
std::string PointEditValueText(int key) {
    switch (key) {
    case VertexNumberKey: return std::to_string(MaskSettings.selectedPoint);
    case VertexXKey: return HorizontalText(SelectedPoint().x, MaskSettings.userMaskInSourceUnits);
    case VertexYKey: return VerticalText(SelectedPoint().y, MaskSettings.userMaskInSourceUnits, MaskSettings.source);
    default: return {};
    }
}

}  // namespace

void Mask_DrawEditValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key) {
    // The whole text goes through the translation because the units key yields a word, while the
    // other keys yield numbers.
    Menu_DrawValueText(canvas, at, Translate(ToleranceValueText(key)));
}

void Mask_DrawAreaEditValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key) {
    Menu_DrawValueText(canvas, at, Translate(AreaEditValueText(key)));
}

void Mask_DrawPointEditValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key) {
    Menu_DrawValueText(canvas, at, Translate(PointEditValueText(key)));
}

namespace {

// A key of the mask's edit menus whose value its menu's painter draws.
MenuItemRecord EditKey(MenuItemRecord key, std::string (*text)(int), MenuItemValuePainter paint, int number) {
    // The menu's value and the painter both work from the same key number, so it has to be the
    // entry's own position. The function pointer and the number are copied into the lambda, which
    // may therefore outlive this call.
    key.value = [text, number] { return text(number); };
    key.drawValue = Menu_ItemValuePainter(paint, number);
    return key;
}

}  // namespace

// Registers the bottom menu and the seven side menus that it leads to. The entries hold references
// to MaskSettings or read it when called, so a value changed elsewhere, by a loaded file for
// instance, needs no new registration.
void Mask_RegisterMenus() {
    // The test entry shows its state through IsRunning, not from a copy, so it also follows a test
    // that was stopped by something other than this key.
    Menu_Register(BottomMenuDef{.id = BottomMenu::MaskTest,
                                .keys = {{
                                    {.label = N_("Test"),
                                     .choices = N_("Off|On"),
                                     .choice = [] { return IsRunning() ? 1 : 0; },
                                     .press = Mask_ToggleTest},
                                    {.label = N_("Source"),
                                     .value = [] { return SourceName(MaskSettings.source); },
                                     .opens = SideMenu::MaskSource},
                                    {.label = N_("Violation"), .opens = SideMenu::MaskViolation},
                                    {.label = N_("Auto Mask"), .opens = SideMenu::MaskAuto},
                                    {.label = N_("User Define"), .opens = SideMenu::MaskUser},
                                    {.label = N_("Reset Ratio"), .press = Mask_ResetRatio},
                                    {.label = N_("Return"), .press = ReturnToApplications},
                                }}});
    // A new source stops a running test, through the callback given to the list; the source of the
    // automatic mask below is given none.
    Menu_Register(
        SideMenuDef{.id = SideMenu::MaskSource,
                    .title = N_("Source"),
                    .keys = {{
                        {.label = N_("Source"),
                         .value = [] { return SourceName(MaskSettings.source); },
                         .press = Mask_OnSourceKey,
                         .list = SourceList(MaskSettings.source, Mask_StopRunningTest, Mask_DrawCompareSourceEntry)},
                    }}});
    // The two blank entries keep Save on Violation at the position that its handler redraws.
    Menu_Register(SideMenuDef{.id = SideMenu::MaskViolation,
                              .title = N_("Violation"),
                              .keys = {{
                                  {.label = N_("Stop"),
                                   .chosen = WhenEquals(MaskSettings.continueOnViolation, std::uint8_t{0}),
                                   .press = [] { Mask_OnViolationKey(1); }},
                                  {.label = N_("Continue"),
                                   .chosen = WhenEquals(MaskSettings.continueOnViolation, std::uint8_t{1}),
                                   .press = [] { Mask_OnViolationKey(2); }},
                                  {},
                                  {},
                                  {.label = N_("Save on Violation"),
                                   .choices = N_("Off|On"),
                                   .choice = ChoiceOf(MaskSettings.saveOnViolation),
                                   .press = Mask_OnSaveOnViolationKey},
                              }}});
    Menu_Register(
        SideMenuDef{.id = SideMenu::MaskAuto,
                    .title = N_("Auto Mask"),
                    .keys = {{
                        {.label = N_("Source"),
                         .value = [] { return SourceName(MaskSettings.toleranceSource); },
                         .press = Mask_OnToleranceSourceKey,
                         .list = SourceList(MaskSettings.toleranceSource, nullptr, Mask_DrawReferenceSourceEntry)},
                        {.label = N_("Tolerance"), .greyed = SourceOff, .opens = SideMenu::MaskTolerance},
                        {.label = N_("Create Mask"), .greyed = SourceOff, .press = Mask_CreateToleranceMask},
                    }}});
    // Units, horizontal and vertical have to stay in the order of their key numbers, because
    // handlers, painters and redraw requests all go by them.
    Menu_Register(
        SideMenuDef{.id = SideMenu::MaskTolerance,
                    .title = N_("Edit"),
                    .keys = {{
                        EditKey({.label = N_("Units"),
                                 .press = [] { Mask_OnToleranceKey(ToleranceUnitsKey); },
                                 .list = UnitsList(MaskSettings.toleranceInSourceUnits, Mask_DrawUnitEntry)},
                                ToleranceValueText, Mask_DrawEditValue, ToleranceUnitsKey),
                        EditKey({.label = N_("Horizontal"),
                                 .press = [] { Mask_OnToleranceKey(HorizontalToleranceKey); },
                                 .knob = [](int count) { Mask_KnobTolerance(HorizontalToleranceKey, count); }},
                                ToleranceValueText, Mask_DrawEditValue, HorizontalToleranceKey),
                        EditKey({.label = N_("Vertical"),
                                 .press = [] { Mask_OnToleranceKey(VerticalToleranceKey); },
                                 .knob = [](int count) { Mask_KnobTolerance(VerticalToleranceKey, count); }},
                                ToleranceValueText, Mask_DrawEditValue, VerticalToleranceKey),
                        {},
                        {.label = N_("Go Back"), .opens = SideMenu::MaskAuto},
                    }}});
    // Edit has a press handler instead of a menu to open, because OpenEditMenu may refuse: the
    // mask must not change under a running test.
    Menu_Register(SideMenuDef{.id = SideMenu::MaskUser,
                              .title = N_("User Define"),
                              .keys = {{
                                  {},
                                  {.label = N_("Edit"), .press = OpenEditMenu},
                                  {.label = N_("Create Mask"), .press = Mask_CreateUserMask},
                                  {.label = N_("Save"), .press = SaveMask},
                                  {.label = N_("Load"), .press = LoadMask},
                              }}});
    // Opening the vertex menu from here hands the knob to key 1, the vertex number, just as
    // OpenEditMenu hands it to the area number.
    Menu_Register(SideMenuDef{
        .id = SideMenu::MaskEdit,
        .title = N_("Edit"),
        .keys = {{
            EditKey({.label = N_("Area"), .press = [] { Mask_OnAreaKey(AreaNumberKey); }, .knob = Mask_KnobArea},
                    AreaEditValueText, Mask_DrawAreaEditValue, AreaNumberKey),
            EditKey({.label = N_("Units"),
                     .press = [] { Mask_OnAreaKey(AreaUnitsKey); },
                     .list = UnitsList(MaskSettings.userMaskInSourceUnits, Mask_DrawAreaUnitEntry)},
                    AreaEditValueText, Mask_DrawAreaEditValue, AreaUnitsKey),
            {.label = N_("Vertex"), .opens = SideMenu::MaskVertex, .knobKey = 1},
            {},
            {.label = N_("Go Back"), .opens = SideMenu::MaskUser},
        }}});
    // Number, X and Y are painted as values and turned with the knob, while State between them is
    // a plain choice that flips when pressed; a point counts as on only when its used field is 1.
    Menu_Register(SideMenuDef{.id = SideMenu::MaskVertex,
                              .title = N_("Edit Points"),
                              .keys = {{
                                  EditKey({.label = N_("Vertex"),
                                           .press = [] { Mask_OnPointKey(VertexNumberKey); },
                                           .knob = [](int count) { Mask_KnobPoint(VertexNumberKey, count); }},
                                          PointEditValueText, Mask_DrawPointEditValue, VertexNumberKey),
                                  {.label = N_("State"),
                                   .choices = N_("Off|On"),
                                   .choice = [] { return SelectedPoint().used == 1 ? 1 : 0; },
                                   .press = [] { Mask_OnPointKey(VertexStateKey); }},
                                  EditKey({.label = N_("X"),
                                           .press = [] { Mask_OnPointKey(VertexXKey); },
                                           .knob = [](int count) { Mask_KnobPoint(VertexXKey, count); }},
                                          PointEditValueText, Mask_DrawPointEditValue, VertexXKey),
                                  EditKey({.label = N_("Y"),
                                           .press = [] { Mask_OnPointKey(VertexYKey); },
                                           .knob = [](int count) { Mask_KnobPoint(VertexYKey, count); }},
                                          PointEditValueText, Mask_DrawPointEditValue, VertexYKey),
                                  {.label = N_("Go Back"), .opens = SideMenu::MaskEdit},
                              }}});
}
