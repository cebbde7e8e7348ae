#include "scope/storage/reference/ref_menus.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/casts.h"
#include "base/flags.h"
#include "base/number_format.h"
#include "scope/acq/requests.h"
#include "scope/core/key_state.h"
#include "scope/display/display_settings.h"
#include "scope/display/interface_colours.h"
#include "scope/display/label_names.h"
#include "scope/display/layout.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/math_settings.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/menus/save_menus.h"
#include "scope/storage/reference/ref_scale.h"
#include "scope/storage/reference/reference.h"
#include "scope/storage/save_settings.h"
#include "scope/ui/backed_window.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_text.h"

namespace {

constexpr int VerticalKey = 1;
// Every key and knob up to the position knobs closes the information window; the scale knobs do not.
constexpr Key LastWindowClosingKey = Key::Ch4PositionKnob;
constexpr int HorizontalKey = 2;

constexpr GrBox InfoBox{200, 220, 300, 90};
constexpr int InfoTextX = 35;
constexpr std::array InfoBaselines{30, 50, 70};

enum class InfoRequest : std::uint16_t { Draw = 0x1, Destroy = 0x2 };
FlagWord<InfoRequest> RefInfoRequest;
bool RefInfoWindowOpen = false;
BackedWindow InfoWindow;
int InfoReference = 0;

// Whether the last REF key press went ahead, so that its side menu opens.
bool RefKeyAccepted = false;

// The reference of the side menu that is shown.
int CurrentReference() {
    const int reference = static_cast<int>(MenuState.side) - static_cast<int>(SideMenu::Ref1);
    return reference >= 0 && reference < MaxReferences ? reference : 0;
}

bool IsSpectrumRef(int reference) { return IsSpectrum(RefRecords[reference].kind); }

std::string BottomKeyNote(int reference) {
    const WaveformRecord& record = RefRecords[reference];
    if (!RefSaved(reference) || record.date.view().starts_with("-")) return "----";
    const LabelRecord& label = AnalogLabelTable[LabelIndexOf(ReferenceSource(reference))];
    if (!label.empty() && LabelShownFlags(ShownLabel::OfTrace(ReferenceSource(reference))) == 1)
        return std::string(label.text());
    return record.date.str() + "\n" + record.time.str();
}

// The two values of a knob key, the one that the knob changes first: the scale "%s%s/div" and the position.
using KnobKeyValues = std::array<std::string, 2>;

KnobKeyValues VerticalValues(int reference) {
    const WaveformRecord& record = RefRecords[reference];
    const bool inVolts = record.kind <= WaveformKind::Ch4 || record.kind == WaveformKind::Template;
    const std::string scale = inVolts ? Ref_FormatScale(reference) : record.verticalScale.str();
    return {scale + record.verticalUnit.str() + "/div", record.verticalPositionText.str()};
}

// A plain number with a prefix: "1.50K".
std::string SiText(double value, SiTextStyle style) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.3E", value);
    std::string result = text.data();
    Fmt_TextToSiText(style, result);
    return result;
}

// The number at the start of a text such as "2.5kHz", with its prefix.
double ValueOf(std::string_view text) { return std::strtod(Fmt_SiTextToExponent(text, 6).c_str(), nullptr); }

// Of a spectrum: the frequency at the middle of the screen. Spectra of other lengths than these have none.
std::string SpectrumCentreText(const WaveformRecord& record) {
    constexpr std::array<std::pair<int, int>, 3> Divisors{{{5000, 5}, {50000, 50}, {500000, 500}}};
    double frequency = 0;
    if (record.memoryLength >= 1001) {
        const auto known = std::ranges::find(Divisors, record.memoryLength, &std::pair<int, int>::first);
        if (known == Divisors.end() || record.displayStep == 0) return "-";
        const double d = known->second, step = record.displayStep;
        frequency =
            (((record.horizontalBase - 1) * step / d + 500) * ValueOf(record.horizontalScale.view()) / step * d) /
            PointsPerDivision;
    }
    return SiText(frequency, SiTextStyle::Shortest) + "Hz";
}

