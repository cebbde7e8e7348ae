#include "scope/core/leds.h"

#include <array>
#include <mutex>
#include <span>

#include "base/byte_order.h"
#include "base/casts.h"
#include "platform/board/board.h"

namespace {

std::mutex LedLock;
std::uint32_t LedState = AllLeds;

constexpr std::uint32_t BitOf(Led led) { return Index(led) < 32 ? 1u << Index(led) : 0; }

// The byte request carries the first eight LEDs; the word request all of them, where the device knows it. -1 when
// there is no LED device; the word is shown by the next write that finds it.
int Send(std::uint32_t word) {
    auto image = static_cast<std::uint8_t>(word);
    std::array<std::uint8_t, sizeof word> whole{};
    StoreLittleEndian(std::span(whole), word);
    platform::Device* device = platform::OpenDevice(platform::LedDevice);
    if (!device) return -1;
    device->requestWith(platform::WriteLedsRequest, image);
    device->requestWith(platform::WriteLedWordRequest, whole);
    return 0;
}

}  // namespace

int Key_LedOn(Led led) {
    const std::scoped_lock lock(LedLock);
    LedState |= BitOf(led);
    return Send(LedState);
}

int Key_LedOff(Led led) {
    const std::scoped_lock lock(LedLock);
    LedState &= ~BitOf(led);
    return Send(LedState);
}

int Key_SetLed(bool on, Led led) { return on ? Key_LedOn(led) : Key_LedOff(led); }

bool Key_IsLedOn(Led led) {
    const std::scoped_lock lock(LedLock);
    return (LedState & BitOf(led)) != 0;
}

int Key_WriteLeds(std::uint32_t word) {
    const std::scoped_lock lock(LedLock);
    return Send(word);
}

void Key_InitLeds() {
    const std::scoped_lock lock(LedLock);
    // The first eight LEDs light until start-up switches some off. The LEDs from Autoset up stand for states that
    // start off (autoset, its undo, hard copy, zoom) and nothing at start-up switches them off, so they start dark:
    // the word request shows them, and an undo with nothing to undo would light.
    LedState = BitOf(Led::Autoset) - 1;
    Send(LedState);
}

void Key_RestoreLeds() {
    const std::scoped_lock lock(LedLock);
    Send(LedState);
}
