#include "scope/ui/menu.h"

#include <gmock/gmock.h>

#include <tuple>

#include "base/casts.h"
#include "platform/kit/font.h"
#include "scope/awg/awg_mode_menus.h"
#include "scope/awg/awg_steps.h"
#include "scope/awg/fgen_module.h"
#include "scope/core/system_settings.h"
#include "scope/display/glyphs.h"
#include "scope/display/interface_colours.h"
#include "scope/display/label_names.h"
#include "scope/display/redraw.h"
#include "scope/dmm/dmm_state.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/presence.h"
#include "scope/math/math_settings.h"
#include "scope/measure/measure_menus.h"
#include "scope/measure/measure_settings.h"
#include "scope/search/search_settings.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/menus/save_menus.h"
#include "scope/storage/reference/reference.h"
#include "scope/storage/setup/bus_conditions.h"
#include "scope/storage/setup/la_settings.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/key_face.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_tables.h"
#include "scope/ui/menu_text.h"
#include "scope/ui/side_list.h"
#include "scope/ui/source_list.h"
#include "scope/ui/source_tags.h"
#include "unit/temporary_root.h"

namespace {

using testing::ElementsAre;

TEST(KeyFace, EveryKeyOfEveryMenuFitsInAReadableFont) {
    Menu_RegisterAll();
    const auto check = [](const BottomMenuDef& menu, int key, int width, int height) {
        const KeyFace face = Menu_BottomFaceOf(menu, key, false, true);
        const FaceLayout layout = Menu_LayOutFace(face, width, height);
        EXPECT_TRUE(layout.fits && layout.font.lineHeight >= 13)
            << face.label << " " << face.choices << " " << face.value;
    };
    for (int id = 0; id < BottomMenuCount; ++id)
        for (int key = 1; key <= BottomKeyCount; ++key) check(Menu_Definition(BottomMenu{id}), key, 110, 58);
    for (int id = 0; id < SideMenuCount; ++id) {
        const SideMenuDef& menu = Menu_Definition(SideMenu{id});
        for (int key = 1; key <= SideKeyCount; ++key) {
            const FaceLayout layout = Menu_LayOutFace(Menu_SideFaceOf(menu, key, true), 126, 75);
            EXPECT_TRUE(layout.fits && layout.font.lineHeight >= 13) << id << " key " << key;
        }
    }
}

TEST(KeyFace, LongTranslationsWrapOrShrinkAndStayInsideTheKey) {
    for (const char* label : {"Horizontalposition auf 0s zurücksetzen", "Aufzeichnungslänge",
                              "Восстановить осциллограмму", "水平位置を0秒にリセット"}) {
        const FaceLayout layout = Menu_LayOutFace({.empty = false, .label = label, .value = "10k"}, 110, 58);
        EXPECT_TRUE(layout.fits) << label;
        for (const auto& [text, x, middle, isValue, isNote, choice, choiceField] : layout.texts) {
            EXPECT_GE(x, 4) << text;
            EXPECT_LE(x + Menu_LineWidth(layout.font, text), 106) << text;
            EXPECT_THAT(middle, testing::AllOf(testing::Ge(8), testing::Le(50))) << text;
        }
    }
}

// Chinese and Japanese may break between any two characters; Korean and Latin text only at blanks, even where a word
// is wider than the line, and never at a blank beside "=".
TEST(MenuText, WrapsEastAsianTextBetweenCharactersButKoreanAtItsBlanks) {
    const MenuFont font = MenuFonts().front();
    struct Case {
        const char* text;
        const char* asWideAs;  // the width of the line
        std::vector<std::string> lines;
    };
    const Case cases[]{
        {"觸發條件設定", "觸發條件", {"觸發條件", "設定"}},
        {"トリガ条件", "トリガ", {"トリガ", "条件"}},
        {"파일 유틸리티", "파일 유틸", {"파일", "유틸리티"}},
        {"Stays High", "Stays Hi", {"Stays", "High"}},
        {"Inverted (High = 1)", "Inverted (High =", {"Inverted", "(High = 1)"}},
    };
    for (const auto& [text, asWideAs, lines] : cases)
        EXPECT_EQ(Menu_WrapText(font, text, Menu_LineWidth(font, asWideAs)), lines) << text;
}

TEST(KeyFace, TheBoxLiesOnTheChoiceInForceAndOnNoneForAValueOutOfRange) {
    KeyFace face{.empty = false, .label = "Coupling", .choices = "DC|AC|GND", .choice = 1};
    const FaceLayout layout = Menu_LayOutFace(face, 110, 58);
    ASSERT_EQ(layout.valueBoxes.size(), 1u);
    const GrBox box = layout.valueBoxes[0];
    for (const auto& [text, x, middle, isValue, isNote, choice, choiceField] : layout.texts) {
        const bool inside = x >= box.x && x < box.x + box.width && middle > box.y && middle < box.y + box.height;
        EXPECT_EQ(inside, text == "AC") << text;
    }
    face.choice = 200;
    EXPECT_TRUE(Menu_LayOutFace(face, 110, 58).valueBoxes.empty());
}

// The module generator's frequency stands alone right of the knob ring, or under "User" in the middle of the key.
TEST(KeyFace, TheModuleFrequencyStandsRightOfTheRingOrUnderUser) {
    KeyFace face{.empty = false,
                 .label = "Frequency",
                 .value = "1.0000kHz",
                 .mark = KnobMark::Ring,
                 .place = Menu_SideKeyPlace(SideMenu::ModuleGeneratorOutput1, 1)};
    const auto valueLines = [&] {
        std::vector<std::pair<int, int>> lines;  // middle of the text's width, middle of its line
        const FaceLayout layout = Menu_LayOutFace(face, 126, 75);
        for (const FaceLayout::Text& text : layout.texts)
            if (text.isValue)
                lines.emplace_back(text.x + Menu_LineWidth(layout.font, text.text) / 2, text.middle + LineRise);
        return lines;
    };
    const int cell = CellWidth / 2;  // a centred text stands half a cell right of its point
    EXPECT_THAT(valueLines(), testing::ElementsAre(std::pair{67 + cell, 52}));
    face.value = "User\n1.2345kHz";
    EXPECT_THAT(valueLines(), testing::ElementsAre(std::pair{59 + cell, 43}, std::pair{59 + cell, 63}));
}

// Only the lines of the value take its colour; the label keeps the key's.
TEST(KeyFace, AValueColourPaintsOnlyTheValueLines) {
    const FaceLayout layout = Menu_LayOutFace(
        {.empty = false, .label = "From File", .value = "DS0001.SET", .valueColour = Rgb(1, 2, 3)}, 126, 75);
    for (const auto& [text, x, middle, isValue, isNote, choice, choiceField] : layout.texts)
        EXPECT_EQ(isValue, text == "DS0001.SET") << text;
}

// A value sits on its blue field; greyed, it is drawn dim straight on the key's body, with no field under it.
TEST(KeyFace, AGreyedValueIsDimWithNoField) {
    Gui_CreateGraphicsContexts();
    constexpr int Width = 126, Height = 75;
    std::array<GrPixel, Width * Height> pixels{};
    DrawableId pixmap = GrNewPixmap(Width, Height, pixels);
    const auto count = [&](GrColour colour) { return std::ranges::count(pixels, ToPixel(colour)); };
    std::array<std::ptrdiff_t, 2> grey{}, blue{}, body{};
    for (const bool greyed : {false, true}) {
        pixels.fill(0);
        const KeyFace face{.empty = false, .label = "RBW", .value = "25.00kHz", .greyed = greyed};
        Menu_PaintFace(pixmap, Width, Height, face, MenuItemRecord{});
        EXPECT_EQ(count(Colour::GreyedText) > 0, greyed);
        EXPECT_EQ(count(Colour::Text) > 0, !greyed);
        grey[greyed] = count(Colour::Grey);
        blue[greyed] = count(Colour::ValueBlue);
        body[greyed] = count(Colour::DarkGrey);
    }
    EXPECT_EQ(blue[1], 0) << "no blue field under a greyed value";
    EXPECT_EQ(grey[1], grey[0]) << "nor a grey one";
    EXPECT_GT(body[1] - body[0], blue[0] / 2) << "the body shows where the field was";
    Gui_DestroyWindow(pixmap);
}

// The knob's mark: the dot shows on a key that is not greyed, with `knobOnly` only on the key that has the knob; the
// ring is black, dim grey on a greyed key. The ring's picture is 18 x 13 from 11 rows above its line, the dot's
// 20 x 20 from 15 rows above, both from the mark's left edge; the ring's hole keeps the key's body.
TEST(KeyFace, TheChoiceMarkShowsItsDotByTheKnobAndItsRingByTheGreying) {
    Gui_CreateGraphicsContexts();
    constexpr int Width = 40, Height = 40;
    constexpr GrXy At{5, 30};
    std::array<GrPixel, Width * Height> pixels{};
    DrawableId pixmap = GrNewPixmap(Width, Height, pixels);
    const auto inkBox = [&](GrColour colour) {
        GrBox box{Width, Height, 0, 0};
        int right = -1, bottom = -1;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                if (pixels[static_cast<std::size_t>(y * Width + x)] != ToPixel(colour)) continue;
                box.x = std::min(box.x, x), box.y = std::min(box.y, y);
                right = std::max(right, x), bottom = std::max(bottom, y);
            }
        return right < 0 ? GrBox{} : GrBox{box.x, box.y, right - box.x + 1, bottom - box.y + 1};
    };
    const GrColour body = Rgb(66, 66, 66), black = Disp_InterfaceColour(ColourId::SelectedKeyText),
                   grey = Disp_InterfaceColour(ColourId::Greyed), dot = Disp_InterfaceColour(ColourId::PaleCyan);
    const struct {
        bool greyed, knobOnly, knobKey, dot;
    } cases[] = {
        {false, true, true, true},  {false, true, false, false}, {false, false, false, true},
        {true, false, true, false}, {true, true, true, false},
    };
    for (const auto& [greyed, knobOnly, knobKey, dotShown] : cases) {
        std::ranges::fill(pixels, ToPixel(body));
        const MenuCanvas canvas{pixmap, 0, 0, Width, Height, greyed, false};
        Menu_DrawChoiceMark(canvas, At, knobOnly, knobKey);
        const GrBox ring = inkBox(greyed ? grey : black);
        EXPECT_EQ(inkBox(greyed ? black : grey), GrBox{}) << greyed;
        EXPECT_EQ(ring, (GrBox{At.x + 4, At.y - 10, 11, 11})) << greyed << knobOnly << knobKey;
        const GrBox disc = inkBox(dot);
        EXPECT_EQ(disc != GrBox{}, dotShown) << greyed << knobOnly << knobKey;
        const GrPixel centre = pixels[static_cast<std::size_t>((At.y - 5) * Width + At.x + 9)];
        if (dotShown) {
            EXPECT_EQ(disc, (GrBox{At.x + 6, At.y - 8, 7, 7}));
        } else {
            EXPECT_EQ(centre, ToPixel(body)) << "the hole keeps the body";
        }
    }
    Gui_DestroyWindow(pixmap);
}

