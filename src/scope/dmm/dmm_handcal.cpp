/*
 * Calibrates the meter by hand against an external calibrator on a serial port. A function and a
 * point number are turned into a CalPointInfo: the range to set, the commands for the calibrator
 * and the value expected. From there two ways lead to a constant: the hand run averages raw counts
 * over many service calls and stores the point by itself, while the hand tune lets the user shift
 * the live reading with + and - and computes the constant from the shifted value. Both work on
 * activeFunction and calPoint in DmmState and share the port in Hand, which is opened with the
 * meter stopped and put in standby before it is released.
 */
#include "scope/dmm/dmm_handcal.h"

#include <array>
#include <cmath>
#include <optional>

#include "base/text.h"
#include "platform/clock.h"
#include "scope/dmm/dmm_autocal.h"
#include "scope/dmm/dmm_calibration.h"
#include "scope/dmm/dmm_calibrator.h"
#include "scope/dmm/dmm_calscreen.h"
#include "scope/dmm/dmm_chip.h"
#include "scope/dmm/dmm_measure.h"
#include "scope/dmm/dmm_verify.h"
#include "scope/hw/presence.h"
#include "scope/seams/option_hooks.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

using F = DmmFunction;
using K = CalPointKind;

constexpr std::string_view OhmSign = "\u03a9";
constexpr platform::Duration CommandPause = 10us;
// The expected value of a gain point is the calibrator's output with the decimal point moved to
// one leading digit: 48 V and 480 mA both count as 4.8, and 960 V as 9.6.
constexpr double Full = 4.8, TopFull = 9.6;
constexpr int HandTuneSteps = 7;
// The row is also the index given to Dmm_HandTuneStep, so these texts must stay in the order of
// its steps.
constexpr std::array<const char*, HandTuneSteps> StepTexts{"0.0001", "0.001", "0.01", "0.1", "1", "10", "100"};

// The text starts empty because Dmm_CalPointLabel leaves it as it was for a point without a label.
std::string CalPointText(int row) {
    std::string text;
    Dmm_CalPointLabel(row, text);
    return text;
}
std::string CalStepText(int row) { return std::string(StepTexts[static_cast<std::size_t>(row)]); }

// The functions of the point lists: all but temperature.
constexpr int CalFunctionCount = 11;
// Indexed by the number of the DmmFunction, and ChooseFunction casts a row straight back to one,
// so the order must be that of the enumeration.
constexpr std::array<const char*, CalFunctionCount> FunctionNames{"ACV", "DCV", "ACmV", "DCmV",  "ACmA", "DCmA",
                                                                  "ACA", "DCA", "OHM",  "Diode", "BEEP"};

// The state that the hand pages share. An empty port means that no calibrator is held, so code
// that talks to it checks the port or has come through OpenCalibrator.
struct HandCal {
    bool running = false, tune = false;
    int step = 0;  // of the hand tune
    DmmAverager averager;
    std::optional<SerialPort> port;
};
HandCal Hand;

std::string Cmd(std::string_view value) { return "OUT " + std::string(value) + "\n"; }

// A zero point or a value point of one range, with the DC selector first, or after the value for AC.
CalPointInfo RangePoint(std::string label, int range, int decimals, K kind, double value, std::string_view output,
                        bool ac) {
    CalPointInfo p{.label = std::move(label), .range = range, .decimals = decimals, .kind = kind, .value = value};
    // The order of the commands matters on AC: the gain of the 50 V range sends "OUT 48V" and then
    // "OUT 600HZ". The zero of an AC range goes the other way, with 0 Hz selected before "OUT 0V".
    if (ac && kind == K::Gain)
        p.commands = {Cmd(output), "OUT 600HZ\n"};
    else
        p.commands = {"OUT 0HZ\n", Cmd(output)};
    return p;
}

// The three vectors run in parallel, with entry 0 for range 1. The size of words sets the number
// of ranges, so a new range needs an entry in each of them.
struct Family {
    std::vector<const char*> words;    // range names
    std::vector<const char*> outputs;  // near full scale, by range
    std::vector<int> decimals;         // by range
    const char* unit;                  // of the label
    const char* zero;                  // the zero output
    bool ac, signedGains;
};

