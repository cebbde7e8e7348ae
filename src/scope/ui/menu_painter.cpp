#include "scope/ui/menu_painter.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "base/casts.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/display/trace_order.h"
#include "scope/seams/la_hooks.h"
#include "scope/ui/backed_window.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/key_face.h"
#include "scope/ui/label_files.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_tables.h"
#include "scope/ui/side_list.h"

namespace {

constexpr int BottomKeyWidth = 110;
constexpr int BottomKeyHeight = 58;
constexpr int TabWidth = 14;
constexpr int SideKeyWidth = 126;
constexpr int SideKeyHeight = 75;
constexpr int ColumnWidth = 134;
constexpr int ColumnHeight = 416;
constexpr int ConnectorHeight = 13;         // of its window
constexpr int ConnectorPictureHeight = 15;  // the window shows the picture's top 13 rows
constexpr GrBox TitleBox{4, 3, 126, 30};
constexpr int TitleBackgroundHeight = 36;

// A window with what it shows; nothing, while it is hidden or has to be painted anyway.
template <class Content>
struct Painted {
    BackedWindow window;
    std::optional<Content> content;

    // Whether `wanted` has yet to be painted.
    bool changeTo(const Content& wanted) { return std::exchange(content, wanted) != wanted; }

    // A window made anew shows nothing yet.
    void adopt(DrawableId fixedWindow) {
        if (window.window() != fixedWindow) content.reset();
        window.adopt(fixedWindow);
    }

    void hide() {
        window.hide();
        content.reset();
    }
};

struct {
    BottomMenu menu = BottomMenu::None;
    Painted<GrColour> ground;
    Painted<std::pair<std::string, GrColour>> tab;
    std::array<Painted<KeyFace>, BottomKeyCount> keys;
} Bar;

struct {
    SideMenu menu = SideMenu::None;
    int listKey = 0;
    Painted<std::string> frame;  // with the title
    std::array<Painted<KeyFace>, SideKeyCount> items;
    std::array<Painted<bool>, SideKeyCount - 1> connectors;
} Column;

// A key is composed in the scratch pixmap and comes to its window in one area copy, so that it never shows half
// drawn; the window's own pixmap keeps it for when something above the window goes away.
void ShowComposedKey(const BackedWindow& window, int width, int height) {
    GrCopyArea(window.canvas(), Gui_GcCopy, 0, 0, width, height, ScratchPixmap, 0, 0);
    window.show();
}

// The fixed pieces of the menus are pictures, drawn with the kit and kept with a palette of the colours that they
// use; a colour beyond the palette's room takes the nearest one in it. What the drawing leaves untouched is index 0,
// which lets the window show through.
int ColourDistance(GrColour a, GrColour b) {
    const auto square = [](int d) { return d * d; };
    return square(RedOf(a) - RedOf(b)) + square(GreenOf(a) - GreenOf(b)) + square(BlueOf(a) - BlueOf(b));
}

MWIMAGEHDR ComposePicture(int width, int height, int bitsPerPixel, const std::function<void(DrawableId)>& draw) {
    const std::size_t mostColours = std::size_t{1} << bitsPerPixel;
    std::vector<GrPixel> pixels(static_cast<std::size_t>(width * height));
    DrawableId pixmap = GrNewPixmap(width, height, pixels);
    Gui_FillBox(pixmap, SeeThroughColour, {0, 0, width, height});
    draw(pixmap);
    Gui_DestroyWindow(pixmap);
    MWIMAGEHDR picture = GrNewImage(width, height, 0, bitsPerPixel);
    picture.palette = {ToColour(ToPixel(SeeThroughColour))};
    picture.transparent = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const GrColour colour = ToColour(pixels[static_cast<std::size_t>(y * width + x)]);
            auto entry = std::ranges::find(picture.palette, colour);
            if (entry == picture.palette.end() && picture.palette.size() < mostColours)
                entry = picture.palette.insert(entry, colour);
            if (entry == picture.palette.end())
                entry = std::ranges::min_element(picture.palette.begin() + 1, picture.palette.end(), {},
                                                 [colour](GrColour c) { return ColourDistance(c, colour); });
            picture.set(x, y, static_cast<std::uint8_t>(entry - picture.palette.begin()));
        }
    }
    return picture;
}