// The trigger and search source keys paint their own value: a name exactly as the face would, a digital channel as
// its notched source box 46 px right of the bottom key's value origin (0, 31), nothing for a source that the family
// has not got, and grey with no field while search is off.
TEST(KeyFace, SourceKeysPaintTheSourceWhereTheFacePutsTheValue) {
    Gui_CreateGraphicsContexts();
    constexpr int Width = 110, Height = 58;
    std::array<GrPixel, Width * Height> painted{}, plain{};
    DrawableId paintedPixmap = GrNewPixmap(Width, Height, painted), plainPixmap = GrNewPixmap(Width, Height, plain);
    const auto has = [&](GrColour colour) { return std::ranges::count(painted, ToPixel(colour)) > 0; };
    const TriggerSource savedTrigger = Trigger.source;
    const SearchSource savedSearch = SearchSettings.source;
    const bool savedOn = SearchSettings.on;

    enum class Looks { AsTheFace, SourceBox, Nothing, Dimmed };
    struct Case {
        bool search;
        int code;  // of the family's source
        bool on;   // search
        Looks looks;
    };
    for (const Case c : {Case{false, 1, true, Looks::AsTheFace}, Case{false, 5, true, Looks::AsTheFace},
                         Case{false, 20, true, Looks::SourceBox}, Case{false, 7, true, Looks::Nothing},
                         Case{true, 6, true, Looks::AsTheFace}, Case{true, 8, true, Looks::AsTheFace},
                         Case{true, 20, true, Looks::SourceBox}, Case{true, 4, true, Looks::Nothing},
                         Case{true, 0, false, Looks::Dimmed}}) {
        Trigger.source = static_cast<TriggerSource>(c.code);
        SearchSettings.source = static_cast<SearchSource>(c.code);
        SearchSettings.on = c.on;
        const MenuItemRecord key{.label = "Source",
                                 .value =
                                     [c] {
                                         return c.search ? Menu_SearchSourceName(SearchSettings.source)
                                                         : Trig_SourceName(Trigger.source);
                                     },
                                 .drawValue = c.search ? Menu_DrawSearchSourceBox : Menu_DrawTriggerSourceBox,
                                 .greyed = [c] { return c.search && !c.on; }};
        for (const bool selected : {false, true}) {
            const KeyFace face = Menu_FaceOf(key, selected, false);
            painted.fill(0), plain.fill(0);
            Menu_PaintFace(paintedPixmap, Width, Height, face, key);
            KeyFace noValue = face;
            if (c.looks == Looks::Nothing)
                noValue.value = std::string(face.value.size(), ' '), noValue.valueField = false;
            Menu_PaintFace(plainPixmap, Width, Height, noValue, MenuItemRecord{});
            const std::string where = Format("code %d of %s, selected %d", c.code, c.search ? "search" : "trigger",
                                             static_cast<int>(selected));
            switch (c.looks) {
            case Looks::AsTheFace:
            case Looks::Nothing: EXPECT_TRUE(painted == plain) << where; break;
            case Looks::SourceBox: {
                // The box's corner, one column left of x = 46 and two rows below y = 31.
                constexpr int Left = 45, Top = 33;
                const auto at = [&](int x, int y) { return painted[static_cast<std::size_t>(y * Width + x)]; };
                EXPECT_EQ(at(Left, Top), ToPixel(Colour::Black)) << where;
                EXPECT_NE(at(Left - 1, Top), ToPixel(Colour::Black)) << where;
                EXPECT_NE(at(Left, Top - 1), ToPixel(Colour::Black)) << where;
                EXPECT_TRUE(has(DigitalChannelColour(20 - 11))) << where;
                EXPECT_TRUE(has(Colour::Black)) << where;
                EXPECT_FALSE(has(selected ? Colour::SelectedValueBlue : Colour::ValueBlue)) << where;
                break;
            }
            case Looks::Dimmed:
                EXPECT_TRUE(has(Colour::GreyedText)) << where;
                EXPECT_FALSE(has(Colour::ValueBlue) || has(Colour::SelectedValueBlue)) << where;
                break;
            }
        }
    }
    Trigger.source = savedTrigger;
    SearchSettings.source = savedSearch;
    SearchSettings.on = savedOn;
    Gui_DestroyWindow(paintedPixmap);
    Gui_DestroyWindow(plainPixmap);
}

// Keys that place their own fields: the qualifier of a frame's data on the field of its place in the row of six, the
// USB port's power and adapter roles on a field over the whole key, and only while in force.
TEST(KeyFace, KeysWithFieldsOfTheirOwnPutTheFieldWhereTheirSettingIs) {
    Menu_RegisterAll();
    Gui_CreateGraphicsContexts();
    constexpr int Width = 126, Height = 75;
    std::array<GrPixel, Width * Height> pixels{};
    DrawableId pixmap = GrNewPixmap(Width, Height, pixels);
    const auto blueIn = [&](GrBox box) {
        int count = 0;
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x)
                count += pixels[static_cast<std::size_t>(y * Width + x)] == ToPixel(Colour::ValueBlue) ? 1 : 0;
        return count;
    };
    const CanConditionRecord savedCan = BusCanTriggerSettings;
    const LinConditionRecord savedLin = BusLinSearchSettings;
    const UsbPortMode savedMode = SystemSettings.usbPortMode;
    const auto paint = [&](SideMenu menu, int key) {
        pixels.fill(0);
        Menu_PaintFace(pixmap, Width, Height, Menu_SideFaceOf(Menu_Definition(menu), key, false),
                       Menu_KeyOf(menu, key));
    };
    constexpr std::array<int, 6> FieldX{5, 26, 48, 66, 86, 105};
    for (const auto& [menu, qualifier] : {std::pair{SideMenu::TriggerCanData, DataQualifier::Greater},
                                          std::pair{SideMenu::SearchLinData, DataQualifier::Equal},
                                          std::pair{SideMenu::TriggerCanData, DataQualifier::GreaterOrEqual}}) {
        BusCanTriggerSettings.qualifier[0] = BusLinSearchSettings.qualifier[0] = qualifier;
        paint(menu, 1);
        for (std::size_t q = 0; q < FieldX.size(); ++q) {
            const int blue = blueIn({FieldX[q] + 1, 44, 13, 16});
            if (q == static_cast<std::size_t>(qualifier))
                EXPECT_GT(blue, 13 * 16 / 2) << Index(menu) << " qualifier " << q;
            else
                EXPECT_EQ(blue, 0) << Index(menu) << " qualifier " << q;
        }
    }
    for (const auto& [key, mode, whole] :
         {std::tuple{3, UsbPortMode::UsbPower, true}, std::tuple{3, UsbPortMode::GpibAdapter, false},
          std::tuple{4, UsbPortMode::GpibAdapter, true}, std::tuple{4, UsbPortMode::Computer, false}}) {
        SystemSettings.usbPortMode = mode;
        paint(SideMenu::UsbDevicePort, key);
        const int blue = blueIn({9, 9, 108, 57});
        if (whole)
            EXPECT_GT(blue, 108 * 57 / 2) << "key " << key;
        else
            EXPECT_EQ(blue, 0) << "key " << key;
    }
    BusCanTriggerSettings = savedCan;
    BusLinSearchSettings = savedLin;
    SystemSettings.usbPortMode = savedMode;
    Gui_DestroyWindow(pixmap);
}

// The module's calibration page paints its level code as it stands, then takes a negative code into the normal range;
// the edited value stands on its field centred right of the ring, at line 41.
TEST(KeyFace, TheModuleCalibrationKeyPaintsANegativeCodeBeforeTakingItIn) {
    Menu_RegisterAll();
    Gui_CreateGraphicsContexts();
    constexpr int Width = 126, Height = 75, OffsetKey = 2;
    std::array<GrPixel, Width * Height> pixels{};
    DrawableId pixmap = GrNewPixmap(Width, Height, pixels);
    const auto outputs = FgenOutputs;
    FgenCurrentOutput = 0;
    FgenOutputs[0] = {};
    Awg_FgenDeriveLevels();
    Menu_GetAwgFreqRecord().amplitude = -20;
    GrTakeDrawnTexts();
    Menu_PaintFace(pixmap, Width, Height,
                   Menu_SideFaceOf(Menu_Definition(SideMenu::ModuleGeneratorCal), OffsetKey, true),
                   Menu_KeyOf(SideMenu::ModuleGeneratorCal, OffsetKey));
    EXPECT_THAT(GrTakeDrawnTexts(), testing::Contains(testing::HasSubstr("(-20)")));
    EXPECT_EQ(Menu_GetAwgFreqRecord().amplitude, -20 + FgenDerived[0].sine.shift);
    const auto blueAt = [&](int x, int y) {
        return pixels[static_cast<std::size_t>(y * Width + x)] == ToPixel(Colour::ValueBlue);
    };
    int left = Width, right = 0;
    for (int x = 0; x < Width; ++x)
        if (blueAt(x, 41 - 5)) left = std::min(left, x), right = std::max(right, x);
    EXPECT_NEAR(left + right, 2 * 67, 1) << "the code's field, centred on 67";
    EXPECT_TRUE(blueAt(67, 41 - 5 - 8)) << "and on line 41";
    EXPECT_FALSE(blueAt(67, 63 - 5)) << "the offset is not edited";
    FgenOutputs = outputs;
    Gui_DestroyWindow(pixmap);
}

// The unit key of a generator's frequency page puts its field on the unit of the cursor's digit, counted in groups of
// three from the page's first digit; a cursor past the millihertz has none.
TEST(KeyFace, TheGeneratorUnitKeyFieldFollowsTheCursorDigit) {
    Menu_RegisterAll();
    Gui_CreateGraphicsContexts();
    constexpr int Width = 126, Height = 75, UnitKey = 3;
    std::array<GrPixel, Width * Height> pixels{};
    DrawableId pixmap = GrNewPixmap(Width, Height, pixels);
    constexpr std::array<GrBox, 4> Fields{{{17, 15, 38, 18}, {75, 15, 34, 18}, {23, 42, 25, 18}, {73, 42, 39, 18}}};
    const auto blueIn = [&](GrBox box) {
        int count = 0;
        for (int y = box.y + 1; y < box.y + box.height - 1; ++y)
            for (int x = box.x + 1; x < box.x + box.width - 1; ++x)
                count += pixels[static_cast<std::size_t>(y * Width + x)] == ToPixel(Colour::ValueBlue) ? 1 : 0;
        return count;
    };
    struct Case {
        AwgParam param;
        int digit;
        int field;  // -1: none
    };
    for (const Case c :
         {Case{AwgParam::Frequency, 0, 0}, Case{AwgParam::Frequency, 1, 0}, Case{AwgParam::Frequency, 2, 1},
          Case{AwgParam::Frequency, 7, 2}, Case{AwgParam::Frequency, 10, 3}, Case{AwgParam::Frequency, 11, -1},
          Case{AwgParam::SampleRate, 2, 0}, Case{AwgParam::SampleRate, 3, 1}}) {
        std::uint8_t& digit = Awg_StepDigitPtr(c.param);
        const std::uint8_t saved = digit;
        digit = static_cast<std::uint8_t>(c.digit);
        const SideMenu menu = Awg_ParamMenu(c.param);
        pixels.fill(0);
        Menu_PaintFace(pixmap, Width, Height, Menu_SideFaceOf(Menu_Definition(menu), UnitKey, false),
                       Menu_KeyOf(menu, UnitKey));
        for (int field = 0; field < 4; ++field) {
            const GrBox box = Fields[static_cast<std::size_t>(field)];
            if (field == c.field)
                EXPECT_GT(blueIn(box), box.width * box.height / 2) << Index(menu) << " digit " << c.digit;
            else
                EXPECT_EQ(blueIn(box), 0) << Index(menu) << " digit " << c.digit << " field " << field;
        }
        digit = saved;
    }
    Gui_DestroyWindow(pixmap);
}

// The data menus of the I2C, SPI and UART conditions have every value painted by their menu's painter, which paints
// the count and the patterns that the keys give room for; so has the Default key of the generator's parameter menus.
TEST(KeyFace, MenuPaintersPaintTheValuesTheirKeysGiveRoomFor) {
    Menu_RegisterAll();
    Gui_CreateGraphicsContexts();
    constexpr int Width = 126, Height = 75;
    std::array<GrPixel, Width * Height> painted{}, plain{};
    DrawableId paintedPixmap = GrNewPixmap(Width, Height, painted), plainPixmap = GrNewPixmap(Width, Height, plain);
    constexpr int AllKeys = 0, DefaultKey = 4;
    for (const auto& [menu, only] :
         {std::pair{SideMenu::TriggerI2cData, AllKeys}, std::pair{SideMenu::SearchSpiData, AllKeys},
          std::pair{SideMenu::TriggerUartRxData, AllKeys}, std::pair{SideMenu::SearchUartTxData, AllKeys},
          std::pair{SideMenu::GeneratorParamFirst, DefaultKey},
          std::pair{SideMenu::GeneratorParamFirst + 1, DefaultKey}}) {
        MenuState.side = menu;
        int paintedKeys = 0;
        for (int key = 1; key <= SideKeyCount; ++key) {
            const MenuItemRecord& definition = Menu_KeyOf(menu, key);
            if (!definition.value || (only != AllKeys && key != only)) continue;
            ASSERT_TRUE(definition.drawValue) << Index(menu) << " key " << key;
            MenuItemRecord byFace = definition;
            byFace.drawValue = {};
            const KeyFace face = Menu_SideFaceOf(Menu_Definition(menu), key, false);
            painted.fill(0), plain.fill(0);
            Menu_PaintFace(paintedPixmap, Width, Height, face, definition);
            Menu_PaintFace(plainPixmap, Width, Height, face, byFace);
            EXPECT_TRUE(painted == plain) << Index(menu) << " key " << key;
            ++paintedKeys;
        }
        EXPECT_GE(paintedKeys, 1) << Index(menu);
    }
    MenuState = {};
    Gui_DestroyWindow(paintedPixmap);
    Gui_DestroyWindow(plainPixmap);
}