// Whatever is not listed comes out as DcA, so ohms, diode, continuity and temperature must be
// sorted out before the call, as Dmm_CalPointOf does.
const Family& FamilyOf(F f) {
    static const Family AcV{{"5", "50", "750"}, {"4.8V", "48V", "480V"}, {4, 3, 2}, "V", "0V", true, false};
    static const Family DcV{
        {"5", "50", "500", "1000"}, {"4.8V", "48V", "480V", "960V"}, {4, 3, 2, 1}, "V", "0V", false, true};
    static const Family AcMv{{"50", "500"}, {"48mV", "480mV"}, {3, 2}, "mV", "0V", true, false};
    static const Family DcMv{{"50", "500"}, {"48mV", "480mV"}, {3, 2}, "mV", "0V", false, true};
    static const Family AcMa{{"50", "500"}, {"48mA", "480mA"}, {3, 2}, "mA", "0A", true, false};
    static const Family DcMa{{"50", "500"}, {"48mA", "480mA"}, {3, 2}, "mA", "0A", false, true};
    static const Family AcA{{"10"}, {"4.8A"}, {3}, "A", "0A", true, false};
    static const Family DcA{{"10"}, {"4.8A"}, {3}, "A", "0A", false, true};
    switch (f) {
    case F::AcV: return AcV;
    case F::DcV: return DcV;
    case F::AcMv: return AcMv;
    case F::DcMv: return DcMv;
    case F::AcMa: return AcMa;
    case F::DcMa: return DcMa;
    case F::AcA: return AcA;
    default: return DcA;
    }
}

// Zeros of every range first, then the gains: one a range, or a positive and a negative one for DC.
CalPointInfo RangedPoint(F f, int point) {
    const Family& family = FamilyOf(f);
    const int ranges = static_cast<int>(family.words.size());
    if (point < 0) return {};
    // Points 0 to ranges - 1 are the zeros: point 2 of DcV is "500 zero V" on range 3.
    if (point < ranges) {
        const auto r = static_cast<std::size_t>(point);
        return RangePoint(Format("%s zero %s", family.words[r], family.unit), point + 1, family.decimals[r], K::Zero, 0,
                          family.zero, family.ac);
    }
    const int gains = family.signedGains ? 2 * ranges : ranges;
    // Past the last gain the point is empty; DcV has 4 zeros and 8 gains, so 12 is the first
    // number refused.
    if (point >= ranges + gains) return {};
    const int index = point - ranges;
    // With signed gains two points share a range, the positive one first. Point 7 of DcV has index
    // 3, so it is range 3 / 2 + 1 = 2 and, being odd, negative: label "-50 V", output "-48V",
    // value -4.8.
    const int range = family.signedGains ? index / 2 + 1 : index + 1;
    const bool negative = family.signedGains && index % 2 == 1;
    const auto r = static_cast<std::size_t>(range - 1);
    // Range 4 of DcV is fed 960 V and not a 4.8 step, so its points 10 and 11 expect 9.6 and -9.6.
    const double full = f == F::DcV && range == 4 ? TopFull : Full;
    const std::string output = std::string(negative ? "-" : "") + family.outputs[r];
    return RangePoint(Format(negative ? "-%s %s" : "%s %s", family.words[r], family.unit), range, family.decimals[r],
                      K::Gain, negative ? -full : full, output, family.ac);
}

// Seven zeros, then seven gains, both in the order of the ranges. Point 9 gives r = 2, which is
// range 3: the label is 5k, the output "4.8KOHM" and the value 4.8.
CalPointInfo OhmPoint(int point) {
    constexpr int Ranges = 7;
    constexpr std::array<const char*, Ranges> Decades{"50", "500", "5", "50", "500", "5", "50"};
    constexpr std::array<const char*, Ranges> Prefixes{"", "", "k", "k", "k", "M", "M"};
    constexpr std::array<const char*, Ranges> Outputs{"48OHM",   "480OHM",  "4.8KOHM", "48KOHM",
                                                      "480KOHM", "4.8MOHM", "48MOHM"};
    constexpr std::array<int, Ranges> Decimals{3, 2, 4, 3, 2, 4, 3};
    constexpr std::array<double, Ranges> TextScales{1, 1, 1e-3, 1e-3, 1e-3, 1e-6, 1e-6};
    if (point < 0 || point >= 2 * Ranges) return {};
    const bool zero = point < Ranges;
    const auto r = static_cast<std::size_t>(point % Ranges);
    const std::string decade = std::string(Decades[r]) + Prefixes[r];
    CalPointInfo p = RangePoint(zero ? decade + " zero " + std::string(OhmSign) : decade + " " + std::string(OhmSign),
                                static_cast<int>(r) + 1, Decimals[r], zero ? K::Zero : K::Gain, zero ? 0 : Full,
                                zero ? "0OHM" : Outputs[r], false);
    // The reading is in ohms while the label speaks of k or M, so the text is scaled: 47950 ohms
    // on the 50k range are shown as "47.950".
    p.textScale = TextScales[r];
    return p;
}