KnobKeyValues HorizontalValues(int reference) {
    const WaveformRecord& record = RefRecords[reference];
    const std::string position =
        IsSpectrum(record.kind) ? SpectrumCentreText(record) : record.horizontalPositionText.str();
    return {record.horizontalScale.str() + "/div", position};
}

KnobKeyValues KnobKeyValuesOf(int reference, int key) {
    return key == VerticalKey ? VerticalValues(reference) : HorizontalValues(reference);
}

// Which of its two values the knob changes on key 1 or 2; the zoom view moves only the horizontal position.
int KnobTargetOf(int key) {
    if (key == VerticalKey) return static_cast<int>(RefVertKnobTarget);
    return DisplayModeState == DisplayMode::Zoom ? 1 : static_cast<int>(RefHorKnobTarget);
}

// Both values side by side, as the key's choices, the vertical position text made afresh from the record.
std::string KnobKeyChoices(int reference, int key) {
    if (key == VerticalKey) Ref_UpdatePositionText(reference);
    const KnobKeyValues values = KnobKeyValuesOf(reference, key);
    return values[0] + "|" + values[1];
}

// Side keys 1 and 2: the first press gives a key the knob, the next one switches what the knob changes.
void Ref_KnobTargetKey(int reference, int key) {
    if (IsSpectrumRef(reference)) return;
    int& knobKey = MenuKeyState[BottomMenu::Reference].knobKey;
    const bool zoom = DisplayModeState == DisplayMode::Zoom;
    if (key == VerticalKey) {
        if (knobKey == VerticalKey) {
            RefVertKnobTarget =
                RefVertKnobTarget == RefVerticalTarget::Scale ? RefVerticalTarget::Position : RefVerticalTarget::Scale;
        }
        knobKey = VerticalKey;
    } else if (knobKey != HorizontalKey) {
        knobKey = HorizontalKey;
    } else if (zoom) {
        RefHorKnobTarget = RefHorizontalTarget::Position;
    } else {
        RefHorKnobTarget = RefHorKnobTarget == RefHorizontalTarget::Timebase ? RefHorizontalTarget::Position
                                                                             : RefHorizontalTarget::Timebase;
    }
    Menu_RequestSideItemRedraw(VerticalKey);
    Menu_RequestSideItemRedraw(HorizontalKey);
}

// Math other than an FFT whose first source is the reference is computed again after the reference's scale changed.
void RecomputeMathTakenFrom(int reference) {
    if (MathSettings.shown != 1 || Math_IsFftKind() || Math_GetPrimarySource() != ReferenceSource(reference)) return;
    Acq_PlainPassAndWait(AcqJob::MathRecompute);
}

// The knob leaves a spectrum as it was taken. The scales and the vertical position step once an event, the scales
// against the count; the horizontal position takes its accelerated step, against the count.
void TurnVertical(int count) {
    const int reference = CurrentReference();
    if (IsSpectrumRef(reference)) return;
    const bool scale = RefVertKnobTarget == RefVerticalTarget::Scale;
    Ref_VerticalKnob(reference, scale ? -Key_LimitCount(count) : Key_LimitCount(count));
    if (scale) RecomputeMathTakenFrom(reference);
}

void TurnHorizontal(int count) {
    if (IsSpectrumRef(CurrentReference())) return;
    const int steps = RefHorKnobTarget == RefHorizontalTarget::Timebase ? Key_LimitCount(count)
                                                                        : Key_CurveStep(KnobCurve::Position650, count);
    Ref_HorizontalKnob(CurrentReference(), -steps);
}

void Ref_OpenInfoWindow() {
    if (RefInfoWindowOpen) return;
    RefInfoWindowOpen = true;
    InfoReference = CurrentReference();
    RefInfoRequest.raise(InfoRequest::Draw);
    Disp_RequestPopupsHide();
}

