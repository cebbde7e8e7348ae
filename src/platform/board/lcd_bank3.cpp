/*
 * Reports each bank-3 access by function name and touches no hardware.
 */
#include "platform/board/lcd_bank3.h"

#include <cstdio>

namespace platform::display {

namespace {

void SayNotSupported(const char* call) {
    std::printf("not support %s\n", call);
    // Output to a pipe or file is buffered; flushing shows the line at once.
    std::fflush(stdout);
}

}  // namespace

void wWriteLCD_BANK3(std::uint32_t, std::uint16_t) { SayNotSupported(__func__); }

std::uint16_t wReadLCD_BANK3(std::uint32_t) {
    SayNotSupported(__func__);
    return 0;
}

}  // namespace platform::display
