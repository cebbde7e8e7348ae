// The course viewer's menus: the bottom menu of the viewer and its side pages.
#include <algorithm>
#include <string>

#include "base/text.h"
#include "scope/apps/course/course_viewer.h"
#include "scope/core/key_state.h"
#include "scope/display/redraw.h"
#include "scope/storage/files/drives.h"
#include "scope/ui/gui.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"

namespace {

// The course menu's bottom keys, from the left, and the practice menu's screenshot key.
constexpr int CourseKey = 2, HomeKey = 3, PracticeKey = 4, DisplayKey = 6;
constexpr int ScreenshotKey = 1;

bool NoBookshelf() { return CourseMenu.bookshelf.empty(); }
// Home leads nowhere without a bookshelf, or from the home page itself.
bool HomeLeadsNowhere() { return NoBookshelf() || Course_IsAtHome(); }

void RedrawKeys() {
    for (const int key : {CourseKey, HomeKey, PracticeKey, DisplayKey}) Menu_RequestBottomItemRedraw(key);
    for (int key = 1; key <= 4; ++key) Menu_RequestSideItemRedraw(key);
}

void GoTop() {
    Course_Navigate(CourseAction::Top, 0);
    Menu_RequestBottomItemRedraw(HomeKey);
}

// The scope in place of the page, and back.
void ToggleHidden() {
    CourseMenu.hidden = !CourseMenu.hidden;
    CourseMenu.shown = !CourseMenu.hidden && CourseMenu.on;
    if (CourseMenu.hidden)
        Course_RestoreDisplay();
    else if (CourseMenu.on)
        Course_EnterViewerDisplay();
    Menu_RequestBottomItemRedraw(HomeKey);
    Menu_RequestBottomItemRedraw(DisplayKey);
}

void ToggleViewer() {
    CourseMenu.on = !CourseMenu.on;
    if (!CourseMenu.on) {
        CourseMenu.shown = false;
        Course_RestoreDisplay();
    } else if (!CourseMenu.hidden) {
        CourseMenu.shown = true;
        Course_EnterViewerDisplay();
    }
    RedrawKeys();
}

void Leave() {
    Course_LoadBookshelf(0, CourseMenu.bookshelf);
    CourseMenu.shown = false;
    CourseMenu.on = false;
    CourseMenu.hidden = false;
    Course_RestoreDisplay();
    MenuState.applicationKeyMenu = BottomMenu::Applications;
    Menu_OpenAppMenu(BottomMenu::Applications);
}

// The launcher opens the menu: the bookshelf opened last, or the sample one.
void Opened() {
    if (CourseMenu.shown) return;
    const std::string folder = NoBookshelf() ? std::string(SampleBookshelf) : CourseMenu.bookshelf;
    if (Course_Open(folder) != 0) Msg_Show(Message::SelectionNotAvailable);
}

void OpenFileManagerFolder() {
    if (Course_Open(FmCurrentFolder.path()) != 0) Msg_Show(Message::SelectionNotAvailable);
    RedrawKeys();
}

void Scroll(int steps) {
    if (Course_IsOpen()) Course_Navigate(CourseAction::ScrollInSideMenu, steps);
}

bool InSideMenu() { return MenuState.side != SideMenu::None; }

// The file list and the keypad keep the knob and the Select key for themselves.
bool FileMenuOpen() { return MenuState.side == SideMenu::FileUtilities || MenuState.side == SideMenu::FileKeypad; }

// On the practice page the knob picks the screenshot place and leaves the course where it is.
bool PicksScreenshot() { return MenuState.side == SideMenu::CoursePractice && Menu_KnobKey() == ScreenshotKey; }

void Knob(int count) {
    if (!CourseMenu.shown || PicksScreenshot() || FileMenuOpen()) return;
    Course_RestartBarCountdown();
    Course_Navigate(InSideMenu() ? CourseAction::ScrollInSideMenu : CourseAction::ScrollInBottomMenu, -count);
}

// Select steps into the chosen node of the open course. The side menu's own Select action follows.
void Select() {
    if (FileMenuOpen()) return;
    if (Course_IsOpen()) Course_Navigate(CourseAction::StepIn, 0);
}

// ---- Practice: the course's screenshot places, one of which the next quick save fills.

bool NoScreenshots() { return CourseMenu.screenshotCount < 1; }

// The practice page asks the course how many places it has.
void CountScreenshots() {
    int count = 0;
    GetSTInfo(ScreenshotQuery::First, 0, count);
    CourseMenu.screenshotCount = count;
    if (CourseMenu.selectedScreenshot > count) CourseMenu.selectedScreenshot = static_cast<std::uint8_t>(count);
    if (CourseMenu.selectedScreenshot < 1) CourseMenu.selectedScreenshot = 1;
}

void StepPractice(int count) {
    if (NoScreenshots()) return;
    // One place a knob event, however fast the knob turns; as with every value of a knob, a positive count lowers it.
    const int next = std::clamp(CourseMenu.selectedScreenshot - Key_LimitCount(count), 1, CourseMenu.screenshotCount);
    CourseMenu.selectedScreenshot = static_cast<std::uint8_t>(next);
    Menu_RequestSideItemRedraw(ScreenshotKey);
}

std::string PracticeText() { return Format("%d/%d", CourseMenu.selectedScreenshot, CourseMenu.screenshotCount); }

MenuItemRecord StepOutKey() {
    return {.label = N_("Back"),
            .greyed = [] { return !CourseMenu.on || CourseMenu.hidden; },
            .press = [] { Course_Navigate(CourseAction::StepOut, 0); }};
}
MenuItemRecord PageKey(const char* label, int steps) {
    return {.label = label,
            .greyed = [] { return !CourseMenu.on || CourseMenu.hidden; },
            .press = [steps] { Scroll(steps); }};
}

// The first key shows the bookshelf's picture over its name, where the bookshelf has one.
void DrawCourseImage(const MenuCanvas& key) {
    constexpr GrBox ImageBox{25, 7, 60, 45};
    const std::string path = std::string(SampleBookshelf) + "/eCourse.bmp";
    GrDrawImageFromFile(key.drawable, Gui_GcImage, key.x + ImageBox.x, key.y + ImageBox.y, ImageBox.width,
                        ImageBox.height, path);
}

}  // namespace

