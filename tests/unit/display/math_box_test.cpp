// The math box over the grid, as it reaches the screen.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "base/casts.h"
#include "scope/core/view_code.h"
#include "scope/display/badge_row.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/math_settings.h"
#include "scope/ui/badges.h"
#include "scope/ui/gui.h"
#include "scope/ui/menu_state.h"
#include "unit/screen_in_memory.h"

namespace {

std::vector<GrPixel>& ScreenMemory = ScreenInMemory();

// The row of the box on which the operator glyphs have their ink, and where the operator inside FFT( ) may stand.
constexpr int OperatorRow = 9;
constexpr int SearchFrom = 78, SearchTo = 100;

class MathBox : public testing::Test {
protected:
    static void SetUpTestSuite() {
        OpenScreenInMemory(3);
        Gui_CreateWindows();
    }
    void SetUp() override {
        kept_ = MathSettings;
        ViewCode = View::Scope;
        DisplaySettings.displayLayout = DisplayLayout::Single;
        DisplayModeState = DisplayMode::Normal;
        MenuState.pendingBottom = BottomMenu::None;
        MathSettings.shown = true;
        Gui_ClearBadges();
        Gui_AddBadge(Badge::Math);
    }
    void TearDown() override {
        Panel_DestroyMathBox();
        Gui_ClearBadges();
        MathSettings = kept_;
        MenuState = {};
    }

    // The first column, from the box's left edge, in which the operator has its ink.
    static std::optional<int> OperatorColumn() {
        const auto place = Panel_BadgePlace(Badge::Math);
        if (!place) return std::nullopt;
        const int row = (place->y + OperatorRow) * ScreenWidth;
        for (int x = SearchFrom; x <= SearchTo; ++x)
            if (ScreenMemory[static_cast<std::size_t>(row + place->x + x)] == ToPixel(Colour::Math)) return x;
        return std::nullopt;
    }

    MathSettingsRecord kept_;
};

// The operator of the edit function inside FFT( ) takes its place from the dual-source pair, as the dual-source
// operator does: 3 pixels left for a channel and a reference, 3 right for a reference and a channel.
TEST_F(MathBox, TheOperatorInsideTheFftTakesItsPlaceFromTheDualSourcePair) {
    struct Case {
        TraceSource first, second;
        int column;
    };
    MathSettings.type = MathType::Fft;
    MathSettings.fftSource = EditFunctionSource;
    MathSettings.funcSource1 = TraceSource::Ch1;
    MathSettings.funcSource2 = TraceSource::Ch2;
    MathSettings.funcOperator = MathOperation::Minus;
    for (const Case& test :
         {Case{TraceSource::Ch1, TraceSource::Ref2, 85}, Case{TraceSource::Ch1, TraceSource::Ch2, 88},
          Case{TraceSource::Ref1, TraceSource::Ch2, 91}}) {
        SCOPED_TRACE(testing::Message() << Index(test.first) << " and " << Index(test.second));
        MathSettings.dualSource1 = test.first;
        MathSettings.dualSource2 = test.second;
        Panel_PaintMathBox();
        EXPECT_EQ(OperatorColumn(), test.column);
    }
}

}  // namespace
