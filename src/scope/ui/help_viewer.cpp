#include "scope/ui/help_viewer.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>

#include "base/byte_order.h"
#include "platform/files.h"
#include "platform/kit/image.h"
#include "scope/core/system_settings.h"
#include "scope/display/interface_colours.h"
#include "scope/display/redraw.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/files/browser.h"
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

// What the help services paint in the next turns, one a turn in this order; the window goes early in the turn after
// help closes.
enum class HelpRequest : std::uint8_t { DrawScreen = 0x1, RedrawPage = 0x2, RedrawLinks = 0x4, RemoveWindow = 0x8 };

// The way back: the topic, page and highlighted link of each topic left for another.
struct HelpHistory {
    std::array<std::int8_t, LongestHistory> topic{};
    std::array<std::uint16_t, LongestHistory> page{};
    std::array<std::int8_t, LongestHistory> link{};
};

struct {
    bool open = false;
    Flags<HelpRequest> requests;
    int topic = 0;  // the topic number; 0 before the first topic is chosen
    HelpText text;  // its text, laid out in pages
    HelpPlace place;
    int depth = 0;                         // entries of the history in use
    std::unique_ptr<HelpHistory> history;  // while help is open
    BackedWindow window;
} HelpState;

void ShowTopic(int topic, HelpText text, HelpPlace place) {
    HelpState.topic = topic;
    HelpState.text = std::move(text);
    HelpState.place = place;
}

// False for a topic without a text, which leaves the topic shown.
bool Help_OpenTopic(int topic) {
    if (topic == HelpState.topic) return true;
    std::optional<HelpText> text = Help_LoadTopic(Help_TopicCode(topic));
    if (!text && topic != HomeTopicNumber) return false;
    if (!text) text = Help_LayOut("");

    const HelpPlace first{.page = 0, .link = text->pages.front().firstLink};
    HelpHistory& history = *HelpState.history;
    if (topic == HomeTopicNumber) {
        HelpState.depth = 0;
        history.topic[0] = static_cast<std::int8_t>(HomeTopicNumber);
        history.page[0] = 0;
        history.link[0] = static_cast<std::int8_t>(first.link);
    } else {
        // The deepest entry is overwritten once the history is full.
        const auto at = static_cast<std::size_t>(HelpState.depth);
        history.topic[at] = static_cast<std::int8_t>(HelpState.topic);
        history.page[at] = static_cast<std::uint16_t>(HelpState.place.page);
        history.link[at] = static_cast<std::int8_t>(HelpState.place.link);
        if (HelpState.depth < static_cast<int>(LongestHistory) - 1) ++HelpState.depth;
    }
    ShowTopic(topic, std::move(*text), first);
    HelpState.requests.raise(HelpRequest::RedrawPage);
    return true;
}

// The topic that the Help key opens in the current bottom menu: the home page where the menu names none.
int Help_TopicForMenu() {
    const char* code = Menu_Definition(MenuState.bottom).helpTopic;
    const int topic = code ? Help_TopicNumber(code) : NoTopic;
    return topic == NoTopic ? HomeTopicNumber : topic;
}

int Help_CountPages() { return static_cast<int>(HelpState.text.pages.size()); }

// The number of the topic that the highlighted link leads to; NoTopic without one, or for a code of no topic.
int Help_FindLinkTopic() {
    const int link = HelpState.place.link;
    const std::vector<std::string>& links = HelpState.text.links;
    return link >= 1 && link <= std::ssize(links) ? Help_TopicNumber(links[static_cast<std::size_t>(link - 1)])
                                                  : NoTopic;
}

void Help_Back() {
    if (HelpState.topic == HomeTopicNumber || HelpState.depth == 0) return;
    const auto at = static_cast<std::size_t>(--HelpState.depth);
    const HelpHistory& history = *HelpState.history;
    const int topic = history.topic[at];
    HelpText text = Help_LoadTopic(Help_TopicCode(topic)).value_or(Help_LayOut(""));
    const int lastPage = static_cast<int>(text.pages.size()) - 1;
    ShowTopic(topic, std::move(text), {.page = std::min<int>(history.page[at], lastPage), .link = history.link[at]});
    HelpState.requests.raise(HelpRequest::RedrawPage);
}

void Help_SetTextColour(const Palette& palette, int digit) { GrSetGCForeground(Gui_GcText, palette[digit]); }

GrBox BoxOf(const HelpFragment& fragment, GrXy origin) {
    return {origin.x + fragment.at.x, origin.y + fragment.at.y, CellWidth * GrTextCells(fragment.text), LineHeight};
}

