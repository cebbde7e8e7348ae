// The pure parts of the dialogues with the bench instruments: identities, replies and the search of a CAL level.
#include <gtest/gtest.h>

#include "scope/calibration/cal_output.h"
#include "scope/calibration/cal_steps.h"
#include "scope/calibration/serial_port.h"

namespace {

TEST(CalDialogue, TheMeterIsTheFirstKnownModelItsIdentityNames) {
    // The first identity fits both the T703 entry, 0, and the family entry, 4, so the narrower one
    // has to win.
    EXPECT_EQ(Cal_MeterModel("ZML,T703,MTR0001,1.02"), 0) << "T703 comes before the family";
    EXPECT_EQ(Cal_MeterModel("ZML,X100"), 4);
    EXPECT_EQ(Cal_MeterModel("Other,DMM"), std::nullopt);
}

TEST(CalDialogue, AnOverRangeReplyReadsAsTheLevelsOverRangeValue) {
    EXPECT_EQ(Cal_ParseMeterReading("+ -OL- \n", 0.5f), 0.5f);
    EXPECT_EQ(Cal_ParseMeterReading("- -OL- \n", 5.0f), -5.0f);
    EXPECT_FLOAT_EQ(Cal_ParseMeterReading("+0.299871\n", 0.5f).value(), 0.299871f);
    EXPECT_EQ(Cal_ParseMeterReading("garbage\n", 0.5f), std::nullopt);
}

// Level 6 is 300 mV, on the DAC's coarse range of about 10900 codes a volt.
TEST(CalDialogue, TheLevelSearchBisectsThenTakesTheSecantThenSteps) {
    constexpr int Level = 6;
    LevelSearch search{.code = 3318, .high = 3318 + 2000, .low = 3318 - 2000};
    ASSERT_TRUE(Cal_NextLevelCode(search, Level, 0.2995f));
    EXPECT_EQ(search.low, 3318) << "low: the first reading bisects upward";

    search.code = 4318;
    // From 0.2995 V at 3318 to 0.3929 V at 4318 is 93.4 uV a code, so the missing 0.5 mV is about
    // 5.4 codes, which gives 3323.
    ASSERT_TRUE(Cal_NextLevelCode(search, Level, 0.3929f));
    EXPECT_NEAR(search.code, 3323, 1) << "the secant through both readings";
    EXPECT_EQ(search.high - search.low, 200);

    // Set by hand because the check above allows one code either way, while the next expectations
    // are exact.
    search.code = 3323;
    ASSERT_TRUE(Cal_NextLevelCode(search, Level, 0.3010f));
    EXPECT_EQ(search.code, 3312) << "then the slope: 1 mV too high is 10.9 codes";
    // 0.2 mV too high is about 2.2 codes, so the level moves from 3312 to 3311, read here as the
    // rounded middle of the window.
    ASSERT_TRUE(Cal_NextLevelCode(search, Level, 0.3002f));
    EXPECT_EQ((search.high + search.low + 1) >> 1, 3311) << "under 5 codes: one step";
    EXPECT_FALSE(Cal_NextLevelCode(search, Level, 0.30002f)) << "within 50 uV";
}

// With no difference between the readings the secant would divide by zero, so the search falls
// back on the nominal slope.
TEST(CalDialogue, TwoEqualReadingsGiveNoSecantButAStepOfTheSlope) {
    LevelSearch search{.code = 3318, .high = 5318, .low = 1318};
    ASSERT_TRUE(Cal_NextLevelCode(search, 6, 0.2900f));
    search.code = 4318;
    ASSERT_TRUE(Cal_NextLevelCode(search, 6, 0.2900f));
    EXPECT_EQ(search.code, 4318 + 109) << "0.01 V below, at 10900 codes a volt";
}

TEST(CalDialogue, AGeneratorOfNoKnownModelGetsTheLowerCaseCommands) {
    // The recognised model outlives a call, so the unknown identity has to start from none.
    Cal_GenModelReset();
    Cal_GenModelFromIdn("Acme,FG-1,0001,1.0");
    Cal_GenCommandSet();
    EXPECT_EQ(CalGenCommands.function, "func:wav");
    EXPECT_EQ(CalGenCommands.ramp, "2");
    EXPECT_EQ(CalGenCommands.output, " ") << "no output command";

    Cal_GenModelFromIdn("Tolva-C5");
    Cal_GenCommandSet();
    EXPECT_EQ(CalGenCommands.function, "SOUR1:FUNC");
    EXPECT_EQ(CalGenCommands.outputReply, "1");
}

TEST(CalDialogue, ThePortSettingsAreRawWithAHalfSecondTimeout) {
    // The arguments after the speed are 7 data bits, parity 1, which is odd, and 2 stop bits.
    // VTIME counts tenths of a second, so 5 is the half second.
    const termios settings = Cal_SerialMakeTermios(B9600, 7, 1, 2);
    EXPECT_EQ(settings.c_cflag, B9600 | CS7 | CSTOPB | PARENB | PARODD | CREAD | CLOCAL);
    EXPECT_EQ(settings.c_iflag, tcflag_t{IGNPAR});
    EXPECT_EQ(settings.c_lflag, 0u);
    EXPECT_EQ(settings.c_cc[VTIME], 5);
    // A data size that termios has no flag for falls back to 8 bits.
    EXPECT_EQ(Cal_SerialMakeTermios(B9600, 9, 0, 1).c_cflag & CSIZE, tcflag_t{CS8});
}

}  // namespace
