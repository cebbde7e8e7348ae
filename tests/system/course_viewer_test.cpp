// The course viewer on the running instrument: the sample bookshelf from the launcher, a course page scrolled with the
// knob, and a quick save that becomes the course's screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "system/instrument.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int PageRows = 400;  // of the page above the bottom menu

// The vertical distance by which `after` shows the page of `before` moved up, or -1.
int ShiftUp(const Picture& before, const Picture& after) {
    for (int shift = 0; shift < 100; ++shift) {
        bool same = true;
        for (int y = 10; y + shift < PageRows && same; y += 3)
            for (int x = 0; x < 600 && same; x += 5) same = before.at(x, y + shift) == after.at(x, y);
        if (same) return shift;
    }
    return -1;
}

// The launcher's list, with the course viewer picked by the knob.
testing::AssertionResult PickTheCourseViewer(Instrument& scope) {
    scope.texts();
    scope.press("app bmenu1");
    if (!scope.shows("- 1/1 -")) return testing::AssertionFailure() << "no application list";
    const bool picked = Eventually([&] {
        scope.turn("variable", -1);
        return scope.shows("Course Viewer:", 1s);
    });
    return picked ? testing::AssertionSuccess() : testing::AssertionFailure() << "the course viewer is not picked";
}

// Home is greyed on the bookshelf's home page, where it would lead nowhere, and live one level down.
TEST(CourseViewer, HomeIsGreyedOnTheHomePageOnly) {
    Instrument scope;
    ASSERT_TRUE(PickTheCourseViewer(scope));
    // The label's colour, as the 16-bit screen shows it: light grey on a live key, dark grey on a greyed one.
    const Rgb live{206, 207, 206}, greyed{74, 77, 74};
    const auto homeLabelIn = [&](Rgb colour) {
        const Picture label = scope.screenshot().crop(255, 440, 80, 20);
        return std::ranges::find(label.pixels, colour) != label.pixels.end();
    };
    const auto homeGreyed = [&] { return homeLabelIn(greyed) && !homeLabelIn(live); };
    scope.press("select select");
    ASSERT_TRUE(scope.shows("Getting started"));
    EXPECT_TRUE(Eventually(homeGreyed));
    scope.press("select");
    ASSERT_TRUE(scope.shows("Probes and time base"));
    EXPECT_TRUE(Eventually([&] { return homeLabelIn(live); }));
    scope.press("bmenu3");
    EXPECT_TRUE(scope.shows("Getting started"));
    EXPECT_TRUE(Eventually(homeGreyed));
}

TEST(CourseViewer, ScrollsASampleCourseFivePixelsAStepAndKeepsAQuickSaveAsItsScreenshot) {
    Instrument scope;
    ASSERT_TRUE(PickTheCourseViewer(scope));
    scope.press("select select");
    ASSERT_TRUE(scope.shows("Getting started"));  // the shelf, and the book beside it
    // Shelf, book, course: the course's page.
    scope.press("select");
    ASSERT_TRUE(scope.shows("Probes and time base"));
    scope.press("select select");
    const Rgb paper{255, 255, 255};  // the page, where the grid is dark
    ASSERT_TRUE(Eventually([&] { return scope.screenshot().at(700, 200) == paper; }));
    // Step after step, downwards.
    for (int step = 0; step < 3; ++step) {
        const Picture before = scope.screenshot();
        scope.turn("variable", 1);
        ASSERT_TRUE(Eventually([&] { return scope.screenshot() != before; }));
        EXPECT_EQ(ShiftUp(before, scope.screenshot()), 5) << step;
    }

    // The scope in place of the page; a quick save there is the course's first screenshot.
    const std::string shot = scope.path("/home/dso/eCourse/bookshelf/1/01-probe/assets/screenshot-1");
    EXPECT_FALSE(fs::exists(shot));
    scope.press("bmenu6 hardcopy");
    EXPECT_TRUE(Eventually([&] { return fs::exists(shot) && fs::file_size(shot) > 0; }));
    EXPECT_FALSE(fs::exists(scope.path("/home/dso/Disk/DS0001.PNG")));

    // The practice page picks the place that the next quick save fills, among the course's places.
    scope.texts();
    scope.press("bmenu4");
    ASSERT_TRUE(scope.shows("Practice Setup"));
    EXPECT_TRUE(scope.shows("1/"));
    scope.turn("variable", 1);  // on, as every value of the knob rises
    EXPECT_TRUE(scope.shows("2/2"));
    scope.turn("variable", 1);  // and stops at the last place
    EXPECT_TRUE(scope.shows("2/2"));
    const std::string second = scope.path("/home/dso/eCourse/bookshelf/1/01-probe/assets/screenshot-2");
    scope.press("hardcopy");
    EXPECT_TRUE(Eventually([&] { return fs::exists(second) && fs::file_size(second) > 0; }));
}

}  // namespace
