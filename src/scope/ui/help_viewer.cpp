#include "scope/ui/help_viewer.h"

#include <array>

#include "scope/core/system_settings.h"
#include "scope/display/redraw.h"
#include "scope/ui/backed_window.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/help_topics.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_tables.h"
#include "scope/ui/message_box.h"
#include "scope/ui/screen_redraw.h"

namespace {

constexpr int HomeKey = 1;
constexpr int BackKey = 2;
constexpr int ExitKey = 7;
constexpr std::size_t LongestHistory = 500;

constexpr GrBox PagePanel{8, 8, 784, 358};
constexpr GrXy PageOrigin{35, 30};
constexpr GrXy UsageOrigin{20, 371};
constexpr int UsageLiftCyrillicGerman = 5;  // Russian and German usage texts run to a fourth line
constexpr int LineHeight = 16;

using Palette = std::array<GrColour, 3>;  // by the digit of the colour tag
constexpr GrColour PaperColour = Colour::Grey;
constexpr GrColour LightGrey = Rgb(192, 192, 192);
constexpr Palette PagePalette{Colour::Black, Rgb(0, 160, 0), Rgb(0, 0, 128)};
constexpr Palette UsagePalette{LightGrey, Rgb(0, 0, 128), Rgb(0, 128, 0)};
constexpr GrColour LinkColour = Rgb(96, 0, 0);  // on a light grey bar while highlighted

struct Visit {
    std::string topic;
    HelpText text;
    HelpPlace place;
};

// What the help services paint in the next turns, one a turn in this order.
enum class HelpRequest : std::uint8_t { DrawScreen = 0x1, RedrawPage = 0x2, RedrawLinks = 0x4 };

struct {
    bool open = false;
    Flags<HelpRequest> requests;
    Visit current;
    std::vector<Visit> history;
    BackedWindow window;
} HelpState;

bool Help_OpenTopic(std::string_view topic) {
    if (topic == HelpState.current.topic) return true;
    std::optional<HelpText> text = Help_LoadTopic(topic);
    if (!text && topic != HomeTopic) return false;
    if (!text) text = Help_LayOut("");

    Visit next{std::string(topic), *text, {.page = 0, .link = text->pages.front().firstLink}};
    if (HelpState.history.size() == LongestHistory) HelpState.history.pop_back();
    HelpState.history.push_back(std::exchange(HelpState.current, std::move(next)));
    if (HelpState.current.topic == HomeTopic) HelpState.history.clear();
    HelpState.requests.raise(HelpRequest::RedrawPage);
    return true;
}

// The topic that the Help key opens in the current bottom menu: the home page where the menu names none.
std::string_view Help_TopicForMenu() {
    const char* topic = Menu_Definition(MenuState.bottom).helpTopic;
    return topic ? topic : HomeTopic;
}

int Help_CountPages() { return static_cast<int>(HelpState.current.text.pages.size()); }

// The code of the topic that the highlighted link leads to; empty without one.
std::string_view Help_FindLinkTopic() {
    const auto& [topic, text, place] = HelpState.current;
    return place.link >= 1 && place.link <= std::ssize(text.links) ? std::string_view(text.links[place.link - 1])
                                                                   : std::string_view();
}

void Help_Back() {
    if (HelpState.history.empty()) return;
    HelpState.current = std::move(HelpState.history.back());
    HelpState.history.pop_back();
    HelpState.requests.raise(HelpRequest::RedrawPage);
}

void Help_SetTextColour(const Palette& palette, int digit) { GrSetGCForeground(Gui_GcText, palette[digit]); }

GrBox BoxOf(const HelpFragment& fragment, GrXy origin) {
    return {origin.x + fragment.at.x, origin.y + fragment.at.y, CellWidth * GrTextCells(fragment.text), LineHeight};
}

// The text that is no link.
void DrawPlainText(DrawableId canvas, const HelpPage& page, GrXy origin, const Palette& palette) {
    GrSetGCUseBackground(Gui_GcText, false);
    for (const HelpFragment& fragment : page.fragments) {
        if (fragment.link != 0) continue;
        Help_SetTextColour(palette, fragment.colour);
        const GrBox box = BoxOf(fragment, origin);
        GrText(canvas, Gui_GcText, box.x, box.y, fragment.text);
    }
}

// The links of the page shown, the highlighted one on a light bar and the others on the page's grey.
void Help_DrawLinks(DrawableId canvas) {
    const auto& [topic, text, place] = HelpState.current;
    GrSetGCForeground(Gui_GcText, LinkColour);
    for (const HelpFragment& fragment : text.pages[place.page].fragments) {
        if (fragment.link == 0) continue;
        const GrBox box = BoxOf(fragment, PageOrigin);
        Gui_FillBox(canvas, fragment.link == place.link ? LightGrey : PaperColour, box);
        GrText(canvas, Gui_GcText, box.x, box.y, fragment.text);
    }
}

// The three key icons, 60 x 50 each, as filled outlines from their top left.
using Outline = std::vector<GrXy>;
const std::vector<Outline> HomeIcon{
    {{30, 0}, {0, 24}, {60, 24}},                                                    // roof
    {{8, 24}, {52, 24}, {52, 50}, {36, 50}, {36, 32}, {24, 32}, {24, 50}, {8, 50}},  // walls round the door
};
const std::vector<Outline> BackIcon{
    {{0, 25}, {24, 2}, {24, 15}, {58, 15}, {58, 35}, {24, 35}, {24, 48}},
};
const std::vector<Outline> ExitIcon{
    {{2, 0}, {34, 0}, {34, 16}, {29, 16}, {29, 5}, {7, 5}, {7, 45}, {29, 45}, {29, 34}, {34, 34}, {34, 50}, {2, 50}},
    {{16, 21}, {42, 21}, {42, 10}, {58, 25}, {42, 40}, {42, 29}, {16, 29}},  // the way out
};

void DrawIcon(DrawableId canvas, const std::vector<Outline>& icon, GrXy at) {
    GrSetGCForeground(Gui_GcDraw, Colour::White);
    for (const Outline& outline : icon) {
        Outline placed;
        for (const GrXy point : outline) placed.push_back({at.x + point.x, at.y + point.y});
        GrFillPoly(canvas, Gui_GcDraw, placed);
    }
}

void Help_DrawFrame(DrawableId canvas) {
    struct Button {
        int x;
        const std::vector<Outline>& icon;
    };
    constexpr int IconInset = 25;
    Gui_FillBox(canvas, Colour::Black, {0, 0, ScreenWidth, ScreenHeight});
    for (const auto& [x, icon] : {Button{8, HomeIcon}, Button{120, BackIcon}, Button{680, ExitIcon}}) {
        Gui_DrawBevelBox(canvas, Colour::Grey, x, 422, 110, 58);
        DrawIcon(canvas, icon, {x + IconInset, 426});
    }
    const bool lifted = UiLanguage == Language::Russian || UiLanguage == Language::German;
    DrawPlainText(canvas, Help_LoadUsage().pages.front(),
                  {UsageOrigin.x, UsageOrigin.y - (lifted ? UsageLiftCyrillicGerman : 0)}, UsagePalette);
}

// The picture of the page shown, if it has one; a missing file draws nothing.
void Help_LoadPage(DrawableId canvas, GrXy at, int page) {
    GrDrawImageFromFile(canvas, Gui_GcImage, at.x, at.y, 0, 0, Help_PicturePath(HelpState.current.topic, page));
}

void Help_DrawPageNumber(DrawableId canvas) {
    GrSetGCForeground(Gui_GcText, Colour::Black);
    Gui_DrawText(canvas, Gui_GcText, ScreenWidth / 2, 353,
                 Format("- %d/%d -", HelpState.current.place.page + 1, Help_CountPages()), TextMode::Centred);
    GrSetGCForeground(Gui_GcText, Colour::White);
}

void Help_DrawPage(DrawableId canvas) {
    const auto& [topic, text, place] = HelpState.current;
    const HelpPage& page = text.pages[place.page];
    Gui_DrawBevelBox(canvas, PaperColour, PagePanel.x, PagePanel.y, PagePanel.width, PagePanel.height);
    if (page.picture) Help_LoadPage(canvas, *page.picture, place.page);
    DrawPlainText(canvas, page, PageOrigin, PagePalette);
    Help_DrawPageNumber(canvas);
    Help_DrawLinks(canvas);
}

}  // namespace

