// The entry of the digital label editor: the preset it opens with, the knob over the character pad and the eight
// characters an entry holds.
#include <gtest/gtest.h>

#include "scope/display/label_names.h"
#include "scope/hw/presence.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/setup/la_settings.h"
#include "scope/ui/menu_ids.h"

namespace {

constexpr int EditKey = 3, EnterKey = 1, CancelKey = 5;

TEST(LabelEditor, TheKnobMovesThePadHighlightAgainstItsTurnAndTheEntryStopsAtEight) {
    LaChannelCount = 16;
    LaSettingsBlock.labelChannel = 5;
    LaSettingsBlock.labelPreset[0] = 3;  // "ANALOG"
    Label_EditorMenuKey(SideMenu::DigitalEditLabel, EditKey);
    ASSERT_TRUE(Label_IsEditorOpen());
    EXPECT_EQ(Label_EntryText(), "ANALOG");

    const auto enter = [] { Label_EditorMenuKey(SideMenu::DigitalLabelKeypad, EnterKey); };
    Label_StepCharacter(-1);  // from "A" on to "B"
    enter();
    EXPECT_EQ(Label_EntryText(), "ANALOGB");
    Label_StepCharacter(1);  // back to "A"
    Label_StepCharacter(1);  // and round to the last character
    Label_StepCharacter(0);
    enter();
    EXPECT_EQ(Label_EntryText(), "ANALOGB_");
    enter();
    EXPECT_EQ(Label_EntryText(), "ANALOGB_") << "a ninth character is ignored";

    Label_EditorMenuKey(SideMenu::DigitalLabelKeypad, CancelKey);
    Label_ClearEditorOpen();
    LaSettingsBlock = {};
    LaChannelCount = 0;
}

}  // namespace