// The groove between two joined items: the middle of a bevelled body, with a dark line over a grey one.
void DrawConnectorPicture(DrawableId canvas) {
    Gui_DrawBevelBox(canvas, Colour::DarkGrey, 0, -ConnectorHeight, SideKeyWidth, 3 * ConnectorHeight);
    Gui_FillBox(canvas, Colour::PanelDark, {10, ConnectorHeight / 2, SideKeyWidth - 20, 1});
    Gui_FillBox(canvas, Colour::Grey, {10, ConnectorHeight / 2 + 1, SideKeyWidth - 20, 1});
}

const MWIMAGEHDR& ConnectorPicture() {
    static const MWIMAGEHDR picture = ComposePicture(SideKeyWidth, ConnectorPictureHeight, 4, DrawConnectorPicture);
    return picture;
}

void DrawTitleBackgroundPicture(DrawableId canvas) {
    Gui_DrawStyleBox(canvas, BoxStyle::BlackOrangeEdge, 0, 0, ColumnWidth, TitleBackgroundHeight);
}

const MWIMAGEHDR& TitleBackgroundPicture() {
    static const MWIMAGEHDR picture = ComposePicture(ColumnWidth, TitleBackgroundHeight, 4, DrawTitleBackgroundPicture);
    return picture;
}

// The tab is a picture of the characters one under the other on a field of the menu's colour: of eight bits a pixel,
// as a channel's tab needs for the channel's colour, and of four for the module generator's outputs.
MWIMAGEHDR TabPicture(BottomMenu menu, const std::string& text, GrColour colour) {
    const int bitsPerPixel = menu == BottomMenu::ModuleGenerator1 || menu == BottomMenu::ModuleGenerator2 ? 4 : 8;
    return ComposePicture(TabWidth, BottomKeyHeight, bitsPerPixel, [&](DrawableId canvas) {
        Gui_FillBox(canvas, Colour::ScreenBackground, {0, 0, TabWidth, BottomKeyHeight});
        Gui_DrawValueField(canvas, colour, 1, 2, TabWidth - 2, BottomKeyHeight - 4);
        std::string column;
        for (const char character : text) column += std::string(column.empty() ? "" : "\n") + character;
        Menu_DrawText(canvas, {0, 2, TabWidth, BottomKeyHeight - 4}, column, Colour::Black);
    });
}

void DrawTab(const BottomMenuDef& menu) {
    const std::string text = menu.tab();
    const GrColour colour = menu.tabColour.valueOr(Colour::Text);
    Bar.tab.adopt(BottomTabWindow);
    if (!Bar.tab.changeTo({text, colour})) return;
    if (text.empty()) return Bar.tab.window.hide();
    GrDrawImageBits(Bar.tab.window.canvas(), Gui_GcCopy, 0, 0, TabPicture(menu.id, text, colour));
    Bar.tab.window.show();
}

// The trigger box reaches down behind the last two keys: with one waveform window their facing top corners are cut
// away, so that it shows through between them.
constexpr int NotchSize = 5;
constexpr int NotchedLeftKey = 6, NotchedRightKey = 7;

void CutCornerNotch(DrawableId canvas, int key) {
    if (key == NotchedLeftKey)
        Gui_FillBox(canvas, SeeThroughColour, {BottomKeyWidth - NotchSize, 0, NotchSize, NotchSize});
    if (key == NotchedRightKey) Gui_FillBox(canvas, SeeThroughColour, {0, 0, NotchSize, NotchSize});
}

std::array<bool, BottomKeyCount> KeyNotched{};

constexpr int TabKey = 0;        // in the numbering of the bottom keys, the menu's tab
constexpr int SideTitleKey = 0;  // in the numbering of the side items, the column with the title

// Key 1..7 of the bar, or its tab.
void DrawBottomKeyOf(const BottomMenuDef& menu, int key) {
    if (key == TabKey) return DrawTab(menu);
    const MenuItemRecord& definition = menu.keys[key - 1];
    const KeyFace face = Menu_BottomFaceOf(menu, key, key == Menu_SelectedKey(), key == Menu_KeyWithKnob(menu.keys));
    Painted<KeyFace>& painted = Bar.keys[key - 1];
    painted.adopt(BottomKeyWindows[key - 1]);
    const bool notched = !Disp_IsSplitLayout();
    if (std::exchange(KeyNotched[key - 1], notched) != notched) painted.content.reset();
    if (!painted.changeTo(face)) return;
    if (face.empty) return painted.window.hide();

    const DrawableId scratch = ScratchPixmap;
    Gui_FillBox(scratch, Colour::ScreenBackground, {0, 0, BottomKeyWidth, BottomKeyHeight});
    if (notched) CutCornerNotch(scratch, key);
    Menu_PaintFace(scratch, BottomKeyWidth, BottomKeyHeight, face, definition);
    ShowComposedKey(painted.window, BottomKeyWidth, BottomKeyHeight);
}

