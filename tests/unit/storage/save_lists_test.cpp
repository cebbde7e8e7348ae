// The slot lists of the save and recall menus: the positions they store count the page arrows of the long lists, and
// the Wave slot chosen in one list shows in the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/kit/kit.h"
#include "scope/cursor/cursor.h"
#include "scope/display/label_names.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/hw/presence.h"
#include "scope/math/spectrum_menus.h"
#include "scope/math/spectrum_settings.h"
#include "scope/storage/files/browser.h"
#include "scope/storage/files/keypad.h"
#include "scope/storage/menus/save_menus.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/waveform_actions.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_tables.h"
#include "sim/board.h"
#include "unit/temporary_root.h"

namespace {

class SaveLists : public testing::Test {
protected:
    void SetUp() override {
        platform::InstallBoard(board);
        Menu_RegisterAll();
        SaveRecallSettings = {};
    }
    void TearDown() override {
        Menu_CancelRequests();
        MenuState = {};
        MenuKeyState = {};
        SaveRecallSettings = {};
        Save_SyncPlaceKeys();
    }

    // Opens the list of `key` on `menu` and walks it to `row` with the knob; where it stands already, a still knob
    // chooses the row again.
    static void Choose(SideMenu menu, int key, int row) {
        MenuState.side = menu;
        Menu_CurrentKeyState().listKey = key;
        if (Menu_GetListEntry(key) == row) return Menu_DispatchKnob(0);
        for (int turns = 0; Menu_GetListEntry(key) != row && turns < 64; ++turns)
            Menu_DispatchKnob(Menu_GetListEntry(key) < row ? 1 : -1);
    }