// Help text is set character by character in whole cells, whatever the font's own widths, as the layout counts it.
void DrawCharacters(DrawableId canvas, GrXy at, std::string_view text) {
    for (; !text.empty(); text.remove_prefix(GrFirstCharacter(text).size())) {
        const std::string_view character = GrFirstCharacter(text);
        GrText(canvas, Gui_GcText, at.x, at.y, character);
        at.x += CellWidth * GrTextCells(character);
    }
}

// The text that is no link.
void DrawPlainText(DrawableId canvas, const HelpPage& page, GrXy origin, const Palette& palette) {
    GrSetGCUseBackground(Gui_GcText, false);
    for (const HelpFragment& fragment : page.fragments) {
        if (fragment.link != 0) continue;
        Help_SetTextColour(palette, fragment.colour);
        const GrBox box = BoxOf(fragment, origin);
        DrawCharacters(canvas, {box.x, box.y}, fragment.text);
    }
}

// The links of the page shown, the highlighted one on a light bar and the others on the page's grey.
void Help_DrawLinks(DrawableId canvas) {
    GrSetGCForeground(Gui_GcText, LinkColour);
    for (const HelpFragment& fragment : HelpState.text.pages[HelpState.place.page].fragments) {
        if (fragment.link == 0) continue;
        const GrBox box = BoxOf(fragment, PageOrigin);
        Gui_FillBox(canvas, fragment.link == HelpState.place.link ? LightGrey : PaperColour, box);
        DrawCharacters(canvas, {box.x, box.y}, fragment.text);
    }
}

// The three key icons, 60 x 50 one-bit pictures, each made of filled outlines from its top left.
constexpr int IconWidth = 60, IconHeight = 50;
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

// Whether the middle of pixel (x, y) lies inside the outline: an odd number of its edges cross the row to the left.
bool Covers(const Outline& outline, int x, int y) {
    const double px = x + 0.5, py = y + 0.5;
    bool inside = false;
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const GrXy a = outline[i], b = outline[j];
        if ((a.y > py) == (b.y > py)) continue;
        if (px < a.x + (py - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y)) inside = !inside;
    }
    return inside;
}

MWIMAGEHDR IconPicture(const std::vector<Outline>& icon) {
    MWIMAGEHDR picture = GrNewImage(IconWidth, IconHeight);
    for (int y = 0; y < IconHeight; ++y)
        for (int x = 0; x < IconWidth; ++x)
            if (std::ranges::any_of(icon, [&](const Outline& outline) { return Covers(outline, x, y); }))
                picture.set(x, y, InkIndex);
    return picture;
}

// The icon's ink in the interface's white; the paper lets the key's box show through.
void DrawIcon(DrawableId canvas, MWIMAGEHDR& picture, GrXy at) {
    GrDrawImageBits(canvas, Gui_GcDraw, at.x, at.y, Disp_SetImageColor(picture, PaperIndex, ColourId::White));
}

void Help_DrawFrame(DrawableId canvas) {
    struct Button {
        int x;
        MWIMAGEHDR& icon;
    };
    static MWIMAGEHDR home = IconPicture(HomeIcon), back = IconPicture(BackIcon), exit = IconPicture(ExitIcon);
    constexpr int IconInset = 25;
    Gui_FillBox(canvas, Colour::Black, {0, 0, ScreenWidth, ScreenHeight});
    for (const auto& [x, icon] : {Button{8, home}, Button{120, back}, Button{680, exit}}) {
        Gui_DrawBevelBox(canvas, Colour::Grey, x, 422, 110, 58);
        DrawIcon(canvas, icon, {x + IconInset, 426});
    }
    const bool lifted = UiLanguage == Language::Russian || UiLanguage == Language::German;
    DrawPlainText(canvas, Help_LoadUsage().pages.front(),
                  {UsageOrigin.x, UsageOrigin.y - (lifted ? UsageLiftCyrillicGerman : 0)}, UsagePalette);
}

// The picture of the page shown, if it has one, at the size that its BMP header gives; a missing file draws nothing.
void Help_LoadPage(DrawableId canvas, GrXy at, int page) {
    constexpr std::size_t HeaderSize = 30, WidthAt = 18, HeightAt = 22;
    const std::string path = Help_PicturePath(Help_TopicCode(HelpState.topic), page);
    auto file = platform::InputFile::open(path);
    std::array<std::uint8_t, HeaderSize> header{};
    if (!file || file->read(header).value_or(0) != HeaderSize) return;
    const auto bytes = std::span<const std::uint8_t>(header);
    GrDrawImageFromFile(canvas, Gui_GcImage, at.x, at.y, LoadLittleEndian<std::uint16_t>(bytes.subspan(WidthAt)),
                        LoadLittleEndian<std::uint16_t>(bytes.subspan(HeightAt)), path);
}

