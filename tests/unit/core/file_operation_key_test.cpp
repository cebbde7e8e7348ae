// A key that arrives while a file operation shows its busy box takes the box down and does nothing else.
#include <gtest/gtest.h>

#include <optional>

#include "platform/board/display_registers.h"
#include "scope/core/key_handler.h"
#include "scope/core/ui_thread.h"
#include "scope/storage/files/files_service.h"
#include "scope/storage/save_file.h"
#include "scope/ui/gui.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "sim/board.h"

namespace {

class FileOperationKey : public testing::Test {
protected:
    FileOperationKey() {
        board.attach(platform::display::ScreenMemoryBase, platform::display::ScreenMemoryBytes, screenMemory);
        platform::InstallBoard(board);
        MenuState = {};
        GrOpen();
        Gui_CreateGraphicsContexts();
        Gui_CreateWindows();
    }
    ~FileOperationKey() override {
        Msg_CloseBox();
        UsbDiskOpState = false;
        SettingsChanged = false;
    }

    // Whether the key got past the filters, after a busy box was drawn or not.
    static bool KeyPasses(bool boxShown) {
        if (boxShown) {
            Msg_SetBoxText(Message::CopyingToUsb, BoxMode::Progress);
            Msg_DrawBox();
        }
        SettingsChanged = false;
        Key_Process(Key::None, 0, KeyOrigin::Panel);
        return SettingsChanged;
    }

    // It outlives the test, since the kit stays open on it.
    static inline sim::Memory screenMemory{platform::display::ScreenMemoryBytes};
    sim::Board board{4};
};

TEST_F(FileOperationKey, WhileFilesAreWrittenOrCopiedTheKeyOnlyTakesTheBusyBoxDown) {
    for (const bool copying : {false, true}) {
        std::optional<SaveBusyScope> saving;
        if (copying) {
            UsbDiskOpState = true;
        } else {
            saving.emplace();
        }
        EXPECT_FALSE(KeyPasses(true)) << copying;
        EXPECT_FALSE(Msg_IsBoxShown());
        Msg_ShowProgress(500);
        EXPECT_FALSE(Msg_IsBoxShown()) << "the operation's progress brings no box back";
        EXPECT_TRUE(KeyPasses(false)) << "with no box shown the key acts";
        UsbDiskOpState = false;
    }
}

TEST_F(FileOperationKey, ABoxWithNoFileOperationIsClosedAndTheKeyActs) {
    EXPECT_TRUE(KeyPasses(true));
    EXPECT_FALSE(Msg_IsBoxShown());
}

}  // namespace
