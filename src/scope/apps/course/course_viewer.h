// The course viewer: a bookshelf of teaching courses, browsed as a grid of thumbnails, and a course's page, one tall
// image scrolled with the knob, with the user's own screenshots drawn into its places.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scope/seams/course_hooks.h"

// Movements of the viewer.
enum class CourseAction : int {
    Redraw = 0,
    StepIn = 1,
    Top = 2,
    StepOut = 3,
    RedrawWithoutBar = 4,
    ScrollInSideMenu = 5,
    ScrollInBottomMenu = 6,
    ScrollFree = 7,
    FreePageImages = 8,
};

struct CourseMenuRecord {
    bool on = false;
    bool hidden = false;  // the scope is shown instead of the page
    bool shown = false;
    std::uint8_t selectedScreenshot = 1;  // from 1
    std::int32_t screenshotCount = 5;
    std::string bookshelf;  // the open bookshelf's folder
};
inline CourseMenuRecord CourseMenu;

// Steps of a page of the grid (side keys 3 and 4), and pixels of one knob step in a page.
inline constexpr int CoursePageStep = 42;
inline constexpr int CourseScrollPixels = 5;

int Course_Open(std::string_view folder);
int Course_LoadBookshelf(int load, std::string_view folder);
void Course_ShowWindow(bool show, std::string_view folder);
int Course_Navigate(CourseAction action, int steps);

// The path of a screenshot of the current course and the course's screenshot count: kind 20 asks the first, 21 the
// one before `number`. Nothing without a document, or beyond the count.
enum class ScreenshotQuery { First = 20, BeforeNumber = 21 };
std::optional<std::string> GetSTInfo(ScreenshotQuery kind, int number, int& count);

// The browse document built from a bookshelf: pure, for the viewer and for tests. Empty when the tree is unreadable.
std::string FormatJsonForBrowse(std::string_view bookshelfTree, std::string_view folder);

// The page view's line offset, pixels from the top of the page; -1 outside a page.
int Course_LineOffset();
// The viewer stands at the bookshelf's top level (its home page), with no course page open.
bool Course_IsAtHome();
void Course_RegisterMenus();
// The scroll bar stays for two seconds after the last knob step.
void Course_RestartBarCountdown();
// The viewer's display state, entered and left by the menus.
void Course_EnterViewerDisplay();
void Course_RestoreDisplay();
// The bookshelf that the launcher opens when none has been opened.
inline constexpr std::string_view SampleBookshelf = "/home/dso/eCourse";
