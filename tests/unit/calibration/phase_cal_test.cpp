#include "scope/calibration/phase_cal.h"

#include <gtest/gtest.h>

#include <vector>

#include "scope/acq/cal_capture.h"
#include "scope/calibration/cal_steps.h"

namespace {

struct Clean {
    int first, last;  // the phases at which the sweep stays clean
};

PhaseSearch SearchOver(std::vector<Clean> clean) {
    return Cal_SearchPhaseWindow([&](int phase, bool) {
        for (const Clean& range : clean)
            if (phase >= range.first && phase <= range.last) return true;
        return false;
    });
}

struct WindowCase {
    const char* name;
    std::vector<Clean> clean;
    int result, phase;
};

// The window closes once it is more than six phases wide, and its middle is taken.
TEST(PhaseSearch, TakesTheMiddleOfTheFirstWideEnoughWindow) {
    const WindowCase cases[] = {
        {"clean 40 to 60: the window closes at 47", {{40, 60}}, PhaseResult::Pass, 43},
        {"clean from 0", {{0, 200}}, PhaseResult::Pass, 3},
        {"a window of three is passed over", {{10, 12}, {50, 70}}, PhaseResult::Pass, 53},
        {"a window that reaches the last phase ends there", {{195, 200}}, PhaseResult::Pass, 198},
        {"no clean phase", {}, PhaseResult::NoCleanPhase, 0},
        {"only a narrow window", {{0, 3}}, PhaseResult::NoCleanPhase, 0},
        {"only the last phase", {{200, 200}}, PhaseResult::WindowAtEnd, 0},
    };
    for (const WindowCase& c : cases) {
        const PhaseSearch found = SearchOver(c.clean);
        EXPECT_EQ(found.result, c.result) << c.name;
        if (c.result == PhaseResult::Pass) {
            EXPECT_EQ(found.phase, c.phase) << c.name;
        }
    }
}

// The coarse scan steps by five up to its first clean phase; the fine search then sweeps around it, without that phase.
TEST(PhaseSearch, SweepsCoarselyThenAroundTheFirstCleanPhase) {
    std::vector<int> coarse, fine;
    Cal_SearchPhaseWindow([&](int phase, bool isFine) {
        (isFine ? fine : coarse).push_back(phase);
        return phase >= 40 && phase <= 60;
    });
    EXPECT_EQ(coarse, (std::vector<int>{0, 5, 10, 15, 20, 25, 30, 35, 40}));
    EXPECT_EQ(fine, (std::vector<int>{36, 37, 38, 39, 41, 42, 43, 44, 45, 46, 47}));
}

// The scan's last steps land on 200, whatever the step.
TEST(PhaseSearch, CoarseScanEndsOnTheLastPhase) {
    std::vector<int> coarse;
    Cal_SearchPhaseWindow([&](int phase, bool isFine) {
        if (!isFine) coarse.push_back(phase);
        return false;
    });
    ASSERT_GE(coarse.size(), 2u);
    EXPECT_EQ(coarse.back(), 200);
    EXPECT_EQ(coarse[coarse.size() - 2], 195);
}

}  // namespace

// A frame's extremes read relative to the centre while on the screen; one past its edge reads as clipped, even the
// last code of the converter.
TEST(PhaseFrame, ExtremesBeyondTheScreenReadAsClipped) {
    struct Case {
        int lowest, highest, readLowest, readHighest;
    };
    for (const Case& c :
         {Case{8, 248, -120, 120}, Case{7, 249, -127, 127}, Case{0, 255, -127, 127}, Case{126, 131, -2, 3}}) {
        const int slot = Cal_GetMeasureSlot(0);
        CalChannelLowest[static_cast<std::size_t>(slot)] = c.lowest;
        CalChannelHighest[static_cast<std::size_t>(slot)] = c.highest;
        const PhasePair pair = Cal_ReadPhasePair(0);
        EXPECT_EQ(pair.lowest, c.readLowest) << c.lowest;
        EXPECT_EQ(pair.highest, c.readHighest) << c.highest;
    }
}