    sim::Board board{4};
};

TEST_F(SaveLists, SetupSlotsBehindThePageArrowsStoreTheirRowPosition) {
    Choose(SideMenu::SaveSetup, 2, 17);
    EXPECT_EQ(SaveRecallSettings.setupSlot, 17);
    EXPECT_EQ(SaveRecallSettings.setupSlotListPosition, 19) << "Set18 is the row below the two page arrows";
    Choose(SideMenu::SaveSetup, 2, 16);
    EXPECT_EQ(SaveRecallSettings.setupSlotListPosition, 16);
}

// The knob of each save and recall menu moves its open list by one entry a turn, whatever the count, without
// wrapping, and stores what it reached; with no list open it moves nothing.
TEST_F(SaveLists, TheKnobMovesTheOpenListOneEntryATurn) {
    struct Field {
        std::function<int()> get;
        std::function<void(int)> set;
    };
    const auto field = [](auto& value) {
        using T = std::remove_reference_t<decltype(value)>;
        return Field{[&value] { return static_cast<int>(value); }, [&value](int v) { value = static_cast<T>(v); }};
    };
    struct Case {
        const char* what;
        SideMenu menu;
        int listKey, count, from, to;
        Field setting;
    };
    auto& s = SaveRecallSettings;
    for (const Case& c : {
             Case{"setup slot, a fast turn", SideMenu::SaveSetup, 2, 5, 3, 4, field(s.setupSlot)},
             Case{"recall setup slot, no wrap", SideMenu::RecallSetup, 2, -1, 0, 0, field(s.setupSlot)},
             Case{"recall target", SideMenu::RecallWaveform, 3, 1, 1, 2, field(s.targetReference)},
             Case{"recall slot", SideMenu::RecallWaveform, 1, -3, 5, 4, field(s.waveformSlot)},
             Case{"other format", SideMenu::SaveOther, 2, 1, 0, 1, field(s.otherSaveFormat)},
             Case{"hardcopy image format", SideMenu::HardcopySave, 3, 1, 0, 1, field(s.imageFormat)},
             Case{"hardcopy assignment", SideMenu::HardcopySave, 4, 2, 1, 2, field(s.hardcopyAssignment)},
             Case{"spectrum trace, no wrap", SideMenu::SaveSpectrumWaveform, 1, 1, 4, 4, field(s.spectrumSaveTrace)},
             Case{"no list open", SideMenu::SaveSetup, 0, 1, 3, 3, field(s.setupSlot)},
         }) {
        SCOPED_TRACE(c.what);
        c.setting.set(c.from);
        MenuState.side = c.menu;
        Menu_CurrentKeyState().listKey = c.listKey;
        Menu_DispatchKnob(c.count);
        EXPECT_EQ(c.setting.get(), c.to);
    }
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
    Choose(SideMenu::SaveWaveform, 3, 2);
    EXPECT_EQ(SaveRecallSettings.waveformFileType, WaveformFileType::FastCsv);
    EXPECT_EQ(SaveRecallSettings.fileTypeListPosition, 2);

    EXPECT_FALSE(Menu_KeyOf(SideMenu::SaveWaveform, 2).greyed());
    SaveRecallSettings.saveSource = static_cast<SaveSource>(static_cast<int>(SaveSource::D0) + 3);
    EXPECT_TRUE(Menu_KeyOf(SideMenu::SaveWaveform, 2).greyed()) << "a digital channel goes to a file only";
    EXPECT_EQ(save.count(), 2);
    EXPECT_EQ(save.text(0), "Detail CSV");
    Choose(SideMenu::SaveWaveform, 3, 1);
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
            Choose(SideMenu::SaveWaveform, 1, row);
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

// With a 16-channel probe the source list is longer than a page: the knob crosses its page arrows in one turn.
TEST_F(SaveLists, TheSourceKnobStepsOverThePageArrows) {
    HwPresence.laModule = true;
    LaChannelCount = 16;
    const auto digital = [](int n) { return static_cast<SaveSource>(static_cast<int>(SaveSource::D0) + n); };
    MenuState.side = SideMenu::SaveWaveform;
    Menu_CurrentKeyState().listKey = 1;
    SaveRecallSettings.saveSource = digital(7);  // the last entry of the first page
    Menu_DispatchKnob(1);
    EXPECT_EQ(SaveRecallSettings.saveSource, digital(8));
    EXPECT_EQ(SaveRecallSettings.saveSourceListPosition, 19);
    Menu_DispatchKnob(-1);
    EXPECT_EQ(SaveRecallSettings.saveSource, digital(7));
    EXPECT_EQ(SaveRecallSettings.saveSourceListPosition, 16);
    HwPresence.laModule = false;
    LaChannelCount = 0;
}

TEST_F(SaveLists, TheLabelDisplayKeyFollowsTheLabelTarget) {
    SaveRecallSettings.labelShown[static_cast<std::size_t>(TraceSource::Ref2)] = 1;
    const MenuList& targets = Menu_KeyOf(SideMenu::EditFileLabel, 1).list;
    const auto choose = [&targets](LabelTarget target) {
        for (int row = 0; row < targets.count(); ++row) {
            Choose(SideMenu::EditFileLabel, 1, row);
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
    Choose(SideMenu::SaveSegments, 1, 2);
    EXPECT_EQ(SaveRecallSettings.segmentSaveSource, 2);
    EXPECT_EQ(SaveRecallSettings.segmentSourceListPosition, 2);
}

// Without a logic module the segment source list holds the channels of the model: the knob steps through them and
// stops at both ends.
TEST_F(SaveLists, TheSegmentSourceKnobStepsThroughTheChannelsWithoutALogicModule) {
    HwPresence.laModule = false;
    MenuState.side = SideMenu::SaveSegments;
    Menu_CurrentKeyState().listKey = 1;
    const int steps[] = {1, 5, 1, 1, 1, -1, -1, -1, -1};
    const int expected[] = {1, 2, 3, 3, 3, 2, 1, 0, 0};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        Menu_DispatchKnob(steps[i]);
        EXPECT_EQ(SaveRecallSettings.segmentSaveSource, expected[i]) << "turn " << i;
        EXPECT_EQ(SaveRecallSettings.segmentSourceListPosition, expected[i]) << "turn " << i;
    }
    Menu_CurrentKeyState().listKey = 0;
    Menu_DispatchKnob(-1);
    EXPECT_EQ(SaveRecallSettings.segmentSaveSource, 0) << "the knob moves nothing while the list is closed";
}

// A preset applied to a trace's label shows the label at once and paints the cursor bar again over it; a setup's
// label only changes in the table.
TEST_F(SaveLists, APresetLabelOfATraceIsShownAtOnce) {
    const auto presetFor = [](LabelTarget target) {
        SaveRecallSettings.labelTarget = target;
        WaveAreaRequestFlags.take(WaveArea::PaintCursorBar | WaveArea::CloseCursorBar);
        OverlayRefreshBits.take(OverlayRefresh::AllLabels);
        Choose(SideMenu::EditFileLabel, 2, 3);
    };
    const Flags<WaveArea> bar = WaveArea::PaintCursorBar | WaveArea::CloseCursorBar;
    presetFor(LabelTarget::Ch2);
    EXPECT_EQ(SaveRecallSettings.labelPreset, 3);
    EXPECT_EQ(SaveRecallSettings.labelDisplay, 1);
    EXPECT_TRUE(WaveAreaRequestFlags.test(bar));
    EXPECT_TRUE(OverlayRefreshBits.test(OverlayRefresh::ChannelLabels));
    EXPECT_EQ(CursorBarRebuildFlag, 1) << "the bar is made anew, not only painted";
    CursorBarRebuildFlag = 0;
    presetFor(LabelTarget::Set1);
    EXPECT_FALSE(WaveAreaRequestFlags.test(WaveArea::PaintCursorBar) ||
                 WaveAreaRequestFlags.test(WaveArea::CloseCursorBar));
    EXPECT_FALSE(OverlayRefreshBits.test(OverlayRefresh::AllLabels));
    EXPECT_EQ(CursorBarRebuildFlag, 0);

    // The math label is shown at once only from the save and recall menu or a math menu; the label editor of a
    // reference's menu leaves it as it was.
    auto& mathShown = SaveRecallSettings.mathLabelShown;
    const std::uint8_t wasShown = mathShown;
    const BottomMenu bottom = MenuState.bottom;
    for (const auto& [menu, shows] : {std::pair{BottomMenu::Reference, false}, std::pair{BottomMenu::SaveRecall, true},
                                      std::pair{BottomMenu::Math, true}}) {
        mathShown = 0;
        MenuState.bottom = menu;
        presetFor(LabelTarget::Math);
        EXPECT_EQ(mathShown, shows ? 1 : 0) << static_cast<int>(menu);
        EXPECT_EQ(OverlayRefreshBits.test(OverlayRefresh::MathLabel), shows);
        EXPECT_EQ(CursorBarRebuildFlag, shows ? 1 : 0);
        CursorBarRebuildFlag = 0;
    }
    MenuState.bottom = bottom;
    mathShown = wasShown;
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

// The radio pairs choose where a save goes or a recall comes from, with the key that shows it; the To key does nothing
// for a source that only a file can hold.
TEST_F(SaveLists, TheRadioKeysChooseThePlaceAndTheToKeyLeavesAFileOnlySourceInAFile) {
    SaveRecallSettings.saveSource = SaveSource::AllDisplayed;
    SaveRecallSettings.saveWaveformTo = StoragePlace::File;
    Save_TargetKey(SideMenu::SaveWaveform, 2);
    EXPECT_EQ(SaveRecallSettings.saveWaveformTo, StoragePlace::File);
    SaveRecallSettings.saveSource = SaveSource::Ch1;
    Save_TargetKey(SideMenu::SaveWaveform, 2);
    EXPECT_EQ(SaveRecallSettings.saveWaveformTo, StoragePlace::Reference);
    EXPECT_EQ(SaveWaveToKey, 1);

    struct Case {
        void (*handler)(SideMenu, int);
        SideMenu menu;
        int key;
        StoragePlace SaveRecallRecord::*place;
        StoragePlace expected;
        std::uint8_t* keyByte;
        int keyValue;
    };
    const Case cases[] = {
        {Save_TargetKey, SideMenu::SaveWaveform, 3, &SaveRecallRecord::saveWaveformTo, StoragePlace::File,
         &SaveWaveToKey, 2},
        {Save_TargetKey, SideMenu::SaveSetup, 3, &SaveRecallRecord::saveSetupTo, StoragePlace::File, &SaveSetupToKey,
         2},
        {Save_TargetKey, SideMenu::SaveSetup, 2, &SaveRecallRecord::saveSetupTo, StoragePlace::Slot, &SaveSetupToKey,
         1},
        {Save_SourceKey, SideMenu::RecallWaveform, 2, &SaveRecallRecord::recallWaveformFrom, StoragePlace::File,
         &RecallWaveFromKey, 1},
        {Save_SourceKey, SideMenu::RecallWaveform, 1, &SaveRecallRecord::recallWaveformFrom, StoragePlace::Slot,
         &RecallWaveFromKey, 0},
        {Save_SourceKey, SideMenu::RecallSetup, 3, &SaveRecallRecord::recallSetupFrom, StoragePlace::File,
         &RecallSetupFromKey, 2},
        {Save_SourceKey, SideMenu::RecallSetup, 2, &SaveRecallRecord::recallSetupFrom, StoragePlace::Slot,
         &RecallSetupFromKey, 1},
    };
    for (const Case& c : cases) {
        MenuState.side = c.menu;
        c.handler(c.menu, c.key);
        EXPECT_EQ(SaveRecallSettings.*c.place, c.expected) << static_cast<int>(c.menu) << " key " << c.key;
        EXPECT_EQ(*c.keyByte, c.keyValue) << static_cast<int>(c.menu) << " key " << c.key;
    }
    // The key of another menu changes nothing.
    Save_TargetKey(SideMenu::RecallSetup, 3);
    EXPECT_EQ(SaveRecallSettings.saveSetupTo, StoragePlace::Slot);
}

// The label editor's last key goes back to the menu that opened it, and from the Save/Recall menu nowhere. The
// settings say while the editor works for another menu, so that a setup saved meanwhile keeps it.
TEST_F(SaveLists, TheLabelEditorReturnsToTheMenuThatOpenedIt) {
    constexpr int ReturnKey = 5, EditLabelKey = 6;
    MenuState.side = SideMenu::SaveSetup;
    Save_LabelMenuSwitch(SideMenu::SaveSetup, 1);
    EXPECT_EQ(MenuState.pendingSide, SideMenu::EditFileLabel);
    EXPECT_EQ(SaveRecallSettings.fileManagerPending, 1);
    MenuState.side = SideMenu::EditFileLabel;
    EXPECT_FALSE(Menu_KeyOf(SideMenu::EditFileLabel, ReturnKey).hidden());
    Save_LabelMenuSwitch(SideMenu::EditFileLabel, ReturnKey);
    EXPECT_EQ(MenuState.pendingSide, SideMenu::SaveSetup);
    EXPECT_EQ(SaveRecallSettings.fileManagerPending, 0);
    MenuState.pendingSide = SideMenu::None;
    Save_LabelMenuSwitch(SideMenu::EditFileLabel, ReturnKey);  // the way back is taken once
    EXPECT_EQ(MenuState.pendingSide, SideMenu::None);

    // Opened from a reference's side menu, it goes back to the side menu of the highlighted reference.
    constexpr int EditRefLabelKey = 3;
    const SideMenu ref3 = SideMenu::Ref1 + 2;
    MenuState = {.bottom = BottomMenu::Reference, .side = ref3};
    MenuKeyState[BottomMenu::Reference].selectedKey = 3;
    Menu_KeyOf(ref3, EditRefLabelKey).press();
    EXPECT_EQ(MenuState.pendingSide, SideMenu::EditFileLabel);
    EXPECT_EQ(SaveRecallSettings.labelTarget, LabelTarget::Ref3);
    MenuState.side = SideMenu::EditFileLabel;
    EXPECT_FALSE(Menu_KeyOf(SideMenu::EditFileLabel, ReturnKey).hidden());
    Save_LabelMenuSwitch(SideMenu::EditFileLabel, ReturnKey);
    EXPECT_EQ(MenuState.pendingSide, ref3);
    MenuState = {};

    // Opened from the Save/Recall menu's own key, whatever a recalled setup said, it has no way back.
    SaveRecallSettings.fileManagerPending = 1;
    Menu_KeyOf(BottomMenu::SaveRecall, EditLabelKey).press();
    EXPECT_EQ(SaveRecallSettings.fileManagerPending, 0);
    EXPECT_TRUE(Menu_KeyOf(SideMenu::EditFileLabel, ReturnKey).hidden());
}

// The Save key of a menu runs its save at once, or first asks for the file's name, whose save then waits for it; File
// Utilities opens on the menu's kind of file. A menu that declared nothing has keys that do nothing.
TEST_F(SaveLists, TheSaveAndFileUtilitiesKeysFollowWhatTheirMenuDeclared) {
    constexpr SideMenu Menu = SideMenu::MaskUser;
    constexpr int SaveKey = 5, FileUtilitiesKey = 4;
    int saves = 0;
    bool toFile = false;
    Save_DeclareMenuFiles(Menu, {.filter = FileKind::Msk,
                                 .name = SaveName::Msk,
                                 .toFile = [&toFile] { return toFile; },
                                 .save = [&saves] { ++saves; }});
    MenuState.side = Menu;
    Save_SaveKey(Menu, SaveKey);
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(Fm_IsKeypadOpen());

    toFile = true;
    Save_SaveKey(Menu, SaveKey);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(MenuState.pendingSide, SideMenu::FileKeypad);
    Menu_CancelRequests();
    Save_RunPendingSave();  // as the keypad does once it has the name
    EXPECT_EQ(saves, 2);
    Save_RunPendingSave();  // a save waits for one name only
    EXPECT_EQ(saves, 2);

    Save_FileUtilitiesKey(Menu, FileUtilitiesKey);
    EXPECT_EQ(SaveRecallSettings.fileManagerPending, 1);
    Fm_CloseBrowser();
    Save_DeclareMenuFiles(Menu, {});
    Save_SaveKey(Menu, SaveKey);
    Save_FileUtilitiesKey(SideMenu::ApplicationList, FileUtilitiesKey);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(SaveRecallSettings.fileManagerPending, 0);
}

// A recall whose source is neither a Wave slot nor a file recalls nothing, and says it did not.
TEST_F(SaveLists, ARecallFromNoSlotOrFileFails) {
    SaveRecallSettings.recallWaveformFrom = StoragePlace::Reference;
    EXPECT_EQ(Recall_WaveformAction(), RecallResult::Failed);
    EXPECT_EQ(SaveRecallSettings.refSaved[SaveRecallSettings.targetReference], 0);
}

// File Utilities opened from a save or recall menu works for it until its side menu closes.
TEST_F(SaveLists, FileUtilitiesWorksForTheMenuThatOpenedItUntilItCloses) {
    constexpr int FileUtilitiesKey = 5;
    for (const SideMenu menu : {SideMenu::SaveSetup, SideMenu::RecallSetup}) {
        MenuState.side = menu;
        Menu_KeyOf(menu, FileUtilitiesKey).press();
        EXPECT_EQ(SaveRecallSettings.fileManagerPending, 1) << static_cast<int>(menu);
        Fm_CloseBrowser();
        EXPECT_EQ(SaveRecallSettings.fileManagerPending, 0) << static_cast<int>(menu);
    }
}

TEST(SaveNameEditor, TheBaseAndTheExtensionAreEditedApartUnlessTheNameIsKeptWhole) {
    struct Case {
        bool whole;
        std::string_view name, base, extension;
    };
    for (const Case& c : {Case{false, "DS0001.CSV", "DS0001", ".CSV"}, Case{true, "ALL0001", "ALL0001", ""},
                          Case{false, "NODOT", "NODOT", ""}, Case{false, "A.B.LSF", "A.B", ".LSF"},
                          Case{true, "DS0001.SET", "DS0001.SET", ""}}) {
        const NameEditorText text = Save_PrepareNameEditor(c.whole, c.name);
        EXPECT_EQ(text.base, c.base) << c.name;
        EXPECT_EQ(text.extension, c.extension) << c.name;
    }
    std::string longName(300, 'x');
    longName += ".CSV";
    EXPECT_EQ(Save_PrepareNameEditor(false, longName).base.size(), 200u);
}

// The segment save source shows its channel's label under its name, and the spectrum save key names all shown traces
// "All", for want of room.
// A catalogue of translations in the form that the instrument reads, its texts sorted as the form asks.
std::vector<std::uint8_t> Catalogue(std::vector<std::pair<std::string, std::string>> texts) {
    std::ranges::sort(texts);
    const auto count = static_cast<std::uint32_t>(texts.size());
    std::vector<std::uint8_t> file;
    const auto put = [&file](std::uint32_t word) {
        for (int shift = 0; shift < 32; shift += 8) file.push_back(static_cast<std::uint8_t>(word >> shift));
    };
    constexpr std::uint32_t HeaderBytes = 28;
    put(0x950412DE);
    put(0);
    put(count);
    put(HeaderBytes);
    put(HeaderBytes + 8 * count);
    put(0);
    put(0);
    std::uint32_t at = HeaderBytes + 16 * count;
    std::string strings;
    for (const bool translated : {false, true}) {
        for (const auto& [english, text] : texts) {
            const std::string& s = translated ? text : english;
            put(static_cast<std::uint32_t>(s.size()));
            put(at);
            at += static_cast<std::uint32_t>(s.size() + 1);
            strings += s;
            strings += '\0';
        }
    }
    file.insert(file.end(), strings.begin(), strings.end());
    return file;
}

// The slots and references are named in the language of the menus, their numbers after the word.
TEST_F(SaveLists, SlotsAndReferencesAreNamedInTheMenusLanguage) {
    const TemporaryRoot root;
    ASSERT_TRUE(platform::MakeFolders("/home/dso/locale") &&
                platform::WriteFile("/home/dso/locale/de.mo",
                                    Catalogue({{"Set", "Setup"}, {"Wave", "Signal"}, {"Ref", "Rf"}, {"CH", "K"}})));
    SaveRecallSettings.setupSlot = 2;
    SaveRecallSettings.waveformSlot = 4;
    SaveRecallSettings.targetReference = 1;
    const auto values = [] {
        return std::array{Menu_KeyOf(SideMenu::SaveSetup, 2).value(), Menu_KeyOf(SideMenu::RecallWaveform, 1).value(),
                          Menu_KeyOf(SideMenu::RecallWaveform, 3).value(),
                          Menu_KeyOf(SideMenu::SaveWaveform, 1).value()};
    };
    EXPECT_EQ(values(), (std::array<std::string, 4>{"Set3", "Wave5", "Ref2", "CH1"}));
    const Language language = UiLanguage;
    UiLanguage = Language::German;
    EXPECT_EQ(values(), (std::array<std::string, 4>{"Setup3", "Signal5", "Rf2", "K1"}));
    UiLanguage = language;
}

TEST_F(SaveLists, TheSegmentAndSpectrumSourcesShowTheirValues) {
    const LabelRecord label = AnalogLabelTable[1];
    SaveRecallSettings.segmentSaveSource = 1;
    AnalogLabelTable[1].assign("CLK");
    EXPECT_EQ(Menu_KeyOf(SideMenu::SaveSegments, 1).value(), "CH2\n(CLK)");
    AnalogLabelTable[1] = {};
    EXPECT_EQ(Menu_KeyOf(SideMenu::SaveSegments, 1).value(), "CH2");

    SaveRecallSettings.spectrumSaveTrace = SpectrumSaveTrace::AllDisplayed;
    EXPECT_EQ(Menu_KeyOf(SideMenu::SaveSpectrumWaveform, 1).value(), "All");
    SaveRecallSettings.spectrumSaveTrace = SpectrumSaveTrace::MaxHold;
    EXPECT_EQ(Menu_KeyOf(SideMenu::SaveSpectrumWaveform, 1).value(), "Max Hold");

    AnalogLabelTable[1] = label;
}

// While the chosen trace holds nothing the spectrum view's save menu greys the file keys; Save stays live, and so
// does the trace key, or no trace that has data could be chosen there.
TEST_F(SaveLists, TheSpectrumSaveGreysTheFileKeysWhileTheChosenTraceIsEmpty) {
    const auto shown = SpectrumSettings.traceShown;
    MenuState.side = MenuState.pendingSide = SideMenu::SaveSpectrumWaveform;
    constexpr int TraceKey = 1, ToFileKey = 3, SaveKey = 4, FileUtilitiesKey = 5;
    const struct {
        SpectrumSaveTrace trace;
        std::array<std::uint8_t, SpectrumTraceCount> shown;
        bool empty;
    } cases[] = {
        {SpectrumSaveTrace::Normal, {1, 0, 0, 0}, false},      {SpectrumSaveTrace::MaxHold, {1, 0, 0, 0}, true},
        {SpectrumSaveTrace::Average, {0, 0, 0, 1}, false},     {SpectrumSaveTrace::AllDisplayed, {0, 0, 1, 0}, false},
        {SpectrumSaveTrace::AllDisplayed, {0, 0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        SaveRecallSettings.spectrumSaveTrace = c.trace;
        SpectrumSettings.traceShown = c.shown;
        EXPECT_EQ(Save_LaSourceEmpty(), c.empty) << static_cast<int>(c.trace);
        EXPECT_EQ(Menu_IsSideItemGreyed(ToFileKey), c.empty) << static_cast<int>(c.trace);
        EXPECT_EQ(Menu_IsSideItemGreyed(FileUtilitiesKey), c.empty) << static_cast<int>(c.trace);
        EXPECT_FALSE(Menu_IsSideItemGreyed(SaveKey)) << static_cast<int>(c.trace);
        EXPECT_FALSE(Menu_IsSideItemGreyed(TraceKey)) << static_cast<int>(c.trace);
    }
    SpectrumSettings.traceShown = shown;
}

}  // namespace
