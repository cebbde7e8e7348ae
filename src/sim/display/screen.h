// The ways to look at the picture: the framebuffer device's capture request and the bench commands `screenshot`,
// `texts` and `traces`.
#pragma once

#include "sim/board.h"
#include "sim/display/display_controller.h"

namespace sim {

class Screen : public platform::Device {
public:
    Screen(Board& board, DisplayController& controller);

    int request(std::uint32_t code, std::span<std::uint8_t> argument) override;

private:
    Reply screenshotCommand(Arguments arguments);
    Reply tracesCommand(Arguments arguments) const;

    DisplayController& controller_;
};

}  // namespace sim