// In the zoom window a reference's horizontal knob moves only its position: painting the reference's keys gives the
// knob the position, whatever it had before.
TEST(KeyFace, AReferenceInTheZoomWindowPaintsItsHorizontalKnobOntoThePosition) {
    Menu_RegisterAll();
    Gui_CreateGraphicsContexts();
    constexpr int Width = 126, Height = 75;
    std::array<GrPixel, Width * Height> pixels{};
    DrawableId pixmap = GrNewPixmap(Width, Height, pixels);
    const RefHorizontalTarget savedHorizontal = RefHorKnobTarget;
    const DisplayMode savedMode = DisplayModeState;
    MenuState.side = SideMenu::Ref2;
    const MenuItemRecord& vertical = Menu_KeyOf(SideMenu::Ref2, 1);
    for (const auto& [mode, target] : {std::pair{DisplayMode::Normal, RefHorizontalTarget::Timebase},
                                       std::pair{DisplayMode::Zoom, RefHorizontalTarget::Position}}) {
        DisplayModeState = mode;
        RefHorKnobTarget = RefHorizontalTarget::Timebase;
        const KeyFace face = Menu_SideFaceOf(Menu_Definition(SideMenu::Ref2), 1, false);
        Menu_PaintFace(pixmap, Width, Height, face, vertical);
        EXPECT_EQ(RefHorKnobTarget, target) << static_cast<int>(mode);
    }
    DisplayModeState = savedMode;
    RefHorKnobTarget = savedHorizontal;
    MenuState = {};
    Gui_DestroyWindow(pixmap);
}

// The keys that show a scale and a position side by side (the references' Vertical and Horizontal keys, the FFT's
// Vertical key) have both painted by their menu's painter, as the face would paint them: the one that the knob
// changes on its value field, the other plain.
TEST(KeyFace, KnobKeysPaintTheirTwoValuesWithTheKnobsTargetOnItsField) {
    Menu_RegisterAll();
    Gui_CreateGraphicsContexts();
    constexpr int Width = 126, Height = 75;
    std::array<GrPixel, Width * Height> painted{}, plain{};
    DrawableId paintedPixmap = GrNewPixmap(Width, Height, painted), plainPixmap = GrNewPixmap(Width, Height, plain);
    const auto blueIn = [&](GrBox box) {
        int count = 0;
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x)
                count += painted[static_cast<std::size_t>(y * Width + x)] == ToPixel(Colour::ValueBlue) ? 1 : 0;
        return count;
    };
    const RefVerticalTarget savedVertical = RefVertKnobTarget;
    const RefHorizontalTarget savedHorizontal = RefHorKnobTarget;
    const ScaleOrPosition savedFft = MathSettings.fftVerticalKnob;
    const auto setTarget = [](int target) {
        RefVertKnobTarget = static_cast<RefVerticalTarget>(target);
        RefHorKnobTarget = static_cast<RefHorizontalTarget>(target);
        MathSettings.fftVerticalKnob = static_cast<ScaleOrPosition>(target);
    };
    for (const auto& [menu, key] :
         {std::pair{SideMenu::Ref1, 1}, std::pair{SideMenu::Ref3, 2}, std::pair{SideMenu::Fft, 4}}) {
        MenuState.side = menu;
        const MenuItemRecord& definition = Menu_KeyOf(menu, key);
        ASSERT_TRUE(definition.drawChoice) << Index(menu) << " key " << key;
        MenuItemRecord byFace = definition;
        byFace.drawChoice = {};
        for (const int target : {0, 1}) {
            setTarget(target);
            const KeyFace face = Menu_SideFaceOf(Menu_Definition(menu), key, false);
            painted.fill(0), plain.fill(0);
            Menu_PaintFace(paintedPixmap, Width, Height, face, definition);
            Menu_PaintFace(plainPixmap, Width, Height, face, byFace);
            EXPECT_TRUE(painted == plain) << Index(menu) << " key " << key << " target " << target;
            const FaceLayout layout = Menu_LayOutFace(face, Width, Height);
            int choices = 0;
            for (const FaceLayout::Text& text : layout.texts) {
                if (text.choice < 0) continue;
                ++choices;
                if (text.choice == target)
                    EXPECT_GT(blueIn(text.field), 0) << Index(menu) << " key " << key << " target " << target;
                else
                    EXPECT_EQ(blueIn(text.field), 0) << Index(menu) << " key " << key << " target " << target;
            }
            EXPECT_EQ(choices, 2) << Index(menu) << " key " << key;
        }
    }
    RefVertKnobTarget = savedVertical;
    RefHorKnobTarget = savedHorizontal;
    MathSettings.fftVerticalKnob = savedFft;
    MenuState = {};
    Gui_DestroyWindow(paintedPixmap);
    Gui_DestroyWindow(plainPixmap);
}

// The logic analyzer's Height key puts the heights that cannot hold the channels shown on grey fields, the boxed one
// too; the others stand plain.
TEST(KeyFace, TheHeightsThatCannotHoldTheChannelsShownStandOnGreyFields) {
    Menu_RegisterAll();
    Gui_CreateGraphicsContexts();
    constexpr int Width = 110, Height = 58, HeightKey = 5;
    std::array<GrPixel, Width * Height> pixels{};
    DrawableId pixmap = GrNewPixmap(Width, Height, pixels);
    const BottomMenuDef& menu = Menu_Definition(BottomMenu::LogicAnalyzer);
    const LaSettingsRecord saved = LaSettingsBlock;
    struct Case {
        std::uint8_t limits;
        DigitalRowMode mode;
        std::array<bool, 3> grey;  // of 20, 16 and 8 rows
    };
    for (const Case& c :
         {Case{0, DigitalRowMode::Small, {false, false, false}}, Case{4, DigitalRowMode::Small, {false, false, true}},
          Case{6, DigitalRowMode::Medium, {false, true, true}}}) {
        LaSettingsBlock.rowModeLimits = c.limits;
        LaSettingsBlock.rowMode = c.mode;
        const KeyFace face = Menu_BottomFaceOf(menu, HeightKey, false, false);
        pixels.fill(0);
        Menu_PaintFace(pixmap, Width, Height, face, menu.keys[HeightKey - 1]);
        int choices = 0;
        for (const FaceLayout::Text& text : Menu_LayOutFace(face, Width, Height).texts) {
            if (text.choice < 0) continue;
            ++choices;
            // A corner just inside the field, clear of the text.
            const GrPixel corner = pixels[static_cast<std::size_t>((text.field.y + 1) * Width + text.field.x + 1)];
            const bool boxed = text.choice == static_cast<int>(c.mode);
            const GrPixel expected = ToPixel(c.grey[static_cast<std::size_t>(text.choice)] ? Colour::Grey
                                             : boxed                                       ? Colour::ValueBlue
                                                                                           : Colour::DarkGrey);
            EXPECT_EQ(corner, expected) << "limits " << int{c.limits} << " choice " << text.choice;
        }
        EXPECT_EQ(choices, 3);
    }
    LaSettingsBlock = saved;
    Gui_DestroyWindow(pixmap);
}

// Drawing the application list's key asks for the message box to close, so that no message stays over the launcher's
// pictures; drawing another menu's key asks for nothing.
TEST(KeyFace, DrawingTheApplicationListClosesTheMessageBox) {
    Menu_RegisterAll();
    Gui_CreateGraphicsContexts();
    std::array<GrPixel, 126 * 75> pixels{};
    DrawableId pixmap = GrNewPixmap(126, 75, pixels);
    for (const auto& [menu, closes] :
         {std::pair{SideMenu::Ch1Probe, false}, std::pair{SideMenu::ApplicationList, true}}) {
        PanelEraseFlags.clear(Panel::MessageBox);
        Menu_PaintFace(pixmap, 126, 75, Menu_SideFaceOf(Menu_Definition(menu), 1, false), Menu_KeyOf(menu, 1));
        EXPECT_EQ(static_cast<bool>(PanelEraseFlags.take(Panel::MessageBox)), closes) << Index(menu);
    }
    Gui_DestroyWindow(pixmap);
}

// The first key of a bus's menu puts the bus's letter, the last of its label, on a purple box at the interface
// language's point; a label that cannot reach that point keeps its place and the box moves under its letter. A caption
// that names no bus has no box.
TEST(KeyFace, TheBusLetterStandsOnItsBoxWhereTheLanguageHasIt) {
    const Language saved = UiLanguage;
    struct Case {
        Language language;
        const char* label;
        int boxX, boxY;
        bool moved;
    };
    for (const Case c :
         {Case{Language::English, "Bus B", 66, 11, true}, Case{Language::Russian, "Bus B", 72, 10, true},
          Case{Language::Polish, "Bus B", 64, 10, true}, Case{Language::English, "Very long bus B", 66, 11, false}}) {
        UiLanguage = c.language;
        const BottomMenuDef menu{.id = BottomMenu::Bus2Lin, .keys = {{{.label = c.label, .value = "LIN"}}}};
        const KeyFace face = Menu_BottomFaceOf(menu, 1, false, false);
        ASSERT_TRUE(face.busTag) << c.label;
        EXPECT_EQ(face.busTag->x, c.boxX);
        EXPECT_EQ(face.busTag->y, c.boxY);
        EXPECT_EQ(face.busTag->width, 19);
        EXPECT_EQ(face.busTag->height, 16);

        const FaceLayout layout = Menu_LayOutFace(face, 110, 58);
        ASSERT_TRUE(layout.busTag);
        const auto label = std::ranges::find(layout.texts, face.label, &FaceLayout::Text::text);
        ASSERT_NE(label, layout.texts.end());
        const std::string_view text = label->text;
        const int letterMiddle = label->x + Menu_LineWidth(layout.font, text.substr(0, text.size() - 1)) +
                                 Menu_LineWidth(layout.font, text.substr(text.size() - 1)) / 2;
        EXPECT_NEAR(layout.busTag->x + layout.busTag->width / 2, letterMiddle, 1) << c.label;
        EXPECT_EQ(layout.busTag->x == c.boxX, c.moved) << c.label;
        EXPECT_GE(label->x, 0);
    }
    UiLanguage = Language::English;
    const BottomMenuDef channel{.id = BottomMenu::Ch1, .keys = {{{.label = "Bus B"}}}};
    const BottomMenuDef bus{.id = BottomMenu::Bus1Uart, .keys = {{{.label = "Bus B"}, {.label = "Bus B"}}}};
    EXPECT_FALSE(Menu_BottomFaceOf(channel, 1, false, false).busTag);
    EXPECT_FALSE(Menu_BottomFaceOf(bus, 2, false, false).busTag);
    const BottomMenuDef canFd{.id = BottomMenu::Bus2Script, .keys = {{{.label = "CAN FD"}}}};
    EXPECT_FALSE(Menu_LayOutFace(Menu_BottomFaceOf(canFd, 1, false, false), 110, 58).busTag) << "names no bus";
    EXPECT_TRUE(Menu_BusTagBox(BusTagAt::SideTitle, Index(SideMenu::Bus2Type)));
    EXPECT_FALSE(Menu_BusTagBox(BusTagAt::SideTitle, Index(SideMenu::ApplicationList)));
    // The external CAN FD decoder's menu names its bus as every bus menu does.
    Menu_RegisterAll();
    const FaceLayout script =
        Menu_LayOutFace(Menu_BottomFaceOf(Menu_Definition(BottomMenu::Bus1Script), 1, false, false), 110, 58);
    EXPECT_TRUE(script.busTag);
    EXPECT_TRUE(std::ranges::find(script.texts, std::string("CAN FD"), &FaceLayout::Text::text) != script.texts.end());
    UiLanguage = saved;
}

