/*
 * Turns places in capture memory into a channel's codes as the readout settings show them.
 * MemoryWindow and CopyEngine work by address: ReadBank finds the record behind each stretch of a
 * bank and fetches raw codes, and a Scaling built for that one read then maps them in place.
 * LiveFeed works by sample number instead, through a ScaledRecord that fixes the settings of four
 * channels when it is made. CopyEngine does its whole copy inside the store that starts it, under
 * its lock.
 */
#include "sim/capture/readout.h"

#include <algorithm>

namespace sim {
namespace {

namespace memory = platform::acq_memory;
namespace readout = platform::readout;
using platform::fpga::BlockSize;

constexpr int CentreCode = 128;

// A channel's gain, offset and inversion as they are now.
class Scaling {
public:
    Scaling(Board& board, int channel) {
        const auto read = [&]<class T>(platform::Register<T> reg) {
            return board.load(platform::DispCtrlRegs.base + reg.offset, sizeof(T));
        };
        // The gain of a channel that was never set is 1.
        const std::uint32_t gain = std::min(read(readout::Gain[channel]), readout::MaxGain);
        const int sign = read(readout::InvertMask) >> channel & 1 ? -1 : 1;
        const double factor = sign * (gain == 0 ? 1 : static_cast<double>(gain) / readout::UnityGain);
        const int offset = 2 * readout::OffsetField.getSigned(read(readout::Offset[channel]));
        // A gain of UnityGain gives a factor of exactly 1, so this comparison is exact. The table
        // then stays zero, and apply must not use it.
        plain_ = factor == 1 && offset == 0;
        if (plain_) return;
        for (int code = 0; code < std::ssize(table_); ++code) {
            // Gain works about the centre: at a factor of 2 without offset, code 100 becomes 128 -
            // 56 = 72. Inverted, code 0 comes to 256 and is held at 255. The clamp precedes the
            // cast, which is undefined for a double out of range.
            table_[code] = static_cast<std::uint8_t>(
                std::clamp(CentreCode + (code - CentreCode) * factor + offset + 0.5, 0.0, 255.0));
        }
    }

    void apply(std::span<std::uint8_t> codes) const {
        if (plain_) return;
        for (std::uint8_t& code : codes) code = table_[code];
    }

private:
    bool plain_;
    std::array<std::uint8_t, 256> table_{};
};

// Every `step`-th sample of a bank from `address` on, through as many segments as that takes.
void ReadBank(CaptureFpga& fpga, int channel, std::int64_t address, std::int64_t step, std::span<std::uint8_t> codes) {
    while (!codes.empty()) {
        const auto block = static_cast<std::uint32_t>(address / BlockSize);
        const auto [base, record] = fpga.segmentAt(channel, block);
        // Where no record lies, the stretch is the single block, and the loop looks again at the
        // next one.
        const std::int64_t start = std::int64_t{record ? base : block} * BlockSize;
        const std::int64_t end = start + (record ? record->ringSize : BlockSize);
        // The count is rounded up: with 10 bytes left and a step of 4, places 0, 4 and 8 are read,
        // and the next address lies 2 into the following stretch. The step must be at least 1,
        // which the callers see to.
        const auto part = codes.first(std::min<std::size_t>(codes.size(), (end - address + step - 1) / step));
        if (record) {
            record->readRing(channel, address - start, step, part);
        } else {
            std::ranges::fill(part, CentreCode);
        }
        address += std::ssize(part) * step;
        codes = codes.subspan(part.size());
    }
}

class ScaledRecord : public RecordView {
public:
    ScaledRecord(Board& board, std::shared_ptr<const Record> record)
        : record_(std::move(record)), scaling_{{{board, 0}, {board, 1}, {board, 2}, {board, 3}}} {}

