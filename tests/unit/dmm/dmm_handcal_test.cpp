#include "scope/dmm/dmm_handcal.h"

#include <gtest/gtest.h>

#include "platform/board/meter.h"
#include "scope/display/redraw.h"
#include "scope/dmm/dmm_calibration.h"
#include "scope/dmm/dmm_calscreen.h"
#include "scope/dmm/dmm_measure.h"
#include "scope/dmm/dmm_state.h"
#include "scope/hw/presence.h"
#include "scope/ui/key_face.h"
#include "scope/ui/key_places.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_tables.h"
#include "sim/board.h"
#include "unit/temporary_root.h"

namespace {

using F = DmmFunction;
using platform::meter::CodeSpan;

struct PointCase {
    F function;
    int point;
    const char* label;
    int range;
    std::vector<std::string> commands;
    CalPointKind kind;
};

TEST(DmmCalPoints, LabelsRangesAndOutputsFollowTheFunctionsLists) {
    const PointCase cases[] = {
        {F::DcV, 5, "-5 V", 1, {"OUT 0HZ\n", "OUT -4.8V\n"}, CalPointKind::Gain},
        {F::DcV, 3, "1000 zero V", 4, {"OUT 0HZ\n", "OUT 0V\n"}, CalPointKind::Zero},
        {F::DcV, 10, "1000 V", 4, {"OUT 0HZ\n", "OUT 960V\n"}, CalPointKind::Gain},
        {F::AcV, 4, "50 V", 2, {"OUT 48V\n", "OUT 600HZ\n"}, CalPointKind::Gain},
        {F::AcMa, 1, "500 zero mA", 2, {"OUT 0HZ\n", "OUT 0A\n"}, CalPointKind::Zero},
        {F::DcMv, 5, "-500 mV", 2, {"OUT 0HZ\n", "OUT -480mV\n"}, CalPointKind::Gain},
        {F::DcA, 2, "-10 A", 1, {"OUT 0HZ\n", "OUT -4.8A\n"}, CalPointKind::Gain},
        {F::Ohm, 3, "50k zero \u03a9", 4, {"OUT 0HZ\n", "OUT 0OHM\n"}, CalPointKind::Zero},
        {F::Ohm, 10, "50k \u03a9", 4, {"OUT 0HZ\n", "OUT 48KOHM\n"}, CalPointKind::Gain},
        {F::Continuity, 0, "", 1, {"OUT 16OHM\n"}, CalPointKind::Continuity},
    };
    for (const PointCase& c : cases) {
        const CalPointInfo p = Dmm_CalPointOf(c.function, c.point);
        EXPECT_EQ(p.label, c.label) << int(c.function) << " " << c.point;
        EXPECT_EQ(p.range, c.range) << p.label;
        EXPECT_EQ(p.commands, c.commands) << p.label;
        EXPECT_EQ(p.kind, c.kind) << p.label;
    }
    // Past the list there is no point, and the label stays as it was.
    EXPECT_EQ(Dmm_CalPointOf(F::DcV, 12).kind, CalPointKind::None);
    EXPECT_TRUE(Dmm_CalPointOf(F::DcV, 12).commands.empty());
    DmmState.activeFunction = F::DcV;
    std::string text = "kept";
    Dmm_CalPointLabel(12, text);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(Dmm_CalPointCount(), 12);
    DmmState.activeFunction = F::Ohm;
    EXPECT_EQ(Dmm_CalPointCount(), 14);
    DmmState.activeFunction = F::Diode;
    EXPECT_EQ(Dmm_CalPointCount(), 0);
}

void SetReading(double reading, std::int64_t raw) {
    const std::scoped_lock lock(DmmLock);
    DmmState.reading = reading;
    DmmState.rawCount = raw;
}

// The trimmed reading at the negative 5 V point becomes the gain of that pair, so the same code then reads it.
TEST(DmmCalPoints, CalibratingAValuePointStoresTheGainOfItsSlot) {
    DmmCalibration = {};
    DmmState.activeFunction = F::DcV;
    DmmState.calPoint = 5;
    const std::int64_t raw = -1'000'000 + CodeSpan;
    SetReading(-4.81, raw);
    ASSERT_TRUE(Dmm_CalibrateCurrentPoint());
    EXPECT_NE(DmmCalibration.slots[dmmslot::DcVGainNegative], 0);
    EXPECT_EQ(DmmCalibration.slots[dmmslot::DcVGainPositive], 0);
    const double next = Dmm_ScaleDc(Dmm_DcConstants(F::DcV, 1), raw) * Dmm_RangeMultiplier(F::DcV, 1);
    EXPECT_NEAR(next, -4.81, 1e-5);

    // The 50 kohm point stores its gain into the range's slot.
    DmmState.activeFunction = F::Ohm;
    DmmState.calPoint = 10;
    SetReading(48'000, 1'000'000);
    ASSERT_TRUE(Dmm_CalibrateCurrentPoint());
    EXPECT_NE(DmmCalibration.slots[dmmslot::OhmGain + 3], 0);

    // A raw count of 0 gives no gain: nothing is stored.
    const DmmCalibrationRecord before = DmmCalibration;
    DmmState.activeFunction = F::DcV;
    DmmState.calPoint = 4;
    SetReading(4.8, 0);
    EXPECT_FALSE(Dmm_CalibrateCurrentPoint());
    EXPECT_EQ(DmmCalibration.slots, before.slots);
}

TEST(DmmCalPoints, ZeroPointStoresTheSignedZeroPair) {
    DmmCalibration = {};
    DmmState.activeFunction = F::DcV;
    DmmState.calPoint = 1;
    SetReading(0, 120);
    ASSERT_TRUE(Dmm_CalibrateCurrentPoint());
    const DcConstants slots = Dmm_DcConstants(F::DcV, 2);
    EXPECT_EQ(DmmCalibration.slots[slots.zeroPositive], -120);
    EXPECT_EQ(DmmCalibration.slots[slots.zeroNegative], 120);
}

// The point key of the hand calibration and of the calibrator's page shows the point's name alone, as a value on the
// upper half of the key.
TEST(DmmHandTuneKeys, ThePointKeyShowsOnlyThePointsName) {
    HwPresence.multimeter = true;
    Menu_RegisterAll();
    DmmState.activeFunction = F::DcV;
    DmmState.calPoint = 5;
    for (const SideMenu menu : {SideMenu::DmmHandTune, SideMenu::DmmCalibratorMode}) {
        const KeyFace face = Menu_SideFaceOf(Menu_Definition(menu), 2, false);
        EXPECT_EQ(face.value, "-5 V");
        EXPECT_TRUE(face.label.empty());
        const FaceLayout layout = Menu_LayOutFace(face, 126, 75);
        ASSERT_EQ(layout.texts.size(), 1U);
        EXPECT_TRUE(layout.texts[0].isValue);
        EXPECT_EQ(layout.texts[0].middle, 41 - LineRise);
    }
    HwPresence.multimeter = false;
}

TEST(DmmHandTuneKeys, StepsMoveTheOffsetAndOtherKeysLeaveIt) {
    DmmState.handOffset = 0;
    Dmm_HandTuneKey(HandTuneKey::Plus);  // the first step is 0.0001
    EXPECT_FLOAT_EQ(DmmState.handOffset, 0.0001F);
    Dmm_HandTuneKey(HandTuneKey::Minus);
    Dmm_HandTuneKey(HandTuneKey::Minus);
    EXPECT_FLOAT_EQ(DmmState.handOffset, -0.0001F);
    Dmm_HandTuneKey(HandTuneKey::Step);
    Dmm_HandTuneKey(HandTuneKey::Exit);
    EXPECT_FLOAT_EQ(DmmState.handOffset, -0.0001F);
}

// Go Back on a calibration page asks the calibration screen for its repaint at the next refresh, however recently it
// was painted, and the meter's panel for its erase.
TEST(DmmHandTuneKeys, GoBackOnACalibrationPageAsksForTheScreensRepaint) {
    HwPresence.multimeter = true;
    Menu_RegisterAll();
    for (const SideMenu menu :
         {SideMenu::DmmCal, SideMenu::DmmHandTune, SideMenu::DmmCalibratorMode, SideMenu::DmmCalibratorRun}) {
        DmmState.requests.clear(DmmRequest::RepaintCalPage);
        AppPanelEraseFlags.clear(AppPanel::Multimeter);
        MenuState.side = menu;
        Menu_GoBack();
        EXPECT_TRUE(DmmState.requests.test(DmmRequest::RepaintCalPage)) << int(menu);
        EXPECT_TRUE(AppPanelEraseFlags.test(AppPanel::Multimeter)) << int(menu);
    }
    // The screen is not shown: its refresh closes it and leaves the request for when it is.
    DmmState.calScreen = false;
    Dmm_CalWindowRefresh();
    EXPECT_TRUE(DmmState.requests.test(DmmRequest::RepaintCalPage));
    Menu_CancelRequests();
    MenuCloseRequests.clear();
    MenuState = {};
    AppPanelEraseFlags.clear();
    HwPresence.multimeter = false;
}

// The utility menu opening on a calibration page shows its screen again: drawn anew when it was gone, repainted when
// it stayed. On another page the screen is left as it is.
TEST(DmmHandTuneKeys, TheUtilityMenuOpeningOnACalibrationPageShowsItsScreen) {
    static sim::Board board{4};  // it outlives the test, since the board stays installed
    const TemporaryRoot root;    // where the pass marker is looked for
    platform::InstallBoard(board);
    HwPresence.multimeter = true;
    Menu_RegisterAll();
    struct Case {
        SideMenu remembered;
        bool shownBefore;
        bool shownAfter;
        DmmRequest request;  // raised by the opening
    };
    for (const Case c : {Case{SideMenu::DmmCal, false, true, DmmRequest::Paint},
                         {SideMenu::DmmCalibratorRun, true, true, DmmRequest::RepaintCalPage},
                         {SideMenu::SystemPage5, false, false, DmmRequest{}}}) {
        MenuState = {};
        MenuKeyState[BottomMenu::Utility] = {.selectedKey = 2, .side = c.remembered};
        DmmState.calScreen = c.shownBefore;
        DmmState.requests.clear();
        Menu_Open(BottomMenu::Utility);
        EXPECT_EQ(DmmState.calScreen, c.shownAfter) << int(c.remembered);
        EXPECT_EQ(DmmState.requests.test(DmmRequest::Paint | DmmRequest::RepaintCalPage), c.request != DmmRequest{})
            << int(c.remembered);
        if (c.request != DmmRequest{}) {
            EXPECT_TRUE(DmmState.requests.test(c.request)) << int(c.remembered);
        }
    }
    DmmState.calScreen = false;
    DmmState.requests.clear();
    MenuKeyState[BottomMenu::Utility] = {};
    Menu_CancelRequests();
    MenuState = {};
    HwPresence.multimeter = false;
}

}  // namespace