// The signed average that the point's constant comes from.
std::int64_t SignedCounts(F f, std::int64_t raw) { return Dmm_IsAc(f) ? Dmm_ClippedRms(raw) : Dmm_SignedMainCode(raw); }

// Takes an average that is already signed or clipped, and measures a gain against the nominal
// value of the point, unlike Dmm_CalibrateCurrentPoint, which uses the reading trimmed by the
// user.
bool StorePoint(const CalPointInfo& p, F f, std::int64_t average) {
    switch (p.kind) {
    case K::Zero: return Dmm_CalComputeZero(f, p.range, average);
    case K::Gain: return Dmm_CalComputeGain(f, p.range, p.value, average);
    case K::Continuity: return Dmm_CalComputeContinuity(average);
    case K::None: return false;
    }
    return false;
}

bool CalibrationRuns() { return Dmm_AutoCalRunning() || Dmm_CheckTestRunning(); }

void RedrawKeys() {
    for (int key = 1; key <= SideKeyCount; ++key) Menu_RequestSideItemRedraw(key);
}

std::string PointLabel() {
    std::string text;
    Dmm_CalPointLabel(DmmState.calPoint, text);
    return text;
}

// Active and selected function are set together, without the engine's delayed switch. The point
// goes back to 0 because its number counts in the list of the old function.
void ChooseFunction(int row) {
    DmmState.activeFunction = DmmState.selectedFunction = static_cast<F>(row);
    DmmState.selectedRange = AutoRange;
    DmmState.calPoint = 0;
    Menu_RequestSideItemRedraw(CalPointKey::Point);
}

// Keys 1 and 2 of the hand calibration and of the point set-up.
std::array<MenuItemRecord, 2> PointKeys() {
    // Both keys are greyed during a hand run, because Dmm_HandCalStep looks the point up anew when
    // the average is complete: a change in between would store the counts of one point as the
    // constant of another.
    return {{
        {.label = N_("Function"),
         .value = [] { return std::string(FunctionNames[static_cast<std::size_t>(DmmState.activeFunction)]); },
         .greyed = Dmm_HandCalRunning,
         .press = [] { Dmm_CalPointMenuKey(CalPointKey::Function); },
         .list = {.count = CalFunctionCount,
                  .index = [] { return static_cast<int>(DmmState.activeFunction); },
                  .text = [](int row) { return std::string(FunctionNames[static_cast<std::size_t>(row)]); },
                  .choose = ChooseFunction}},
        // The key shows only the name of the point being calibrated, as the calibrator's own pages name it.
        {.value = PointLabel,
         .drawValue = [](const MenuCanvas& key,
                         const MenuValueSpot& at) { Dmm_CalDrawPointItem(key, at, DmmState.calPoint); },
         .verbatim = true,
         .greyed = Dmm_HandCalRunning,
         .press = [] { Dmm_CalPointMenuKey(CalPointKey::Point); },
         .list = {.count = [] { return Dmm_CalPointCount(); },
                  .index = [] { return DmmState.calPoint; },
                  .text = CalPointText,
                  .choose = [](int row) { DmmState.calPoint = row; },
                  .drawText = Dmm_CalDrawPointListEntry}},
    }};
}

// The calibrator for the point menus: opened once, kept until the menus hand it back.
bool OpenCalibrator() {
    // With the port already open this returns at once, without stopping the meter again. calScreen
    // goes up only after the port has opened, so a failed attempt does not leave the calibration
    // state behind.
    if (Hand.port) return true;
    if (!Dmm_StopMeterForCalibration()) return false;
    Hand.port = Dmm_CalibratorOpen();
    if (!Hand.port) return false;
    DmmState.calScreen = true;
    return true;
}