    std::uint64_t serial() const override { return record_->serial; }
    std::int64_t length() const override { return record_->ringSize / BlockSize * 1000; }
    void samples(int channel, std::int64_t first, std::int64_t step, std::span<std::uint8_t> out) const override {
        // The caller counts from the middle of the record: with a length of 2000, -1000 is sample
        // 0.
        record_->read(channel, first + length() / 2, std::max<std::int64_t>(step, 1), out);
        scaling_[channel].apply(out);
    }

private:
    std::shared_ptr<const Record> record_;
    std::array<Scaling, ChannelCount> scaling_;
};

}  // namespace

MemoryWindow::MemoryWindow(Board& board, CaptureFpga& fpga) : board_(board), fpga_(fpga) {
    board.attach(platform::AcqMemory.base, platform::AcqMemory.size, *this);
}

// A record's first sample lies at address 0, so its start word stays 0 like those that mean nothing.
std::uint32_t MemoryWindow::headerWord(std::uint32_t offset) {
    const SegmentHeader header = fpga_.header(offset / memory::HeaderSize);
    switch (offset % memory::HeaderSize / 4) {
    case memory::CentreWord: return header.centre;
    case memory::IntervalWord: return header.interval;
    default: return 0;
    }
}

std::uint32_t MemoryWindow::load(std::uint32_t offset, int width) {
    // Moves the addressed byte to the bottom: an offset of 2 within a word shifts by 16 bits.
    if (offset >= memory::AcqSegHeaders) return headerWord(offset - memory::AcqSegHeaders) >> offset % 4 * 8;
    std::uint32_t value = 0;
    // The width must not exceed the 4 bytes of value; bytes beyond a narrower width stay 0.
    loadBlock(offset, {reinterpret_cast<std::uint8_t*>(&value), static_cast<std::size_t>(width)}, 1);
    return value;
}

void MemoryWindow::loadBlock(std::uint32_t offset, std::span<std::uint8_t> bytes, std::uint32_t step) {
    if (offset >= memory::AcqSegHeaders) return AddressRange::loadBlock(offset, bytes, step);
    const auto channel = static_cast<int>(offset / memory::BankSize);
    ReadBank(fpga_, channel, offset % memory::BankSize, std::max(step, 1u), bytes);
    // Built anew on each call, so a changed gain, offset or inversion counts from the next load.
    Scaling(board_, channel).apply(bytes);
}

CopyEngine::CopyEngine(Board& board, CaptureFpga& fpga) : board_(board), fpga_(fpga) {
    // The range begins at CopyStart, so offset 0 in load and store is the start register. The
    // others keep their display controller offsets in registers_, hence the sum there.
    board.attach(platform::DispCtrlRegs.base + readout::CopyStart.offset,
                 readout::CopyStep[1].offset - readout::CopyStart.offset, *this);
}

std::uint32_t CopyEngine::load(std::uint32_t offset, int width) {
    const std::scoped_lock lock(lock_);
    return registers_.load(readout::CopyStart.offset + offset, width);
}

void CopyEngine::store(std::uint32_t offset, int width, std::uint32_t value) {
    const std::scoped_lock lock(lock_);
    if (offset != 0) return registers_.store(readout::CopyStart.offset + offset, width, value);
    // The lock is held throughout the copy, and Scaling loads through the board, so the registers
    // it reads must lie outside this range or the load would wait on the same lock.
    if (value & 1) copy();
}

void CopyEngine::copy() {
    const auto destination =
        board_.map(registers_[readout::CopyDestination], readout::CopyLengthField.get(registers_[readout::CopyLength]));
    const auto channel = static_cast<int>(registers_[readout::CopyBank] % ChannelCount);
    const std::int64_t base = std::int64_t{registers_[readout::CopySegmentBase]} * BlockSize;
    // The register holds one less than the number of blocks, so the ring is never empty. Widening
    // before the sum keeps the largest value from wrapping to 0.
    const std::int64_t ring = (std::int64_t{registers_[readout::CopyRingBlocks]} + 1) * BlockSize;
    const std::int64_t step = std::max(registers_[readout::CopyStep], 1u);

    std::int64_t address = registers_[readout::CopyFirst];
    for (auto rest = destination; !rest.empty();) {
        // The step carries on across the wrap: in a ring of 8 with a step of 3, places 1, 4 and 7
        // are followed by 10, which is 2.
        address %= ring;
        const auto part = rest.first(std::min<std::size_t>(rest.size(), (ring - address + step - 1) / step));
        ReadBank(fpga_, channel, base + address, step, part);
        address += std::ssize(part) * step;
        rest = rest.subspan(part.size());
    }
    Scaling(board_, channel).apply(destination);
}

std::shared_ptr<const RecordView> LiveFeed::liveRecord() {
    auto record = fpga_.liveRecord();
    return record ? std::make_shared<const ScaledRecord>(board_, std::move(record)) : nullptr;
}

std::int32_t LiveFeed::zoomOffset() {
    // The register's 32 bits are taken as two's complement, so 0xFFFFFFFF is -1.
    return static_cast<std::int32_t>(fpga_.load(platform::fpga::ZoomOffset.offset, 4));
}

}  // namespace sim
