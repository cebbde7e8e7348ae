// The setters of the bus trigger's and search's conditions and sizes, the menu lookups, the pattern trims and the
// pattern editor, as the knob and the soft keys drive them.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <tuple>

#include "base/casts.h"
#include "platform/kit/kit.h"
#include "scope/bus/bus_condition_steps.h"
#include "scope/bus/bus_menu_lookups.h"
#include "scope/bus/bus_menus.h"
#include "scope/bus/bus_pattern_editor.h"
#include "scope/bus/bus_rate_steps.h"
#include "scope/bus/bus_trigger.h"
#include "scope/bus/can_fd_settings.h"
#include "scope/bus/event_table.h"
#include "scope/core/model.h"
#include "scope/display/display_settings.h"
#include "scope/hw/presence.h"
#include "scope/seams/bus_hooks.h"
#include "scope/search/search_settings.h"
#include "scope/storage/setup/la_settings.h"
#include "scope/storage/setup/la_trigger_settings.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/key_face.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_tables.h"
#include "sim/board.h"
#include "unit/screen_in_memory.h"

namespace {

constexpr std::uint32_t Ones = ~0u;
// A knob count: the panel's turn up is a negative count.
constexpr int Up = -1, Down = 1;

class BusMenuSteps : public testing::Test {
protected:
    void SetUp() override {
        platform::InstallBoard(board);
        Menu_RegisterAll();
        BusTriggerSettings = {};
        BusSearchSettings = {};
        BusCanTriggerSettings = {};
        BusCanSearchSettings = DefaultCanSearch;
        BusLinTriggerSettings = {};
        BusUartParams = {};
        BusSpiParams = {};
        BusI2cParams = {};
        BusDecodeSettings = {};
        BusTriggerPatternEditor = {};
        MenuState = {};
        Menu_ResetAllMenuStates();
    }
    // The tests open menus; the ones after them start with none.
    void TearDown() override {
        MenuState = {};
        Menu_ResetAllMenuStates();
    }
    sim::Board board{4};

