// Text alignment, box shapes and image colours.
#include "scope/ui/gui.h"

#include <gmock/gmock.h>

#include "scope/core/system_settings.h"
#include "scope/display/glyphs.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_pictures.h"
#include "scope/ui/source_tags.h"
#include "scope/ui/threshold_presets.h"

namespace {

using testing::ElementsAre;

class Gui : public testing::Test {
protected:
    static constexpr int Width = 80, Height = 20;

    Gui() {
        Gui_CreateGraphicsContexts();
        GrTakeDrawnTexts();
    }
    ~Gui() override { Gui_DestroyWindow(pixmap); }

    GrPixel at(int x, int y) const { return pixels[y * Width + x]; }

    std::array<GrPixel, Width * Height> pixels{};
    DrawableId pixmap = GrNewPixmap(Width, Height, pixels);
};

TEST_F(Gui, TextIsPlacedAndCutByItsMode) {
    struct Case {
        TextMode mode;
        int x;
        std::string_view text, drawn;
        int left, right;  // of the cells that it covers
    };
    for (const Case& c : {
             Case{TextMode::Centred, 40, "1µs", "1µs", 32, 56},
             Case{TextMode::CentredPadded, 40, "1µs", " 1µs ", 24, 64},
             Case{TextMode::Centred, 40, "0123456789A", "012345678\nA", 0, 80},
             Case{TextMode::Left, 0, "0123456789", "0123456789", 0, 80},
             Case{TextMode::Left, 0, "0123456789A", "01234567", 0, 64},
             Case{TextMode::Right, 70, "45°", "45°", 46, 70},
             Case{TextMode::Uncut, 8, "0123456789A", "0123456789A", 8, 80},
         }) {
        SCOPED_TRACE(c.drawn);
        pixels = {};
        Gui_DrawText(pixmap, Gui_GcMenuText, c.x, 15, c.text, c.mode);
        EXPECT_THAT(GrTakeDrawnTexts(), ElementsAre(c.drawn));
        for (int x = 0; x < Width; ++x) {
            EXPECT_EQ(at(x, 1), 0) << x;
            EXPECT_EQ(at(x, 2) != 0, x >= c.left && x < c.right) << x;
        }
    }
}

// The panels' TrueType text stands whole in Japanese too, in every mode: a character is never split into its bytes,
// nor left out.
TEST_F(Gui, PanelTextKeepsJapaneseWholeInEveryMode) {
    const Language saved = UiLanguage;
    UiLanguage = Language::Japanese;
    for (const TextMode mode :
         {TextMode::Centred, TextMode::CentredPadded, TextMode::Left, TextMode::Right, TextMode::Uncut}) {
        Gui_DrawTextAuxFontAligned(pixmap, Gui_GcAux, "周波数", 40, 2, mode);
        EXPECT_THAT(GrTakeDrawnTexts(), ElementsAre(mode == TextMode::CentredPadded ? " 周波数 " : "周波数"))
            << static_cast<int>(mode);
    }
    UiLanguage = saved;
}

// A reference key's tag takes the colour of the key's text, light on a plain key and black on the selected one, and
// its letters stay value blue; the tag of a list row keeps the reference's own colour with dark letters.
TEST_F(Gui, AReferenceKeysTagTakesTheKeysTextColourWithBlueLetters) {
    const MenuPicture* key = Menu_FindPicture("ref1-key");
    const MenuPicture* row = Menu_FindPicture("ref1");
    ASSERT_TRUE(key && row);
    constexpr int Middle = 8;  // the 24 x 16 tag spans rows 0..15
    const GrPixel blue = ToPixel(Colour::ValueBlue);
    for (const GrColour text : {Colour::Text, Colour::Black}) {
        pixels = {};
        Menu_DrawPicture(pixmap, *key, 0, Middle, text);
        EXPECT_EQ(at(12, 0), ToPixel(text)) << "the tag's top edge";
        EXPECT_GT(std::ranges::count(pixels, blue), 0) << "the letters";
        EXPECT_EQ(std::ranges::count(pixels, ToPixel(Colour::White)), 0);
    }
    pixels = {};
    Menu_DrawPicture(pixmap, *row, 0, Middle, Colour::Text);
    EXPECT_EQ(std::ranges::count(pixels, blue), 0);
    EXPECT_EQ(at(12, 0), ToPixel(Colour::Reference));
}

TEST_F(Gui, AStyleBoxIsClosedAllRoundAndHasCutCorners) {
    Gui_DrawStyleBox(pixmap, BoxStyle::BackgroundWhiteEdge, 0, 0, 10, 10);
    std::vector<std::string> rows(10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) rows[y] += at(x, y) == 0 ? '.' : at(x, y) == ToPixel(Colour::White) ? '#' : 'o';
    EXPECT_THAT(rows, ElementsAre("....##....", "..##oo##..", ".#oooooo#.", "##oooooo#.", "#oooooooo#", "#oooooooo#",
                                  ".#oooooo#.", ".#oooooo#.", "..##oo##..", "....##...."));
}

TEST_F(Gui, ABevelIsLitFromTheUpperRightUnlessItIsSelected) {
    const auto rim = [&](GrColour fill) {
        Gui_DrawBevelBox(pixmap, fill, 0, 0, 40, 20);
        return std::array{at(20, 0), at(20, 1), at(20, 2), at(37, 10), at(20, 17), at(2, 10), at(20, 10)};
    };
    const auto grey = [](uint8_t level) { return ToPixel(Rgb(level, level, level)); };
    EXPECT_THAT(rim(Colour::DarkGrey),
                ElementsAre(grey(44), grey(88), grey(180), grey(180), grey(120), grey(120), grey(66)));
    const GrPixel glow = ToPixel(Rgb(255, 155, 55));
    EXPECT_THAT(rim(Colour::SelectedKey),
                ElementsAre(ToPixel(Rgb(150, 50, 0)), ToPixel(Rgb(204, 102, 0)), glow, glow, glow, glow, grey(190)));
}

TEST_F(Gui, AnImageTakesAnInterfaceColourOnlyWhereItHasTheEntry) {
    MWIMAGEHDR glyph = GrImageFromRows({"#."});
    GrDrawImageBits(pixmap, Gui_GcImage, 0, 0, Disp_SetImageColor(glyph, PaperIndex, ColourId::Channel1));
    EXPECT_EQ(at(0, 0), ToPixel(Rgb(255, 207, 0)));
    EXPECT_EQ(at(1, 0), 0);

    const auto palette = glyph.palette;
    for (const int id : {11, 30, -1})
        EXPECT_EQ(Disp_SetImageColor(glyph, 0, static_cast<ColourId>(id)).palette, palette);
}

// The box of a digital source sits two rows down with a notch on its right; greyed, it turns white with grey figures;
// whitened, it turns white and keeps the channel's colour.
TEST_F(Gui, ADigitalSourceBoxIsNotchedAndTurnsWhiteWhenGreyed) {
    const auto outline = [&](int y, GrColour fill) {
        std::string row;
        for (int x = 0; x < 22; ++x) row += at(x, y) == ToPixel(fill) ? '#' : '.';
        return row;
    };
    const auto has = [&](GrColour colour) { return std::ranges::find(pixels, ToPixel(colour)) != pixels.end(); };
    struct Case {
        SourceBoxLook look;
        GrColour fill;
        bool channelColour;
    };
    for (const Case& c :
         {Case{SourceBoxLook::Plain, Colour::Black, true}, Case{SourceBoxLook::Greyed, Colour::White, false},
          Case{SourceBoxLook::Whitened, Colour::White, true}}) {
        SCOPED_TRACE(static_cast<int>(c.look));
        pixels.fill(ToPixel(Colour::Grey));
        Gui_DrawSourceBox(pixmap, 9, 1, 0, c.look);
        EXPECT_EQ(outline(1, c.fill), "......................");
        EXPECT_EQ(outline(2, c.fill), "####################..");
        EXPECT_EQ(outline(8, c.fill).substr(17), "#....") << "the notch, from x + 16";
        EXPECT_EQ(outline(14, c.fill), "####################..");
        EXPECT_EQ(has(DigitalChannelColour(9)), c.channelColour) << "channel 9 is brown";
        EXPECT_EQ(has(Colour::GreyedText), !c.channelColour);
    }
}

// A greyed key, even the selected one, paints no value field: its value stands on the key's body. The field is light
// blue on the selected key and value blue otherwise; a caller's colour stands for the last only.
TEST_F(Gui, AValueFieldTakesTheColourOfItsKeysState) {
    struct Case {
        bool greyed, selected;
        GrColour normal, drawn;
    };
    constexpr GrColour Caller = Rgb(0, 0, 128);
    constexpr GrColour Untouched = Rgb(1, 2, 3);
    for (const Case& c :
         {Case{false, false, Colour::ValueBlue, Colour::ValueBlue},
          Case{false, true, Colour::ValueBlue, Colour::SelectedValueBlue},
          Case{true, false, Colour::ValueBlue, Colour::Grey}, Case{true, true, Colour::ValueBlue, Colour::Grey},
          Case{false, false, Caller, Caller}, Case{true, false, Caller, Colour::Grey}}) {
        SCOPED_TRACE(testing::Message() << "greyed " << c.greyed << " selected " << c.selected);
        pixels.fill(ToPixel(Untouched));
        Menu_DrawValueBoxColour({pixmap, 0, 0, Width, Height, c.greyed, c.selected}, {4, 4, 10, 6}, c.normal);
        EXPECT_EQ(at(8, 6), ToPixel(c.drawn));
        EXPECT_EQ(at(8, 3), ToPixel(c.drawn)) << "the line above";
        EXPECT_EQ(at(3, 4), ToPixel(Untouched)) << "a cut corner";
    }
}

// The value colours as the window kit receives them, written from the highest byte to the lowest.
TEST_F(Gui, ValueColoursAreTheKitsValuesOfEachKeyState) {
    struct Case {
        bool greyed, selected;
        GrColour foreground, background;
        bool painted;
    };
    for (const Case& c :
         {Case{true, false, 0xFF4D4D4Du, 0xFF424242u, false}, Case{true, true, 0xFF4D4D4Du, 0xFF424242u, false},
          Case{false, false, 0xFFCCCCCCu, 0xFF965014u, true}, Case{false, true, 0xFF000000u, 0xFFC88246u, true}}) {
        SCOPED_TRACE(testing::Message() << "greyed " << c.greyed << " selected " << c.selected);
        const ValueColours expected{c.foreground, c.background, c.painted};
        EXPECT_EQ(Menu_SetBottomValueColours(c.greyed, c.selected), expected);
        if (!c.selected) {
            EXPECT_EQ(Menu_SetSideValueColours(c.greyed), expected);
        }
    }
    const ValueColours normal = Menu_SetSideValueColours(false);
    EXPECT_TRUE(Menu_SetValueHighlight(normal, 1, 1).painted);
    EXPECT_FALSE(Menu_SetValueHighlight(normal, 0, 1).painted) << "not the knob's target";
    EXPECT_EQ(Menu_SetValueHighlight(normal, 0, 1).foreground, normal.foreground);
    EXPECT_FALSE(Menu_SetValueHighlight(Menu_SetSideValueColours(true), 1, 1).painted) << "a greyed key has no field";
}

// A preset's label stands on its field at the value's spot; a code that is no preset draws nothing, field included.
TEST_F(Gui, APresetLabelIsDrawnOnItsFieldAndNothingForNoPreset) {
    const MenuCanvas key{pixmap, 0, 0, Width, Height, false, false};
    const MenuValueSpot at{10, 10, MenuFonts().front()};
    for (const auto& [preset, label] :
         std::initializer_list<std::pair<int, std::string_view>>{{6, "3.7"}, {7, "0V"}, {8, ""}, {-1, ""}}) {
        SCOPED_TRACE(preset);
        pixels.fill(ToPixel(Colour::DarkGrey));
        Menu_DrawPresetLabel(key, preset, at);
        const std::vector<std::string> drawn = GrTakeDrawnTexts();
        EXPECT_EQ(drawn.empty() ? "" : drawn.front(), label);
        EXPECT_EQ(Menu_PresetLabelText(preset), label);
        EXPECT_EQ(std::ranges::count(pixels, ToPixel(Colour::ValueBlue)) > 0, !label.empty()) << "the field";
    }
}

// A channel's arrow tag stands where the digital source box does, with its point on the middle row.
TEST_F(Gui, AChannelArrowTagPointsRightFromTwoRowsDown) {
    pixels.fill(ToPixel(Colour::Grey));
    Gui_DrawChannelArrowTag(pixmap, 1, 1, 0);
    const auto row = [&](int y) {
        std::string drawn;
        for (int x = 0; x < 22; ++x) drawn += at(x, y) == ToPixel(Colour::Black) ? '#' : '.';
        return drawn;
    };
    EXPECT_EQ(row(1), "......................");
    EXPECT_EQ(row(2), "################......");
    EXPECT_EQ(row(8).substr(15), "#####..") << "the point, at x + 18";
    EXPECT_EQ(row(14), "################......");
    EXPECT_NE(std::ranges::find(pixels, ToPixel(ChannelColour(1))), pixels.end()) << "CH2's colour";
}

}  // namespace

namespace {

TEST(GuiWindowInfo, AnswersOneFieldOfTheWindow) {
    static std::vector<GrPixel> screen(std::size_t{ScreenWidth} * ScreenHeight * 3);  // the kit keeps drawing on it
    GrOpen(screen);
    DrawableId window = GrNewWindowEx(DrawableId::Root, 30, 40, 10, 10, Colour::Black);
    EXPECT_EQ(Gui_GetWindowInfo(window, WindowInfo::Mapped), 0);
    GrMapWindow(window);
    EXPECT_EQ(Gui_GetWindowInfo(window, WindowInfo::Mapped), 1);
    EXPECT_EQ(Gui_GetWindowInfo(window, WindowInfo::Id), static_cast<int>(window));
    EXPECT_EQ(Gui_GetWindowInfo(window, WindowInfo::X), 30);
    EXPECT_EQ(Gui_GetWindowInfo(window, WindowInfo::Y), 40);

    const DrawableId destroyed = window;
    Gui_DestroyWindow(window);
    EXPECT_EQ(Gui_GetWindowInfo(destroyed, WindowInfo::Id), 0);
    EXPECT_FALSE(Gui_WindowExists(destroyed));
}

}  // namespace
