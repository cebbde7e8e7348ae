// A script's text out of the UART: it leaves at the script's line settings, and the port gets its own back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <string>

#include "platform/board/devices.h"
#include "scope/script/lua_uart.h"
#include "sim/board.h"
#include "sim/uart_port.h"
#include "unit/temporary_root.h"

namespace {

// The fixture builds a board with a simulated UART, opens the port as a device with settings of
// its own, and holds the PC end of the line as a non-blocking terminal. The test sends through
// LuaUartWrite, then reads the text from the PC end and the line settings from the port.
class ScriptUart : public testing::Test {
protected:
    ScriptUart() {
        platform::InstallBoard(board);
        port = platform::OpenDevice(platform::UartDevice);
        termios own{};
        // Speed and character size are what frame() compares after each write.
        own.c_cflag = B115200 | CS7 | CREAD;
        port->requestWith(platform::SerialSetRequest, own);
        pc = ::open(root.path("/ports/uart").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    }
    ~ScriptUart() override { ::close(pc); }

    std::string received() {
        std::string text;
        std::array<char, 64> bytes{};
        // The descriptor does not block, so read returns -1 once nothing is waiting, which ends
        // the loop.
        for (long count; (count = ::read(pc, bytes.data(), bytes.size())) > 0;) text.append(bytes.data(), count);
        return text;
    }
    tcflag_t frame() {
        termios now{};
        port->requestWith(platform::SerialGetRequest, now);
        // CREAD is masked out, so expected values name speed and size alone.
        return now.c_cflag & (CBAUD | CSIZE);
    }

    TemporaryRoot root;
    sim::Board board{4};
    sim::UartPort& uart = board.add<sim::UartPort>(board);
    platform::Device* port = nullptr;
    int pc = -1;
};

TEST_F(ScriptUart, TheTextComesOutAndThePortKeepsItsSettings) {
    ASSERT_GE(pc, 0) << "the terminal's PC end";
    LuaUartWrite("reading 1.25 V\r\n");
    EXPECT_EQ(received(), "reading 1.25 V\r\n");
    EXPECT_EQ(frame(), static_cast<tcflag_t>(B115200 | CS7));
    EXPECT_FALSE(UartPortBusy);

    LuaUartWrite("");
    EXPECT_EQ(received(), "");
    EXPECT_EQ(frame(), static_cast<tcflag_t>(B115200 | CS7));
}

}  // namespace