    static void Show(BottomMenu bottom, SideMenu side = SideMenu::None, int listKey = 0) {
        MenuState.bottom = MenuState.pendingBottom = bottom;
        MenuState.side = MenuState.pendingSide = side;
        MenuKeyState[bottom].listKey = listKey;
    }
};

TEST_F(BusMenuSteps, TheCanConditionStepsOneEntryStopsAtTheEndsAndTakesTheFrameTypeMenu) {
    Show(BottomMenu::TriggerCan, SideMenu::TriggerCanOn);
    BusCanTriggerSettings.condition[0] = CanCondition::StartOfFrame;
    Bus_CanConditionStep(Up);
    EXPECT_EQ(BusCanTriggerSettings.condition[0], CanCondition::StartOfFrame);
    Bus_CanConditionStep(Down * 5);  // a fast turn still moves one entry
    EXPECT_EQ(BusCanTriggerSettings.condition[0], CanCondition::FrameType);
    EXPECT_EQ(MenuState.bottom, BottomMenu::TriggerCanFd);
    Bus_CanConditionStep(Down);
    EXPECT_EQ(MenuState.bottom, BottomMenu::TriggerCan);
    BusCanTriggerSettings.condition[0] = CanCondition::StuffingError;
    Bus_CanConditionStep(Down);
    EXPECT_EQ(BusCanTriggerSettings.condition[0], CanCondition::StuffingError);
    // The search's twin leaves the trigger alone, on the search's own bus.
    BusSearchSettings.sourceBus = 1;
    Bus_SearchCanConditionStep(Down);
    EXPECT_EQ(BusCanSearchSettings.condition[1], CanCondition::FrameType);
    EXPECT_EQ(BusCanSearchSettings.condition[0], CanCondition::StartOfFrame);
    EXPECT_EQ(BusCanTriggerSettings.condition[1], CanCondition::StartOfFrame);
}

TEST_F(BusMenuSteps, FrameKeysStoreTheirChoiceAndTheSizesKeepToOneToEightBytes) {
    const struct {
        int start, count, kind, after;
    } cases[] = {{8, Up, DataSizeKind, 8}, {3, 5, DataSizeKind, 1}, {3, Up * 2, DataSizeKind, 5}, {3, Up, 1, 3}};
    for (const auto& c : cases) {
        BusCanTriggerSettings.dataSize[0] = static_cast<std::uint8_t>(c.start);
        Bus_CanDataSizeStep(c.count, c.kind);
        EXPECT_EQ(BusCanTriggerSettings.dataSize[0], c.after) << c.start << " by " << c.count;
        BusLinTriggerSettings.dataSize[0] = static_cast<std::uint8_t>(c.start);
        Bus_LinDataSizeStep(c.count, c.kind);
        EXPECT_EQ(BusLinTriggerSettings.dataSize[0], c.after) << c.start << " by " << c.count;
    }
    Bus_CanFrameTypeSelect(3);
    EXPECT_EQ(BusCanTriggerSettings.frameType[0], 2);  // error frame
    Bus_CanIdDirectionSelect(2);
    EXPECT_EQ(BusCanTriggerSettings.direction[0], BusDirection::Read);
    Bus_CanIdModeKey(1);
    EXPECT_EQ(BusCanTriggerSettings.extendedIdentifier[0], 1);
    Bus_LinQualifierAndErrorKey(SideMenu::TriggerLinErrorType, 3);
    EXPECT_EQ(BusLinTriggerSettings.errorType[0], 2);  // checksum
}

TEST_F(BusMenuSteps, TheQualifierCyclesAndAValueOutOfTheListStays) {
    BusCanTriggerSettings.qualifier[0] = DataQualifier::GreaterOrEqual;
    Bus_CanDataKey(1);
    EXPECT_EQ(BusCanTriggerSettings.qualifier[0], DataQualifier::Equal);
    Bus_LinQualifierAndErrorKey(SideMenu::SearchLinData, 1);
    EXPECT_EQ(BusLinSearchSettings.qualifier[0], DataQualifier::Unequal);
    BusCanTriggerSettings.qualifier[0] = DataQualifier{9};
    Bus_CanDataKey(1);
    EXPECT_EQ(static_cast<int>(BusCanTriggerSettings.qualifier[0]), 9);
}

TEST_F(BusMenuSteps, SizeStepsTrimTheirPatternsToTheNewWidth) {
    BusConditionRecord& t = BusTriggerSettings;
    t.i2cDataSize[0] = 4;  // five bytes
    t.i2cData.value[0] = {Ones, Ones};
    t.i2cData.mask[0] = {0, 0};
    Bus_I2cDataSizeStep(Down);  // four bytes: 32 bits, the second word wholly above
    EXPECT_EQ(t.i2cData.value[0][0], Ones);
    EXPECT_EQ(t.i2cData.value[0][1], 0u);
    EXPECT_EQ(t.i2cData.mask[0][1], Ones);
    Bus_I2cDataSizeStep(Up);  // grown again: the new byte is not compared, and zero
    EXPECT_EQ(t.i2cData.value[0][1], 0u);
    EXPECT_EQ(t.i2cData.mask[0][1], Ones);

    // Seven-bit characters: 3 of them are 21 bits, cut inside the first word; Rx keeps its own size.
    BusUartParams.dataBitsCode[0] = 2;
    t.uart[0] = UartCondition::TxData;
    t.uartTxDataSize[0] = 3;
    t.uartTx.value[0] = {Ones, Ones, Ones};
    t.uartTx.mask[0] = {0, 0, 0};
    Bus_UartDataSizeStep(Down);
    EXPECT_EQ(t.uartTxDataSize[0], 2);
    EXPECT_EQ(t.uartRxDataSize[0], 0);
    EXPECT_EQ(t.uartTx.value[0][0], (1u << 21) - 1);
    EXPECT_EQ(t.uartTx.mask[0][0], ~((1u << 21) - 1));
    EXPECT_EQ(t.uartTx.mask[0][2], Ones);

    // The SPI size stops at the words that fit into 128 bits: 16 of 8 bits, stored as 15.
    BusSpiParams.wordSizeCode[0] = 7;
    t.spiDataSize[0] = 14;
    Bus_SpiDataSizeStep(Up);
    Bus_SpiDataSizeStep(Up);
    EXPECT_EQ(t.spiDataSize[0], 15);
}

TEST_F(BusMenuSteps, TheLookupsAnswerFromTheMenuAndTheBus) {
    Show(BottomMenu::TriggerI2c);
    EXPECT_EQ(Bus_MenuBusIndexAny(), 0);
    EXPECT_EQ(Bus_MenuBusIndex(BottomMenu::Bus1I2c, BottomMenu::Bus2I2c), NoMenuBus);

    Show(BottomMenu::Bus2Uart);
    BusUartParams.thresholdLine[1] = 1;
    BusUartParams.rx[1] = OptionalBusLine{10};  // D5
    EXPECT_EQ(Bus_UartThresholdSource(), 9);
    EXPECT_EQ(BusEditedThreshold, 9);
    BusUartParams.thresholdLine[1] = 0;
    BusUartParams.tx[1] = OptionalBusLine::Off;
    EXPECT_EQ(Bus_UartThresholdSource(), LineOff);
    EXPECT_EQ(BusEditedThreshold, 9);

    Trigger.source = TriggerSource::D0;
    EXPECT_EQ(Bus_TriggerSourceThresholdCode(), 4);
    LaSettingsBlock.selectedPod = 2;
    EXPECT_EQ(Bus_LogicPodThresholdCode(), 12);
    Trigger.source = TriggerSource::Ch1;

    BusDecodeSettings.protocol[1].type = BusType::Can;
    BusTriggerSettings.sourceBus = 1;
    BusCanTriggerSettings.condition[1] = CanCondition::FrameType;
    EXPECT_EQ(Bus_TriggerMenuForBusType(), BottomMenu::TriggerCanFd);
    BusCanTriggerSettings.condition[1] = CanCondition::Identifier;
    BusCanTriggerSettings.condition[0] = CanCondition::FrameType;
    EXPECT_EQ(Bus_TriggerMenuForBusType(), BottomMenu::TriggerCan);
    BusSearchSettings.sourceBus = 1;
    BusCanSearchSettings.condition[1] = CanCondition::FrameType;
    EXPECT_EQ(Bus_SearchMenuForBusType(), BottomMenu::SearchCanFd);

    EXPECT_EQ(Bus_SpiWordsInPattern(7), 16);
    EXPECT_EQ(Bus_SpiWordsInPattern(31), 4);
}

// A threshold menu whose chosen line is off has neither a threshold nor a preset to set; the SPI data keys are grey
// unless the trigger's or the search's own condition looks at their line.
TEST_F(BusMenuSteps, ThresholdAndSpiDataKeysAreGreyedWhereTheirLineHasNoPart) {
    Show(BottomMenu::Bus1Uart, SideMenu::Bus1UartThreshold);
    BusUartParams.thresholdLine[0] = 1;
    BusUartParams.rx[0] = OptionalBusLine::Off;
    EXPECT_TRUE(Menu_IsSideItemGreyed(2));
    EXPECT_TRUE(Menu_IsSideItemGreyed(3));
    const std::uint8_t preset = LaSettingsBlock.thresholdPreset.back();
    Menu_KeyOf(SideMenu::Bus1UartThreshold, 3).list.choose(2);
    EXPECT_EQ(LaSettingsBlock.thresholdPreset.back(), preset) << "a line that is off sets no pod's preset";
    BusUartParams.rx[0] = OptionalBusLine{1};  // CH1
    EXPECT_FALSE(Menu_IsSideItemGreyed(2));
    EXPECT_FALSE(Menu_IsSideItemGreyed(3));

    struct Case {
        SpiCondition condition;
        bool mosiGreyed, misoGreyed;
    };
    constexpr Case Cases[]{{SpiCondition::SelectActive, true, true},
                           {SpiCondition::Mosi, false, true},
                           {SpiCondition::Miso, true, false},
                           {SpiCondition::MosiAndMiso, false, false}};
    constexpr int MosiKey = 2, MisoKey = 3;
    for (const auto& [condition, mosiGreyed, misoGreyed] : Cases) {
        for (const bool search : {false, true}) {
            BusConditionRecord& own = search ? BusSearchSettings : BusTriggerSettings;
            BusConditionRecord& other = search ? BusTriggerSettings : BusSearchSettings;
            own.spi[0] = condition;
            other.spi[0] = SpiCondition::MosiAndMiso;
            Show(search ? BottomMenu::SearchSpi : BottomMenu::TriggerSpi,
                 search ? SideMenu::SearchSpiData : SideMenu::TriggerSpiData);
            EXPECT_EQ(Menu_IsSideItemGreyed(MosiKey), mosiGreyed) << Index(condition) << " search " << search;
            EXPECT_EQ(Menu_IsSideItemGreyed(MisoKey), misoGreyed) << Index(condition) << " search " << search;
        }
    }
}

// The SPI pattern of three 8-bit words: 24 of 128 binary positions and 6 of 32 hex digits lie inside.
class SpiPatternEditor : public BusMenuSteps {
protected:
    void SetUp() override {
        BusMenuSteps::SetUp();
        BusSpiParams.wordSizeCode[0] = 7;
        BusTriggerSettings.spiDataSize[0] = 2;
        Show(BottomMenu::TriggerSpi, SideMenu::TriggerSpiData, 2);
    }
    static int Cursor() { return BusTriggerPatternEditor.cursor; }
};

TEST_F(SpiPatternEditor, TheCursorSkipsWhatLiesAboveTheWidth) {
    Bus_PatternEditorKnob(Down);  // left from the start
    EXPECT_EQ(Cursor(), 104);
    Bus_PatternEditorKnob(-23);  // to the last binary digit
    EXPECT_EQ(Cursor(), 127);
    Bus_PatternEditorKnob(-3);  // lands on an outside hex digit, moving right
    EXPECT_EQ(Cursor(), 154);
    Bus_PatternEditorKnob(2);  // back onto one, moving left
    EXPECT_EQ(Cursor(), 127);
    Bus_PatternEditorKnob(-100);
    EXPECT_EQ(Cursor(), 159);
    EXPECT_EQ(Bus_PatternByteCount(), 16);
}

TEST_F(SpiPatternEditor, DigitsRunThroughTheirValuesAndDontCare) {
    // The last binary digit is bit 0: X, then 0 and 1 upward; X, 1 downward.
    BusTriggerPatternEditor = {.mode = DigitMode, .cursor = 127, .previousCursor = 127};
    Bus_PatternEditorKnob(Up);
    EXPECT_EQ(Bus_PatternToText(BusTriggerRecords, BusPatternKind::SpiMosi, 0).back(), '0');
    Bus_PatternEditorKnob(Up);
    EXPECT_EQ(Bus_PatternToText(BusTriggerRecords, BusPatternKind::SpiMosi, 0).back(), '1');
    Bus_PatternEditorKnob(Up);
    EXPECT_EQ(Bus_PatternToText(BusTriggerRecords, BusPatternKind::SpiMosi, 0).back(), 'X');
    Bus_PatternEditorKnob(Down);
    EXPECT_EQ(Bus_PatternToText(BusTriggerRecords, BusPatternKind::SpiMosi, 0).back(), '1');

    // The lowest hex digit: X down gives F, F up gives X.
    BusTriggerSettings.spiMosi.mask[0][0] = Ones;
    BusTriggerPatternEditor.cursor = 159;
    Bus_PatternEditorKnob(Down);
    EXPECT_EQ(BusTriggerSettings.spiMosi.value[0][0] & 0xF, 0xFu);
    EXPECT_EQ(BusTriggerSettings.spiMosi.mask[0][0] & 0xF, 0u);
    EXPECT_EQ(Bus_PatternToDigits(PatternColumn::Hex).value[0], 'F');
    Bus_PatternEditorKnob(Up);
    EXPECT_NE(Bus_PatternToDigits(PatternColumn::Hex).mask[0], '0');
    // What the editor shows of the lowest four bytes, the one above the width dashed and the cursor boxed.
    EXPECT_EQ(Bus_DrawPatternEditor(4), "---- ----  XXXX XXXX  XXXX XXXX  XXXX XXXX\t- -  X X  X X  X <X>");
}

// The editor paints its digits in the colours of their states, at the fixed places of the list window.
TEST_F(SpiPatternEditor, DigitsArePaintedInTheColoursOfTheirStates) {
    OpenScreenInMemory();
    const DrawableId pixmap = GrNewPixmap(620, 120);
    const MenuList list = Bus_PatternEditorList(false);
    ASSERT_TRUE(list.drawText);
    // The last row holds bytes 12..15: in the hex column byte 15's low digit is its 18th character.
    const MenuCanvas row{pixmap, 5, 5 + 4 * 22, 610, 20, false, true};
    const auto cellPixels = [&](int left) {
        std::vector<GrPixel> pixels(8 * 12);  // the character's cell
        GrReadArea(pixmap, left, row.y + 3, 8, 12, pixels);
        return std::set<GrPixel>(pixels.begin(), pixels.end());
    };
    const int lowDigit = 378 + 17 * 8, firstBinary = 13;
    // The cursor is orange (204, 102, 0), not blue.
    const GrPixel orange = ToPixel(Rgb(0xCC, 0x66, 0x00)), grey = ToPixel(Rgb(0x42, 0x42, 0x42)),
                  white = ToPixel(Rgb(0xFF, 0xFF, 0xFF)), dim = ToPixel(Rgb(0x58, 0x58, 0x58));
    struct Case {
        int mode;
        std::set<GrPixel> cursorCell;
    };
    for (const Case& c : {Case{CursorMode, {white, orange}}, Case{DigitMode, {orange, grey}}}) {
        BusTriggerPatternEditor = {.mode = c.mode, .cursor = 159, .previousCursor = 159};
        list.drawText(row, 4);
        EXPECT_EQ(cellPixels(lowDigit), c.cursorCell) << "mode " << c.mode;
        EXPECT_EQ(cellPixels(lowDigit - 16), (std::set<GrPixel>{white, grey})) << "the digit beside it";
        EXPECT_EQ(cellPixels(firstBinary), (std::set<GrPixel>{dim, grey})) << "a digit above the width";
    }
}

// The headings, white, stand on the line of the digits' rows: "Binary" 5 px left of its column, 20 px down the list.
TEST_F(SpiPatternEditor, HeadingsStandOnTheLineOfTheDigits) {
    OpenScreenInMemory();
    constexpr int Width = 100, Height = 30;
    const DrawableId drawn = GrNewPixmap(Width, Height), expected = GrNewPixmap(Width, Height);
    Bus_DrawTrigDataDigit({drawn, 5, 5, Width - 5, 20, false, false}, 0);
    Gui_FillBox(expected, Rgb(0x42, 0x42, 0x42), {5, 5, Width - 5, 20});
    Gui_DrawText(expected, Gui_GcTextWhite, 8, 20, "Binary", TextMode::Left);
    std::vector<GrPixel> a(Width * Height), b(Width * Height);
    GrReadArea(drawn, 0, 0, Width, Height, a);
    GrReadArea(expected, 0, 0, Width, Height, b);
    EXPECT_EQ(a, b);
}

// A data pattern's list is sized for three bytes a row (the rows after the help lines stay empty); an identifier's
// holds the headings, its digit row, a blank row and the two help lines.
TEST_F(BusMenuSteps, PatternListsAreSizedByTheirBytes) {
    const struct {
        BottomMenu bottom;
        SideMenu side;
        int i2cDataSize, rows;
    } cases[]{
        {BottomMenu::TriggerI2c, SideMenu::TriggerI2cData, 2, 5},  // three bytes: one row of them
        {BottomMenu::TriggerI2c, SideMenu::TriggerI2cData, 3, 6},
        {BottomMenu::TriggerI2c, SideMenu::TriggerI2cData, 7, 7},
        {BottomMenu::TriggerSpi, SideMenu::TriggerSpiData, 0, 10},  // sixteen bytes
        {BottomMenu::TriggerI2c, SideMenu::TriggerI2cAddress, 0, 5},
        {BottomMenu::TriggerCan, SideMenu::TriggerCanIdentifier, 0, 5},
    };
    for (const auto& c : cases) {
        BusTriggerSettings.i2cDataSize[0] = static_cast<std::uint8_t>(c.i2cDataSize);
        Show(c.bottom, c.side, 2);
        EXPECT_EQ(Bus_PatternListRows(), c.rows) << static_cast<int>(c.side) << " " << c.i2cDataSize;
    }
}

TEST_F(BusMenuSteps, APartialHexDigitStopsAtItsHighestValue) {
    // Two 7-bit characters: 14 bits, so the hex digit of bits 12 and 13 runs 0..3.
    BusUartParams.dataBitsCode[0] = 2;
    BusTriggerSettings.uart[0] = UartCondition::TxData;
    BusTriggerSettings.uartTxDataSize[0] = 1;
    BusTriggerSettings.uartTx.mask[0] = {Ones, Ones, Ones};
    Show(BottomMenu::TriggerUart, SideMenu::TriggerUartTxData, 2);
    // Positions: 128 binary, 32 hex, 16 characters; nibble 3 is hex position 128 + 31 - 3.
    BusTriggerPatternEditor = {.mode = DigitMode, .cursor = 156, .previousCursor = 156};
    for (int value = 0; value <= 3; ++value) {
        Bus_PatternEditorKnob(Up);
        EXPECT_EQ(BusTriggerSettings.uartTx.value[0][0] >> 12 & 0x3, static_cast<std::uint32_t>(value));
    }
    Bus_PatternEditorKnob(Up);
    EXPECT_NE(Bus_PatternToDigits(PatternColumn::Hex).mask[3], '0');
    EXPECT_EQ(Bus_PatternToText(BusTriggerRecords, BusPatternKind::UartTx, 0).substr(0, 2), "XX");

    // The character of bits 8..13 (ASCII position 174) runs up to 63; out of X it clears all eight mask bits.
    for (const auto& [count, value] : {std::pair{Up, 0u}, std::pair{Down, 63u}}) {
        BusTriggerSettings.uartTx.mask[0] = {Ones, Ones, Ones};
        BusTriggerPatternEditor = {.mode = DigitMode, .cursor = 174, .previousCursor = 174};
        Bus_PatternEditorKnob(count);
        EXPECT_EQ(BusTriggerSettings.uartTx.value[0][0] >> 8 & 0x3F, value);
        EXPECT_EQ(BusTriggerSettings.uartTx.mask[0][0] >> 8 & 0xFF, 0u);
    }
}

TEST_F(BusMenuSteps, PatternKeysShowTheHexDigitsCutToWhatTheKeyHolds) {
    const struct {
        BusPatternKind kind;
        int wordSizeCode, size;
        std::uint32_t value, mask;
        const char *hex, *key;
    } cases[]{
        // Three 8-bit words, all not compared.
        {BusPatternKind::SpiMosi, 7, 2, 0, Ones, "XXXXXX", "XXXXXX"},
        // A nibble with one bit not compared shows X; the partial top nibble counts only its bits inside.
        {BusPatternKind::SpiMosi, 4, 1, 0x2A5, 0x00C, "2AX", "2AX"},
        {BusPatternKind::SpiMosi, 4, 1, 0x3A5, 0xC00, "3A5", "3A5"},
        // Four 32-bit words: the leading digits and the cut mark.
        {BusPatternKind::SpiMiso, 31, 3, 0x89ABCDEF, 0, "89ABCDEF89ABCDEF89ABCDEF89ABCDEF", "89ABCD.."},
    };
    for (const auto& c : cases) {
        BusSpiParams.wordSizeCode[0] = static_cast<std::uint8_t>(c.wordSizeCode);
        BusTriggerSettings.spiDataSize[0] = static_cast<std::uint8_t>(c.size);
        const BusPatternField field = Bus_PatternField(BusTriggerRecords, c.kind, 0);
        std::ranges::fill(field.value, c.value);
        std::ranges::fill(field.mask, c.mask);
        EXPECT_EQ(Bus_PatternToHexText(BusTriggerRecords, c.kind, 0), c.hex);
        EXPECT_EQ(Bus_PatternKeyText(BusTriggerRecords, c.kind, 0), c.key);
    }
}

TEST_F(BusMenuSteps, EveryPatternKeyFitsItsKeyAtTheWidestPatterns) {
    BusSpiParams.wordSizeCode[0] = 31;
    BusTriggerSettings.spiDataSize[0] = BusSearchSettings.spiDataSize[0] = 3;
    BusTriggerSettings.i2cDataSize[0] = BusSearchSettings.i2cDataSize[0] = 15;
    BusTriggerSettings.uartTxDataSize[0] = BusSearchSettings.uartTxDataSize[0] = 13;
    BusCanTriggerSettings.dataSize[0] = BusCanSearchSettings.dataSize[0] = 8;
    BusCanTriggerSettings.extendedIdentifier[0] = 1;
    for (const SideMenu side : {SideMenu::TriggerI2cAddress, SideMenu::TriggerI2cData, SideMenu::TriggerSpiData,
                                SideMenu::TriggerUartTxData, SideMenu::SearchSpiData, SideMenu::SearchI2cData})
        for (const MenuItemRecord& key : Menu_Definition(side).keys) {
            const KeyFace face = Menu_FaceOf(key, false, true);
            const FaceLayout layout = Menu_LayOutFace(face, 126, 75);
            EXPECT_TRUE(layout.fits && layout.font.lineHeight >= 13) << face.label << " " << face.value;
        }
}

// What the trigger's Source Bus key shows.
std::string BusKeyText() { return Menu_KeyOf(BottomMenu::TriggerSpi, 2).value(); }

TEST_F(BusMenuSteps, TheSourceBusKeysMoveTheMenusToTheOtherBusAndTheEventTableWithThem) {
    BusDecodeSettings.protocol[0].type = BusType::Spi;
    BusDecodeSettings.protocol[1].type = BusType::Uart;
    Show(BottomMenu::TriggerSpi, SideMenu::TriggerSourceBus);
    MenuKeyState[BottomMenu::TriggerSpi].selectedKey = 2;
    EXPECT_EQ(BusKeyText(), "SPI");
    EXPECT_EQ(Bus_DrawSourceBusItem(1), "(UART)");

    Bus_TriggerSourceBusKey(2);
    EXPECT_EQ(BusTriggerSettings.sourceBus, 1);
    EXPECT_EQ(MenuState.bottom, BottomMenu::TriggerUart);
    EXPECT_EQ(MenuKeyState[BottomMenu::TriggerUart].selectedKey, 2);  // the menu stays open on its key
    EXPECT_EQ(BusTableBus, 1);
    EXPECT_EQ(BusKeyText(), "UART");

    // The search has its own source bus; a bus that is already the source changes nothing.
    BusTableBus = 0;
    Bus_SearchSourceBusKey(1);
    EXPECT_EQ(BusSearchSettings.sourceBus, 0);
    EXPECT_EQ(BusTableBus, 0);
    BusDecodeSettings.protocol[1].type = BusType::CanFd;
    EXPECT_EQ(Bus_DrawSourceBusItem(1), "(CAN FD)");
    EXPECT_EQ(BusKeyText(), "CAN");
    // I2C is written with a superscript two, and on the bottom key in brackets.
    BusDecodeSettings.protocol[1].type = BusType::I2c;
    EXPECT_EQ(Bus_DrawSourceBusItem(1), "(I\u00B2C)");
    EXPECT_EQ(BusKeyText(), "(I\u00B2C)");
}

TEST_F(BusMenuSteps, CustomRatesMoveByTheirMagnitudeAndStayInRange) {
    Show(BottomMenu::Bus2Uart);
    const struct {
        std::int32_t rate;
        int step;
        std::int32_t after;
    } uart[] = {{123'456, 1, 123'300}, {123'456, -3, 123'700},     {10'000, 1, 9'990}, {9'999, 1, 9'998},
                {50, 1, 50},           {9'999'950, -2, 10'000'000}};
    for (const auto& c : uart) {
        BusUartParams.bitRate[1] = c.rate;
        BusUartParams.bitRateChoice[1] = 7;
        Bus_UartBaudRateStep(c.step);
        EXPECT_EQ(BusUartParams.bitRate[1], c.after) << c.rate << " by " << c.step;
        EXPECT_EQ(BusUartParams.bitRateChoice[1], 0);  // now the user's own
    }
    Show(BottomMenu::Bus1Can);
    BusDecodeSettings.protocol[0].type = BusType::Can;
    BusCanParams.bitRate[0] = 1000;
    Bus_LoadCanMenuParams(0);
    Bus_CanBitRateStep(Bus_RateStepOf(3), 1);  // 50 units of 10 bit/s down
    EXPECT_EQ(BusCanParams.bitRate[0], 800);
    Show(BottomMenu::Bus1Lin);
    BusLinParams.bitRate[0] = 99'990;
    Bus_LinBitRateStep(Bus_RateStepOf(-2), 1);
    EXPECT_EQ(BusLinParams.bitRate[0], 100'000);
    BusCanParams.samplePoint[0] = 95;
    Show(BottomMenu::Bus1Can);
    Bus_LoadCanMenuParams(0);
    Bus_CanSettingStep(Up, 4);
    EXPECT_EQ(BusCanParams.samplePoint[0], 95);
    Bus_CanSettingStep(3, 4);
    EXPECT_EQ(BusCanParams.samplePoint[0], 92);
    EXPECT_EQ(Bus_RateStepOf(-16), -750);
    EXPECT_EQ(Bus_WordSizeStepOf(9), 10);
}

TEST_F(BusMenuSteps, TheCanMenusEditTheRecordOfTheBusTypeAndACanFdBusKeepsTheCanRecord) {
    const BusCanRecord can = BusCanParams;
    const BusCanFdRecord fd = BusCanFdParams;
    BusDecodeSettings.protocol[1].type = BusType::CanFd;
    BusCanFdParams.nominalRate[1] = 500'000;
    BusCanFdParams.samplePoint[1] = 60;
    Show(BottomMenu::Bus2Script);
    Bus_LoadCanMenuParams(1);
    EXPECT_EQ(BusCanMenuParams.bitRate[1], 500'000);
    Bus_CanSettingStep(Up * 5, 4);
    Bus_CanBitRateStep(Bus_RateStepOf(1), 1);
    BusCanFdParams.dataRate[1] = 2'000'000;
    Bus_CanBitRateStep(Bus_RateStepOf(-1), 2);  // the fast rate, in the CAN FD record itself
    EXPECT_EQ(BusCanFdParams.samplePoint[1], 65);
    EXPECT_EQ(BusCanFdParams.nominalRate[1], 499'990);
    EXPECT_EQ(BusCanFdParams.nominalRateChoice[1], 0);
    EXPECT_EQ(BusCanFdParams.dataRate[1], 2'000'010);
    EXPECT_EQ(BusCanParams.samplePoint[1], can.samplePoint[1]);
    EXPECT_EQ(BusCanParams.bitRate[1], can.bitRate[1]);
    // A CAN bus takes its own values into the same menus.
    BusDecodeSettings.protocol[1].type = BusType::Can;
    Bus_LoadCanMenuParams(1);
    EXPECT_EQ(BusCanMenuParams.bitRate[1], can.bitRate[1]);
    BusCanParams = can;
    BusCanFdParams = fd;
}

}  // namespace

TEST_F(BusMenuSteps, TheSpiConfigurationPagesSetTheFramingAndTheWordSizeKeepsTheTriggerWordsInItsPattern) {
    // Page 1: the clock edge and the select level toggle; "More" leads to page 2 and back, B2's pages two further.
    Menu_SideKeyAction(SideMenu::Bus1SpiConfig, 1);
    Menu_SideKeyAction(SideMenu::Bus2SpiConfig, 2);
    EXPECT_EQ(BusSpiParams.risingClock[0], 0);
    EXPECT_EQ(BusSpiParams.ssActiveHigh[1], 1);
    EXPECT_EQ(BusSpiParams.risingClock[1], 1);
    EXPECT_EQ(Menu_Definition(SideMenu::Bus1SpiConfig).keys[4].opens(), SideMenu::Bus1SpiWordConfig);
    EXPECT_EQ(Menu_Definition(SideMenu::Bus2SpiWordConfig).keys[4].opens(), SideMenu::Bus2SpiConfig);

    // Page 2: the bit-order keys set one value each; pressing the chosen one again keeps it.
    Menu_SideKeyAction(SideMenu::Bus2SpiWordConfig, 3);
    Menu_SideKeyAction(SideMenu::Bus2SpiWordConfig, 3);
    EXPECT_EQ(BusSpiParams.lsbFirst[1], 1);
    EXPECT_EQ(BusSpiParams.lsbFirst[0], 0);

    // The knob on the word size: accelerated, within 4..32 bits.
    const struct {
        int code, count, after;
    } steps[] = {{7, Up, 8}, {5, 16, 3}, {31, Up, 31}, {3, Down, 3}, {7, -9, 17}};
    Show(BottomMenu::Bus1Spi, SideMenu::Bus1SpiWordConfig);
    for (const auto& c : steps) {
        BusSpiParams.wordSizeCode[0] = static_cast<std::uint8_t>(c.code);
        Menu_DispatchKnob(c.count);
        EXPECT_EQ(BusSpiParams.wordSizeCode[0], c.after) << c.code << " by " << c.count;
        EXPECT_EQ(Bus_WordSizeText(0), std::to_string(c.after + 1) + " bits");
    }

    // 16 trigger words of 8 bits; at 26 bits only 4 fit the 128-bit pattern, and the patterns keep their width.
    BusTriggerSettings.sourceBus = 0;
    BusTriggerSettings.spiDataSize[0] = 15;
    BusSpiParams.wordSizeCode[0] = 7;
    Menu_DispatchKnob(-16);
    EXPECT_EQ(BusSpiParams.wordSizeCode[0], 25);
    EXPECT_EQ(BusTriggerSettings.spiDataSize[0], 3);
    // The other bus's word size leaves the trigger bus's words alone.
    Show(BottomMenu::Bus2Spi, SideMenu::Bus2SpiWordConfig);
    Menu_DispatchKnob(-16);
    EXPECT_EQ(BusTriggerSettings.spiDataSize[0], 3);
    EXPECT_EQ(BusSpiParams.wordSizeCode[1], 21);
}

namespace {

// The Define Inputs menus: each line's list holds the channels of the bus's source kind, Off first where the line may
// be off; a choice from it stores the line, and the CAN menu steps its working copy into the record of the bus type.
TEST_F(BusMenuSteps, LineListsOfferTheChannelsOfTheSourceKindAndStoreTheChosenLine) {
    const auto names = [](const SourceList& list, bool optional) {
        std::string shown;
        for (int code : Menu_BuildSourceList(list)) shown += Bus_LineSourceName(code, optional) + " ";
        return shown;
    };
    EXPECT_EQ(names(Bus_LineSourceList(0, true), true), "Off CH1 CH2 CH3 CH4 ");
    EXPECT_EQ(names(Bus_LineSourceList(0, false), false), "CH1 CH2 CH3 CH4 ");
    const int probe = LaChannelCount;
    LaChannelCount = 16;
    BusDecodeSettings.sourceKind[1] = BusSourceKind::Digital;
    const std::vector<int> digital = Menu_BuildSourceList(Bus_LineSourceList(1, true));
    ASSERT_EQ(digital.size(), 17u);  // Off and D0..D15: no page marker among them
    EXPECT_EQ(Bus_LineSourceName(digital.back(), true), "D15");
    LaChannelCount = probe;

    // Rx of B1 from its list: the row after CH2 is CH3.
    Show(BottomMenu::Bus1Uart, SideMenu::Bus1UartInput, 2);
    Menu_DispatchKnob(Down);
    EXPECT_EQ(BusUartParams.rx[0], OptionalBusLine::Ch3);
    // The polarity keys set one value each, the pressed one again changes nothing.
    Menu_SideKeyAction(SideMenu::Bus1UartInput, 5);
    Menu_SideKeyAction(SideMenu::Bus1UartInput, 5);
    EXPECT_EQ(BusUartParams.inverted[0], 1);
    Menu_SideKeyAction(SideMenu::Bus1UartInput, 4);
    EXPECT_EQ(BusUartParams.inverted[0], 0);

    // A CAN bus: the source one entry a turn, the probe from its list, the sample point by the knob within 5..95 %.
    const BusCanRecord can = BusCanParams;
    BusDecodeSettings.protocol[0].type = BusType::Can;
    BusCanParams.source[0] = BusLine::Ch1;
    BusCanParams.samplePoint[0] = 93;
    Bus_LoadCanMenuParams(0);
    Show(BottomMenu::Bus1Can, SideMenu::Bus1CanSignal, 1);
    Menu_DispatchKnob(Down);
    EXPECT_EQ(BusCanParams.source[0], BusLine::Ch2);
    EXPECT_EQ(BusCanParams.thresholdSource[0], BusLine::Ch2);
    Show(BottomMenu::Bus1Can, SideMenu::Bus1CanSignal, 2);
    Menu_DispatchKnob(Down);
    EXPECT_EQ(BusCanParams.probeType[0], 1);
    // The sample point is set only on a CAN FD bus that is the selected source.
    const TraceSource selected = DisplaySettings.selectedTrace;
    Show(BottomMenu::Bus1Can, SideMenu::Bus1CanSignal);
    MenuKeyState[BottomMenu::Bus1Can].knobKey = 4;
    DisplaySettings.selectedTrace = TraceSource::Bus1;
    EXPECT_TRUE(Menu_IsSideItemGreyed(4)) << "a plain CAN bus";
    Menu_DispatchKnob(Up * 5);
    EXPECT_EQ(BusCanParams.samplePoint[0], 93);
    const BusCanFdRecord fd = BusCanFdParams;
    BusDecodeSettings.protocol[0].type = BusType::CanFd;
    BusCanFdParams.samplePoint[0] = 93;
    Bus_LoadCanMenuParams(0);
    DisplaySettings.selectedTrace = TraceSource::Ch1;
    EXPECT_TRUE(Menu_IsSideItemGreyed(4)) << "not the selected source";
    DisplaySettings.selectedTrace = TraceSource::Bus1;
    EXPECT_FALSE(Menu_IsSideItemGreyed(4));
    Menu_DispatchKnob(Up * 5);
    EXPECT_EQ(BusCanFdParams.samplePoint[0], 95);
    BusCanFdParams = fd;
    BusDecodeSettings.protocol[0].type = BusType::Lin;
    EXPECT_TRUE(Menu_IsSideItemGreyed(4));
    BusDecodeSettings.protocol[0].type = BusType::Can;
    DisplaySettings.selectedTrace = selected;
    BusCanParams = can;
}

// Bus Display: a press of the format that is shown changes nothing; only UART has ASCII, and a CAN bus's format goes
// through the menus' working copy. "Include R/W in address": Yes includes it.
TEST_F(BusMenuSteps, DisplayKeysSetTheFormatOfTheirProtocolAndTheRwKeysTheAddressForm) {
    Menu_SideKeyAction(SideMenu::Bus2UartDisplay, 3);
    EXPECT_EQ(BusUartParams.format[1], BusDisplayFormat::Ascii);
    EXPECT_EQ(BusUartParams.format[0], BusDisplayFormat::Hex);
    EXPECT_FALSE(Menu_Definition(SideMenu::Bus1I2cDisplay).keys[2].label);
    const BusCanRecord can = BusCanParams;
    BusDecodeSettings.protocol[0].type = BusType::Can;
    Bus_LoadCanMenuParams(0);
    Menu_SideKeyAction(SideMenu::Bus1CanDisplay, 2);
    EXPECT_EQ(BusCanParams.format[0], BusDisplayFormat::Binary);
    BusCanParams = can;
    Menu_SideKeyAction(SideMenu::Bus1I2cRw, 2);
    EXPECT_EQ(BusI2cParams.addressExcludesRw[0], 1);
    Menu_SideKeyAction(SideMenu::Bus1I2cRw, 1);
    EXPECT_EQ(BusI2cParams.addressExcludesRw[0], 0);
}

// The address presets, and the addressing mode: 10 bits give the three new mask bits the state of the three lowest.
TEST_F(BusMenuSteps, AddressPresetsAndTheAddressingModeSetAddressMaskAndDirection) {
    const struct {
        int type;
        std::uint32_t value, mask;
        BusDirection direction;
    } presets[] = {{0, 0x00, 0, BusDirection::Write},
                   {1, 0x00, 0, BusDirection::Read},
                   {2, 0x04, 0x3, BusDirection::Either},
                   {3, 0x50, 0x7, BusDirection::Either},
                   {4, 0x01, 0, BusDirection::Either}};
    for (const auto& p : presets) {
        BusTriggerSettings.i2cTenBitAddress[0] = 1;
        EXPECT_TRUE(Bus_ApplyI2cAddressPreset(BusTriggerSettings, 0, p.type));
        EXPECT_EQ(BusTriggerSettings.i2cAddress.value[0][0], p.value) << p.type;
        EXPECT_EQ(BusTriggerSettings.i2cAddress.mask[0][0], p.mask) << p.type;
        EXPECT_EQ(BusTriggerSettings.i2cDirection[0], p.direction) << p.type;
        EXPECT_EQ(BusTriggerSettings.i2cTenBitAddress[0], 0);
    }
    BusTriggerSettings.i2cAddress.value[0][0] = 0x123;
    EXPECT_FALSE(Bus_ApplyI2cAddressPreset(BusTriggerSettings, 0, 5));  // the user's own address stays
    EXPECT_EQ(BusTriggerSettings.i2cAddress.value[0][0], 0x123u);

    BusTriggerSettings.i2cTenBitAddress[0] = 1;
    BusTriggerSettings.i2cAddress.mask[0][0] = 0x3F5;
    BusTriggerPatternEditor.mode = DigitMode;
    Show(BottomMenu::TriggerI2c, SideMenu::TriggerI2cAddress);
    Menu_SideKeyAction(SideMenu::TriggerI2cAddress, 1);
    EXPECT_EQ(BusTriggerSettings.i2cAddress.mask[0][0], 0x75u);
    EXPECT_EQ(BusTriggerPatternEditor.mode, CursorMode);
    Menu_SideKeyAction(SideMenu::TriggerI2cData, 3);  // the same key on the data menu
    EXPECT_EQ(BusTriggerSettings.i2cAddress.mask[0][0], 0x2F5u);
    EXPECT_EQ(BusTriggerSettings.i2cTenBitAddress[0], 1);
    EXPECT_EQ(BusTriggerSettings.i2cAddress.value[0][0], 0x123u);  // the value is not touched
}

// The data patterns of CAN and LIN open their editors as the other pattern keys do, both editors moving their cursors.
TEST_F(BusMenuSteps, EveryPatternKeyOpensItsEditorInCursorMode) {
    const struct {
        BottomMenu bottom;
        SideMenu side;
        int key;
    } keys[] = {{BottomMenu::TriggerCan, SideMenu::TriggerCanData, 3},
                {BottomMenu::SearchLin, SideMenu::SearchLinData, 3},
                {BottomMenu::TriggerCan, SideMenu::TriggerCanIdentifier, 2},
                {BottomMenu::TriggerI2c, SideMenu::TriggerI2cAddress, 2}};
    for (const auto& k : keys) {
        Show(k.bottom, k.side);
        BusTriggerPatternEditor.mode = BusSearchPatternEditor.mode = DigitMode;
        EXPECT_FALSE(Menu_IsSideItemGreyed(k.key)) << static_cast<int>(k.side);
        Menu_SideKeyAction(k.side, k.key);
        EXPECT_EQ(BusTriggerPatternEditor.mode, CursorMode) << static_cast<int>(k.side);
        EXPECT_EQ(BusSearchPatternEditor.mode, CursorMode) << static_cast<int>(k.side);
    }
}

// The knob in the Bus B menu moves the decode rows; the protocol changes only from the open list.
TEST_F(BusMenuSteps, TheBusTypeChangesFromItsListAndTheKnobElseMovesTheRows) {
    Show(BottomMenu::Bus1Uart, SideMenu::Bus1Type);
    MenuKeyState[BottomMenu::Bus1Uart].knobKey = 1;
    Menu_DispatchKnob(Down);
    EXPECT_EQ(BusDecodeSettings.protocol[0].type, BusType::Uart);
}

// The analog and digital source keys of the Bus B menu are blank for a parallel bus, which decodes the probe's lines
// whatever the kind, on either bus; the type key stays.
TEST_F(BusMenuSteps, AParallelBusHasNoSourceKindKeys) {
    for (const auto& [bus, type, hidden] :
         {std::tuple{0, BusType::Parallel, true}, std::tuple{1, BusType::Parallel, true},
          std::tuple{0, BusType::Uart, false}, std::tuple{1, BusType::Can, false}}) {
        BusDecodeSettings.protocol[static_cast<std::size_t>(bus)].type = type;
        Show(BottomMenu::Bus1Uart, SideMenu::Bus1Type + bus);
        EXPECT_FALSE(Menu_IsSideItemHidden(1)) << bus;
        for (const int key : {4, 5}) EXPECT_EQ(Menu_IsSideItemHidden(key), hidden) << bus << " key " << key;
    }
}

// Keys 2 to 7 of a bus's menu are greyed while its lines do not exist: SPI on analog channels of a two-channel model,
// any protocol on the logic probe's lines without the probe.
TEST_F(BusMenuSteps, TheKeysOfABusThatCannotBeUsedAreGreyed) {
    const int channels = Sys_AnalogChannelCount;
    Sys_AnalogChannelCount = 2;
    Show(BottomMenu::Bus1Spi);
    EXPECT_FALSE(Menu_IsBottomKeyGreyed(1));
    for (int key = 2; key <= 7; ++key) EXPECT_TRUE(Menu_IsBottomKeyGreyed(key)) << key;
    Show(BottomMenu::Bus1Uart);
    EXPECT_FALSE(Menu_IsBottomKeyGreyed(2));
    Sys_AnalogChannelCount = channels;
    Show(BottomMenu::Bus1Spi);
    EXPECT_FALSE(Menu_IsBottomKeyGreyed(4));
    BusDecodeSettings.sourceKind[0] = BusSourceKind::Digital;
    const int probe = LaChannelCount;
    LaChannelCount = 0;
    Show(BottomMenu::Bus1Can);
    EXPECT_TRUE(Menu_IsBottomKeyGreyed(6));
    LaChannelCount = probe;
}

// Keys that do nothing under the bus's settings are greyed: the I2C direction while the address carries the
// read/write bit (the other I2C keys never), a search's keys while it is off, a parallel bus without the probe, a UART
// threshold without lines.
TEST_F(BusMenuSteps, KeysThatCannotActOnTheBusAreGreyed) {
    const int probe = LaChannelCount;
    struct Case {
        const char* what;
        BottomMenu menu;
        SideMenu side;
        int key;
        std::function<void()> set;
        bool greyed;
    };
    const auto rwInAddress = [](bool on) {
        BusDecodeSettings.on[0] = 1;
        BusI2cParams.addressExcludesRw[0] = on ? 0 : 1;
    };
    const Case cases[] = {
        {"direction, bus off", BottomMenu::TriggerI2c, SideMenu::None, 6,
         [] { BusTriggerSettings.i2c[0] = I2cCondition::Address; }, false},
        {"direction, R/W in the address", BottomMenu::TriggerI2c, SideMenu::None, 6,
         [&] { BusTriggerSettings.i2c[0] = I2cCondition::Address, rwInAddress(true); }, true},
        {"direction, 7-bit address", BottomMenu::TriggerI2c, SideMenu::None, 6,
         [&] { BusTriggerSettings.i2c[0] = I2cCondition::Address, rwInAddress(false); }, false},
        // The direction follows the address format of the bus that the trigger decodes, not that of B1.
        {"direction on B2, R/W in B1's address", BottomMenu::TriggerI2c, SideMenu::None, 6,
         [] {
             BusTriggerSettings.sourceBus = 1;
             BusDecodeSettings.on = {1, 1};
             BusI2cParams.addressExcludesRw = {0, 1};
         },
         false},
        {"direction on B2, R/W in B2's address", BottomMenu::TriggerI2c, SideMenu::None, 6,
         [] {
             BusTriggerSettings.sourceBus = 1;
             BusDecodeSettings.on = {1, 1};
             BusI2cParams.addressExcludesRw = {1, 0};
         },
         true},
        {"address and direction under any condition", BottomMenu::TriggerI2c, SideMenu::None, 4,
         [] { BusTriggerSettings.i2c[0] = I2cCondition::Stop; }, false},
        {"direction under the data condition", BottomMenu::TriggerI2c, SideMenu::None, 6,
         [] { BusTriggerSettings.i2c[0] = I2cCondition::Data; }, false},
        {"search direction, R/W in the address", BottomMenu::SearchI2c, SideMenu::None, 7,
         [&] {
             SearchSettings.on = true;
             BusSearchSettings.i2c[0] = I2cCondition::AddressAndData, rwInAddress(true);
         },
         true},
        {"search direction while on", BottomMenu::SearchI2c, SideMenu::None, 7,
         [] {
             SearchSettings.on = true;
             BusSearchSettings.i2c[0] = I2cCondition::AddressAndData;
         },
         false},
        {"search source bus while off", BottomMenu::SearchI2c, SideMenu::None, 3, [] {}, true},
        {"search address while off", BottomMenu::SearchI2c, SideMenu::None, 5,
         [] { BusSearchSettings.i2c[0] = I2cCondition::AddressAndData; }, true},
        {"UART search data while off", BottomMenu::SearchUart, SideMenu::None, 5,
         [] { BusSearchSettings.uart[0] = UartCondition::TxData; }, true},
        {"parallel search value while off", BottomMenu::SearchParallel, SideMenu::None, 4, [] {}, true},
        {"search on/off while off", BottomMenu::SearchI2c, SideMenu::None, 1, [] {}, false},
        {"LIN search bus while off", BottomMenu::SearchLin, SideMenu::None, 3, [] {}, true},
        {"CAN search bus while off", BottomMenu::SearchCan, SideMenu::None, 3, [] {}, false},
        {"CAN search type while off", BottomMenu::SearchCan, SideMenu::None, 2, [] {}, false},
        {"CAN FD search type while off", BottomMenu::SearchCanFd, SideMenu::None, 2, [] {}, false},
        {"LIN search type while off", BottomMenu::SearchLin, SideMenu::None, 2, [] {}, true},
        {"parallel bus inputs, no probe", BottomMenu::Bus1Parallel, SideMenu::None, 2, [] { LaChannelCount = 0; },
         true},
        {"parallel bus labels, no probe", BottomMenu::Bus2Parallel, SideMenu::None, 7, [] { LaChannelCount = 0; },
         true},
        {"parallel bus type, no probe", BottomMenu::Bus1Parallel, SideMenu::None, 1, [] { LaChannelCount = 0; }, false},
        {"parallel bus inputs, probe", BottomMenu::Bus1Parallel, SideMenu::None, 2, [] { LaChannelCount = 16; }, false},
        {"UART threshold, no lines", BottomMenu::Bus1Uart, SideMenu::None, 3,
         [] { BusUartParams.tx[0] = BusUartParams.rx[0] = OptionalBusLine::Off; }, true},
        {"UART threshold, RX only", BottomMenu::Bus1Uart, SideMenu::None, 3,
         [] { BusUartParams.tx[0] = OptionalBusLine::Off; }, false},
        {"UART configure, no lines", BottomMenu::Bus1Uart, SideMenu::None, 4,
         [] { BusUartParams.tx[0] = BusUartParams.rx[0] = OptionalBusLine::Off; }, false},
        {"digital source, no probe", BottomMenu::Bus1Uart, SideMenu::Bus1Type, 5, [] { LaChannelCount = 0; }, true},
        {"digital source, probe", BottomMenu::Bus1Uart, SideMenu::Bus1Type, 5, [] { LaChannelCount = 8; }, false},
        {"LIN sample point", BottomMenu::Bus1Lin, SideMenu::Bus1LinSignal, 2, [] {}, true},
        {"LIN sample point of B2", BottomMenu::Bus2Lin, SideMenu::Bus2LinSignal, 2, [] {}, true},
        {"LIN source", BottomMenu::Bus1Lin, SideMenu::Bus1LinSignal, 1, [] {}, false},
    };
    for (const Case& c : cases) {
        SetUp();
        BusDecodeSettings.protocol[0].type = BusDecodeSettings.protocol[1].type = BusType::Uart;
        SearchSettings.on = false;
        LaChannelCount = probe;
        c.set();
        Show(c.menu, c.side);
        const bool greyed = c.side == SideMenu::None ? Menu_IsBottomKeyGreyed(c.key) : Menu_IsSideItemGreyed(c.key);
        EXPECT_EQ(greyed, c.greyed) << c.what;
    }
    SearchSettings.on = false;
    LaChannelCount = probe;
}

}  // namespace

namespace {

TEST_F(BusMenuSteps, TheBusTypeKeyOpensTheListSelectsTheBusAndGivesTheProbeTheAssignmentOfAParallelBus) {
    const auto kept = LaModuleState.parallelBitChannels;
    const DisplaySettingsRecord display = DisplaySettings;
    const ParallelBusRecord parallel = ParallelBusSettings;
    ParallelBusSettings.lines[1].fill(4);
    for (std::size_t i = 0; i < 4; ++i) ParallelBusSettings.lines[1][i] = static_cast<std::uint8_t>(4 + 3 - i);
    const auto identity = [] {
        for (std::size_t i = 0; i < LaModuleState.parallelBitChannels.size(); ++i)
            if (LaModuleState.parallelBitChannels[i] != i) return false;
        return true;
    };
    struct Case {
        BusType b1, b2;
        bool on, identity;
    };
    // A serial B1 leaves the probe's channels in order, unless B2 is a parallel bus, which keeps its own order.
    for (const Case c :
         {Case{BusType::Uart, BusType::Can, true, true}, Case{BusType::Spi, BusType::Parallel, false, false}}) {
        BusDecodeSettings.protocol[0].type = c.b1;
        BusDecodeSettings.protocol[1].type = c.b2;
        BusDecodeSettings.on[0] = c.on ? 1 : 0;
        LaModuleState.parallelBitChannels.fill(0);
        Show(BottomMenu::Bus1Uart, SideMenu::Bus1Type);
        Menu_SideKeyAction(SideMenu::Bus1Type, 1);
        EXPECT_EQ(Menu_ListKey(), 1);
        EXPECT_EQ(identity(), c.identity);
        if (c.on)
            EXPECT_EQ(DisplaySettings.selectedTrace, TraceSource::Bus1);
        else
            EXPECT_NE(DisplaySettings.selectedTrace, TraceSource::Bus1);
        Menu_SideKeyAction(SideMenu::Bus1Type, 1);
        EXPECT_EQ(Menu_ListKey(), 0);
    }
    EXPECT_EQ(LaModuleState.parallelBitChannels[0], 3u);  // B2's first bit on D3
    LaModuleState.parallelBitChannels = kept;
    DisplaySettings = display;
    ParallelBusSettings = parallel;
}

}  // namespace

namespace {

TEST_F(BusMenuSteps, NineDataBitsTakeNoParity) {
    // Nine data bits set the parity to none, and the parity key is refused until fewer are chosen, as the remote
    // parity command is ignored.
    BusDecodeSettings.protocol[0].type = BusType::Uart;
    BusUartParams.dataBitsCode[0] = 0;
    BusUartParams.parity[0] = 0;
    Show(BottomMenu::Bus1Uart, SideMenu::Bus1UartConfig);
    Menu_SideKeyAction(SideMenu::Bus1UartConfig, 3);
    EXPECT_EQ(BusUartParams.parity[0], 0);
    BusUartParams.dataBitsCode[0] = 1;
    Menu_SideKeyAction(SideMenu::Bus1UartConfig, 3);
    EXPECT_EQ(BusUartParams.parity[0], 1);
}

// The logic module's one bit assignment follows the parallel bus that the bus key decodes, B2's as well as B1's.
TEST_F(BusMenuSteps, TheBusKeyLoadsTheBitAssignmentOfItsDecodedParallelBus) {
    const auto saved = LaModuleState.parallelBitChannels;
    const ParallelBusRecord savedLines = ParallelBusSettings;
    for (std::size_t bit = 0; bit < 16; ++bit) {
        ParallelBusSettings.lines[1][bit] = static_cast<std::uint8_t>(FirstDigitalSource + 15 - bit);
    }
    BusDecodeSettings.protocol[1].type = BusType::Parallel;
    Bus_KeyAction(1);
    ASSERT_TRUE(Bus_IsOn(1));
    for (std::size_t bit = 0; bit < 16; ++bit) EXPECT_EQ(LaModuleState.parallelBitChannels[bit], 15 - bit) << bit;
    Show(MenuState.pendingBottom);
    Bus_KeyAction(1);  // closes the menu, and B2 with it: no parallel bus is decoded
    EXPECT_FALSE(Bus_IsOn(1));
    for (std::size_t bit = 0; bit < 16; ++bit) EXPECT_EQ(LaModuleState.parallelBitChannels[bit], bit) << bit;
    LaModuleState.parallelBitChannels = saved;
    ParallelBusSettings = savedLines;
}

}  // namespace

TEST_F(BusMenuSteps, TheThresholdMenusOfTheOneLineBusesShowTheSourceWhoseThresholdTheyEdit) {
    struct Case {
        BusType type;
        BottomMenu bottom;
        SideMenu side;
        BusLine source;
        const char* shown;
    };
    const BusCanRecord can = BusCanParams;
    const BusLinRecord lin = BusLinParams;
    for (const Case& c : {Case{BusType::Lin, BottomMenu::Bus1Lin, SideMenu::Bus1LinThreshold, BusLine::Ch3, "CH3"},
                          Case{BusType::Can, BottomMenu::Bus2Can, SideMenu::Bus2CanThreshold, BusLine::Ch2, "CH2"},
                          Case{BusType::Lin, BottomMenu::Bus2Lin, SideMenu::Bus2LinThreshold, BusLine::D1, "D1"}}) {
        const std::size_t bus = c.bottom == BottomMenu::Bus1Lin ? 0 : 1;
        BusDecodeSettings.protocol[bus].type = c.type;
        BusCanParams.source[bus] = BusLinParams.source[bus] = c.source;
        Show(c.bottom, c.side);
        EXPECT_EQ(Menu_Definition(c.side).keys[0].value(), c.shown) << c.shown;
    }
    BusCanParams = can;
    BusLinParams = lin;
}
