#include "scope/ui/key_places.h"

#include <algorithm>
#include <initializer_list>

#include "scope/ui/menu_state.h"

namespace {

using enum SideMenu;

// The lines of a key, from the top: three-line information 19 / 41 / 63; two-line labels 31 / 51 or 33 / 53; a value
// under a one-line label 57, on the upper half 41, under a two-line label 63. A value beside a knob ring is centred
// on 67 (69 beside a condition sign), clear of the ring.
constexpr int Upper = 41, Value = 57, Lower = 63;
constexpr int BesideRing = 67, BesideSign = 69;
constexpr int PageLine = 52;

constexpr KeyPlace At(int line, int mark = 0) { return {.lines = {line}, .markLine = mark}; }
constexpr KeyPlace Beside(int line, int x = BesideRing) { return {.x = x, .lines = {line}, .markLine = line}; }
// A time condition: its sign right of the ring, its time beside the sign.
constexpr int SideSignLeft = 32;
constexpr KeyPlace Condition(int line) {
    return {.x = BesideSign, .lines = {line}, .markLine = line, .signLeft = SideSignLeft};
}
constexpr KeyPlace Lines(std::array<int, 3> lines) { return {.lines = lines}; }
constexpr KeyPlace Whole(std::array<int, 3> lines) { return {.lines = lines, .from = PlacedFrom::Label}; }
constexpr KeyPlace MarkOnly(int mark) { return {.markLine = mark}; }

struct PlaceRow {
    SideMenu first, last;  // a family of twins
    int firstKey, lastKey;
    KeyPlace place;
    std::optional<::Language> language{};  // only in this interface language (:: for the side menu of that name)
    std::optional<BottomMenu> under{};     // only under this bottom menu
};

constexpr PlaceRow Row(SideMenu menu, int key, KeyPlace place) { return {menu, menu, key, key, place}; }

// The first row that matches a key gives its place; rows for one language or one bottom menu come before the general
// row of their key.
const PlaceRow Places[]{
    // Display: the percentages under their two-line labels (the German backlight label takes a third line), the
    // times under their one-line ones
    Row(Persistence, 1, At(Value)),
    {Intensity, Intensity, 3, 3, At(68), ::Language::German},
    {Intensity, Intensity, 1, 3, At(Lower)},
    Row(Intensity, 5, At(Value)),
    // Channels, acquisition, measurements
    {Ch1Probe, Ch4Probe, 2, 2, {.lines = {40, 54, 68}, .singleLine = 55, .markLine = 59}},
    Row(AcquireMode, 3, At(Value)),
    {RecordLength, RecordLength, 1, 5, {.lines = {Upper, Value}, .from = PlacedFrom::Label}},
    {MeasureStatistics, MeasureStatistics, 2, 2, At(70, Value), ::Language::German},
    Row(MeasureStatistics, 2, At(Lower, Value)),
    // A source chosen on a key stands on the upper half of the key
    {MeasureAdd, MeasureAdd, 4, 5, At(Upper)},
    Row(MeasureDisplayAll, 1, At(Upper)),
    Row(MeasureRefLevels, 2, At(Lower, Value)),
    Row(MeasureRefLevels, 3, {.lines = {Upper, Lower}, .markLine = Value, .align = LineAlign::LeftEdge}),
    Row(MeasureRefLevels, 4, At(Lower, Value)),
    {MathExpression, MathExpression, 2, 3, {.x = 60, .lines = {47, Lower}}},
    {MathVariable1, MathVariable2, 3, 3, {.x = 30, .lines = {Value}, .markLine = 58, .align = LineAlign::LeftEdge}},
    {MathVariable1, MathVariable2, 4, 4, {.x = 60, .lines = {Value}, .markLine = 58}},
    {Ref1, Ref4, 1, 2, MarkOnly(59)},
    // The demonstration's mode key: the mode's preset right of its picture
    Row(Demo, 1, {.x = 80, .lines = {Value}}),

    // The module generator's frequency: under "User" when it is none of the presets, else alone right of the ring
    {ModuleGeneratorOutput1,
     ModuleGeneratorOutput2,
     1,
     1,
     {.lines = {43, Lower}, .singleLine = 52, .singleX = BesideRing, .markLine = 40}},

    // Trigger
    Row(TriggerAnalogSource, 4, At(55, 59)),
    Row(TriggerSource, 4, At(55, 59)),
    Row(TriggerLevel, 1, Beside(Upper)),
    {TriggerLevel, TriggerLevel, 3, 4, At(Value)},
    {TriggerDelay, TriggerDelay, 1, 2, Beside(Value)},
    Row(TriggerWhen, 2, Condition(Upper)),
    {TriggerThreshold, TriggerThreshold, 1, 1, Beside(Upper), {}, BottomMenu::TriggerPulseWidth},
    Row(TriggerThreshold, 1, Beside(Value)),
    Row(TriggerThreshold, 2, Beside(Value)),
    {TriggerThreshold, TriggerThreshold, 3, 4, At(Value)},
    Row(TriggerSetupHoldThreshold, 1, MarkOnly(Value)),
    Row(TriggerSetupHoldThreshold, 2, Beside(Upper)),
    {TriggerSetupHoldThreshold, TriggerSetupHoldThreshold, 3, 4, At(Value)},
    {VideoStandard, VideoStandard, 4, 5, At(Value)},
    {VideoTriggerOn, VideoTriggerOn, 1, 2, Beside(Lower)},
    {TriggerSetupHoldTime, TriggerSetupHoldTime, 1, 2, Beside(Value)},
    Row(TriggerHoldoff, 1, Beside(Upper)),
    Row(TriggerModeHoldoff, 3, Beside(Value)),
    {TriggerDigitalLevel, TriggerDigitalThreshold, 1, 1, Beside(Upper)},
    {TriggerDigitalLevel, TriggerDigitalThreshold, 2, 2, At(Value, 59)},
    Row(TimeoutTimer, 1, Beside(Upper)),

    // Search
    Row(SearchWhen, 2, Condition(Upper)),
    Row(SearchThreshold, 1, Beside(Upper)),
    {SearchThreshold, SearchThreshold, 3, 4, At(Value)},
    {SearchTwoThresholds, SearchTwoThresholds, 1, 1, Beside(Upper), {}, BottomMenu::SearchPulseWidth},
    Row(SearchTwoThresholds, 1, Beside(Value)),
    Row(SearchTwoThresholds, 2, Beside(Value)),
    {SearchTwoThresholds, SearchTwoThresholds, 3, 4, At(Value)},
    {SearchPeakMethod, SearchPeakMethod, 1, 2, At(Value, Value)},
    {SpectrumPeakMethod, SpectrumPeakMethod, 1, 2, At(Value, Value)},

    // Bus thresholds: the line, its threshold and its preset
    {Bus1ParallelThreshold, Bus2ParallelThreshold, 1, 1, At(Lower, 59)},
    {Bus1CanThreshold, Bus2CanThreshold, 1, 1, At(Upper)},
    {Bus1LinThreshold, Bus2LinThreshold, 1, 1, At(Upper)},
    {Bus1UartThreshold, Bus2SpiThreshold, 1, 1, MarkOnly(59)},
    {Bus1UartThreshold, Bus2SpiThreshold, 3, 3, At(Value, 59)},
    {Bus1ParallelThreshold, Bus2ParallelThreshold, 3, 3, At(Value, 59)},
    {Bus1CanThreshold, Bus2CanThreshold, 3, 3, At(Value, 59)},
    {Bus1LinThreshold, Bus2LinThreshold, 3, 3, At(Value, 59)},

    // Bus inputs: the source of each line; CAN and LIN read the bit at their sample point, shown under its label
    {Bus1I2cInput, Bus2I2cInput, 1, 2, At(Upper)},
    {Bus1UartInput, Bus2UartInput, 1, 2, At(Upper)},
    {Bus1SpiInput, Bus2SpiInput, 1, 4, At(Upper)},
    {Bus1CanSignal, Bus2CanSignal, 1, 1, At(Upper)},
    {Bus1CanSignal, Bus2CanSignal, 4, 4, At(Lower, 59)},
    {Bus1LinSignal, Bus2LinSignal, 1, 1, At(Upper)},
    {Bus1LinSignal, Bus2LinSignal, 2, 2, At(Lower, 59)},

    // Bus frame data: the qualifier's label over the row of qualifiers that the key paints
    Row(TriggerCanData, 1, Whole({27})),
    Row(SearchCanData, 1, Whole({27})),
    Row(TriggerLinData, 1, Whole({27})),
    Row(SearchLinData, 1, Whole({27})),

    // Logic analyzer
    Row(DigitalEditLabel, 1, At(Lower)),
    Row(DigitalThresholds, 1, MarkOnly(59)),
    {DigitalThresholds, DigitalThresholds, 2, 3, At(Value, 59)},
    {LogicTriggerWhenAnd, LogicTriggerWhenAnd, 2, 5, At(66, 59)},
    {LogicTriggerWhenOr, LogicTriggerWhenNor, 2, 5, At(66, 59)},
    {LogicSearchWhenAnd, LogicSearchWhenAnd, 2, 5, At(66, 59)},
    {LogicSearchWhenOr, LogicSearchWhenNor, 2, 5, At(66, 59)},
    {Bus1ParallelInputs, Bus2ParallelInputs, 1, 1, At(Value, 59)},
    {Bus1ParallelInputs, Bus2ParallelInputs, 2, 2, MarkOnly(59)},
    {Bus1ParallelInputs, Bus2ParallelInputs, 3, 3, At(Lower, 59)},
    Row(DigitalAnalogView, 1, At(Lower)),
    Row(DigitalAnalogView, 3, MarkOnly(59)),
    Row(AnalogViewEditLabel, 1, At(Lower)),

    // Segments, spectrum view, generator module, course, data log
    {SelectSegments, SelectSegments, 1, 2, At(Value, Value)},
    Row(SelectSegments, 3, At(Value)),
    // The average trace's count beside the ring, between its label and its choices
    Row(SpectrumTraces, 4, {.lines = {43, Lower}, .markLine = Upper, .from = PlacedFrom::Choices, .valueFirst = true}),
    {SpectrumDetection, SpectrumDetection, 2, 5, At(Lower)},
    {SpectrumFrequency, SpectrumFrequency, 1, 4, Beside(Value)},
    Row(SpectrumBandwidth, 2, At(Value, Value)),
    Row(SpectrumBandwidth, 3, At(Value, Lower)),
    {ModuleGeneratorOutput1, ModuleGeneratorOutput2, 2, 4, Beside(Value)},
    Row(CoursePractice, 1, At(Value, Value)),
    {PowerSupplyOutput1, PowerSupplyOutput2, 2, 2, {.x = BesideRing, .lines = {Value}, .markLine = Upper}},
    Row(DataLoggingSetup, 1, At(Upper)),  // the logged source

    // Utility; the page indicators of the paged menus stand under their More label
    Row(SystemPage1, 2, At(65)),
    Row(SystemPage1, 5, At(PageLine)),
    Row(SystemPage2, 5, At(PageLine)),
    Row(SystemPage3, 5, At(PageLine)),
    Row(SystemPage4, 5, At(PageLine)),
    Row(SystemPage5, 5, At(PageLine)),
    {UserPage1, UserPage2, 5, 5, At(PageLine)},
    {Bus1SpiConfig, Bus2SpiWordConfig, 5, 5, At(PageLine)},
    Row(UserPage2, 1, At(Upper)),
    Row(UsbDevicePort, 5, At(Value, 59)),
    Row(Rs232, 1, At(Value, 59)),
    Row(DateTime, 1, At(Value, 59)),
    Row(DateTime, 2, {.lines = {Value}, .markLine = 59, .columns = {44, 92}, .from = PlacedFrom::Choices}),
    Row(DateTime, 3, {.lines = {Value}, .markLine = 59, .columns = {40, 90}, .from = PlacedFrom::Choices}),
    Row(ProbeCompensation, 1, Beside(Value)),
    Row(SocketServer, 3, Whole({35, Value})),
    Row(SocketServer, 4, At(Value, 52)),

    // Service and calibration
    Row(FactoryAdjust, 3, At(48)),
    Row(SelfCal, 3, At(67)),
    Row(TemperatureCal, 2, At(Value)),
    Row(TemperatureCal, 3, Lines({19, Upper, Value})),
    Row(TemperatureCal, 4, Whole({Upper, Value})),
    Row(FactoryBandwidth, 2, At(Value)),
    Row(TriggerCompensation, 1, Beside(Value)),
    Row(PhaseShift, 1, Beside(Value)),
    {LaCal, LaCal, 1, 2, At(Lower)},
    {LaCal, LaCal, 3, 4, Whole({Upper})},
    {LaCardCal, LaCardCal, 3, 4, Whole({19, Upper, Lower})},
    Row(MultimeterMode, 4, At(Value, 59)),
    Row(SystemPage5, 4, Whole({48})),
    Row(DmmCal, 1, Whole({31, 51})),
    {DmmCal, DmmCal, 2, 4, Whole({Upper})},
    {DmmHandTune, DmmCalibratorMode, 2, 2, At(Upper)},
    Row(DmmHandTune, 3, Whole({31, 51})),
    Row(DmmCalibratorMode, 3, Whole({31, 51})),
    {DmmCalibratorMode, DmmCalibratorMode, 4, 5, Whole({Upper})},
    Row(ModuleGeneratorCal, 1, Whole({31, 51})),
    // The offset and reference keys paint their two values themselves, right of the ring at line 30
    Row(ModuleGeneratorCal, 2, {.x = BesideRing, .lines = {21}, .markLine = 30, .from = PlacedFrom::Label}),
    Row(ModuleGeneratorCal, 3, MarkOnly(30)),
    Row(LaCardInfo, 1, Whole({19, Upper, Lower})),
    {LaCardInfo, LaCardInfo, 3, 4, {.lines = {Upper, Value}, .markLine = Value, .from = PlacedFrom::Label}},
    {LaProbeInfo, LaProbeInfo, 1, 3, Whole({19, Upper, Lower})},
    Row(GeneratorCal, 1, Whole({33, 53})),
    Row(GeneratorCal, 2, Whole({26, 44, Lower})),
    {GeneratorCal, GeneratorCal, 3, 4, Whole({33, 53})},
    Row(PowerSupplyCal, 1, Whole({33, 53})),
    Row(PowerSupplyCal, 2, Whole({26, 44, Lower})),
    // The pod keys of the digital channels: the pin and boxes of the pod above their choices
    {DigitalChannels, DigitalChannels, 3, 4, {.lines = {70}, .from = PlacedFrom::Choices}},
};

bool Matches(const PlaceRow& row, SideMenu menu, int key) {
    return IsBetween(menu, row.first, row.last) && key >= row.firstKey && key <= row.lastKey &&
           (!row.language || *row.language == UiLanguage) && (!row.under || *row.under == MenuState.bottom);
}

// A bottom key's value stands on its main line, or on two lines when it has two; a few keys put it lower, clear of
// the marks and pictures of their labels.
constexpr KeyPlace BottomValue{.x = BottomKeyCentre, .lines = {38, 52}, .singleLine = 46};
constexpr KeyPlace BottomLow(int line) { return {.x = BottomKeyCentre, .lines = {line}}; }
// The sign of a time condition stands at the left, and its time right of the centre.
constexpr KeyPlace BottomCondition{.x = 55, .lines = {46}, .signLeft = 20};

// The video trigger's standard and field: the name of the one in force on the left of the main line, and the
// sub-standard or the line number of a field on a field of its own, right of the centre.
constexpr int VideoNameColumn = 30;
constexpr KeyPlace VideoValue(int x, int line = 46) {
    return {.x = BottomKeyCentre, .lines = {line}, .columns = {VideoNameColumn, x}};
}
// The key that names the bus a trigger or search works on has the bus's tag at the left of its value line
// (KeyBusTagBox); the value stands in the room right of it.
constexpr KeyPlace BottomBesideBusTag{.x = 63, .lines = {46}};

struct BottomPlaceRow {
    BottomMenu first, last;
    int firstKey, lastKey;
    KeyPlace place;
    ::Language firstLanguage = ::Language::English, lastLanguage = ::Language::Italian;  // where the row applies
};

const BottomPlaceRow BottomPlaces[]{
    {BottomMenu::Ch1, BottomMenu::Ch4, 6, 7, BottomLow(50)},    // position and probe factor
    {BottomMenu::Zoom, BottomMenu::Zoom, 1, 2, BottomLow(50)},  // position and time per division, beside their marks
    {BottomMenu::Options, BottomMenu::Options, 6, 6, BottomLow(51)},  // the companion generator's model
    {BottomMenu::TriggerPulseWidth, BottomMenu::TriggerPulseWidth, 4, 4, BottomCondition},
    {BottomMenu::TriggerRunt, BottomMenu::TriggerRiseFall, 4, 4, BottomCondition},
    {BottomMenu::TriggerLogic, BottomMenu::TriggerLogic, 4, 4, BottomCondition},
    {BottomMenu::SearchPulseWidth, BottomMenu::SearchRiseFall, 5, 5, BottomCondition},
    {BottomMenu::SearchLogic, BottomMenu::SearchLogic, 5, 5, BottomCondition},
    {BottomMenu::TriggerVideo, BottomMenu::TriggerVideo, 3, 3, VideoValue(83), ::Language::German, ::Language::German},
    {BottomMenu::TriggerVideo, BottomMenu::TriggerVideo, 3, 3, VideoValue(78)},
    {BottomMenu::TriggerVideo, BottomMenu::TriggerVideo, 4, 4, VideoValue(87, 44), ::Language::Polish},
    {BottomMenu::TriggerVideo, BottomMenu::TriggerVideo, 4, 4, VideoValue(87)},
    {BottomMenu::TriggerI2c, BottomMenu::TriggerLin, 2, 2, BottomBesideBusTag},
    {BottomMenu::SearchI2c, BottomMenu::SearchLin, 3, 3, BottomBesideBusTag},
};

constexpr std::initializer_list<SideMenu> IndentedMarkMenus{
    TriggerDelay,       VideoTriggerOn,       LogicTriggerWhenAnd, SearchPeakMethod,   LogicSearchWhenAnd,
    LogicTriggerWhenOr, LogicTriggerWhenNand, LogicTriggerWhenNor, LogicSearchWhenOr,  LogicSearchWhenNand,
    LogicSearchWhenNor, GeneratorBurstCycles, SpectrumTraces,      SpectrumPeakMethod,
};

// The box stands a little right of the language's point and is a little narrower than its record, one line high.
constexpr int BusTagInsetX = 3;
constexpr int BusTagNarrowing = 10;
constexpr int BusTagHeight = 16;

constexpr LanguageBoxPosition LatinBox{63, 11, 29, 16, 75, 10};
constexpr LanguageBoxPosition WideBox{69, 10, 29, 16, 81, 11};
constexpr LanguageBoxPosition NarrowBox{61, 10, 29, 16, 73, 11};

constexpr int MarkLeft = 5, IndentedMarkLeft = 8;
constexpr int RingWidth = 18;

}  // namespace