// The keys that lead to the hand pages reset the meter's chip before they take the calibrator.
bool ResetAndOpenCalibrator() {
    // The meter is stopped ahead of the restart, so that its thread does not read the chip
    // meanwhile. OpenCalibrator asks for the stop a second time if no port is open yet, so that
    // call has to bear repeating.
    if (!Dmm_StopMeterForCalibration()) return false;
    Dmm_RestartMeter();
    return OpenCalibrator();
}

// Can run twice in a row, as when Dmm_HandCalClose ends a run. It also resets calPoint, so whoever
// still needs the point must read it before.
void ReleaseCalibrator() {
    Dmm_CalibratorRelease(Hand.port);
    DmmState.calPoint = 0;
}

// The chip is set to the range of the point before the calibrator puts its value out. The offset
// starts at 0, so no trim of an earlier point carries over, and tune is set last: if the
// calibrator cannot be opened it stays false and the run page does not open.
void StartTune() {
    if (!OpenCalibrator()) return;
    Dmm_SetupCalPoint();
    Dmm_CalOutputPoint();
    DmmState.handOffset = 0;
    Hand.tune = true;
}

// The port stays open, in standby, because the exit key leads back to the UC Mode page, which
// still works with the calibrator; that page's own exit releases it.
void StopTune() {
    Hand.tune = false;
    if (Hand.port) Dmm_CalibratorStandby(*Hand.port);
    Dmm_RestartMeter();
    Dmm_ChipSetSelectBit(false);
}

}  // namespace

void Dmm_CalDrawPointListEntry(const MenuCanvas& row, int entry) { Menu_DrawListRowText(row, CalPointText(entry)); }
void Dmm_HandTuneDrawStepEntry(const MenuCanvas& row, int entry) { Menu_DrawListRowText(row, CalStepText(entry)); }

// Continuity has one point whatever the number, and diode only its decimals for the display. Both
// are caught here because RangedPoint would treat them as DcA.
CalPointInfo Dmm_CalPointOf(DmmFunction f, int point) {
    switch (f) {
    case F::Ohm: return OhmPoint(point);
    case F::Continuity: return {.commands = {"OUT 16OHM\n"}, .kind = K::Continuity};
    case F::Diode: return {.decimals = 3};
    case F::Temperature: return {};
    default: return RangedPoint(f, point);
    }
}

int Dmm_CalPointCount() {
    // Zeros plus gains by function number, which must agree with what RangedPoint and OhmPoint
    // accept: DcV has 4 + 8 = 12, DcA 1 + 2 = 3 and ohms 7 + 7 = 14.
    constexpr std::array<int, DmmFunctionCount> Counts{6, 12, 4, 6, 4, 6, 2, 3, 14, 0, 0, 0};
    const auto f = static_cast<std::size_t>(DmmState.activeFunction);
    return f < Counts.size() ? Counts[f] : 0;
}

// Clears the text for the functions without named points, but leaves it untouched for a number
// outside the list, so a caller passes in what it wants to see then.
void Dmm_CalPointLabel(int point, std::string& text) {
    const F f = DmmState.activeFunction;
    if (f == F::Diode || f == F::Continuity || f == F::Temperature) {
        text.clear();
        return;
    }
    CalPointInfo p = Dmm_CalPointOf(f, point);
    if (!p.label.empty()) text = std::move(p.label);
}

void Dmm_CalOutputPoint() {
    if (!Hand.port) return;
    CalibratorLastOutput.clear();
    const CalPointInfo p = Dmm_CalPointOf(DmmState.activeFunction, DmmState.calPoint);
    for (const std::string& command : p.commands) {
        // The two selectors are recognised by their exact text, line end included. RangePoint must
        // spell them the same way, or they would go out as ordinary output commands.
        if (command == "OUT 600HZ\n") {
            Dmm_CalibratorSet600Hz(*Hand.port);
        } else if (command == "OUT 0HZ\n") {
            Dmm_CalibratorSelectDc(*Hand.port);
        } else {
            Dmm_CalibratorOutput(*Hand.port, command);
        }
        platform::Sleep(CommandPause);
    }
    // Comes after all commands of the point, so that the calibrator operates with both selector
    // and value in place.
    Dmm_CalibratorOperate(*Hand.port);
}

