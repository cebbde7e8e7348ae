/*
 * Checks which error text a reference script function returns when several things could be wrong
 * with a call. The fixture puts the global settings into a known state, and each check compares
 * only the error of one call.
 */
#include "scope/storage/reference/ref_script.h"

#include <gtest/gtest.h>

#include "scope/horizontal/horizontal_settings.h"
#include "scope/storage/save_settings.h"

namespace {

class RefScriptTest : public testing::Test {
protected:
    void SetUp() override {
        SaveRecallSettings = {};
        // Script numbers count from one: 1.0 means this entry and passes the saved check, while
        // 2.0 fails it.
        SaveRecallSettings.refSaved[0] = 1;
        DisplayModeState = DisplayMode::Normal;
    }
    // The settings are globals that outlive the test, which ends in XY mode.
    void TearDown() override {
        SaveRecallSettings = {};
        DisplayModeState = DisplayMode::Normal;
    }

    static std::string ErrorOf(RefScriptFunction function, ScriptArgument reference, ScriptArgument value) {
        return Ref_RunScriptFunction(function, reference, value).error;
    }
};

TEST_F(RefScriptTest, ArgumentsAreCheckedInTheirOrder) {
    using enum RefScriptFunction;
    EXPECT_EQ(ErrorOf(Display, 2.0, "ON"), "Please save Ref2 first!");
    EXPECT_EQ(ErrorOf(Display, 5.0, "ON"), "[error]:dso.ref.display() first parameter not define !");
    EXPECT_EQ(ErrorOf(Display, 1.0, "MAYBE"), "[error]:dso.ref.display() MAYBE parameter not define !");
    EXPECT_EQ(ErrorOf(Scale, "one", 0.5), "[error]:dso.ref.scale() first parameter type error !");
    EXPECT_EQ(ErrorOf(Scale, 1.0, "2V"), "[error]:dso.ref.scale() 2V parameter type error !");
    EXPECT_EQ(ErrorOf(Offset, 7.0, 1.0), "[error]:dso.ref.offset() first parameter not define !");
    // The reference is text too, yet the error names the second parameter, so the value's type is
    // reported first.
    EXPECT_EQ(ErrorOf(Offset, "x", std::monostate{}), "[error]:dso.ref.offset() second parameter type error !");

    // Offset with 7.0 failed on its range above; under zoom the same call reports the mode, which
    // therefore comes before the arguments.
    DisplayModeState = DisplayMode::Zoom;
    EXPECT_EQ(ErrorOf(Scale, 1.0, 0.5), "[error]:dso.ref.scale()  Not supported under ZOOM mode!");
    EXPECT_EQ(ErrorOf(Offset, 7.0, 1.0), "[error]:dso.ref.offset()  Not supported under ZOOM mode!");
    DisplayModeState = DisplayMode::Xy;
    EXPECT_EQ(ErrorOf(TimebaseScale, 1.0, 2e-6), "[error]:dso.ref.timebase.scale()  Not supported under XY mode!");
    EXPECT_EQ(ErrorOf(Scale, 2.9, 0.5), "Please save Ref2 first!");  // truncated to REF2
}

}  // namespace