// The bar itself is see-through: what lies behind it shows between the keys and where keys are missing.
void DrawBarGround() {
    Bar.ground.adopt(BottomMenuBar);
    if (!Bar.ground.changeTo(SeeThroughColour)) return;
    Gui_FillBox(Bar.ground.window.canvas(), SeeThroughColour, {0, 0, ScreenWidth, BottomKeyHeight});
    Bar.ground.window.show();
}

// The title of a bus's type menu puts the bus's letter on its purple box, where the language has it.
void DrawTitle(DrawableId canvas, SideMenu menu, const std::string& title) {
    constexpr GrBox Room{TitleBox.x + 5, TitleBox.y + 3, TitleBox.width - 10, TitleBox.height - 6};
    const std::optional<GrBox> tag = Menu_BusTagBox(BusTagAt::SideTitle, Index(menu));
    const MenuFont font = MenuFonts().front();
    const std::string text = Translate(title);
    const int width = Menu_LineWidth(font, text);
    if (!tag || width > Room.width) {
        Menu_DrawText(canvas, Room, title, Colour::Text);
        return;
    }
    const TaggedLine placed = Menu_PlaceTaggedLine(font, text, *tag, Room.x + (Room.width - width) / 2,
                                                   Room.y + Room.height / 2, Room.x, Room.x + Room.width);
    Gui_DrawStyleBox(canvas, BoxStyle::Purple, placed.box.x, placed.box.y, placed.box.width, placed.box.height);
    Menu_DrawLine(canvas, font, placed.x, placed.middle, text, Colour::Text);
}

// The column's frame beside item k (1..5), in column coordinates: the grey behind the item, 78 rows from 76 k - 43,
// between the orange edges at either side, from 75 k - 42 to 75 k + 36. The last one closes the column with its
// rounded foot.
void Menu_DrawSideFrame(DrawableId canvas, int k) {
    if (k < 1 || k > SideKeyCount) return;
    constexpr int Right = ColumnWidth - 1;
    const auto orange = [canvas](int x, int y, int width, int height) {
        Gui_FillBox(canvas, Colour::FrameOrange, {x, y, width, height});
    };
    Gui_FillBox(canvas, Colour::Grey, {1, 76 * k - 43, ColumnWidth - 2, 78});
    for (const int x : {0, Right}) orange(x, 75 * k - 42, 1, 79);
    if (k != SideKeyCount) return;
    orange(Right, 338, 1, 75);
    orange(1, 412, 1, 2);
    orange(2, 414, 2, 1);
    orange(4, 415, 126, 1);
    orange(130, 414, 2, 1);
    orange(132, 412, 1, 2);
}

// A language may picture a title as it pictures a key's label; the picture, its ink in the key text's colour, lies
// at the top left of the title's field, over the bus letter's box of a bus's type menu. A picture of the same words
// made for a key, taller or wider than the field, is not the title's.
constexpr GrXy TitleImageTopLeft{4, 4};

const MWIMAGEHDR* SideMenuTitleImage(const std::string& title) {
    const MWIMAGEHDR* image = Menu_FindMenuBitmap(title);
    const bool fits = image && image->width <= TitleBox.width && image->height <= TitleBox.height;
    return fits ? image : nullptr;
}

void DrawTitleImage(DrawableId canvas, SideMenu menu, const MWIMAGEHDR& image) {
    if (const std::optional<GrBox> tag = Menu_BusTagBox(BusTagAt::SideTitle, Index(menu)))
        Gui_DrawStyleBox(canvas, BoxStyle::Purple, tag->x, tag->y, tag->width, tag->height);
    Menu_DrawLabelImage(canvas, TitleImageTopLeft, image, ColourId::Text);
}