bool Help_IsOpen() { return HelpState.open; }

void Help_Open() {
    HelpState.open = true;
    HelpState.current = {};
    Help_OpenTopic(HomeTopic);
    Help_OpenTopic(Help_TopicForMenu());
    HelpState.requests = HelpRequest::DrawScreen;

    Msg_CloseBox();
    Disp_RequestAllPanelsErase();
    PanelEraseFlags.raise(TransientPopups | Panel::ImagePreview);
    RecordBarFlags.raise(RecordBar::Close);
    WaveAreaRequestFlags.raise(WaveArea::CloseAllCursorBars);
    // The dialogs of a side menu go with it, and come back with it.
    Menu_RequestSideMenuClose(OnReopen::Restore);
}

void Help_Close() {
    if (!std::exchange(HelpState.open, false)) return;
    HelpState.history.clear();
    if (MenuState.bottom != BottomMenu::None) MenuRequests.raise(MenuRequest::OpenBottom);
    Disp_RequestFullRepaint();
    Gui_RequestScreenRedraw(ScreenRedraw::KeepCursorBars);
}

void Help_KeyAction(int key) {
    if (key == HomeKey) Help_OpenTopic(HomeTopic);
    if (key == BackKey) Help_Back();
    if (key == ExitKey) Help_Close();
}