// Save Waveform, with the names of the folder as it is now; what it saves is the menu's own choice, and the knob
// acts on the key it last acted on there.
void Ref_OpenSaveToFileMenu() {
    MenuKeyState[BottomMenu::Reference].knobKey = MenuKeyState[BottomMenu::SaveRecall].knobKey;
    Fm_RefreshDefaultFileNames();
}

auto ValuePainter(int key) {
    return [key](const MenuCanvas& canvas, const MenuValueSpot& at, int value) {
        Ref_DrawSideKeyText(canvas, at, key, value);
    };
}

SideMenuDef ReferenceMenu(int reference) {
    // clang-format off
    return {.id = SideMenu::Ref1 + reference, .title = "Ref" + std::to_string(reference + 1), .keys = {{
        {.label = N_("Vertical"), .choices = [reference] { return KnobKeyChoices(reference, VerticalKey); },
         .choice = [] { return KnobTargetOf(VerticalKey); }, .drawChoice = ValuePainter(VerticalKey),
         .greyed = [reference] { return IsSpectrumRef(reference); },
         .press = [reference] { Ref_KnobTargetKey(reference, VerticalKey); },
         .knob = TurnVertical},
        {.label = N_("Horizontal"), .choices = [reference] { return KnobKeyChoices(reference, HorizontalKey); },
         .choice = [] { return KnobTargetOf(HorizontalKey); }, .drawChoice = ValuePainter(HorizontalKey),
         .greyed = [reference] { return IsSpectrumRef(reference); },
         .press = [reference] { Ref_KnobTargetKey(reference, HorizontalKey); },
         .knob = TurnHorizontal},
        {.label = N_("Edit Label"),
         .press = [reference] {
             SaveRecallSettings.labelTarget = Nth(LabelTarget::Ref1, reference);
             Save_OpenLabelMenu();
         }},
        {.label = N_("Information"), .press = Ref_OpenInfoWindow},
        {.label = N_("Save to File"), .press = Ref_OpenSaveToFileMenu, .opens = SideMenu::SaveWaveform},
    }},
    .opened = [] { if (DisplayModeState == DisplayMode::Zoom) RefHorKnobTarget = RefHorizontalTarget::Position; }};
    // clang-format on
}

// The colours of one of a key's two values: on its field when the knob's target `target` is this value `value`.
ValueColours Ref_SetTextHighlight(int target, int value, bool greyed) {
    return Menu_SetValueHighlight(Menu_SetSideValueColours(greyed), target, value);
}

}  // namespace

void Ref_DrawSideKeyText(const MenuCanvas& canvas, const MenuValueSpot& at, int key, int value) {
    // The zoom window moves only the horizontal position, so that is what the knob is given.
    if (DisplayModeState == DisplayMode::Zoom) RefHorKnobTarget = RefHorizontalTarget::Position;
    if (key != VerticalKey && key != HorizontalKey) return;
    if (value < 0 || value >= static_cast<int>(std::tuple_size_v<KnobKeyValues>)) return;
    const KnobKeyValues values = KnobKeyValuesOf(CurrentReference(), key);
    Menu_DrawValueText(canvas, at, values[static_cast<std::size_t>(value)],
                       Ref_SetTextHighlight(KnobTargetOf(key), value, canvas.greyed));
}

void Ref_DrawBottomKeyText(const MenuCanvas& key, const MenuValueSpot& at, int reference) {
    Menu_DrawNoteText(key, at, BottomKeyNote(reference));
}

