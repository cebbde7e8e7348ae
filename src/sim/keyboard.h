// A USB keyboard on the host port, with the bench command `keyboard`:
//   keyboard plug|unplug
//   keyboard press CHORD...   for example: ctrl+f1 up shift+a enter
//   keyboard type TEXT
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/board/input.h"
#include "sim/board.h"

namespace sim {

class Keyboard : public platform::Device {
public:
    explicit Keyboard(Board& board);

    void plug(bool in);
    // `code` is a Linux key code. Nothing happens while the keyboard is unplugged.
    void send(int code, platform::KeyMotion motion);

    long read(std::span<std::uint8_t> bytes, std::uint32_t position) override;
    long write(std::span<const std::uint8_t> bytes, std::uint32_t position) override;

private:
    // The keys that are held together.
    using Chord = std::vector<int>;

    Reply command(Arguments arguments);
    Reply strike(std::span<const Chord> chords);

    Board& board_;
    std::mutex lock_;
    std::condition_variable wasRead_;
    std::deque<platform::InputEvent> events_;
    bool plugged_ = false;
    bool inUse_ = false;  // the instrument has read it since it was plugged in
};

}  // namespace sim
