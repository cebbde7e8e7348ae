// The three ways out of capture memory: the processor's window, the copy engine and the feed of the display controller.
// All of them pass a channel's samples through its readout gain, offset and inversion.
#pragma once

#include "sim/board.h"
#include "sim/capture/fpga.h"
#include "sim/capture/trace_feed.h"

namespace sim {

class MemoryWindow : public AddressRange {
public:
    MemoryWindow(Board& board, CaptureFpga& fpga);

    std::uint32_t load(std::uint32_t offset, int width) override;
    void store(std::uint32_t, int, std::uint32_t) override {}
    void loadBlock(std::uint32_t offset, std::span<std::uint8_t> bytes, std::uint32_t step) override;

private:
    std::uint32_t headerWord(std::uint32_t offset);

    Board& board_;
    CaptureFpga& fpga_;
};

// Its registers lie among the display controller's, so it is attached after that. A copy ends before its start returns.
class CopyEngine : public AddressRange {
public:
    CopyEngine(Board& board, CaptureFpga& fpga);

    std::uint32_t load(std::uint32_t offset, int width) override;
    void store(std::uint32_t offset, int width, std::uint32_t value) override;

private:
    void copy();

    Board& board_;
    CaptureFpga& fpga_;
    std::mutex lock_;
    RegisterFile registers_{platform::DispCtrlRegs.size};
};

class LiveFeed : public TraceFeed {
public:
    LiveFeed(Board& board, CaptureFpga& fpga) : board_(board), fpga_(fpga) {}

    std::shared_ptr<const RecordView> liveRecord() override;
    std::int32_t zoomOffset() override;

private:
    Board& board_;
    CaptureFpga& fpga_;
};

}  // namespace sim