void Help_DrawPageNumber(DrawableId canvas) {
    GrSetGCForeground(Gui_GcText, Colour::Black);
    Gui_DrawText(canvas, Gui_GcText, ScreenWidth / 2, 353,
                 Format("- %d/%d -", HelpState.place.page + 1, Help_CountPages()), TextMode::Centred);
    GrSetGCForeground(Gui_GcText, Colour::White);
}

void Help_DrawPage(DrawableId canvas) {
    const HelpPage& page = HelpState.text.pages[HelpState.place.page];
    Gui_DrawBevelBox(canvas, PaperColour, PagePanel.x, PagePanel.y, PagePanel.width, PagePanel.height);
    if (page.picture) Help_LoadPage(canvas, *page.picture, HelpState.place.page);
    DrawPlainText(canvas, page, PageOrigin, PagePalette);
    Help_DrawPageNumber(canvas);
    Help_DrawLinks(canvas);
}

}  // namespace

bool Help_IsOpen() { return HelpState.open; }

void Help_Open() {
    Help_ChooseModelTexts();
    HelpState.open = true;
    HelpState.history = std::make_unique<HelpHistory>();
    HelpState.topic = 0;
    // Home is the bottom of the history, whatever the menu's topic.
    Help_OpenTopic(HomeTopicNumber);
    Help_OpenTopic(Help_TopicForMenu());
    HelpState.requests = HelpRequest::DrawScreen;

    Msg_CloseBox();
    Fm_CloseWindows();
    Disp_RequestAllPanelsErase();
    PanelEraseFlags.raise(TransientPopups | Panel::ImagePreview);
    RecordBarFlags.raise(RecordBar::Close);
    WaveAreaRequestFlags.raise(WaveArea::CloseAllCursorBars);
    // The open list and the side menu close, and with the side menu the pop-ups and windows that it holds.
    if (MenuState.bottom != BottomMenu::None && Menu_ListKey() != 0) Menu_RequestListClose();
    Menu_RequestSideMenuClose(OnReopen::Forget);
}

void Help_Close() {
    if (!std::exchange(HelpState.open, false)) return;
    HelpState.history.reset();
    HelpState.topic = 0;
    HelpState.requests.raise(HelpRequest::RemoveWindow);
    // What the help screen covered is painted again: the screen redraw below takes the dialogs and the applications'
    // windows, and these the rest.
    if (Fm_IsBrowserOpen()) Fm_RequestListRefresh();
    Label_RequestEditorRepaint();
    if (MenuState.bottom != BottomMenu::None) MenuRequests.raise(MenuRequest::OpenBottom);
    Disp_RequestFullRepaint();
    Gui_RequestScreenRedraw(ScreenRedraw::KeepCursorBars);
}

void Help_KeyAction(int key) {
    if (key == HomeKey) Help_OpenTopic(HomeTopicNumber);
    if (key == BackKey) Help_Back();
    if (key == ExitKey) Help_Close();
}

void Help_SelectLink() {
    const int topic = Help_FindLinkTopic();
    if (topic == NoTopic || !Help_OpenTopic(topic)) Help_Back();
}

// A move within the page repaints only the links; a turn of the page repaints the page.
void Help_StepLink(int value) {
    if (!HelpState.open) return;
    HelpPlace& place = HelpState.place;
    const HelpPlace next = value == 0 ? place : Help_Step(HelpState.text, place, value < 0);
    HelpState.requests.raise(std::exchange(place, next).page != next.page ? HelpRequest::RedrawPage
                                                                          : HelpRequest::RedrawLinks);
}

void Help_ServiceClose() {
    if (HelpState.requests.take(HelpRequest::RemoveWindow) && HelpState.window.exists()) HelpState.window.destroy();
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

void Help_RequestPageRedraw() {
    if (Help_IsOpen()) HelpState.requests.raise(HelpRequest::RedrawPage);
}

void Help_Service() {
    if (!HelpState.open) return;
    // Nothing is painted over the page before the screen is there.
    if (!HelpState.window.exists()) HelpState.requests.raise(HelpRequest::DrawScreen);
    if (HelpState.requests.take(HelpRequest::DrawScreen)) return Help_DrawScreen();
    if (HelpState.requests.take(HelpRequest::RedrawPage)) return Help_RedrawPage();
    if (HelpState.requests.take(HelpRequest::RedrawLinks)) Help_RedrawLinks();
}
