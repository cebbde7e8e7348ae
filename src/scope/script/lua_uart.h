// Text out of the instrument's UART on behalf of scripts.
#pragma once

#include <atomic>
#include <string_view>

// While set, whatever else serves the UART keeps away from it.
inline std::atomic<bool> UartPortBusy{false};

// Borrows the UART, sends the text at 9600 baud, 8 data bits, no parity, one stop bit, and gives the port back with
// the settings it had. Blocks for at least 50 ms.
void LuaUartWrite(std::string_view text);