// The menu that chooses the source bus shows each bus's name whole, in the middle of a purple box at the same place on
// both keys; its other keys and the other menus show none.
TEST(KeyFace, TheSourceBusNameStandsOnItsBox) {
    Menu_RegisterAll();
    constexpr GrBox NameBox{48, 17, 30, 16};
    for (const SideMenu menu : {SideMenu::TriggerSourceBus, SideMenu::SearchSourceBus}) {
        for (int key = 1; key <= SideKeyCount; ++key) {
            const KeyFace face = Menu_SideFaceOf(Menu_Definition(menu), key, false);
            const FaceLayout layout = Menu_LayOutFace(face, 126, 75);
            if (key > 2) {
                EXPECT_FALSE(layout.busTag) << key;
                continue;
            }
            ASSERT_TRUE(layout.busTag) << key;
            EXPECT_EQ(*layout.busTag, NameBox);
            const auto name = std::ranges::find(layout.texts, face.label, &FaceLayout::Text::text);
            ASSERT_NE(name, layout.texts.end());
            EXPECT_EQ(name->text, key == 1 ? "B1" : "B2");
            EXPECT_NEAR(name->x + Menu_LineWidth(layout.font, name->text) / 2, NameBox.x + NameBox.width / 2, 1);
            EXPECT_EQ(name->middle, NameBox.y + NameBox.height / 2);
            // The chosen bus's field frames the box, or the choice would hide under it.
            const bool framed = std::ranges::any_of(layout.valueBoxes, [&](const GrBox& field) {
                return field.x < NameBox.x && field.y < NameBox.y &&
                       field.x + field.width > NameBox.x + NameBox.width &&
                       field.y + field.height > NameBox.y + NameBox.height;
            });
            EXPECT_EQ(framed, face.chosen) << key;
            for (const FaceLayout::Text& other : layout.texts) {
                if (&other == &*name) continue;
                EXPECT_GE(other.middle - layout.font.lineHeight / 2, NameBox.y + NameBox.height)
                    << "the bus type stands below the box: " << other.text;
            }
        }
    }
    EXPECT_FALSE(Menu_SourceBusItemBox(SideMenu::Bus1Type, 1));
}

// A note drawn in a colour of its own keeps it, greyed or not, while the label takes the key's colours.
TEST(KeyFace, ANoteColourHoldsOnAGreyedKey) {
    Gui_CreateGraphicsContexts();
    constexpr int Width = 110, Height = 58;
    constexpr GrColour Model = Rgb(88, 88, 88);
    std::array<GrPixel, Width * Height> pixels{};
    DrawableId pixmap = GrNewPixmap(Width, Height, pixels);
    const auto has = [&](GrColour colour) { return std::ranges::count(pixels, ToPixel(colour)) > 0; };
    for (const bool greyed : {false, true}) {
        pixels.fill(0);
        const KeyFace face{.empty = false, .label = "External", .note = "GEN-1", .noteColour = Model, .greyed = greyed};
        Menu_PaintFace(pixmap, Width, Height, face, MenuItemRecord{});
        EXPECT_TRUE(has(Model)) << greyed;
        EXPECT_EQ(has(GreyedKeyText), greyed) << "the label";
    }
    Gui_DestroyWindow(pixmap);
}

// A placed value stands on its line, its middle half a cell right of its column as every text drawn at a point, with
// the ring on its own line and the label in the room above; three lines of a current probe take the three lines of the
// place, one line its single line.
TEST(KeyFace, APlacedValueStandsOnItsLinesWithTheLabelAbove) {
    struct Case {
        KeyPlace place;
        const char* value;
        std::vector<int> middles;  // of the value's lines
        int markMiddle;
    };
    const KeyPlace probe{.lines = {40, 54, 68}, .singleLine = 55, .markLine = 59};
    const Case cases[]{
        {{.x = 67, .lines = {57}, .markLine = 57}, "1.00us", {52}, 52},
        {probe, "10X", {50}, 54},
        {probe, "100mV/A\n10A/V\n10X", {35, 49, 63}, 54},
    };
    for (const auto& [place, value, middles, markMiddle] : cases) {
        const KeyFace face{
            .empty = false, .label = "Delay", .value = value, .mark = KnobMark::Ring, .markCentre = 14, .place = place};
        const FaceLayout layout = Menu_LayOutFace(face, 126, 75);
        ASSERT_TRUE(layout.placed && layout.fits) << value;
        std::vector<int> valueMiddles;
        for (const auto& [text, x, middle, isValue, isNote, choice, choiceField] : layout.texts) {
            if (!isValue) {
                EXPECT_LT(middle + layout.font.lineHeight / 2, middles.front() - layout.font.lineHeight / 2) << text;
                continue;
            }
            valueMiddles.push_back(middle);
            EXPECT_NEAR(x + Menu_LineWidth(layout.font, text) / 2, place.x + CellWidth / 2, 1) << text;
        }
        EXPECT_EQ(valueMiddles, middles) << value;
        EXPECT_EQ(layout.mark.x, 14);
        EXPECT_EQ(layout.mark.y, markMiddle) << value;
    }
}

// A value that starts at its line's left edge keeps to the key: a line of more than an eighth of the key's width in
// characters (15 on a side key) keeps 13 of them, counted as characters rather than bytes; shorter lines stand whole.
TEST(KeyFace, ALeftEdgeValueLongerThanTheKeyHoldsIsCut) {
    const KeyPlace leftEdge{.x = 8, .lines = {41, 63}, .align = LineAlign::LeftEdge};
    const struct {
        const char* value;
        std::vector<std::string> lines;
    } cases[]{
        {"+12.3456", {"+12.3456"}},
        {"123456789012345", {"123456789012345"}},
        {"1234567890123456", {"1234567890123"}},
        {"50.0%\n0123456789abcdefgh", {"50.0%", "0123456789abc"}},
        {"\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4",
         {"\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4"}},
    };
    for (const auto& [value, lines] : cases) {
        const FaceLayout layout =
            Menu_LayOutFace({.empty = false, .value = value, .side = true, .place = leftEdge}, 126, 75);
        std::vector<std::string> shown;
        for (const FaceLayout::Text& text : layout.texts)
            if (text.isValue) {
                shown.push_back(text.text);
                EXPECT_EQ(text.x, leftEdge.x) << value;
            }
        EXPECT_EQ(shown, lines) << value;
    }
}

// A label that cannot share the room above the line makes the key fall back to a layout of its own, which fits.
TEST(KeyFace, APlaceThatCannotHoldTheTextsGivesWayToTheLayout) {
    const KeyFace face{.empty = false,
                       .label = "Automatische Einstellung der Triggerschwelle",
                       .value = "1.00V",
                       .place = KeyPlace{.lines = {41}}};
    const FaceLayout layout = Menu_LayOutFace(face, 126, 75);
    EXPECT_FALSE(layout.placed);
    EXPECT_TRUE(layout.fits);
}

// Of the reference levels only the one that the knob moves stands on its field.
TEST(KeyFace, OnlyTheReferenceLevelThatTheKnobMovesHasItsField) {
    Menu_RegisterAll();
    constexpr int High = 2, Low = 4;
    for (const auto& [pressed, other] : {std::pair{Low, High}, std::pair{High, Low}}) {
        Menu_KeyOf(SideMenu::MeasureRefLevels, pressed).press();
        const KeyFace chosen = Menu_FaceOf(Menu_KeyOf(SideMenu::MeasureRefLevels, pressed), false, true);
        const KeyFace plain = Menu_FaceOf(Menu_KeyOf(SideMenu::MeasureRefLevels, other), false, false);
        EXPECT_EQ(Menu_LayOutFace(chosen, 126, 75).valueBoxes.size(), 1u) << pressed;
        EXPECT_TRUE(Menu_LayOutFace(plain, 126, 75).valueBoxes.empty()) << other;
        EXPECT_FALSE(plain.value.empty());
    }
}

// The two mid levels stand on the key's upper and lower lines, and only the one that the knob moves has its field.
TEST(KeyFace, EachMidLevelHasItsFieldWhileTheKnobMovesIt) {
    Menu_RegisterAll();
    Gui_CreateGraphicsContexts();
    constexpr int Width = 126, Height = 75, Mid = 3, High = 2, Between = 47;  // between the lines 41 and 63
    std::array<GrPixel, Width * Height> pixels{};
    DrawableId pixmap = GrNewPixmap(Width, Height, pixels);
    const auto fieldRows = [&] {
        std::pair<bool, bool> rows{};  // above and below the middle between the lines
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                if (pixels[static_cast<std::size_t>(y * Width + x)] == ToPixel(Colour::ValueBlue))
                    (y < Between ? rows.first : rows.second) = true;
        return rows;
    };
    const auto paint = [&] {
        pixels.fill(0);
        const SideMenuDef& menu = Menu_Definition(SideMenu::MeasureRefLevels);
        Menu_PaintFace(pixmap, Width, Height, Menu_SideFaceOf(menu, Mid, Menu_KnobKey() == Mid), menu.keys[Mid - 1]);
        return fieldRows();
    };
    Menu_MeasRefLevelsKey(SideMenu::MeasureRefLevels, High);
    EXPECT_EQ(paint(), std::pair(false, false)) << "the knob on the high level";
    Menu_MeasRefLevelsKey(SideMenu::MeasureRefLevels, Mid);
    EXPECT_EQ(paint(), std::pair(true, false)) << "the mid level of source 1";
    Menu_MeasRefLevelsKey(SideMenu::MeasureRefLevels, Mid);
    EXPECT_EQ(paint(), std::pair(false, true)) << "the mid level of source 2";
    Menu_MeasRefLevelsKey(SideMenu::MeasureRefLevels, High);
    Gui_DestroyWindow(pixmap);
}

// A key whose open list or presets the knob moves shows the ring, filled only while it has the knob, without taking
// the knob from the menu's own knob key.
TEST(KeyFace, ListAndPresetKeysShowTheRingWithoutTakingTheKnob) {
    Menu_RegisterAll();
    MenuState = {};
    struct Case {
        SideMenu menu;
        int key, markLine, knobKey;
    };
    const Case cases[]{{SideMenu::Bus1UartThreshold, 1, 59, 2},
                       {SideMenu::Bus2SpiThreshold, 3, 59, 2},
                       {SideMenu::DigitalThresholds, 1, 59, 2},
                       {SideMenu::DigitalThresholds, 3, 59, 2},
                       {SideMenu::TriggerSetupHoldThreshold, 1, 57, 2}};
    for (const auto& [menu, key, markLine, knobKey] : cases) {
        const SideMenuDef& definition = Menu_Definition(menu);
        EXPECT_FALSE(Menu_TakesKnob(definition.keys[static_cast<std::size_t>(key - 1)])) << Index(menu) << " " << key;
        EXPECT_EQ(Menu_KeyWithKnob(definition.keys), knobKey) << Index(menu);
        const KeyFace face = Menu_SideFaceOf(definition, key, false);
        EXPECT_EQ(face.mark, KnobMark::Ring) << Index(menu) << " " << key;
        EXPECT_EQ(Menu_SideFaceOf(definition, key, true).mark, KnobMark::Filled) << Index(menu) << " " << key;
        EXPECT_EQ(Menu_LayOutFace(face, 126, 75).mark.y, markLine - LineRise) << Index(menu) << " " << key;
    }
    MenuItemRecord plain{.label = "Select", .list = FixedList({"A", "B"}, 0, [](int) {})};
    EXPECT_EQ(Menu_FaceOf(plain, false, false).mark, KnobMark::None);
    plain.ringed = [] { return false; };
    EXPECT_EQ(Menu_FaceOf(plain, false, false).mark, KnobMark::None) << "a ring that the key asks for only now";
}

// A side key whose choice waits to take effect boxes none of its choices.
TEST(KeyFace, APendingSideKeyBoxesNoChoice) {
    constexpr SideMenu Unused{115};
    bool pending = false;
    Menu_Register(SideMenuDef{.id = Unused,
                              .keys = {{{.label = "Max Hold", .choices = "Off|On", .choice = 0, .pending = [&pending] {
                                             return pending;
                                         }}}}});
    MenuState = {};
    MenuState.side = Unused;
    const SideMenuDef& menu = Menu_Definition(Unused);
    EXPECT_FALSE(Menu_IsSideItemPending(1));
    EXPECT_EQ(Menu_LayOutFace(Menu_SideFaceOf(menu, 1, false), 126, 75).valueBoxes.size(), 1u);
    pending = true;
    EXPECT_TRUE(Menu_IsSideItemPending(1));
    EXPECT_TRUE(Menu_LayOutFace(Menu_SideFaceOf(menu, 1, false), 126, 75).valueBoxes.empty());
    Menu_Register(SideMenuDef{.id = Unused});
    MenuState = {};
}

