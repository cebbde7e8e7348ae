// The display side of the board: screen memory, the display controller's registers, the waveform devices, the frame
// capture and the backlight. docs/board.md describes how they work.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/board/registers.h"

using platform::DispCtrlRegs;

// The part of a record that a waveform window shows, and the columns it is spread over. A full window has 750 columns
// for 1000 display points.
struct WindowGeometry {
    std::int32_t firstSample = 0;
    std::int32_t lastSample = 9999;
    std::int32_t stepWhole = 10;  // samples per display point, in fixed point
    std::int32_t stepSixteenths = 0;
    std::int32_t firstPixel = 0;
    std::int32_t lastPixel = 749;

    bool operator==(const WindowGeometry&) const = default;
};
static_assert(sizeof(WindowGeometry) == 24);

namespace platform::display {

inline constexpr int WaveColumns = 750;
inline constexpr int XyLastColumn = 320;

// ---- Screen memory: four pages of 800 x 480 RGB565 pixels, of which three are shown.

inline constexpr PhysicalAddress ScreenMemoryBase = 0x0FC00000;
inline constexpr std::uint32_t PageBytes = 800 * 480 * 2;
inline constexpr std::uint32_t ScreenMemoryBytes = 4 * PageBytes;
inline constexpr int ShownPages = 3;

// The whole screen memory; empty when it cannot be mapped.
std::span<std::uint16_t> ScreenMemory();

// ---- Registers of DispCtrlRegs

inline constexpr auto Control = WordRegister(0);
inline constexpr std::uint32_t ControlRun = 3;

// The physical address of each page, front first.
inline constexpr std::array PageAddress{WordRegister(1), WordRegister(2), WordRegister(16)};
inline constexpr std::array PageOrigin{WordRegister(18), WordRegister(20)};
inline constexpr auto PagesEnable = WordRegister(32);

// Four for each page: an RGB565 colour that lets what is behind it show through, and how much (0xFF: wholly).
inline constexpr auto ColourKey = WordRegister(4);
inline constexpr int ColourKeysPerPage = 4;
constexpr std::uint32_t ColourKeyValue(std::uint16_t colour, std::uint8_t transparency) {
    return std::uint32_t{transparency} << 16 | colour;
}

inline constexpr auto ChannelEnable = WordRegister(33);  // bit n: channel n is shown
inline constexpr auto LayerEnable = WordRegister(34);    // bits 0-3: the references
inline constexpr int MathLayerBit = 4;
inline constexpr int DigitalLayerBit = 5;

// Three bits for each layer, front first: 0-3 a channel, 4 the references, 5 math, 6 the digital channels.
inline constexpr auto LayerOrder = WordRegister(35);
inline constexpr std::uint32_t DefaultLayerOrder = 0xFAC688;
inline constexpr int ReferenceLayerCode = 4, MathLayerCode = 5, DigitalLayerCode = 6;

inline constexpr auto Layout = WordRegister(36);
inline constexpr std::uint32_t FullLayout = 0, ZoomLayout = 1, XyLayout = 2, SplitLayout = 3;

// Bit n asks to draw, or to clear, waveform source n. Both read 0 again when that is done.
inline constexpr auto DrawRequest = WordRegister(40);
inline constexpr auto ClearRequest = WordRegister(41);
// In a draw request: the traces on the screen stay, dimmed, under the new ones.
inline constexpr std::uint32_t DrawOnTop = 0x80000000;

inline constexpr auto WaveStyle = WordRegister(44);  // 0: dots, 1: vectors

// The low byte is what a trace loses, of 255, every 16 ms.
inline constexpr auto Persistence = HalfRegister(74);
inline constexpr std::uint16_t PersistenceDecayMask = 0xFF, PersistenceInfinite = 0x100, PersistenceOff = 0x200;
inline constexpr auto PersistenceHold = HalfRegister(72);

// Trace brightness = offset + gain / 1024 x hit density (0..255). The second pair is for a second
// rasteriser, which this board does not have.
inline constexpr std::array IntensityOffset{HalfRegister(76), HalfRegister(84)};
inline constexpr std::array IntensityGain{HalfRegister(78), HalfRegister(86)};

// With GroundLevelOn, the channel is drawn as a flat line at the code in the low byte.
constexpr auto GroundLevel(int channel) { return HalfRegister(128 + 2 * channel); }
inline constexpr std::uint16_t GroundLevelOn = 0x8000;

// What the controller shows of a record when it draws from capture memory by itself.
struct WindowRegisters {
    Register<std::uint32_t> start, span, stepWhole, stepSixteenths, firstColumn, lastColumn;
};
constexpr WindowRegisters WindowRegistersAt(Register<std::uint32_t> first) {
    return {first[0], first[1], first[2], first[3], first[4], first[5]};
}
inline constexpr auto MainWindowRegs = WindowRegistersAt(WordRegister(512));
inline constexpr auto ZoomWindowRegs = WindowRegistersAt(WordRegister(520));

// The windows of the split layout. Each draws the sources of its mask, from either way to a trace, with the 750
// columns spread over its own width; a source in no window is not drawn.
struct SplitWindowRegisters {
    Register<std::uint32_t> sources;           // bit n: waveform source n
    Register<std::uint32_t> left, columns;     // the x of column 0, and how many pixels the 750 columns take
    Register<std::uint32_t> top, bottom;       // rows, inclusive
    Register<std::uint32_t> centreRow;         // of the middle code
    Register<std::uint32_t> milliRowsPerCode;  // at most 2000
};
inline constexpr int SplitWindowCount = 4;
inline constexpr double MilliRowsPerRow = 1000;
inline constexpr std::uint32_t MostMilliRowsPerCode = 2000;  // the full window's scale
constexpr SplitWindowRegisters SplitWindowRegs(int window) {
    constexpr int WordsPerWindow = 8;
    const auto first = WordRegister(528 + WordsPerWindow * window);
    return {first[0], first[1], first[2], first[3], first[4], first[5], first[6]};
}

inline constexpr auto DrawBusy = WordRegister(2048);

// ---- The waveform devices: a main and a zoom device for each of ten sources

inline constexpr std::array<std::string_view, 10> WaveSourceNames{"ch1",  "ch2",  "ch3",  "ch4",   "refa",
                                                                  "refb", "refc", "refd", "math1", "math2"};
inline constexpr int WaveSourceCount = WaveSourceNames.size();
inline constexpr std::string_view MainWaveDevicePrefix = "/dev/wfrm-swctl-";
inline constexpr std::string_view ZoomWaveDevicePrefix = "/dev/wfrm-swctl-zoom-";

// The argument of each is a 32-bit word, unless another is named.
enum class WaveRequest : std::uint32_t {
    GetRegisters = 0x5753,  // WfrmRegisterRecord
    GetCentreLow,
    GetCentreHigh,
    GetSegmentTime,
    GetWaveformNumber,
    GetPersistInfinite,
    SetPersistInfinite,
    GetPersistOff,
    SetPersistOff,
    GetSkipZeros,
    SetSkipZeros,
    SetSegmentInfo,
    SetSegmentCount,  // count c: the buffer has (c + 1) KiB
    SetBoxFilter,     // WindowGeometry
    SetRegisters,     // WfrmRegisterRecord
    GetSegmentCount,
    GetRawBase = 0x5764,
    SetRawBase,
};

inline constexpr int MaxSegmentCount = 999;
constexpr std::size_t SegmentBufferBytes(int count) { return static_cast<std::size_t>(count + 1) * 1024; }

using WfrmRegisterRecord = std::array<std::uint32_t, 16>;
inline constexpr int WfrmStatusWord = 1;
inline constexpr std::uint32_t WfrmDrawnFlag = 0x8000;  // set by a draw; cleared to arm the next one

// ---- Frame capture and backlight

inline constexpr std::string_view FramebufferDevice = "/dev/fb0";
inline constexpr std::uint32_t CaptureFrameRequest = 0x40084715;

// Where the driver puts the composed picture, as RGB565.
struct FbCaptureRequest {
    void* buffer;
    std::uint32_t length;
};

inline constexpr std::uint32_t BacklightRequest = 0x40044902;  // of the panel device; a 32-bit level, 0..255

}  // namespace platform::display