void Dmm_CalFormatReading() {
    const F f = DmmState.activeFunction;
    if (f == F::Temperature) return;
    const CalPointInfo p = Dmm_CalPointOf(f, DmmState.calPoint);
    double reading = 0;
    {
        const std::scoped_lock lock(DmmLock);
        reading = DmmState.reading;
    }
    const std::string text = Format("%.*f", p.decimals, reading * p.textScale);
    auto& out = DmmState.readingText;
    // The text is cut to the fixed buffer, with one place kept for the closing zero.
    const std::size_t length = std::min(text.size(), out.size() - 1);
    std::copy_n(text.begin(), length, out.begin());
    out[length] = '\0';
}

void Dmm_SetupCalPoint() {
    DmmState.hold = DmmState.minMax = DmmState.manualRange = false;
    Dmm_RestartMeter();
    const F f = DmmState.activeFunction;
    int range = 1;
    if (Dmm_IsRangedFunction(f)) {
        const CalPointInfo p = Dmm_CalPointOf(f, DmmState.calPoint);
        // A point of kind None brings no range of its own, so the one that autoRange holds is used
        // again; functions without ranges stay at 1.
        range = p.kind == K::None ? DmmState.autoRange.load() : p.range;
    }
    DmmState.autoRange = range;
    Dmm_ConfigFunction(f, range);
}

// Saves the hand tune. The reading already contains the user's offset, added by
// Dmm_HandCalService, so for a gain the trimmed value is what the raw count is made to match.
// False means that no constant was computed; a point of kind None returns it without a message.
bool Dmm_CalibrateCurrentPoint() {
    double reading = 0;
    {
        const std::scoped_lock lock(DmmLock);
        reading = DmmState.reading;
        DmmState.readingF = static_cast<float>(DmmState.reading);
        DmmState.readingFahrenheitF = static_cast<float>(DmmState.readingFahrenheit);
    }
    const F f = DmmState.activeFunction;
    const CalPointInfo p = Dmm_CalPointOf(f, DmmState.calPoint);
    const std::int64_t raw = DmmState.rawCount;
    bool stored = false;
    switch (p.kind) {
    // Here the count comes as read and is signed or clipped first, whereas StorePoint gets
    // averages that have been through this.
    case K::Zero: stored = Dmm_CalComputeZero(f, p.range, SignedCounts(f, raw)); break;
    // The trimmed reading, with the range's factor and the sign of the point, becomes the gain.
    case K::Gain: stored = Dmm_CalibrateFromTrimmedReading(f, p.range, reading, raw); break;
    case K::Continuity: stored = Dmm_CalComputeContinuity(raw); break;
    case K::None: return false;
    }
    if (!stored) Msg_ShowText("No usable reading: the point keeps its constant.");
    return stored;
}

void Dmm_CalPointMenuKey(int key) {
    if (key == CalPointKey::Function) {
        // Range and point are reset as soon as the key is pressed, so closing the list without a
        // choice still leaves the point at 0.
        DmmState.selectedRange = AutoRange;
        DmmState.calPoint = 0;
        Menu_ToggleSideList(CalPointKey::Function);
        Menu_RequestSideItemRedraw(CalPointKey::Point);
    } else if (key == CalPointKey::Point) {
        Menu_ToggleSideList(CalPointKey::Point);
    }
}

// Changes only the offset; the reading follows at the next service call, which adds the whole
// offset to it. With a step of 0.01, two presses of + and one of - leave the offset 0.01 higher.
void Dmm_HandTuneKey(int key) {
    const auto step = static_cast<float>(Dmm_HandTuneStep(Hand.step));
    if (key == HandTuneKey::Plus) DmmState.handOffset += step;
    if (key == HandTuneKey::Minus) DmmState.handOffset -= step;
    if (key == HandTuneKey::SaveOffset) Dmm_CalibrateCurrentPoint();
    Menu_RequestListClose();
}

bool Dmm_HandCalStart() {
    // The order of the tests counts: OpenCalibrator stops the meter, so it is tried only when no
    // other run is active.
    if (Hand.running || CalibrationRuns() || !OpenCalibrator()) return false;
    // Emptied at each start, so that samples of a run broken off earlier do not enter the new
    // average.
    Hand.averager = {};
    Hand.running = true;
    Menu_RequestSideItemRedraw(CalibratorModeKey::SetHandCal);
    // Standby comes first, so the chip does not change function and range while the calibrator
    // still drives the previous point; the new output follows once the chip is ready.
    Dmm_CalibratorStandby(*Hand.port);
    Dmm_SetupCalPoint();
    DmmState.settleCount = 0;
    Dmm_CalOutputPoint();
    return true;
}