// A bottom key's value stands on the key's main line, or on its two value lines, in the middle of the key; a time
// condition puts its sign at the left, off the value's field, and its time right of it; some keys put the value lower.
TEST(KeyFace, ABottomValueStandsOnTheValueLinesOfItsKey) {
    struct Case {
        BottomMenu menu;
        int key;
        const char* value;
        std::vector<int> middles;  // of the value's texts
        int signLeft;              // 0: no sign
    };
    const Case cases[]{
        {BottomMenu::TriggerEdge, 7, "20.0ns", {41}, 0},
        {BottomMenu::TriggerRunt, 5, "1.00V\n-1.00V", {33, 47}, 0},
        {BottomMenu::Ch1, 7, "10X", {45}, 0},
        {BottomMenu::TriggerPulseWidth, 4, "{greater} 1.00ms", {41, 41}, 20},
        {BottomMenu::SearchLogic, 5, "{less}8.00ns", {41, 41}, 20},
    };
    for (const auto& [menu, key, value, middles, signLeft] : cases) {
        const KeyPlace place = Menu_BottomKeyPlace(menu, key);
        const KeyFace face{.empty = false, .label = "Holdoff", .value = value, .place = place};
        const FaceLayout layout = Menu_LayOutFace(face, 110, 58);
        ASSERT_TRUE(layout.placed && layout.fits) << value;
        ASSERT_EQ(layout.valueBoxes.size(), 1u) << value;
        const GrBox field = layout.valueBoxes[0];
        std::vector<int> valueMiddles;
        int signRight = 0;
        for (const auto& [text, x, middle, isValue, isNote, choice, choiceField] : layout.texts) {
            if (!isValue) continue;
            valueMiddles.push_back(middle);
            const int width = Menu_LineWidth(layout.font, text);
            if (text.starts_with('{')) {
                EXPECT_EQ(x, signLeft) << value;
                signRight = x + width;
                EXPECT_LT(signRight, field.x) << value << ": the sign stands off the field";
            } else if (signLeft) {
                EXPECT_GT(x, signRight) << value;
                EXPECT_GE(x + width / 2, place.x - 1) << value << ": the time stays right of the centre";
            } else {
                EXPECT_NEAR(x + width / 2, 110 / 2, 1) << value;
            }
        }
        EXPECT_EQ(valueMiddles, middles) << value;
    }
}

// The video keys put the name of the standard or field in force on the main line, left of the sub-standard or line
// number on its field; a name alone stands in the middle. Some languages put the line number higher.
TEST(KeyFace, TheVideoKeysPutTheNameLeftOfItsSetting) {
    struct Case {
        Language language;
        int key;
        const char *name, *value;
        int valueX, line;  // where the value's middle stands, and the line of both
    };
    const Case cases[]{
        {Language::English, 3, "EDTV", "480P", 78 + 4, 46}, {Language::German, 3, "HDTV", "720P", 83 + 4, 46},
        {Language::English, 4, "Odd", "12", 87 + 4, 46},    {Language::French, 4, "Impair", "263", 87 + 4, 44},
        {Language::English, 3, "NTSC", "", 0, 46},
    };
    for (const auto& [language, key, name, value, valueX, line] : cases) {
        UiLanguage = language;
        const KeyFace face{.empty = false,
                           .label = "Standard",
                           .value = value,
                           .note = name,
                           .place = Menu_BottomKeyPlace(BottomMenu::TriggerVideo, key)};
        const FaceLayout layout = Menu_LayOutFace(face, 110, 58);
        ASSERT_TRUE(layout.placed && layout.fits) << name;
        const auto text = [&](const char* shown) {
            return *std::ranges::find(layout.texts, shown, &FaceLayout::Text::text);
        };
        const FaceLayout::Text note = text(name);
        const auto middleX = [&](const FaceLayout::Text& t) { return t.x + Menu_LineWidth(layout.font, t.text) / 2; };
        EXPECT_EQ(note.middle, line - LineRise) << name;
        if (*value == 0) {
            EXPECT_NEAR(middleX(note), 110 / 2, 1) << name;
            EXPECT_TRUE(layout.valueBoxes.empty());
            continue;
        }
        const FaceLayout::Text shown = text(value);
        EXPECT_EQ(shown.middle, note.middle) << value;
        EXPECT_NEAR(middleX(shown), valueX, 1) << value;
        ASSERT_EQ(layout.valueBoxes.size(), 1u) << value;
        EXPECT_LT(note.x + Menu_LineWidth(layout.font, name), layout.valueBoxes[0].x) << name << ": off the field";
    }
    UiLanguage = Language::English;
}

// The sign of a side key's time condition stands right of the knob ring, and its time beside it.
TEST(KeyFace, ASideConditionSignStandsRightOfTheRing) {
    for (const SideMenu menu : {SideMenu::TriggerWhen, SideMenu::SearchWhen}) {
        KeyFace face{
            .empty = false, .value = "{less} 1.00ms", .mark = KnobMark::Filled, .place = Menu_SideKeyPlace(menu, 2)};
        const FaceLayout layout = Menu_LayOutFace(face, 126, 75);
        ASSERT_TRUE(layout.placed && layout.fits);
        ASSERT_EQ(layout.texts.size(), 2u);
        EXPECT_EQ(layout.texts[0].text, "{less}");
        EXPECT_EQ(layout.texts[0].x, 32);
        EXPECT_EQ(layout.texts[0].middle, 41 - LineRise);
        EXPECT_GT(layout.texts[1].x, 32 + Menu_LineWidth(layout.font, "{less}"));
        EXPECT_EQ(layout.mark.y, 41 - LineRise);
    }
}

// The page indicator of a paged menu stands on its line under the More label, and a source chosen on a key on the
// upper half of the key, in the middle of the key.
TEST(KeyFace, MenuKeysPutTheirValuesOnTheirLines) {
    Menu_RegisterAll();
    struct Case {
        SideMenu menu;
        int key, line;
    };
    const Case cases[]{{SideMenu::SystemPage1, 5, 52},       {SideMenu::UserPage2, 5, 52},
                       {SideMenu::Bus2SpiWordConfig, 5, 52}, {SideMenu::MeasureAdd, 4, 41},
                       {SideMenu::Bus2SpiInput, 4, 41},      {SideMenu::DataLoggingSetup, 1, 41}};
    for (const auto& [menu, key, line] : cases) {
        const KeyFace face = Menu_SideFaceOf(Menu_Definition(menu), key, false);
        const std::string& shown = face.value.empty() ? face.note : face.value;
        const FaceLayout layout = Menu_LayOutFace(face, 126, 75);
        ASSERT_TRUE(layout.placed && layout.fits) << shown;
        const auto text = std::ranges::find(layout.texts, shown, &FaceLayout::Text::text);
        ASSERT_NE(text, layout.texts.end()) << shown;
        EXPECT_EQ(text->middle, line - LineRise) << shown;
        EXPECT_NEAR(text->x + Menu_LineWidth(layout.font, text->text) / 2, 126 / 2, 1) << "in the middle of the key";
    }
}

// The knob rings of a reference's vertical and horizontal keys stand on their own line, below the key's middle.
TEST(KeyFace, TheReferenceKnobRingsStandOnTheirLine) {
    Menu_RegisterAll();
    for (const int key : {1, 2}) {
        const FaceLayout layout = Menu_LayOutFace(Menu_SideFaceOf(Menu_Definition(SideMenu::Ref3), key, true), 126, 75);
        EXPECT_TRUE(layout.fits) << key;
        EXPECT_EQ(layout.mark.y, 59 - LineRise) << key;
    }
}

// A place may differ by language and by the bottom menu under the side menu.
TEST(KeyPlaces, ThePlaceFollowsTheLanguageAndTheBottomMenu) {
    const MenuStateRecord saved = MenuState;
    UiLanguage = Language::German;
    EXPECT_EQ(Menu_SideKeyPlace(SideMenu::MeasureStatistics, 2)->lines[0], 70);
    UiLanguage = Language::English;
    EXPECT_EQ(Menu_SideKeyPlace(SideMenu::MeasureStatistics, 2)->lines[0], 63);
    MenuState.bottom = BottomMenu::TriggerPulseWidth;
    EXPECT_EQ(Menu_SideKeyPlace(SideMenu::TriggerThreshold, 1)->lines[0], 41);
    MenuState.bottom = BottomMenu::TriggerRunt;
    EXPECT_EQ(Menu_SideKeyPlace(SideMenu::TriggerThreshold, 1)->lines[0], 57);
    EXPECT_FALSE(Menu_SideKeyPlace(SideMenu::TriggerThreshold, 5));
    EXPECT_EQ(Menu_MarkCentreX(SideMenu::TriggerDelay), 17);
    EXPECT_EQ(Menu_MarkCentreX(SideMenu::TriggerLevel), 14);
    MenuState = saved;
}

// A bus's line sources stand on the upper line of their keys whatever the protocol, and the CAN and LIN sample points
// under their label, with the knob ring a little above.
TEST(KeyPlaces, BusLineSourcesAndSamplePointsStandOnTheirLines) {
    struct Case {
        SideMenu menu;
        int key, line, markLine;
    };
    for (const Case c : {Case{SideMenu::Bus1UartInput, 1, 41, 0},
                         {SideMenu::Bus2I2cInput, 2, 41, 0},
                         {SideMenu::Bus1SpiInput, 4, 41, 0},
                         {SideMenu::Bus1CanSignal, 1, 41, 0},
                         {SideMenu::Bus2LinSignal, 1, 41, 0},
                         {SideMenu::Bus2CanSignal, 4, 63, 59},
                         {SideMenu::Bus1LinSignal, 2, 63, 59}}) {
        const std::optional<KeyPlace> place = Menu_SideKeyPlace(c.menu, c.key);
        ASSERT_TRUE(place) << static_cast<int>(c.menu) << " key " << c.key;
        EXPECT_EQ(place->lines[0], c.line) << static_cast<int>(c.menu) << " key " << c.key;
        EXPECT_EQ(place->markLine, c.markLine) << static_cast<int>(c.menu) << " key " << c.key;
    }
}

// A labelled slot or trace keeps the plain text colour, the file that a recall reads from is brown, and any other
// value is left to the key.
TEST(SaveMenus, LabelledItemsAndTheRecalledFileHaveTheirOwnColours) {
    const auto saved = SaveRecallSettings;
    const auto labels = AnalogLabelTable;
    const GrColour plain = Disp_InterfaceColour(ColourId::PlainText), brown = Disp_InterfaceColour(ColourId::Brown);
    SaveRecallSettings.setupSlot = 2;
    SaveRecallSettings.saveSource = SaveSource::Ch2;
    SaveRecallSettings.recallSetupFrom = StoragePlace::File;
    SaveRecallSettings.recallWaveformFrom = StoragePlace::Slot;
    AnalogLabelTable[FirstSetupLabel + 2].assign("BENCH");
    AnalogLabelTable[1] = {};
    EXPECT_EQ(Menu_LabelItemColour(SideMenu::SaveSetup, 2), plain);
    EXPECT_EQ(Menu_LabelItemColour(SideMenu::RecallSetup, 2), plain);
    EXPECT_EQ(Menu_LabelItemColour(SideMenu::RecallSetup, 3), brown);
    EXPECT_EQ(Menu_LabelItemColour(SideMenu::RecallWaveform, 3), std::nullopt);
    EXPECT_EQ(Menu_LabelItemColour(SideMenu::SaveWaveform, 1), std::nullopt);
    AnalogLabelTable[1].assign("CLK");
    EXPECT_EQ(Menu_LabelItemColour(SideMenu::SaveWaveform, 1), plain);
    SaveRecallSettings.recallSetupFrom = StoragePlace::Slot;
    EXPECT_EQ(Menu_LabelItemColour(SideMenu::RecallSetup, 3), std::nullopt);
    SaveRecallSettings = saved;
    AnalogLabelTable = labels;
}