// The title, item 0 of the column: its background, the bevelled field and the title on it.
void DrawSideTitle(DrawableId canvas, const SideMenuDef& menu, const std::string& title) {
    GrDrawImageBits(canvas, Gui_GcCopy, 0, 0, TitleBackgroundPicture());
    Gui_DrawBevelBox(canvas, Colour::DarkGrey, TitleBox.x, TitleBox.y, TitleBox.width, TitleBox.height);
    if (const MWIMAGEHDR* image = SideMenuTitleImage(title))
        DrawTitleImage(canvas, menu.id, *image);
    else
        DrawTitle(canvas, menu.id, title);
}

void DrawSideColumn(const SideMenuDef& menu) {
    const std::string title = menu.title();
    Column.frame.adopt(SideMenuColumn);
    if (!Column.frame.changeTo(Translate(title))) return;

    const DrawableId canvas = Column.frame.window.canvas();
    Gui_FillBox(canvas, SeeThroughColour, {0, 0, ColumnWidth, ColumnHeight});
    DrawSideTitle(canvas, menu, title);
    for (int k = 1; k <= SideKeyCount; ++k) Menu_DrawSideFrame(canvas, k);
    Column.frame.window.show();
}

// The small marks at the top-left and bottom-left corners of an item. The key whose list is open stands out over the
// waveform area, and its corners there are see-through; the lower mark reaches a row higher.
void Menu_DrawItemCorners(DrawableId canvas, GrColour colour) {
    for (const int y : {0, SideKeyHeight - 1}) Gui_FillBox(canvas, colour, {0, y, 4, 1});
    for (const int y : {1, SideKeyHeight - 2}) Gui_FillBox(canvas, colour, {0, y, 2, 1});
    Gui_FillBox(canvas, colour, {0, 2, 1, 1});
    Gui_FillBox(canvas, colour, {0, SideKeyHeight - 4, 1, 2});
}

void DrawSideItemOf(const SideMenuDef& menu, int key) {
    const MenuItemRecord& definition = menu.keys[key - 1];
    const int knobKey = Menu_KeyTurnedOverList(menu.keys, Column.listKey);
    const KeyFace face = Menu_SideFaceOf(menu, key, key == knobKey);
    Painted<KeyFace>& painted = Column.items[key - 1];
    painted.adopt(SideItemWindows[key - 1]);
    if (!painted.changeTo(face)) return;

    const DrawableId scratch = ScratchPixmap;
    Gui_FillBox(scratch, Colour::Grey, {0, 0, SideKeyWidth, SideKeyHeight});
    Menu_PaintFace(scratch, SideKeyWidth, SideKeyHeight, face, definition);
    Menu_DrawItemCorners(scratch, key == Column.listKey ? SeeThroughColour : Colour::Grey);
    ShowComposedKey(painted.window, SideKeyWidth, SideKeyHeight);
}

// Covers the gap between a key and the next, so that the two look like one body with a groove in it.
void Menu_DrawSideConnector(const SideMenuDef& menu, int key) {
    const auto inLine = [](int k) { return k != Column.listKey && !Column.items[k - 1].content->empty; };
    const bool shareSetting = menu.keys[key - 1].chosen && menu.keys[key].chosen;
    const bool joined = (shareSetting || menu.keys[key].joined) && inLine(key) && inLine(key + 1);
    Painted<bool>& painted = Column.connectors[key - 1];
    painted.adopt(SideConnectorWindows[key - 1]);
    if (!painted.changeTo(joined)) return;
    if (!joined) return painted.window.hide();

    GrDrawImageBits(painted.window.canvas(), Gui_GcCopy, 0, 0, ConnectorPicture());
    GrRaiseWindow(painted.window.window());
    painted.window.show();
}

// The connectors above and below item `key`, after it is painted: each once both the items it joins are.
void Menu_DrawSideConnectors(const SideMenuDef& menu, int key) {
    for (const int connector : {key - 1, key}) {
        if (connector < 1 || connector >= SideKeyCount) continue;
        if (Column.items[connector - 1].content && Column.items[connector].content)
            Menu_DrawSideConnector(menu, connector);
    }
}

}  // namespace

void Menu_DrawBottomMenu() {
    if (Menu_IsMenuIdInvalid(MenuKind::Bottom)) return;
    Menu_SelectBottomPageVariants();
    const bool opening = std::exchange(Bar.menu, MenuState.bottom) != MenuState.bottom;
    if (opening)
        for (auto& key : Bar.keys) key.content.reset();
    for (int key = TabKey; key <= BottomKeyCount; ++key) Menu_DrawBottomKey(key);
    if (opening) GrRaiseWindow(BottomMenuBar);
    DrawBarGround();
    // The trigger box reaches behind the last two keys, which may have covered it or cut its corners.
    if (opening && !Disp_IsSplitLayout()) PanelPaintFlags.raise(Panel::Trigger);
}