namespace {

MenuItemRecord RefKey(int reference) {
    // The key's tag stands in the colour of its text, light on a plain key and black on the selected one, with the
    // letters in value blue.
    return {.label = "{ref" + std::to_string(reference + 1) + "-key}",
            .note = [reference] { return BottomKeyNote(reference); },
            .drawNote = [reference](const MenuCanvas& key,
                                    const MenuValueSpot& at) { Ref_DrawBottomKeyText(key, at, reference); },
            // The XY view of the whole screen has no room for a reference.
            .greyed = [] { return Disp_IsXyMode() && !Disp_IsSplitLayout(); },
            .press = [reference] { RefKeyAccepted = !Ref_SelectToggle(reference); },
            .opens = [reference] { return RefKeyAccepted ? SideMenu::Ref1 + reference : SideMenu::None; },
            .knobKey = VerticalKey};
}

void Ref_DrawInfoWindow() {
    const WaveformRecord& record = RefRecords[InfoReference];
    DialogOpenFlag = true;  // the value pop-ups stay hidden while the window is up
    if (!InfoWindow.exists()) InfoWindow.create(InfoBox);
    const DrawableId canvas = InfoWindow.canvas();
    Gui_DrawBevelBox(canvas, Colour::DarkGrey, 0, 0, InfoBox.width, InfoBox.height);
    const std::string rate =
        IsSpectrum(record.kind)
            ? SiText(ValueOf(record.horizontalScale.view()) / PointsPerDivision, SiTextStyle::Shortest) + "S/s"
            : record.sampleRateText.str();
    const std::array rows{
        Translate(N_("Sample Rate")) + ": " + rate,
        Translate(N_("Record Length")) + ": " + std::to_string(record.memoryLength) + " " + Translate(N_("points")),
        Translate(N_("Date")) + ": " + record.dateAndTime.str()};
    for (std::size_t row = 0; row < rows.size(); ++row) {
        Gui_DrawText(canvas, Gui_GcTextWhite, InfoTextX, InfoBaselines[row], rows[row], TextMode::Left);
    }
    InfoWindow.show();
}

// In the XY view the reference menu plots the first pair of references that are both shown, and the XY panel is
// drawn again.
void PlotShownReferencePair() {
    if (!Disp_IsXyMode()) return;
    for (const auto& [first, pair] : {std::pair{0, XyPair::Ref12}, std::pair{2, XyPair::Ref34}}) {
        if (RefShown(first) && RefShown(first + 1)) {
            DisplaySettings.xyPair = pair;
            break;
        }
    }
    WaveAreaRequestFlags.raise(WaveArea::XyPanel);
}

// Every opening: a label left on the keypad reopens on its label menu, a save left in a list saves where the list
// points, and the XY view takes the references that are shown.
void EnterReferenceMenu() {
    SideMenu& side = MenuKeyState[BottomMenu::Reference].side;
    if (side == SideMenu::FileKeypad) side = SideMenu::EditFileLabel;
    Save_FollowReopeningList(BottomMenu::Reference);
    PlotShownReferencePair();
}

}  // namespace

void Ref_RegisterMenus() {
    BottomMenuDef menu{.id = BottomMenu::Reference, .enter = EnterReferenceMenu, .helpTopic = "REFS"};
    for (int reference = 0; reference < MaxReferences; ++reference) {
        menu.keys[static_cast<std::size_t>(reference)] = RefKey(reference);
        Menu_Register(ReferenceMenu(reference));
    }
    Menu_Register(std::move(menu));
}

bool Ref_IsInfoWindowOpen() { return RefInfoWindowOpen; }

bool Ref_InfoKeyHook(Key key) {
    if (!RefInfoWindowOpen || static_cast<int>(key) > static_cast<int>(LastWindowClosingKey)) return false;
    Ref_CloseInfoWindow();
    return key == Key::Side4;
}

void Ref_CloseInfoWindow() {
    if (!RefInfoWindowOpen) return;
    RefInfoWindowOpen = false;
    RefInfoRequest.raise(InfoRequest::Destroy);
    Disp_RequestPanelsRepaint();
    Disp_RequestPopupsHide();
}

void Ref_ServeInfoOpen() {
    if (RefInfoRequest.take(InfoRequest::Draw)) Ref_DrawInfoWindow();
}

void Ref_ServeInfoClose() {
    if (!RefInfoRequest.take(InfoRequest::Destroy)) return;
    InfoWindow.destroy();
    DialogOpenFlag = false;
}
