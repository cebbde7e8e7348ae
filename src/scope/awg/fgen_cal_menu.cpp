// The module's calibration menu, a service page: the full calibration against channel 1, the offset correction of
// each level code and the two level references trimmed by hand, and the record stored in the module's flash.
#include <algorithm>
#include <array>
#include <string>

#include "base/number_format.h"
#include "base/text.h"
#include "scope/acq/raisers.h"
#include "scope/awg/fgen_menu_keys.h"
#include "scope/awg/fgen_module.h"
#include "scope/calibration/calibration.h"
#include "scope/core/key_state.h"
#include "scope/core/system_menus.h"
#include "scope/seams/awg_hooks.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"

namespace {

using R = FgenRequest;

// Which of its two values keys 2 and 3 edit: the level code or its offset correction, the sine's or the square's
// level reference.
FgenLine OffsetLine = FgenLine::First, ReferenceLine = FgenLine::First;

constexpr std::int16_t LowestCode = 3, HighestCode = 127;                  // of the level device
constexpr std::int16_t LowestExtendedCode = 1, HighestExtendedCode = 255;  // in the extended service
constexpr std::int16_t MostCorrection = 500;                               // mV
constexpr std::int16_t LowestReference = 1000, HighestReference = 3200;    // mV
constexpr double VoltsAtFullScale = 3;
constexpr int ValueX = 67;  // the values stand right of the knob ring

void Update(Flags<FgenRequest> requests) {
    FgenRequests.raise(requests);
    Hw_RequestGenUpdate();
}

// The offset correction of the level code of the current record, in the table of its waveform's group.
std::int16_t& Correction() {
    FgenCalRecord& cal = FgenCal[FgenCurrentOutput];
    const int code = Menu_GetAwgFreqRecord().amplitude;
    const auto index = static_cast<std::size_t>(code >= 0 && code <= HighestCode ? code : 0);
    return Awg_FgenIsSquare() ? cal.squareCorrection[index] : cal.sineCorrection[index];
}

bool TakeCodeIntoNormalRange();

// The level code as volts and as itself, as it stands; a code left negative is then taken into the normal range, so
// that the offset under it is that of the code stored.
std::string CodeText() {
    const FgenCalRecord& cal = FgenCal[FgenCurrentOutput];
    const int full = Awg_FgenIsSquare() ? cal.fullScaleSquare : cal.fullScaleSine;
    const int code = Menu_GetAwgFreqRecord().amplitude;
    constexpr int LevelDigits = 3;
    const double volts = code * VoltsAtFullScale / (full > 0 ? full : 100);
    const std::string text =
        Format("%s(%d)", Fgen_EngineeringText(volts, LevelDigits, FgenVoltPrefix, FgenVoltUnits).c_str(), code);
    // The key is painted again at once, so that the code taken in does not stand under the one painted.
    if (TakeCodeIntoNormalRange()) Menu_RequestSideItemRedraw(FgenCalKey::Offset);
    return text;
}

// The knob on the offset key: the level code one an event, or its correction by the steep curve.
void StepOffsetKey(FgenLine line, int count) {
    FgenWaveSettings& wave = Menu_GetAwgFreqRecord();
    if (line == FgenLine::First) {
        const bool extended = CalExtendedService;
        wave.amplitude = std::clamp<std::int16_t>(static_cast<std::int16_t>(wave.amplitude - Key_LimitCount(count)),
                                                  extended ? LowestExtendedCode : LowestCode,
                                                  extended ? HighestExtendedCode : HighestCode);
        return Update(R::Amplitude);
    }
    std::int16_t& correction = Correction();
    correction =
        std::clamp<std::int16_t>(static_cast<std::int16_t>(correction - Key_CurveStep(KnobCurve::Steep900, count)),
                                 -MostCorrection, MostCorrection);
    Update(R::Offset);
}

void StepReference(FgenLine line, int count) {
    FgenCalRecord& cal = FgenCal[FgenCurrentOutput];
    std::int16_t& reference = line == FgenLine::First ? cal.sineReference : cal.squareReference;
    reference =
        std::clamp<std::int16_t>(static_cast<std::int16_t>(reference - Key_CurveStep(KnobCurve::Steep900, count)),
                                 LowestReference, HighestReference);
    Update(line == FgenLine::First ? R::SineReference : R::SquareReference);
}

// The reference being trimmed is the one that plays: the sine's line plays a sine, the square's a square.
void PlayReferenceOf(FgenLine line) {
    const auto waveform =
        static_cast<std::int16_t>(line == FgenLine::First ? FgenWaveform::Sine : FgenWaveform::Square);
    if (Awg_FgenCurrent().waveform == waveform) return;
    Menu_CopyGenWaveParams();
    Awg_FgenCurrent().waveform = waveform;
    Awg_FgenSelectWaveform();
    Update(Flags<R>(R::Waveform) | R::Amplitude | R::Offset);
}

// The page trims the normal range's codes: a code left negative by the low range is taken back into it by the
// range shift of its waveform's group, when the offset key paints it.
bool TakeCodeIntoNormalRange() {
    FgenWaveSettings& wave = Menu_GetAwgFreqRecord();
    if (wave.amplitude >= 0) return false;
    const FgenDerivedLevels& derived = FgenDerived[FgenCurrentOutput];
    wave.amplitude =
        static_cast<std::int16_t>(wave.amplitude + (Awg_FgenIsSquare() ? derived.square.shift : derived.sine.shift));
    return true;
}

// The keys of the page: the full calibration; the offset and reference keys take the knob, and a second press moves
// it to their other value (the reference then plays its waveform); Save stores the record in the module.
void Menu_GenCalKey(int key) {
    switch (key) {
    case FgenCalKey::AutoCal: Awg_FgenAutoCalibrate(); break;
    case FgenCalKey::Offset: Fgen_PressTwoLineKey(key, OffsetLine); break;
    case FgenCalKey::References: Fgen_PressTwoLineKey(key, ReferenceLine, PlayReferenceOf); break;
    case FgenCalKey::Save: Update(R::StoreCal); break;
    default: break;
    }
}

MenuItemRecord CalKey(MenuItemRecord key, int number) {
    key.press = [number] { Menu_GenCalKey(number); };
    return key;
}

SideMenuDef CalibrationMenu() {
    return {.id = SideMenu::ModuleGeneratorCal,
            .title = N_("Self Cal"),
            .keys = {{CalKey({.label = "Func Gen\nAuto Cal"}, FgenCalKey::AutoCal),
                      CalKey(Fgen_TwoLineKey(
                                 FgenCalKey::Offset, N_("Offset"), OffsetLine,
                                 [](FgenLine line) {
                                     return line == FgenLine::First ? CodeText() : Format("%dmV", Correction());
                                 },
                                 StepOffsetKey, {}, FgenTwoLineSpots{ValueX, 41, 63}),
                             FgenCalKey::Offset),
                      CalKey(Fgen_TwoLineKey(
                                 FgenCalKey::References, "", ReferenceLine,
                                 [](FgenLine line) {
                                     const FgenCalRecord& cal = FgenCal[FgenCurrentOutput];
                                     return line == FgenLine::First ? Format("Sin:%4dmV", cal.sineReference)
                                                                    : Format("SQ: %4dmV", cal.squareReference);
                                 },
                                 StepReference, {}, FgenTwoLineSpots{ValueX, 31, 51}),
                             FgenCalKey::References),
                      CalKey({.label = N_("Save")}, FgenCalKey::Save), GoBackKey(SideMenu::SystemPage5)}}};
}

}  // namespace

void Fgen_RegisterCalibrationMenu() {
    Menu_Register(CalibrationMenu());
    // A service page leads to it while the module is fitted.
    Menu_RegisterKey(
        SideMenu::SystemPage5, ServicePageKey::FunctionGeneratorCal,
        {.label = N_("Func Gen"), .hidden = [] { return !Awg_FgenIsFitted(); }, .opens = SideMenu::ModuleGeneratorCal});
}