// The labels in memory are the ones in effect: a label file that a failed write left old colours nothing.
TEST(SaveMenus, LabelColoursFollowTheLabelsInEffectNotTheirFile) {
    const TemporaryRoot root;
    const auto saved = SaveRecallSettings;
    const auto labels = AnalogLabelTable;
    platform::MakeFolders("/home/dso/wave");
    AnalogLabelTable = {};
    AnalogLabelTable[0].assign("OLD");
    std::array<LabelRecord, AnalogLabelCount> onDisk{};
    ASSERT_TRUE(platform::WriteFile("/home/dso/wave/LabelName.txt", BytesOf(onDisk)));
    SaveRecallSettings.saveSource = SaveSource::Ch1;
    EXPECT_EQ(Menu_LabelItemColour(SideMenu::SaveWaveform, 1), Disp_InterfaceColour(ColourId::PlainText));
    onDisk[1].assign("NEW");
    ASSERT_TRUE(platform::WriteFile("/home/dso/wave/LabelName.txt", BytesOf(onDisk)));
    SaveRecallSettings.saveSource = SaveSource::Ch2;
    EXPECT_EQ(Menu_LabelItemColour(SideMenu::SaveWaveform, 1), std::nullopt);
    SaveRecallSettings = saved;
    AnalogLabelTable = labels;
}

// The logic and bus searches are set remotely too, and their menus show the search's type key.
TEST(MenuTables, TheSearchTypeKeyNamesEveryType) {
    Menu_RegisterAll();
    const SearchType before = SearchSettings.type;
    const MenuItemRecord& key = Menu_KeyOf(SideMenu::SearchType, 1);
    for (const auto& [type, name] :
         {std::pair{SearchType::Edge, "Edge"}, {SearchType::Logic, "Logic"}, {SearchType::Bus, "Bus"}}) {
        SearchSettings.type = type;
        EXPECT_EQ(key.value(), name);
    }
    // The type list offers the logic search only with the probe's channels.
    EXPECT_EQ(Menu_ListOf(key).count(), 6);
    HwPresence.laModule = true;
    LaChannelCount = 16;
    EXPECT_EQ(Menu_ListOf(key).count(), 7);
    EXPECT_EQ(Menu_ListOf(key).text(5), "Logic");
    HwPresence.laModule = false;
    LaChannelCount = 0;
    SearchSettings.type = before;
}

// The parity key cycles None, Odd, Even and back; the stop bits toggle between one and two.
TEST(MenuTables, TheSerialPortKeysCycleTheirSettings) {
    Menu_RegisterAll();
    const SideMenuDef& menu = Menu_Definition(SideMenu::Rs232);
    const auto parity = [&] { return menu.keys[2].choice(); };
    std::vector<int> seen{parity()};
    for (int press = 0; press < 3; ++press) {
        Menu_SideKeyAction(SideMenu::Rs232, 3);
        seen.push_back(parity());
    }
    EXPECT_THAT(seen, ElementsAre(0, 1, 2, 0));
    const int stopBits = menu.keys[1].choice();
    Menu_SideKeyAction(SideMenu::Rs232, 2);
    EXPECT_EQ(menu.keys[1].choice(), 1 - stopBits);
    EXPECT_EQ(menu.keys[0].value(), "9600");
    EXPECT_EQ(menu.keys[0].list.count(), 7);
}

TEST(MenuTables, IdsAndKeysOutOfRangeDoNothing) {
    MenuState = {};
    for (const int id : {-1, -7, 5000}) {
        Menu_BottomKeyAction(BottomMenu{id}, 1);
        Menu_SideKeyAction(SideMenu{id}, 1);
        Menu_Open(BottomMenu{id});
    }
    for (const int key : {0, 8, -1}) Menu_BottomKeyAction(BottomMenu::Acquire, key);
    EXPECT_EQ(MenuState.pendingBottom, BottomMenu::None);
    EXPECT_EQ(MenuState.pendingSide, SideMenu::None);
}

TEST(MenuTables, AKeyFromAnotherFolderSurvivesEitherOrderOfRegistration) {
    constexpr SideMenu Unused{306};
    Menu_RegisterKey(Unused, 1, {.label = "early"});
    Menu_Register(SideMenuDef{.id = Unused, .keys = {{{.label = "own"}, {.label = "own"}, {.label = "own"}}}});
    Menu_RegisterKey(Unused, 3, {.label = "late"});
    EXPECT_EQ(Menu_KeyOf(Unused, 1).label() + Menu_KeyOf(Unused, 2).label() + Menu_KeyOf(Unused, 3).label(),
              "earlyownlate");
}

// A menu of several pages shows the one that its setting picks once it is drawn, keeps the page
// it has while the setting picks none, and keeps a key that another folder put into it on every page.
TEST(MenuTables, APageVariantFollowsItsSettingAndKeepsItsPageWhenNoneIsPicked) {
    constexpr SideMenu Unused{115};
    int row = 1, presses = 0;
    const auto page = [&presses](const char* label) {
        return SideMenuDef{.id = Unused, .keys = {{{.label = label, .press = [&presses] { ++presses; }}}}};
    };
    Menu_RegisterPageVariants(Unused, {page("A"), page("B")}, [&row] { return row; });
    Menu_RegisterKey(Unused, 5, {.label = "guest"});
    const auto live = [] { return Menu_KeyOf(Unused, 1).label() + Menu_KeyOf(Unused, 5).label(); };
    EXPECT_EQ(live(), "Aguest") << "the first row until the menu is drawn";

    MenuState = {};
    MenuState.side = Unused;
    EXPECT_TRUE(Menu_SelectSidePageVariants());
    EXPECT_EQ(live(), "Bguest");
    EXPECT_FALSE(Menu_SelectSidePageVariants()) << "the same row again changes nothing";
    for (const int none : {-1, 2}) {
        row = none;
        EXPECT_FALSE(Menu_SelectSidePageVariants()) << none;
        EXPECT_EQ(live(), "Bguest") << none;
    }
    // A press acts on the page that was drawn; the setting's new page is taken only before the menu is drawn again.
    row = 0;
    Menu_DispatchKey(MenuKind::Side, Index(Unused), 1);
    EXPECT_EQ(live(), "Bguest");
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(Menu_SelectSidePageVariants());
    EXPECT_EQ(live(), "Aguest");

    Menu_Register(SideMenuDef{.id = Unused});
    MenuState = {};
}

// The digital channels' menu has the upper pods' key on the page of a 16-channel probe only; with no probe it keeps
// the page it had. The meter's menu has a page for each function, the network share's one for mounted and one for
// not, the add-measurement menu one for an analog and one for a digital first source, and the trigger compensation
// one for a channel's trigger and one for another.
TEST(MenuTables, TheChannelAndMeterMenusShowThePageOfTheirSetting) {
    const int savedCount = LaChannelCount;
    const bool savedMeter = HwPresence.multimeter;
    HwPresence.multimeter = true;
    Menu_RegisterAll();
    MenuState = {};
    MenuState.side = SideMenu::DigitalChannels;
    const auto hasHighPods = [] { return static_cast<bool>(Menu_KeyOf(SideMenu::DigitalChannels, 4).press); };
    for (const auto& [count, high] :
         {std::pair{16, true}, std::pair{0, true}, std::pair{8, false}, std::pair{0, false}, std::pair{16, true}}) {
        LaChannelCount = count;
        Menu_SelectSidePageVariants();
        EXPECT_EQ(hasHighPods(), high) << count;
    }

    MenuState.side = SideMenu::MultimeterMode;
    const DmmFunction savedFunction = DmmState.selectedFunction;
    struct Case {
        DmmFunction function;
        bool range, temperature;
        int ranges;  // the rows of the range list: the ranges, or the thermocouple types
    };
    for (const Case c : {Case{DmmFunction::DcV, true, false, 5}, Case{DmmFunction::Diode, false, false, 0},
                         Case{DmmFunction::Temperature, true, true, 8}, Case{DmmFunction::Continuity, false, false, 0},
                         Case{DmmFunction::Ohm, true, false, 8}}) {
        DmmState.selectedFunction = c.function;
        Menu_SelectSidePageVariants();
        EXPECT_EQ(Menu_KeyOf(SideMenu::MultimeterMode, 2).label() == "Range", c.range) << Index(c.function);
        EXPECT_EQ(Menu_GetListCount(2), c.ranges) << Index(c.function);
        EXPECT_EQ(static_cast<bool>(Menu_KeyOf(SideMenu::MultimeterMode, 4).knob), c.temperature) << Index(c.function);
    }
    DmmState.selectedFunction = savedFunction;

    // The add menu of a digital first source has no pairs to add.
    MenuState.side = SideMenu::MeasureAdd;
    const MeasSource savedSource = MeasSourceChoice.source;
    for (const auto& [source, digital] : {std::pair{MeasSource::D0, true}, std::pair{MeasSource::Ch2, false}}) {
        MeasSourceChoice.source = source;
        Menu_SelectSidePageVariants();
        EXPECT_EQ(Menu_KeyOf(SideMenu::MeasureAdd, 3).greyed(), digital);
        EXPECT_EQ(Menu_KeyOf(SideMenu::MeasureAdd, 5).greyed(), digital);
    }
    MeasSourceChoice.source = savedSource;

    // The trigger compensation's factor, and the knob that sets it, are there only for a channel's trigger.
    MenuState.side = SideMenu::TriggerCompensation;
    const TriggerSource savedSource2 = Trigger.source;
    for (const auto& [source, factor] : {std::pair{TriggerSource::Ext, false}, std::pair{TriggerSource::Ch2, true},
                                         std::pair{TriggerSource::D0, false}}) {
        Trigger.source = source;
        Menu_SelectSidePageVariants();
        const MenuItemRecord& key = Menu_KeyOf(SideMenu::TriggerCompensation, 1);
        EXPECT_EQ(Menu_TakesKnob(key), factor) << Index(source);
        EXPECT_EQ(static_cast<bool>(key.value), factor) << Index(source);
    }
    Trigger.source = savedSource2;

    // The share's menu mounts it while it is not mounted, and unmounts it while it is.
    MenuState.side = SideMenu::MountDrive;
    for (const bool mounted : {true, false}) {
        Fm_SetDriveReady(Drive::Share, mounted);
        Menu_SelectSidePageVariants();
        EXPECT_EQ(Menu_KeyOf(SideMenu::MountDrive, 5).label(), mounted ? "Unmount" : "Mount");
    }
    LaChannelCount = savedCount;
    HwPresence.multimeter = savedMeter;
    MenuState = {};
}

// A greyed knob key refuses the knob's counts, unless its menu hands them on to its own knob.
TEST(MenuTables, AGreyedKnobKeyRefusesTheCountsUnlessItsMenuTakesThem) {
    constexpr SideMenu Unused{115};
    for (const bool passes : {false, true}) {
        int keyCounts = 0, menuCounts = 0;
        Menu_Register(SideMenuDef{.id = Unused,
                                  .keys = {{{.label = "gate",
                                             .greyed = [] { return true; },
                                             .knob = [&keyCounts](int count) { keyCounts += count; }}}},
                                  .knob = [&menuCounts](int count) { menuCounts += count; },
                                  .greyedKeyPassesKnob = passes});
        MenuState = {};
        MenuState.side = Unused;
        Menu_ResetAllMenuStates();
        Menu_SetKnobKey(1);
        Menu_DispatchKnob(2);
        EXPECT_EQ(keyCounts, 0);
        EXPECT_EQ(menuCounts, passes ? 2 : 0);
    }
    Menu_Register(SideMenuDef{.id = Unused});
    Menu_ResetAllMenuStates();
    MenuState = {};
}

// A key with no action of any kind is dispatched to no handler; the others go to their kind's action, for the menu
// that the caller names.
TEST(MenuTables, OnlyAKeyWithNoActionIsDispatchedToNoHandler) {
    Menu_RegisterAll();
    constexpr SideMenu Unused{115};
    int presses = 0, refusals = 0;
    Menu_Register(
        SideMenuDef{.id = Unused,
                    .keys = {{{.label = "plain"},
                              {.label = "act", .press = [&presses] { ++presses; }},
                              {.label = "gate", .greyed = [] { return true; }, .refuse = [&refusals] { ++refusals; }},
                              {}}}});
    const int id = Index(Unused);
    EXPECT_EQ(Menu_KeyHandler(MenuKind::Side, id, 1), &Menu_NoAction);
    EXPECT_EQ(Menu_KeyHandler(MenuKind::Side, id, 4), &Menu_NoAction);
    EXPECT_NE(Menu_KeyHandler(MenuKind::Side, id, 2), &Menu_NoAction);
    EXPECT_NE(Menu_KeyHandler(MenuKind::Side, id, 3), &Menu_NoAction);
    EXPECT_NE(Menu_KeyHandler(MenuKind::Bottom, Index(BottomMenu::Acquire), 1), &Menu_NoAction);

    MenuState = {};
    for (const int key : {1, 2, 3, 4}) Menu_DispatchKey(MenuKind::Side, id, key);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(refusals, 1);
    Menu_Register(SideMenuDef{.id = Unused});
    MenuState = {};
}

