// The UART is lent to a script for one text: the port is set up for the write and then put back as it was.
#include "scope/script/lua_uart.h"

#include <cstring>
#include <string>

#include "platform/board/devices.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "scope/calibration/serial_port.h"

namespace {

constexpr platform::Duration SettleTime = 1ms;  // before the settings are read back
constexpr platform::Duration DrainTime = 50ms;  // for the text to leave before the settings change back

bool SameSettings(const termios& a, const termios& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The port belongs to no remote-interface thread in this instrument, so the hand-over is answered at once; the busy
// mark still keeps any later user away while the text goes out.
struct PortLoan {
    PortLoan() { UartPortBusy = true; }
    ~PortLoan() { UartPortBusy = false; }
    PortLoan(const PortLoan&) = delete;
    PortLoan& operator=(const PortLoan&) = delete;
};

}  // namespace

void LuaUartWrite(std::string_view text) {
    const PortLoan loan;
    auto port = Cal_SerialOpen(platform::UartDevice);
    if (!port) {
        platform::Trace("LuaUartWrite: cannot open %s", std::string(platform::UartDevice).c_str());
        return;
    }
    const termios wanted = Cal_SerialMakeTermios(B9600, 8, 0, 1);
    Cal_SerialApply(*port, wanted);
    platform::Sleep(SettleTime);
    termios applied{};
    if (port->device->requestWith(platform::SerialGetRequest, applied) != 0 || !SameSettings(applied, wanted))
        Cal_SerialApply(*port, wanted);
    Cal_SerialFlush(*port, 5, 5);
    Cal_SerialSend(*port, text);
    platform::Sleep(DrainTime);
    Cal_SerialClose(*port);
}
