// The digital-display block of the display controller: it draws the digital traces from the tables that the program
// loads, in the rows and over the columns that its registers give. It never sees the bench signals.
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "platform/board/display_registers.h"
#include "platform/board/la_registers.h"
#include "sim/board.h"
#include "sim/capture/register_file.h"
#include "sim/display/picture.h"

namespace sim {

class DigitalDisplay : public AddressRange {
public:
    explicit DigitalDisplay(Board& board);

    std::uint32_t load(std::uint32_t offset, int width) override;
    void store(std::uint32_t offset, int width, std::uint32_t value) override;

    // Paints the digital traces of the layout in force, while the digital layer is enabled.
    void paint(Frame& frame, std::uint32_t layerEnable, std::uint32_t layout);

private:
    struct Table {
        std::vector<std::uint16_t> samples;
    };
    void paintArea(Frame& frame, const Table& table, const platform::la::DigitalWindowRegisters& window, bool zoom,
                   std::uint32_t rowHeight);

    std::mutex lock_;
    RegisterFile registers_{platform::la::DisplayBlockLast + 4};
    std::array<Table, 2> tables_;  // main, zoom: what is drawn
    Table incoming_;               // the table being loaded, which replaces its own when the load ends
    std::optional<int> loading_;   // which one that is
};

}  // namespace sim
