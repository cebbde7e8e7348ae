// The image save of the menus: the name it takes as the current file name, and the formats it writes.
#include "scope/storage/screen_image.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/board/display_registers.h"
#include "platform/files.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/save_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/message_box.h"
#include "sim/board.h"
#include "unit/temporary_root.h"

namespace {

class ImageSave : public testing::Test {
protected:
    ImageSave() {
        board_.attach(platform::display::ScreenMemoryBase, platform::display::ScreenMemoryBytes, screenMemory);
        platform::InstallBoard(board_);
        GrOpen();
        Gui_CreateGraphicsContexts();
        Gui_CreateWindows();
    }
    void SetUp() override {
        FmCurrentFolder = {};
        FileErrorFlags.clear();
        SaveRecallSettings = {};
        ASSERT_TRUE(platform::MakeFolders(FmCurrentFolder.path()));
        Fm_RefreshDefaultFileNames();
        FmCurrentFileName = "EDITED.SET";
    }
    void TearDown() override {
        SaveRecallSettings = {};
        FileErrorFlags.clear();
        FmCurrentFileName.clear();
    }

    static inline sim::Memory screenMemory{platform::display::ScreenMemoryBytes};
    TemporaryRoot root_;
    sim::Board board_{4};
};

// The name of a save is the current file name, whatever the format; a format that the instrument does not know writes
// nothing and is a failure, not a saved picture.
TEST_F(ImageSave, ItNamesTheCurrentFileAndRefusesAFormatItDoesNotKnow) {
    for (const auto& [format, name] :
         {std::pair{ImageFormat::Png, SaveName::Png}, std::pair{ImageFormat::Bmp, SaveName::Bmp},
          std::pair{static_cast<ImageFormat>(2), SaveName::Png}}) {
        SaveRecallSettings.imageFormat = format;
        const std::string suggested = Fm_SuggestedName(name);
        FmCurrentFileName = "EDITED.SET";
        const bool saved = Save_ImageFile();
        EXPECT_EQ(FmCurrentFileName, suggested) << static_cast<int>(format);
        if (format != ImageFormat::Png && format != ImageFormat::Bmp) {
            EXPECT_FALSE(saved);
            EXPECT_FALSE(platform::IsFile(FmCurrentFolder.pathOf(suggested)));
            Msg_DrawBox();
            EXPECT_TRUE(Msg_IsBoxShown()) << "a failed save says so";
        }
        FileErrorFlags.clear();
        Msg_CloseBox();
    }
}

}  // namespace
