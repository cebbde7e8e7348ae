// The device nodes of the signal path, their requests and the words they take. Each request carries one 32-bit word.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/board/registers.h"

namespace platform {

// ---- Clock synthesiser

inline constexpr std::string_view VcoDevice = "/dev/vco";
inline constexpr std::uint32_t VcoWriteRequest = 0x40045601;

// ---- Two converters of two cores each

inline constexpr std::array<std::string_view, 2> AdcDevices{"/dev/adc0", "/dev/adc1"};
inline constexpr std::uint32_t AdcWriteRequest = 0x40044101;

namespace adc {

inline constexpr std::array<int, 4> CoreOfChannel{1, 0, 3, 2};

inline constexpr BitField Address{16, 8};
inline constexpr std::array<std::uint32_t, 2> OffsetAddress{0x12, 0x1A};  // of the first and the second core
inline constexpr std::array<std::uint32_t, 2> GainAddress{0x13, 0x1B};
inline constexpr BitField Trim{7, 9};  // an offset is twice its magnitude, plus 1 when negative
inline constexpr BitField ModeBit{15, 1};

}  // namespace adc

// ---- Gain amplifiers, one for each channel

inline constexpr std::array<std::string_view, 4> DvgaDevices{"/dev/dvga0", "/dev/dvga1", "/dev/dvga2", "/dev/dvga3"};
inline constexpr std::uint32_t DvgaWriteRequest = 0x40044401;

namespace dvga {

inline constexpr BitField GainField{0, 5};
// Named by what 25 converter codes stand for at the amplifier's input.
enum class Gain : std::uint32_t { Mv2 = 19, Mv5 = 23, Mv10 = 0, Mv20 = 3, Mv40 = 6 };
inline constexpr BitField BandwidthField{6, 3};
enum class Bandwidth : std::uint32_t { MHz20 = 1, MHz100, MHz200, MHz300 };
inline constexpr BitField AuxOutputField{10, 1};

}  // namespace dvga

// ---- The I/O FPGA: relays, switches and eight DACs

inline constexpr std::string_view IoFpgaDevice = "/dev/iofpga-master";

namespace io {

inline constexpr std::uint32_t ControlRequest = 0x40044901;

// Fields of the control word.
inline constexpr BitField ExtDcCoupled{0, 1};
inline constexpr BitField ExtFilterField{2, 2};
enum class ExtFilter : std::uint32_t { None, HfReject, LfReject };
inline constexpr BitField ExtSensitive{4, 1};  // clear for noise reject
inline constexpr BitField CalLowRange{5, 1};
constexpr BitField AcCoupled(int channel) { return {6 + 3 * channel, 1}; }
constexpr BitField AttenuatorField(int channel) { return {7 + 3 * channel, 2}; }
enum class Attenuator : std::uint32_t { By1, By10, By50, By500 };

// The DACs. The word of a request has the signed value in its low half and the DAC's number in its high half.
enum class StateControl : std::uint8_t {
    Ch3Position,
    Ch2Position,
    Ch4Position,
    Ch1Position,
    ExtLevel,
    LineLevel,
    CalOutput,
    ExtPosition,
    // The second front-end value of each channel is addressed to these, which this I/O FPGA does not have: a board
    // with more state controls takes them once StateControlCount and the requests grow.
    Ch1Aux = 9,
    Ch2Aux,
    Ch4Aux,
    Ch3Aux,
};
inline constexpr int StateControlCount = 8;
inline constexpr std::array<StateControl, 4> PositionControl{StateControl::Ch1Position, StateControl::Ch2Position,
                                                             StateControl::Ch3Position, StateControl::Ch4Position};
inline constexpr std::array<StateControl, 4> AuxControl{StateControl::Ch1Aux, StateControl::Ch2Aux,
                                                        StateControl::Ch3Aux, StateControl::Ch4Aux};
inline constexpr std::array<std::uint32_t, StateControlCount> StateControlRequests{
    0x40044908, 0x40044909, 0x4004490A, 0x4004490B, 0x4004490C, 0, 0x4004490D, 0x4004490E};
inline constexpr BitField StateValue{0, 16};
inline constexpr BitField StateNumber{16, 16};

}  // namespace io

// ---- Temperature sensor. The request fills 16 bits: 1/128 degree, with the two low bits set.

inline constexpr std::string_view SensorDevice = "/dev/sensor";
inline constexpr std::uint32_t SensorReadRequest = 0x80025401;
inline constexpr std::uint16_t SensorStatusBits = 0x3;

// ---- FPGA configuration: a bitstream is written to the device, after "1" was written to the switch

inline constexpr std::string_view FpgaConfigDevice = "/dev/xdevcfg";
inline constexpr std::string_view PartialBitstreamSwitch =
    "/sys/devices/amba.0/f8007000.ps7-dev-cfg/is_partial_bitstream";

// ---- The USB serial adapter to which bench instruments are connected. The requests are those of a tty.

inline constexpr std::string_view BenchSerialDevice = "/dev/ttyUSB0";
// The instrument's own UART, which scripts may borrow to send text.
inline constexpr std::string_view UartDevice = "/dev/ttyBF0";
// The serial functions of the devices on the USB host port: /dev/ttyACM0 and on.
inline constexpr std::string_view AcmDevicePrefix = "/dev/ttyACM";
inline constexpr int AcmPortCount = 12;
inline constexpr std::uint32_t SerialGetRequest = 0x5401;    // with a termios record
inline constexpr std::uint32_t SerialSetRequest = 0x5402;    // with a termios record
inline constexpr std::uint32_t SerialFlushCommand = 0x540B;  // discards what waits in both directions

// ---- Function generator option: the command sets the register address for the write that follows

inline constexpr std::string_view GeneratorDevice = "/dev/fg";
inline constexpr std::uint32_t GeneratorAddressCommand = 2;

}  // namespace platform
