// The kernel's release and build, which the system information window shows, and the folder of its modules.
#include <gtest/gtest.h>

#include "scope/core/startup.h"
#include "sim/board.h"
#include "sim/operating_system.h"
#include "unit/temporary_root.h"

namespace {

// A system that answers only the first of the two questions, or neither.
class MuteKernel : public sim::OperatingSystem {
public:
    MuteKernel(sim::Board& board, bool answersRelease) : OperatingSystem(board), answersRelease_(answersRelease) {}
    std::optional<std::string> kernelRelease() override {
        return answersRelease_ ? OperatingSystem::kernelRelease() : std::nullopt;
    }
    std::optional<std::string> kernelVersion() override { return std::nullopt; }

private:
    bool answersRelease_;
};

TEST(KernelRelease, IsReleaseAndBuildAndStaysEmptyWhenTheSystemCannotSay) {
    TemporaryRoot root;
    sim::Board board{4};
    sim::OperatingSystem system(board);
    platform::InstallBoard(board);
    KernelVersionText.clear();
    Sys_ReadKernelRelease();
    EXPECT_EQ(KernelVersionText, "1.0.0-sim #1 simulated board");
    EXPECT_EQ(KernelModuleFolder, "/lib/modules/1.0.0-sim/kernel/drivers");

    for (const bool answersRelease : {false, true}) {
        MuteKernel mute(board, answersRelease);
        KernelVersionText.clear();
        KernelModuleFolder.clear();
        testing::internal::CaptureStderr();
        Sys_ReadKernelRelease();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), answersRelease ? "Unable to read output of 'uname -r -v'\n"
                                                                         : "Unable to read output of 'uname -r'\n");
        EXPECT_EQ(KernelVersionText, "");
        // The folder is known from the release alone.
        EXPECT_EQ(KernelModuleFolder.empty(), !answersRelease);
        board.attach(system);
    }
}

}  // namespace