void Course_RegisterMenus() {
    Menu_Register(BottomMenuDef{.id = BottomMenu::Course,
                                .keys = {{
                                    {.label = N_("eCourse"), .draw = DrawCourseImage},
                                    {.label = N_("Course"), .opens = SideMenu::Course},
                                    {.label = N_("Home"), .greyed = HomeLeadsNowhere, .press = GoTop},
                                    {.label = N_("Practice"),
                                     .greyed = NoBookshelf,
                                     .press = CountScreenshots,
                                     .opens = SideMenu::CoursePractice,
                                     .knobKey = 1},
                                    {},
                                    {.label = N_("Display"),
                                     .choices = N_("Course|Scope"),
                                     .choice = [] { return CourseMenu.hidden ? 1 : 0; },
                                     .greyed = NoBookshelf,
                                     .press = ToggleHidden},
                                    {.label = N_("Return"), .press = Leave},
                                }},
                                .knob = Knob,
                                .select = Select,
                                .selectGoesOn = true,
                                // Every opening starts afresh: no key highlighted, no side menu, no list.
                                .enter =
                                    [] {
                                        BottomMenuState& state = MenuKeyState[BottomMenu::Course];
                                        state = {.knobKey = state.knobKey};
                                    },
                                .opened = Opened});
    Menu_Register(SideMenuDef{.id = SideMenu::Course,
                              .title = N_("eCourse"),
                              .keys = {{
                                  {.label = N_("Course"),
                                   .choices = N_("Off|On"),
                                   .choice = [] { return CourseMenu.on ? 1 : 0; },
                                   .greyed = NoBookshelf,
                                   .press = ToggleViewer},
                                  StepOutKey(),
                                  PageKey(N_("Page Up"), -CoursePageStep),
                                  PageKey(N_("Page Down"), CoursePageStep),
                                  {.label = N_("Import"), .opens = SideMenu::CourseImport},
                              }}});
    Menu_Register(SideMenuDef{
        .id = SideMenu::CoursePractice,
        .title = N_("Practice Setup"),
        .keys = {{
            {.label = N_("Screenshot"), .value = PracticeText, .greyed = NoScreenshots, .knob = StepPractice},
            {},
            {},
            {.label = N_("Preview"),
             .greyed = [] { return NoScreenshots() || CourseMenu.hidden; },
             .opens = SideMenu::CoursePreview},
            {.label = N_("Export"), .greyed = NoScreenshots, .opens = SideMenu::CourseExport},
        }}});
    Menu_Register(SideMenuDef{.id = SideMenu::CoursePreview,
                              .title = N_("Preview"),
                              .keys = {{
                                  {},
                                  StepOutKey(),
                                  PageKey(N_("Page Up"), -CoursePageStep),
                                  PageKey(N_("Page Down"), CoursePageStep),
                                  GoBackKey([] { return SideMenu::CoursePractice; }),
                              }}});
    Menu_Register(SideMenuDef{.id = SideMenu::CourseExport,
                              .title = N_("Export"),
                              .keys = {{
                                  {},
                                  {},
                                  {},
                                  {},
                                  GoBackKey([] { return SideMenu::CoursePractice; }),
                              }}});
    Menu_Register(SideMenuDef{.id = SideMenu::CourseImport,
                              .title = N_("Import"),
                              .keys = {{
                                  {.label = N_("Open Folder"), .press = OpenFileManagerFolder},
                                  {},
                                  {},
                                  {},
                                  GoBackKey([] { return SideMenu::Course; }),
                              }}});
}
