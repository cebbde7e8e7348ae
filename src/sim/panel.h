// The keys, knobs, LEDs, backlight and the touch of the LCD, with the bench commands `press`, `turn`, `leds`,
// `backlight` and `click`.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/board/panel.h"
#include "sim/board.h"

namespace sim {

class Panel : public platform::Device {
public:
    explicit Panel(Board& board);

    // These queue the event and return at once. Keys are named by what they do: on the two-channel panel, the
    // zoom key and the horizontal knobs send the codes that they are wired to.
    void press(Key key);
    void turn(Key knob, int detents);
    // A touch of the LCD at this pixel.
    void touch(int x, int y);
    bool isLit(Led led) const;
    // 0..255.
    int backlight() const { return backlight_; }

    int request(std::uint32_t code, std::span<std::uint8_t> argument) override;

private:
    Reply pressCommand(Arguments arguments);
    Reply turnCommand(Arguments arguments);
    Reply ledsCommand(Arguments arguments) const;
    Reply clickCommand(Arguments arguments);
    // Until the instrument has read the queued events and come back for more, which it does only once its interface
    // has taken the last one.
    Reply waitUntilTaken();
    Key wiredCode(Key key) const;
    void queue(platform::PanelWord event);
    platform::PanelWord takeEvent();

    const bool twoChannels_;
    std::atomic<std::uint32_t> leds_ = 0;
    std::atomic<std::uint8_t> backlight_ = 255;

    std::mutex lock_;
    std::condition_variable wasRead_;
    std::deque<platform::PanelWord> events_;
    std::deque<platform::TouchWord> touches_;
    bool everRead_ = false;
    std::uint64_t reads_ = 0;          // of the panel word, empty or not
    std::uint64_t lastEventRead_ = 0;  // the read that took the newest event
};

}  // namespace sim