// By Language: English, the two Chinese, Korean, Japanese, Polish, French, Spanish, Russian, German, Portuguese,
// Italian.
const std::array<LanguageBoxPosition, LanguageCount> LanguageBoxPositions{
    LatinBox, WideBox,  NarrowBox, NarrowBox, WideBox,  NarrowBox,
    LatinBox, LatinBox, WideBox,   LatinBox,  LatinBox, LatinBox,
};

std::optional<GrBox> Menu_BusTagBox(BusTagAt where, int menuId) {
    const bool named = where == BusTagAt::BottomKey
                           ? IsBetween(static_cast<BottomMenu>(menuId), BottomMenu::Bus1Uart, BottomMenu::Bus2Script)
                           : IsBetween(static_cast<SideMenu>(menuId), SideMenu::Bus1Type, SideMenu::Bus2Type);
    if (!named) return std::nullopt;
    const LanguageBoxPosition& at = LanguageBoxPositions[static_cast<std::size_t>(UiLanguage)];
    const bool bottom = where == BusTagAt::BottomKey;
    return GrBox{(bottom ? at.bottomX : at.sideX) + BusTagInsetX, bottom ? at.bottomY : at.sideY,
                 at.width - BusTagNarrowing, BusTagHeight};
}

std::optional<GrBox> Menu_SourceBusItemBox(SideMenu menu, int key) {
    constexpr GrBox SourceBusNameBox{48, 17, 30, 16};
    constexpr int LastBusKey = 2;
    const bool sourceBusMenu = menu == SideMenu::TriggerSourceBus || menu == SideMenu::SearchSourceBus;
    if (!sourceBusMenu || key < 1 || key > LastBusKey) return std::nullopt;
    return SourceBusNameBox;
}

std::optional<KeyPlace> Menu_SideKeyPlace(SideMenu menu, int key) {
    const auto row = std::ranges::find_if(Places, [&](const PlaceRow& r) { return Matches(r, menu, key); });
    if (row == std::end(Places)) return std::nullopt;
    return row->place;
}

KeyPlace Menu_BottomKeyPlace(BottomMenu menu, int key) {
    const auto row = std::ranges::find_if(BottomPlaces, [&](const BottomPlaceRow& r) {
        return IsBetween(menu, r.first, r.last) && key >= r.firstKey && key <= r.lastKey &&
               UiLanguage >= r.firstLanguage && UiLanguage <= r.lastLanguage;
    });
    return row == std::end(BottomPlaces) ? BottomValue : row->place;
}

bool Menu_HasIndentedMarks(SideMenu menu) {
    return std::ranges::find(IndentedMarkMenus, menu) != IndentedMarkMenus.end();
}

int Menu_MarkCentreX(SideMenu menu) {
    return (Menu_HasIndentedMarks(menu) ? IndentedMarkLeft : MarkLeft) + RingWidth / 2;
}