// A list key that names a key for the knob, and keeps the knob with its list, takes the knob while its list is open
// and hands it to that key when its press or Select closes the list, whichever key had the knob before; a list key
// without one leaves the knob where it was.
TEST(MenuTables, AListKeyHandsTheKnobToItsNamedKeyWhenItsListCloses) {
    constexpr SideMenu Unused{115};
    constexpr int Handing = 1, Plain = 3, Kept = 2, Named = 4;
    const MenuList rows = FixedList(
        {"a", "b"}, [] { return 0; }, [](int) {});
    Menu_Register(
        SideMenuDef{.id = Unused,
                    .keys = {{{.label = "items", .list = rows, .knobAfterList = Named, .keepsKnobWithList = true},
                              {.label = "source", .knob = [](int) {}},
                              {.label = "kind", .list = rows},
                              {.label = "count", .knob = [](int) {}}}}});
    MenuState = {};
    MenuState.side = Unused;
    Menu_ResetAllMenuStates();
    Menu_SideKeyAction(Unused, Kept);
    ASSERT_EQ(Menu_KnobKey(), Kept);
    Menu_SideKeyAction(Unused, Handing);
    EXPECT_EQ(Menu_ListKey(), Handing);
    EXPECT_EQ(Menu_KnobKey(), Handing);
    Menu_SideKeyAction(Unused, Handing);
    EXPECT_EQ(Menu_ListKey(), 0);
    EXPECT_EQ(Menu_KnobKey(), Named);

    Menu_SideKeyAction(Unused, Kept);
    Menu_SideKeyAction(Unused, Plain);
    Menu_SideKeyAction(Unused, Plain);
    EXPECT_EQ(Menu_ListKey(), 0);
    EXPECT_EQ(Menu_KnobKey(), Kept);

    // Select closes the list as its press would, and the knob goes on alike.
    Menu_SideKeyAction(Unused, Handing);
    ASSERT_EQ(Menu_KnobKey(), Handing);
    Menu_SelectKeyAction();
    EXPECT_EQ(Menu_ListKey(), 0);
    EXPECT_EQ(Menu_KnobKey(), Named);

    Menu_CancelRequests();
    MenuCloseRequests.take();
    Menu_Register(SideMenuDef{.id = Unused});
    Menu_ResetAllMenuStates();
    MenuState = {};
}

// A list key that gives the knob back to the key that its menu remembers leaves no key with the knob while its list
// is open, so that the list alone steps. The menu notes the key that had the knob by its rule: when the list opens
// (or only when a key had it), or when a key takes the knob by its press. However the list closes (its press, Select,
// the return key, the side menu going), the knob goes back, and the knob's items are repainted.
TEST(MenuTables, AListKeyGivesTheKnobBackToTheKeyThatItsMenuRemembers) {
    constexpr SideMenu Unused{115};
    constexpr int ListKey = 1, Other = 2, Initial = 3, Later = 4;
    const MenuList rows = FixedList(
        {"a", "b"}, [] { return 0; }, [](int) {});
    const MenuItemRecord knobKey{.label = "value", .knob = [](int) {}};
    struct Case {
        KnobMemoryRule rule;
        int knobBefore;  // the knob key when the list opens
        int givenBack;
    };
    for (const Case& c :
         {Case{KnobMemoryRule::OnListOpen, Later, Later}, Case{KnobMemoryRule::OnListOpen, 0, 0},
          Case{KnobMemoryRule::OnListOpenWithKnob, Later, Later}, Case{KnobMemoryRule::OnListOpenWithKnob, 0, Initial},
          Case{KnobMemoryRule::OnKnobKeyPress, Later, Initial}}) {
        SCOPED_TRACE(static_cast<int>(c.rule) * 10 + c.knobBefore);
        Menu_Register(SideMenuDef{.id = Unused,
                                  .keys = {{{.label = "items", .list = rows, .knobAfterList = RememberedKnobKey},
                                            {.label = "kind", .list = rows, .knobAfterList = RememberedKnobKey},
                                            knobKey,
                                            knobKey}},
                                  .knobMemory = {.initial = Initial, .rule = c.rule}});
        MenuState = {};
        MenuState.side = Unused;
        Menu_ResetAllMenuStates();
        Menu_RememberKnobKey(Unused, Initial);
        Menu_SetKnobKey(c.knobBefore);
        Menu_SideKeyAction(Unused, ListKey);
        ASSERT_EQ(Menu_ListKey(), ListKey);
        EXPECT_EQ(Menu_KnobKey(), 0);
        Menu_CancelRequests();
        Menu_SideKeyAction(Unused, ListKey);
        EXPECT_EQ(Menu_ListKey(), 0);
        EXPECT_EQ(Menu_KnobKey(), c.givenBack);
        if (c.givenBack != 0) {
            EXPECT_NE(SideItemRedrawMask & (1u << (c.givenBack - 1)), 0u);
        }
    }

    // A press of a knob key is noted; whatever closes the list then gives the knob back to that key. The return key
    // undoes a level of a bottom menu's.
    MenuState.bottom = BottomMenu::Acquire;
    Menu_SideKeyAction(Unused, Later);
    ASSERT_EQ(Menu_KnobKey(), Later);
    const std::function<void()> closes[] = {
        [] { Menu_SelectKeyAction(); },
        [] { Menu_GoBack(); },
        [] { Menu_RequestSideMenuClose(); },
        [] { Menu_SideKeyAction(Unused, Other); },
    };
    for (const auto& close : closes) {
        MenuState.side = Unused;
        Menu_SideKeyAction(Unused, ListKey);
        ASSERT_EQ(Menu_KnobKey(), 0);
        close();
        EXPECT_EQ(Menu_KnobKey(), Menu_ListKey() == Other ? 0 : Later);
        Menu_RequestListClose();
        EXPECT_EQ(Menu_KnobKey(), Later);
    }

    Menu_CancelRequests();
    MenuCloseRequests.take();
    Menu_Register(SideMenuDef{.id = Unused});
    Menu_ResetAllMenuStates();
    MenuState = {};
}

// The press that closes a list does not open it again, even by way of a second request; the next press does.
TEST(MenuRequests, AListClosedByItsKeyStaysClosedUntilTheNextPress) {
    MenuState = {};
    MenuState.bottom = BottomMenu::Acquire;
    Menu_ResetAllMenuStates();
    Menu_ToggleSideList(3);
    EXPECT_EQ(Menu_ListKey(), 3);
    EXPECT_EQ(MenuRequestState.listKeyToOpen, 3);
    Menu_ToggleSideList(3);
    EXPECT_EQ(Menu_ListKey(), 0);
    EXPECT_FALSE(MenuRequests.test(MenuRequest::OpenList));
    Menu_RequestListOpen(3);
    EXPECT_EQ(Menu_ListKey(), 0);
    EXPECT_FALSE(MenuRequests.test(MenuRequest::OpenList));
    Menu_RequestListClose(ClosedList::Keep);  // keeps what the press closed
    Menu_RequestListOpen(3);
    EXPECT_EQ(Menu_ListKey(), 0);
    Menu_ToggleSideList(3);
    EXPECT_EQ(Menu_ListKey(), 3);
    Menu_ToggleSideList(2);  // another key's list takes its place
    EXPECT_EQ(Menu_ListKey(), 2);

    Menu_CancelRequests();
    MenuCloseRequests.take();
    Menu_ResetAllMenuStates();
    MenuState = {};
}

// An open names the key to draw selected: the one the menu was left with, and none for an application's menu, whose
// request is noted for the application remote commands.
TEST(MenuRequests, AnOpenNamesTheKeyToHighlightAndNoneForAnApplicationsMenu) {
    Menu_RegisterAll();
    MenuState = {};
    Menu_ResetAllMenuStates();
    MenuKeyState[BottomMenu::Acquire].selectedKey = 3;
    MenuKeyState[BottomMenu::DataLogging].selectedKey = 2;
    Menu_Open(BottomMenu::Acquire);
    EXPECT_EQ(MenuState.keyToHighlight, 3);
    EXPECT_FALSE(MenuState.appMenuOpened);
    Menu_OpenAppMenu(BottomMenu::DataLogging);
    EXPECT_EQ(MenuState.keyToHighlight, 0);
    EXPECT_TRUE(MenuState.appMenuOpened);

    Menu_CancelRequests();
    MenuCloseRequests.take();
    Menu_ResetAllMenuStates();
    MenuState = {};
}

// An item redraw marks bit k - 1 of its mask for any k from 1 to 32 and nothing outside; side item 0 is the title.
TEST(MenuRequests, AnItemRedrawMarksItsBitOrNothing) {
    struct Case {
        int key;
        std::uint32_t bottom, side;
    };
    for (const auto [key, bottom, side] :
         {Case{1, 0x1u, 0x1u}, Case{5, 0x10u, 0x10u}, Case{7, 0x40u, 0x40u}, Case{32, 0x80000000u, 0x80000000u},
          Case{33, 0, 0}, Case{-1, 0, 0}, Case{0, 0, SideTitleRedrawBit}}) {
        BottomKeyRedrawMask = SideItemRedrawMask = 0;
        MenuRequests.clear();
        Menu_RequestBottomItemRedraw(key);
        Menu_RequestSideItemRedraw(key);
        EXPECT_EQ(BottomKeyRedrawMask, bottom) << key;
        EXPECT_EQ(SideItemRedrawMask, side) << key;
        EXPECT_TRUE(MenuRequests.test(MenuRequest::RedrawBottomKeys) &&
                    MenuRequests.test(MenuRequest::RedrawSideItems));
    }
    Menu_CancelRequests();
}

// The highlight's move names the key it left and the key it took; pressing the highlighted key again leaves none.
TEST(MenuRequests, ASelectionMoveNamesTheKeyThatItLeftAndTheKeyThatItTook) {
    MenuState = {};
    MenuState.bottom = BottomMenu::Acquire;
    Menu_ResetAllMenuStates();
    struct Case {
        int key, previous, selected;
    };
    for (const auto [key, previous, selected] : {Case{3, -1, 3}, Case{5, 3, 5}, Case{5, 5, -1}, Case{2, -1, 2}}) {
        MenuRequests.clear();
        Menu_SetSelectedBottomKey(key);
        EXPECT_TRUE(MenuRequests.test(MenuRequest::SelectionChanged));
        EXPECT_EQ(MenuRequestState.previousSelectedKey, previous) << key;
        EXPECT_EQ(MenuRequestState.newSelectedKey, selected) << key;
        EXPECT_EQ(Menu_SelectedKey(), std::max(selected, 0));
    }
    Menu_SelectBottomKey(BottomMenu::Acquire, 4);
    EXPECT_EQ(MenuRequestState.previousSelectedKey, 2);
    EXPECT_EQ(MenuRequestState.newSelectedKey, 4);

    // Selecting the highlighted key again paints it again and keeps what it has open.
    MenuKeyState[BottomMenu::Acquire].listKey = 3;
    MenuRequests.clear();
    MenuCloseRequests.take();
    Menu_SelectBottomKey(BottomMenu::Acquire, 4);
    EXPECT_TRUE(MenuRequests.test(MenuRequest::SelectionChanged));
    EXPECT_EQ(MenuRequestState.newSelectedKey, 4);
    EXPECT_EQ(Menu_SelectedKey(), 4);
    EXPECT_EQ(Menu_ListKey(), 3);
    EXPECT_FALSE(MenuCloseRequests.any());

    // A key of a menu that is not shown moves that menu's highlight and leaves the shown menu's side menu and list.
    MenuKeyState[BottomMenu::Display].selectedKey = 1;
    Menu_SelectBottomKey(BottomMenu::Display, 2);
    EXPECT_FALSE(MenuCloseRequests.any());
    EXPECT_EQ(Menu_ListKey(), 3);
    EXPECT_EQ(MenuKeyState[BottomMenu::Display].selectedKey, 2);

    Menu_CancelRequests();
    MenuCloseRequests.take();
    Menu_ResetAllMenuStates();
    MenuState = {};
}