// The calibrator goes to standby while the port is still held, and only then is it released. A
// later start goes through OpenCalibrator again.
void Dmm_HandCalStop() {
    Hand.running = false;
    if (Hand.port) Dmm_CalibratorStandby(*Hand.port);
    Dmm_RestartMeter();
    ReleaseCalibrator();
}

void Dmm_HandCalService() {
    // The meter's thread is stopped on these pages, so the hand tune takes its readings here. The
    // lock is taken only for the addition, after Dmm_TakeReading has returned.
    if (Hand.tune) {
        Dmm_TakeReading();
        const std::scoped_lock lock(DmmLock);
        DmmState.reading += DmmState.handOffset;
        return;
    }
    if (Hand.running) Dmm_HandCalStep();
}

// One step a call: it returns at once until the averager is full, so a run spreads over many
// service calls and the keys stay alive, the one that stops it included.
void Dmm_HandCalStep() {
    const F f = DmmState.activeFunction;
    const auto read = [f] { return Dmm_IsAc(f) ? Dmm_ClippedRms(Dmm_ReadRms()) : Dmm_SignedMainCode(Dmm_ReadMain()); };
    if (!Dmm_AverageStep(Hand.averager, read)) return;
    DmmState.rawCount = Hand.averager.result;
    const CalPointInfo p = Dmm_CalPointOf(f, DmmState.calPoint);
    // If the constant cannot be computed, nothing is saved; either failure gives the message, and
    // the run ends in any case.
    if (!StorePoint(p, f, Hand.averager.result) || !Dmm_SaveCalibration())
        Msg_ShowText("The point could not be calibrated.");
    // Comes after the point has been stored, as the stop sets calPoint back to 0.
    Dmm_HandCalStop();
    RedrawKeys();
}

// Leaves the pages from any state: a tune or a run is ended first, while the port is still there
// for the standby command.
void Dmm_HandCalClose() {
    if (Hand.tune) StopTune();
    if (Hand.running) Dmm_HandCalStop();
    ReleaseCalibrator();
}

bool Dmm_HandCalRunning() { return Hand.running; }
bool Dmm_HandTuneActive() { return Hand.tune; }
int Dmm_HandTuneStepIndex() { return Hand.step; }

// True means that the key is swallowed and the user told so. During a hand run Side3 passes and
// can stop it, while Side4 is refused; during an automatic run or a check test it is the other way
// round.
bool Dmm_RefuseKeyDuringCalibration(Key key) {
    const bool autoOrCheck = CalibrationRuns();
    if (!autoOrCheck && !Hand.running) return false;
    // The run's own key: "Next" or the stop of the automatic run and the check test, "Hand" of the hand run.
    if (key == (autoOrCheck ? Key::Side4 : Key::Side3)) return false;
    Msg_Show(Message::MeasureOutOfRange);
    return true;
}

namespace {

constexpr int StepKey = 1;  // of the hand-tune run menu

// What a key of the hand-tune run menu shows: the step that + and - move the reading by.
std::string CalModeValueText(int key) {
    return key == StepKey ? std::string(StepTexts[static_cast<std::size_t>(Hand.step)]) : std::string();
}

}  // namespace

// Here step is the number of a calibration point of the active function, not a step of the hand
// tune.
void Dmm_CalDrawPointItem(const MenuCanvas& canvas, const MenuValueSpot& at, int step) {
    std::string name;
    Dmm_CalPointLabel(step, name);
    Menu_DrawValueText(canvas, at, name);
}

void Dmm_HandTuneDrawItem(const MenuCanvas& canvas, const MenuValueSpot& at, int key) {
    Menu_DrawValueText(canvas, at, CalModeValueText(key));
}

std::string Dmm_LabelWithState(std::string_view label, bool on) {
    return std::string(label).append(on ? "\nON" : "\nOFF");
}