void Help_SelectLink() {
    const std::string_view topic = Help_FindLinkTopic();
    if (topic.empty() || !Help_OpenTopic(std::string(topic))) Help_Back();
}

// A move within the page repaints only the links; a turn of the page repaints the page.
void Help_StepLink(int value) {
    if (!HelpState.open) return;
    HelpPlace& place = HelpState.current.place;
    const HelpPlace next = value == 0 ? place : Help_Step(HelpState.current.text, place, value < 0);
    HelpState.requests.raise(std::exchange(place, next).page != next.page ? HelpRequest::RedrawPage
                                                                          : HelpRequest::RedrawLinks);
}

void Help_ServiceClose() {
    if (!HelpState.open && HelpState.window.exists()) HelpState.window.destroy();
}

namespace {

void Help_DrawScreen() {
    if (!HelpState.window.exists()) HelpState.window.create({0, 0, ScreenWidth, ScreenHeight});
    Help_DrawFrame(HelpState.window.canvas());
    Help_DrawPage(HelpState.window.canvas());
    HelpState.window.show();
}

void Help_RedrawPage() {
    Help_DrawPage(HelpState.window.canvas());
    HelpState.window.show();
}

void Help_RedrawLinks() {
    Help_DrawLinks(HelpState.window.canvas());
    HelpState.window.show();
}

}  // namespace

void Help_Service() {
    if (!HelpState.open) return;
    // Nothing is painted over the page before the screen is there.
    if (!HelpState.window.exists()) HelpState.requests.raise(HelpRequest::DrawScreen);
    if (HelpState.requests.take(HelpRequest::DrawScreen)) return Help_DrawScreen();
    if (HelpState.requests.take(HelpRequest::RedrawPage)) return Help_RedrawPage();
    if (HelpState.requests.take(HelpRequest::RedrawLinks)) Help_RedrawLinks();
}