// Within a page the knob asks for the two rows of its move; onto the next page, for the whole list.
TEST(MenuRequests, TheKnobOverAListAsksForItsTwoRowsOrForTheNewPage) {
    constexpr SideMenu Unused{115};
    int index = 5;
    Menu_Register(SideMenuDef{.id = Unused,
                              .keys = {{{.label = "long",
                                         .list = {.count = [] { return 30; },
                                                  .index = [&index] { return index; },
                                                  .text = [](int row) { return std::to_string(row); },
                                                  .choose = [&index](int row) { index = row; }}}}}});
    MenuState = {};
    MenuState.side = Unused;
    Menu_ResetAllMenuStates();
    Menu_CurrentKeyState().listKey = 1;

    Menu_DispatchKnob(1);
    EXPECT_EQ(index, 6);
    EXPECT_TRUE(MenuRequests.test(MenuRequest::RedrawListRows));
    EXPECT_FALSE(MenuRequests.test(MenuRequest::RedrawListPage));
    EXPECT_EQ(MenuRequestState.listRedrawKey, 1);
    EXPECT_EQ(MenuRequestState.newEntry, 6);
    EXPECT_EQ(MenuRequestState.previousEntry, 5);

    index = Menu_ListPageOf(30, 0).entries - 1;  // the last entry of the first page
    MenuRequests.clear();
    Menu_DispatchKnob(1);
    EXPECT_TRUE(MenuRequests.test(MenuRequest::RedrawListPage));
    EXPECT_FALSE(MenuRequests.test(MenuRequest::RedrawListRows));

    Menu_Register(SideMenuDef{.id = Unused});
    Menu_CancelRequests();
    Menu_ResetAllMenuStates();
    MenuState = {};
}

TEST(SideList, LongListsGiveUpRowsToThePageArrows) {
    EXPECT_EQ(Menu_ListPageOf(18, 17), (ListPage{0, 18, false, false}));
    EXPECT_EQ(Menu_ListPageOf(19, 16), (ListPage{0, 17, false, true}));
    EXPECT_EQ(Menu_ListPageOf(19, 17), (ListPage{17, 2, true, false}));
    EXPECT_EQ(Menu_ListPageOf(34, 33), (ListPage{17, 17, true, false}));
    EXPECT_EQ(Menu_ListPageOf(40, 20), (ListPage{17, 16, true, true}));
    EXPECT_EQ(Menu_ListPageOf(40, 99), (ListPage{33, 7, true, false}));
}

TEST(SideList, PositionsCountThePageArrows) {
    struct Case {
        int count, index, position;
    };
    // The 24 save targets: Wave13 stays 16, Wave14 lands on 19 behind the two arrows; a short list has none.
    for (const Case c : {Case{24, 16, 16}, Case{24, 17, 19}, Case{24, 23, 25}, Case{20, 17, 19}, Case{20, 19, 21},
                         Case{18, 17, 17}, Case{4, 3, 3}, Case{40, 33, 37}})
        EXPECT_EQ(Menu_ListPositionOf(c.count, c.index), c.position) << c.count << " " << c.index;
}

// A long list counts the rows of the pages that show it, arrows included, so that its last entry lies within the
// count: 35 entries take 18 + 18 + 3 rows, two more than one page-row pair per 18 entries would give.
TEST(SideList, AListCountsTheRowsOfThePagesThatShowIt) {
    constexpr SideMenu Unused{115};
    int entries = 0;
    Menu_Register(SideMenuDef{.id = Unused, .keys = {{{.list = {.count = [&entries] { return entries; }}}}}});
    MenuState = {};
    MenuState.side = Unused;
    for (const auto& [count, rows] :
         {std::pair{18, 18}, {19, 21}, {33, 35}, {34, 36}, {35, 39}, {36, 40}, {52, 58}, {53, 59}}) {
        entries = count;
        int shown = 0;
        for (int first = 0; first < count;) {
            const ListPage page = Menu_ListPageOf(count, first);
            shown += page.entries + page.moreAbove + page.moreBelow;
            EXPECT_LE(page.entries + page.moreAbove + page.moreBelow, 18) << count;
            first = page.first + page.entries;
        }
        EXPECT_EQ(Menu_GetListCount(1), rows) << count;
        EXPECT_EQ(shown, rows) << count;
        EXPECT_LT(Menu_ListPositionOf(count, count - 1), rows) << count;
    }
    Menu_Register(SideMenuDef{.id = Unused});
    MenuState = {};
}

TEST(SideList, SitsLevelWithItsKeyUnlessThatWouldBeTooLow) {
    EXPECT_EQ(Menu_ListBox(1, 3, 115), (GrBox{534, 38, 125, 74}));
    EXPECT_EQ(Menu_ListBox(1, 2, 115).y, 38 + 11);
    EXPECT_EQ(Menu_ListBox(1, 1, 115).y, 38 + 21);
    EXPECT_EQ(Menu_ListBox(5, 18, 140), (GrBox{509, 1, 150, 404}));
}

// The first row naming the menu and the key wins: the I2C address menus give their preset list 220 pixels and the
// pattern beside it 610; keys of a menu that a row does not name, and menus of no row, are narrow.
TEST(SideList, EachListHasTheWidthOfItsMenuAndKey) {
    struct Case {
        SideMenu menu;
        int key, width;
    };
    for (const Case c :
         {Case{SideMenu::TriggerSetupHoldSources, 1, 140}, Case{SideMenu::TriggerSetupHoldThreshold, 3, 140},
          Case{SideMenu::Bus1I2cThreshold, 1, 140}, Case{SideMenu::Bus1I2cThreshold, 3, 180},
          Case{SideMenu::Bus1UartThreshold, 1, 115}, Case{SideMenu::TriggerI2cAddress, 3, 220},
          Case{SideMenu::TriggerI2cAddress, 2, 610}, Case{SideMenu::TriggerI2cAddress, 1, 115},
          Case{SideMenu::SearchI2cAddress, 3, 220}, Case{SideMenu::SearchI2cAddress, 2, 610},
          Case{SideMenu::TriggerSpiData, 3, 610}, Case{SideMenu::MeasureRemove, 4, 128},
          Case{SideMenu::DigitalThresholds, 1, 150}, Case{SideMenu::DigitalThresholds, 3, 180},
          Case{SideMenu::DigitalThresholds, 2, 115}, Case{SideMenu::DataLogXyAxes, 2, 240},
          Case{SideMenu::DataLogXyAxes, 3, 115}, Case{SideMenu::AcquireMode, 3, 115}})
        EXPECT_EQ(Menu_ListWidthOf(c.menu, c.key), c.width) << static_cast<int>(c.menu) << " key " << c.key;
}

// The order table's codes come first, whatever their place in the full list; a code it does not name is neither lost
// nor shown twice.
TEST(SourceList, OffersWhatIsAvailableInTheGivenOrder) {
    const SourceList others{.size = 10, .available = [](int code) { return code >= 5; }, .order = {5, 6, 9, 7, 8}};
    EXPECT_THAT(Menu_BuildSourceList(others), ElementsAre(5, 6, 9, 7, 8));
    const SourceList list{.size = 10, .available = [](int code) { return code != 7; }, .order = {5, 6, 9, 7, 8}};
    EXPECT_THAT(Menu_BuildSourceList(list), ElementsAre(5, 6, 9, 8, 0, 1, 2, 3, 4));
    EXPECT_THAT(Menu_ListedSourceCodes(list), ElementsAre(5, 6, 9, 8, 0, 1, 2, 3, 4));
    EXPECT_EQ(Menu_MapSourceListIndex(list, 7, SourceListMap::PositionOfCode), 0);
    EXPECT_EQ(Menu_MapSourceListIndex(list, 0, SourceListMap::PositionOfCode), 4);
    EXPECT_EQ(Menu_MapSourceListIndex(list, 1, SourceListMap{2}), 0) << "no such mode";
    EXPECT_EQ(Menu_GetSourceListSize(list), 10);
    EXPECT_EQ(Menu_CountSourceListEntries(SourceList{.size = 5}), 0);  // no test: nothing is offered
}

// The knob of the trigger and search lists moves one entry a call, a long list's markers passed over as one step, and
// tells the callers of the type menus alone that it moved; outside those menus it leaves the value alone.
TEST(SourceList, TheTriggerListKnobStepsOneEntryAndAnswersByMenu) {
    const SourceList list{.size = 29, .available = [](int code) { return code < 19; }};
    struct Case {
        SideMenu menu;
        int from, step, code, position, moved;
    };
    for (const Case& c : {Case{SideMenu::TriggerType, 16, 5, 17, 19, 1}, Case{SideMenu::SearchType, 0, -1, 0, 0, 0},
                          Case{SideMenu::TriggerSource, 19, -2, 16, 16, 0}, Case{SideMenu::SearchSource, 3, 1, 4, 4, 0},
                          Case{SideMenu::MeasureAdd, 3, 1, 3, 3, 0}}) {
        SCOPED_TRACE(testing::Message() << "side menu " << Index(c.menu));
        MenuState.side = c.menu;
        int position = c.from;
        int value = Menu_MapSourceListIndex(list, position, SourceListMap::CodeAtPosition);
        EXPECT_EQ(Menu_StepTriggerListKnob(c.step, 1, list, value, position), c.moved);
        EXPECT_EQ(value, c.code);
        EXPECT_EQ(position, c.position);
    }
    Menu_CancelRequests();
    MenuState = {};
}

// A list of more than a page holds the down and up markers where the pull-up list shows its page arrows; the pull-up
// list's entries are the codes alone.
TEST(SourceList, ALongListHoldsPageMarkersThatTheKnobPassesOver) {
    const auto offering = [](int entries) {
        return SourceList{.size = 40, .available = [entries](int code) { return code < entries; }};
    };
    EXPECT_EQ(Menu_CountSourceListEntries(offering(18)), 18);
    // Each page ends with its down arrow and the next starts with its up arrow, so a list of a third page counts a
    // second pair of markers: with one pair, the last two of 35 entries would lie beyond the rows the list has.
    struct Count {
        int entries, positions;
    };
    for (const Count c : {Count{19, 21}, Count{34, 36}, Count{35, 39}, Count{40, 44}})
        EXPECT_EQ(Menu_CountSourceListEntries(offering(c.entries)), c.positions) << c.entries;
    const SourceList list = offering(19);
    const std::vector<int> positions = Menu_BuildSourceList(list);
    ASSERT_EQ(positions.size(), 21u);
    EXPECT_THAT(std::vector(positions.begin() + 16, positions.end()),
                ElementsAre(16, ListPageDownMarker, ListPageUpMarker, 17, 18));
    EXPECT_EQ(Menu_MapSourceListIndex(list, 17, SourceListMap::PositionOfCode), 19);
    EXPECT_EQ(Menu_MapSourceListIndex(list, 19, SourceListMap::CodeAtPosition), 17);

    struct Step {
        int from, step, code, to;
        bool rebuilt;
    };
    for (const Step& c : {Step{16, 1, 17, 19, true}, Step{19, -1, 16, 16, true}, Step{20, 3, 18, 20, false},
                          Step{2, -5, 0, 0, false}, Step{17, 0, 17, 19, true}}) {
        SCOPED_TRACE(testing::Message() << c.from << " by " << c.step);
        MenuRequests.clear();
        int reached = -1;
        EXPECT_EQ(Menu_StepSourceList(1, c.step, list, c.from, reached), c.code);
        EXPECT_EQ(reached, c.to);
        EXPECT_TRUE(MenuRequests.test(MenuRequest::RedrawListRows));
        EXPECT_EQ(MenuRequests.test(MenuRequest::RebuildList), c.rebuilt);
    }
    MenuRequests.clear();

    const MenuList rows = SourceChoiceList(
        list, [] { return 18; }, [](int code) { return std::to_string(code); }, {});
    EXPECT_EQ(rows.count(), 19);
    EXPECT_EQ(rows.index(), 18);
    EXPECT_EQ(rows.text(17), "17");
}

}  // namespace
