#include "sim/logic/digital_display.h"

#include <algorithm>

namespace sim {
namespace {

namespace la = platform::la;
namespace display = platform::display;

constexpr GrColour DigitalColour = Rgb(0, 200, 0);
constexpr GrColour HighlightColour = Rgb(255, 255, 255);
constexpr int WaveLeft = 24;  // x of column 0
constexpr int MainTable = 0, ZoomTable = 1;

void Put(Frame& frame, int x, int y, GrPixel pixel) {
    if (x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight) frame[y * ScreenWidth + x] = pixel;
}

}  // namespace

DigitalDisplay::DigitalDisplay(Board& board) {
    board.attach(platform::DispCtrlRegs.base + la::DisplayBlockFirst, la::DisplayBlockLast + 4 - la::DisplayBlockFirst,
                 *this);
}

std::uint32_t DigitalDisplay::load(std::uint32_t offset, int width) {
    const std::scoped_lock lock(lock_);
    // A load is done when its last word has been written, so the busy word always reads 0.
    if (offset + la::DisplayBlockFirst == la::TableBusy.offset) return 0;
    return registers_.load(offset + la::DisplayBlockFirst, width);
}

void DigitalDisplay::store(std::uint32_t offset, int width, std::uint32_t value) {
    const std::scoped_lock lock(lock_);
    offset += la::DisplayBlockFirst;
    if (offset == la::TableData.offset) {
        if (loading_ && incoming_.samples.size() + 2 <= la::MostTableSamples) {
            incoming_.samples.push_back(static_cast<std::uint16_t>(value));
            incoming_.samples.push_back(static_cast<std::uint16_t>(value >> 16));
        }
        return;
    }
    registers_.store(offset, width, value);
    if (offset != la::TableLoad.offset) return;
    // A table is drawn only once it is whole.
    if (loading_) std::swap(tables_[*loading_], incoming_);
    loading_.reset();
    incoming_.samples.clear();
    if (value & la::TableLoadStart) {
        loading_ = la::TableCode{value & ~la::TableLoadStart} == la::TableCode::Zoom ? ZoomTable : MainTable;
    }
}

void DigitalDisplay::paint(Frame& frame, std::uint32_t layerEnable, std::uint32_t layout) {
    if (!(layerEnable >> display::DigitalLayerBit & 1)) return;
    const std::scoped_lock lock(lock_);
    // The split layout has no room for digital rows, and the XY layout no time axis.
    if (layout == display::SplitLayout || layout == display::XyLayout) return;
    const bool zoomed = layout == display::ZoomLayout && registers_[la::ZoomAreas] == 1;
    paintArea(frame, tables_[MainTable], la::MainDigitalWindow, false, registers_[la::MainRowHeight]);
    if (zoomed) paintArea(frame, tables_[ZoomTable], la::ZoomDigitalWindow, true, registers_[la::ZoomRowHeight]);
}

// The samples of the window are spread evenly over its columns. A column that holds both levels shows the edge.
void DigitalDisplay::paintArea(Frame& frame, const Table& table, const la::DigitalWindowRegisters& window, bool zoom,
                               std::uint32_t rowHeight) {
    const auto first = static_cast<std::int64_t>(registers_[window.firstSample]);
    const auto last = std::min<std::int64_t>(registers_[window.lastSample], std::ssize(table.samples) - 1);
    const auto firstColumn = static_cast<int>(registers_[window.firstColumn]);
    const auto lastColumn = std::min<int>(static_cast<int>(registers_[window.lastColumn]), display::WaveColumns - 1);
    if (last < first || lastColumn <= firstColumn || rowHeight == 0) return;
    const std::int64_t samples = last - first + 1, columns = lastColumn - firstColumn + 1;

    // For each column: the bits that were high in it somewhere, those that were low, and those that ended high.
    std::vector<std::uint16_t> high(columns, 0), low(columns, 0), ending(columns, 0);
    // With fewer samples than columns each sample holds for the columns up to the next.
    for (std::int64_t i = 0; i < std::max(samples, columns); ++i) {
        const std::int64_t column = samples >= columns ? i * columns / samples : i;
        const std::uint16_t sample = table.samples[first + (samples >= columns ? i : i * samples / columns)];
        high[column] |= sample;
        low[column] |= static_cast<std::uint16_t>(~sample);
        ending[column] = sample;
    }
    const std::uint32_t enabled = registers_[la::EnableMask], highlighted = registers_[la::HighlightMask];
    for (int bit = 0; bit < la::DigitalChannels; ++bit) {
        if (!(enabled >> bit & 1)) continue;
        const std::uint32_t top = registers_[zoom ? la::ZoomRowPosition(bit) : la::MainRowPosition(bit)];
        if (top >= la::HiddenRow) continue;
        const GrPixel pixel = ToPixel(highlighted >> bit & 1 ? HighlightColour : DigitalColour);
        const int highRow = static_cast<int>(top), lowRow = highRow + static_cast<int>(rowHeight);
        std::optional<bool> before;
        for (std::int64_t column = 0; column < columns; ++column) {
            const bool isHigh = high[column] >> bit & 1, isLow = low[column] >> bit & 1;
            const bool level = ending[column] >> bit & 1;
            const int x = WaveLeft + firstColumn + static_cast<int>(column);
            // An edge within a column, or between two, is a vertical stroke.
            if ((isHigh && isLow) || (before && *before != level)) {
                for (int y = highRow; y <= lowRow; ++y) Put(frame, x, y, pixel);
            } else {
                Put(frame, x, level ? highRow : lowRow, pixel);
            }
            before = level;
        }
    }
}

}  // namespace sim