void Menu_DrawBottomKey(int key) {
    if (Menu_IsMenuIdInvalid(MenuKind::Bottom) || Bar.menu != MenuState.bottom) return;
    if (key >= TabKey && key <= BottomKeyCount) DrawBottomKeyOf(Menu_Definition(MenuState.bottom), key);
}

void Menu_InvalidateBottomMenu() { Bar.menu = BottomMenu::None; }

void Menu_HideBottomMenu() {
    Bar.menu = BottomMenu::None;
    Bar.ground.hide();
}

void Menu_PrepareCursorSideMenu() {
    const auto isOrWillBe = [](auto current, auto pending, auto menu) { return current == menu || pending == menu; };
    if (!isOrWillBe(MenuState.bottom, MenuState.pendingBottom, BottomMenu::LogicAnalyzer) ||
        !isOrWillBe(MenuState.side, MenuState.pendingSide, SideMenu::DigitalAnalogView) || !La_AnyAnalogViewOn())
        return;
    Disp_RaiseSelectedRef();
    OverlayRefreshBits.raise(OverlayRefresh::PositionMarkers);
}

void Menu_DrawSideMenu(int listKey) {
    if (Menu_IsMenuIdInvalid(MenuKind::Side)) return;
    const bool pageChanged = Menu_SelectSidePageVariants();
    Menu_PrepareCursorSideMenu();
    const bool opening = Column.menu != MenuState.side;
    // The course viewer's pages lie over the column's place: with its menu shown, each side menu comes on top of them.
    if (Column.menu == SideMenu::None || (opening && MenuState.bottom == BottomMenu::Course)) {
        GrRaiseWindow(SideMenuColumn);
        for (const DrawableId item : SideItemWindows) GrRaiseWindow(item);
        for (const DrawableId connector : SideConnectorWindows) GrRaiseWindow(connector);
    }
    Column.menu = MenuState.side;
    if (opening || pageChanged)
        for (int key = 0; key <= SideKeyCount; ++key) Menu_InvalidateSideItem(key);
    Menu_MoveListKey(listKey);

    for (int key = SideTitleKey; key <= SideKeyCount; ++key) Menu_DrawSideItem(key);
}

void Menu_DrawSideItem(int key) {
    if (Menu_IsMenuIdInvalid(MenuKind::Side) || Column.menu != MenuState.side) return;
    const SideMenuDef& menu = Menu_Definition(MenuState.side);
    if (key == SideTitleKey) return DrawSideColumn(menu);
    if (key < 1 || key > SideKeyCount) return;
    DrawSideItemOf(menu, key);
    Menu_DrawSideConnectors(menu, key);
}

void Menu_HideSideMenu() {
    Column.menu = SideMenu::None;
    for (auto& connector : Column.connectors) connector.hide();
    for (auto& item : Column.items) item.hide();
    Column.frame.hide();
    Menu_MoveListKey(0);
}

void Menu_UncoverListItems(int key) {
    for (const int connector : {key - 1, key})
        if (connector >= 1 && connector < SideKeyCount) Column.connectors[connector - 1].hide();
    for (int item = std::max(key - 1, 1); item <= std::min(key + 1, SideKeyCount); ++item)
        Menu_InvalidateSideItem(item);
}

void Menu_MoveListKey(int listKey) {
    if (listKey == Column.listKey) return;
    if (listKey != 0) Menu_UncoverListItems(listKey);
    for (const int key : {Column.listKey, listKey}) {
        if (key == 0) continue;
        GrMoveWindow(SideItemWindows[key - 1], key == listKey ? SideKeyLeft - ListKeyShift : SideKeyLeft,
                     SideKeyTop(key));
        Menu_InvalidateSideItem(key);
    }
    Column.listKey = listKey;
}

void Menu_InvalidateBottomKey(int key) {
    if (key >= 1 && key <= BottomKeyCount) Bar.keys[key - 1].content.reset();
}

void Menu_InvalidateSideItem(int key) {
    if (key == 0) Column.frame.content.reset();
    if (key >= 1 && key <= SideKeyCount) Column.items[key - 1].content.reset();
}