void Dmm_RegisterHandCalMenus() {
    // Without the multimeter hardware no page or key of the hand calibration is registered.
    if (!HwPresence.multimeter) return;
    const auto [functionKey, pointKey] = PointKeys();
    const auto greyed = [] { return CalibrationRuns(); };
    const auto heldColour = [] { return std::optional(CalibrationRuns() ? DmmHeldKeyText : DmmKeyText); };
    // The page to open is decided by Hand.port, which press fills: if the calibrator cannot be
    // opened, the key leads nowhere. The UC Mode key works the same way.
    Menu_RegisterKey(SideMenu::DmmCal, DmmCalKey::HandCal,
                     {.label = "Hand Cal",
                      .labelColour = heldColour,
                      .verbatim = true,
                      .greyed = greyed,
                      .press = [] { (void)ResetAndOpenCalibrator(); },
                      .opens = [] { return Hand.port ? SideMenu::DmmHandTune : SideMenu::None; }});
    Menu_RegisterKey(SideMenu::DmmCal, DmmCalKey::CalibratorMode,
                     {.label = "UC Mode",
                      .labelColour = heldColour,
                      .verbatim = true,
                      .greyed = greyed,
                      .press = [] { (void)ResetAndOpenCalibrator(); },
                      .opens = [] { return Hand.port ? SideMenu::DmmCalibratorMode : SideMenu::None; }});
    Menu_Register(SideMenuDef{
        .id = SideMenu::DmmHandTune,
        .title = N_("Hand Tune"),
        .keys = {{
            functionKey,
            pointKey,
            {.label = [] { return Dmm_LabelWithState("Hand", Dmm_HandCalRunning()); },
             .labelColour = [] { return std::optional(Dmm_HandCalRunning() ? DmmRunningKeyText : DmmKeyText); },
             .verbatim = true,
             .press =
                 [] {
                     // One key both starts and stops the run, and all side keys are redrawn
                     // because the run also greys the function, point and back keys.
                     if (Hand.running)
                         Dmm_HandCalStop();
                     else
                         Dmm_HandCalStart();
                     RedrawKeys();
                 }},
            {},
            {.label = N_("Go Back"),
             .greyed = Dmm_HandCalRunning,
             .press =
                 [] {
                     ReleaseCalibrator();
                     (void)Dmm_SaveCalibration();
                     Hand.running = false;
                 },
             .opens = SideMenu::DmmCal},
        }},
        .back = Dmm_CalPageBack});
    Menu_Register(SideMenuDef{
        .id = SideMenu::DmmCalibratorMode,
        .title = N_("UC Mode"),
        .keys = {{
            functionKey,
            pointKey,
            {.label = "Set Dmm\nHand Cal",
             .labelColour = DmmKeyText,
             .verbatim = true,
             .press = StartTune,
             .opens = [] { return Hand.tune ? SideMenu::DmmCalibratorRun : SideMenu::None; }},
            {.label = "Load Dmm Cal", .labelColour = DmmKeyText, .verbatim = true, .press = Dmm_LoadCalibration},
            {.label = "UC Mode Exit",
             .labelColour = DmmKeyText,
             .verbatim = true,
             .press = ReleaseCalibrator,
             .opens = SideMenu::DmmCal},
        }},
        .back = Dmm_CalPageBack});
    // Reached only with tune set. Its exit key ends the tune and returns to the UC Mode page,
    // where another point can be chosen.
    Menu_Register(
        SideMenuDef{.id = SideMenu::DmmCalibratorRun,
                    .title = N_("UC Mode"),
                    .keys = {{
                        {.label = N_("Step"),
                         .value = [] { return CalModeValueText(StepKey); },
                         .drawValue = Menu_ItemValuePainter(Dmm_HandTuneDrawItem, StepKey),
                         .list = {.count = HandTuneSteps,
                                  .index = [] { return Hand.step; },
                                  .text = CalStepText,
                                  .choose = [](int row) { Hand.step = row; },
                                  .drawText = Dmm_HandTuneDrawStepEntry}},
                        {.label = "+", .press = [] { Dmm_HandTuneKey(HandTuneKey::Plus); }},
                        {.label = "-", .press = [] { Dmm_HandTuneKey(HandTuneKey::Minus); }},
                        {.label = N_("Save Offset"), .press = [] { Dmm_HandTuneKey(HandTuneKey::SaveOffset); }},
                        {.label = N_("HandTune\nExit"), .press = StopTune, .opens = SideMenu::DmmCalibratorMode},
                    }},
                    .back = Dmm_CalPageBack});
}
