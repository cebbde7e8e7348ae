// The slot lists of the save and recall menus: the positions they store count the page arrows of the long lists, and
// the Wave slot chosen in one list shows in the other.
#include <gtest/gtest.h>

#include "platform/kit/kit.h"
#include "scope/hw/presence.h"
#include "scope/storage/save_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_tables.h"
#include "sim/board.h"

namespace {

class SaveLists : public testing::Test {
protected:
    void SetUp() override {
        platform::InstallBoard(board);
        Menu_RegisterAll();
        SaveRecallSettings = {};
    }
    void TearDown() override { SaveRecallSettings = {}; }

    static void Choose(SideMenu menu, int key, int row) { Menu_KeyOf(menu, key).list.choose(row); }

    sim::Board board{4};
};

TEST_F(SaveLists, SetupSlotsBehindThePageArrowsStoreTheirRowPosition) {
    Choose(SideMenu::SaveSetup, 2, 17);
    EXPECT_EQ(SaveRecallSettings.setupSlot, 17);
    EXPECT_EQ(SaveRecallSettings.setupSlotListPosition, 19) << "Set18 is the row below the two page arrows";
    Choose(SideMenu::SaveSetup, 2, 16);
    EXPECT_EQ(SaveRecallSettings.setupSlotListPosition, 16);
}

TEST_F(SaveLists, TheWaveSlotOfOneListShowsInTheOther) {
    Choose(SideMenu::SaveWaveform, 2, MaxReferences + 14);  // Wave15
    EXPECT_EQ(SaveRecallSettings.saveTargetListPosition, 20);
    EXPECT_EQ(SaveRecallSettings.recallWaveformListPosition, 14);

    Choose(SideMenu::RecallWaveform, 1, 17);  // Wave18
    EXPECT_EQ(SaveRecallSettings.waveformSlot, 17);
    EXPECT_EQ(SaveRecallSettings.recallWaveformListPosition, 19);
    EXPECT_EQ(SaveRecallSettings.saveTargetListPosition, 23);
}

TEST_F(SaveLists, BackFromTheFileTheTargetIsTheSlotItHad) {
    // Also from a setup that counted the rows without the page arrows: the slot decides, not the position.
    for (const int stored : {19, 17}) {
        SaveRecallSettings.saveWaveformTo = StoragePlace::File;
        SaveRecallSettings.waveformSlot = 13;  // Wave14
        SaveRecallSettings.saveTargetListPosition = static_cast<std::uint8_t>(stored);
        Menu_KeyOf(SideMenu::SaveWaveform, 2).press();
        EXPECT_EQ(SaveRecallSettings.saveWaveformTo, StoragePlace::Slot) << stored;
        EXPECT_EQ(SaveRecallSettings.waveformSlot, 13) << stored;
        EXPECT_EQ(SaveRecallSettings.saveTargetListPosition, 19) << stored;
    }
    SaveRecallSettings.saveWaveformTo = StoragePlace::File;
    SaveRecallSettings.saveTargetListPosition = 2;
    Menu_KeyOf(SideMenu::SaveWaveform, 2).press();
    EXPECT_EQ(SaveRecallSettings.saveWaveformTo, StoragePlace::Reference);
    EXPECT_EQ(SaveRecallSettings.targetReference, 2);
}

// A digital channel is saved as CSV only, and the Detail form holds no codes to recall; the position of the choice
// is kept with the settings.
TEST_F(SaveLists, TheFileTypeListsOfferWhatEachCanHoldAndKeepTheirPosition) {
    const MenuList& save = Menu_KeyOf(SideMenu::SaveWaveform, 3).list;
    EXPECT_EQ(save.count(), 3);
    save.choose(2);
    EXPECT_EQ(SaveRecallSettings.waveformFileType, WaveformFileType::FastCsv);
    EXPECT_EQ(SaveRecallSettings.fileTypeListPosition, 2);

    EXPECT_FALSE(Menu_KeyOf(SideMenu::SaveWaveform, 2).greyed());
    SaveRecallSettings.saveSource = static_cast<SaveSource>(static_cast<int>(SaveSource::D0) + 3);
    EXPECT_TRUE(Menu_KeyOf(SideMenu::SaveWaveform, 2).greyed()) << "a digital channel goes to a file only";
    EXPECT_EQ(save.count(), 2);
    EXPECT_EQ(save.text(0), "Detail CSV");
    save.choose(1);
    EXPECT_EQ(SaveRecallSettings.waveformFileType, WaveformFileType::FastCsv);
    EXPECT_EQ(SaveRecallSettings.fileTypeListPosition, 1);

    const MenuList& recall = Menu_KeyOf(SideMenu::RecallWaveform, 2).list;
    ASSERT_EQ(recall.count(), 2);
    EXPECT_EQ(recall.text(0), "LSF");
    EXPECT_EQ(recall.text(1), "Fast CSV");
}

// Only the waveform save sends what it cannot keep in a reference or slot to a file; the same source chosen in Save
// Other leaves the waveform save's destination and file type alone.
TEST_F(SaveLists, OnlyTheWaveformSaveSourceSendsAllAndDigitalChannelsToAFile) {
    HwPresence.laModule = true;
    LaChannelCount = 8;
    const auto rowOf = [](SaveSource wanted) {
        const MenuList& list = Menu_KeyOf(SideMenu::SaveWaveform, 1).list;
        for (int row = 0; row < list.count(); ++row) {
            SaveRecallSettings.saveSource = SaveSource::Ch1;
            list.choose(row);
            if (SaveRecallSettings.saveSource == wanted) return row;
        }
        return -1;
    };
    const auto d3 = static_cast<SaveSource>(static_cast<int>(SaveSource::D0) + 3);
    for (const SaveSource source : {SaveSource::AllDisplayed, d3}) {
        const int row = rowOf(source);
        ASSERT_GE(row, 0);
        for (const auto& [menu, follows] : {std::pair{SideMenu::SaveOther, false}, {SideMenu::SaveWaveform, true}}) {
            SaveRecallSettings.saveWaveformTo = StoragePlace::Slot;
            SaveRecallSettings.waveformFileType = WaveformFileType::Lsf;
            Choose(menu, 1, row);
            EXPECT_EQ(SaveRecallSettings.saveSource, source);
            EXPECT_EQ(SaveRecallSettings.saveSourceListPosition, row);
            EXPECT_EQ(SaveRecallSettings.saveWaveformTo, follows ? StoragePlace::File : StoragePlace::Slot);
            const bool csv = follows && source == d3;
            EXPECT_EQ(SaveRecallSettings.waveformFileType, csv ? WaveformFileType::DetailCsv : WaveformFileType::Lsf);
        }
    }
    HwPresence.laModule = false;
    LaChannelCount = 0;
}

TEST_F(SaveLists, TheLabelDisplayKeyFollowsTheLabelTarget) {
    SaveRecallSettings.labelShown[static_cast<std::size_t>(TraceSource::Ref2)] = 1;
    const MenuList& targets = Menu_KeyOf(SideMenu::EditFileLabel, 1).list;
    const auto choose = [&targets](LabelTarget target) {
        for (int row = 0; row < targets.count(); ++row) {
            targets.choose(row);
            if (SaveRecallSettings.labelTarget == target) return;
        }
        FAIL() << "no row for the target";
    };
    choose(LabelTarget::Ref2);
    EXPECT_EQ(SaveRecallSettings.labelDisplay, 1);
    choose(LabelTarget::Set1);
    EXPECT_EQ(SaveRecallSettings.labelDisplay, 0) << "a setup's label is never drawn";
}

TEST_F(SaveLists, TheSegmentSourceListHoldsTheModelsChannelsAndKeepsItsPosition) {
    const MenuList& sources = Menu_KeyOf(SideMenu::SaveSegments, 1).list;
    EXPECT_EQ(sources.count(), 4) << "no logic probe";
    sources.choose(2);
    EXPECT_EQ(SaveRecallSettings.segmentSaveSource, 2);
    EXPECT_EQ(SaveRecallSettings.segmentSourceListPosition, 2);
}

// Edit Label of a setup menu opens the editor as it was left: the slot the menu points at is not made its target.
TEST_F(SaveLists, EditLabelOfASetupMenuKeepsTheLabelTarget) {
    for (const SideMenu menu : {SideMenu::SaveSetup, SideMenu::RecallSetup}) {
        SaveRecallSettings.labelTarget = LabelTarget::Ch2;
        SaveRecallSettings.setupSlot = 3;
        Menu_KeyOf(menu, 1).press();
        EXPECT_EQ(SaveRecallSettings.labelTarget, LabelTarget::Ch2);
    }
}

}  // namespace
