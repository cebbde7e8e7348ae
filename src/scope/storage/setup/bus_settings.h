// The settings of the two decoded buses: which protocol each speaks, and its lines and parameters.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr int BusCount = 2;

// A value for B1 and one for B2.
template <typename T>
using PerBus = std::array<T, BusCount>;
using BusBytes = PerBus<std::uint8_t>;
// The index of a bus, 0 for B1 and 1 for B2, into its PerBus fields.
constexpr std::size_t Bus_At(int bus) { return static_cast<std::size_t>(bus); }
// One bus's field between the record in use and a copy of it: `load` takes the copy's value, otherwise the value in
// use goes to the copy; converted to the type of the side it goes to.
template <typename Live, typename Copy>
void Bus_ExchangeField(PerBus<Live>& live, PerBus<Copy>& copy, std::size_t bus, bool load) {
    if (load)
        live[bus] = static_cast<Live>(copy[bus]);
    else
        copy[bus] = static_cast<Copy>(live[bus]);
}

enum class BusType : std::uint8_t { Uart, I2c, Spi, Parallel, Can, Lin, CanFd = 7 };
enum class BusSourceKind : std::uint8_t { Analog, Digital };
enum class BusDisplayFormat : std::uint8_t { Hex, Binary, Ascii };

// The characters that may end a UART packet, by the end-of-packet choice.
inline constexpr std::array<std::uint32_t, 5> UartEndCharacters{0x00, 0x0A, 0x0D, 0x20, 0xFF};
// The character of an end-of-packet choice; a choice past the list takes its last.
constexpr std::uint32_t Bus_UartEndCharacter(std::uint8_t choice) {
    return UartEndCharacters[std::min<std::size_t>(choice, UartEndCharacters.size() - 1)];
}

// A line that a protocol cannot do without.
enum class BusLine : std::uint8_t { Ch1, Ch2, Ch3, Ch4, D0, D1 };
// A line that may be left unassigned. In both kinds the digital channels continue up to D15.
enum class OptionalBusLine : std::uint8_t { Off, Ch1, Ch2, Ch3, Ch4, D0, D1, D2, D3 };

template <typename T>
constexpr PerBus<T> OnBothBuses(T value) {
    return {value, value};
}

#pragma pack(push, 4)
struct BusDecodeRecord {
    struct Protocol {
        BusType type = BusType::Uart;
        std::uint8_t rowCount = 2;
    };
    // Screen rows of the first decode row.
    struct Rows {
        std::int16_t main;
        std::int16_t zoomPane;
    };
    PerBus<Protocol> protocol{};
    PerBus<Rows> rows{{{205, 38}, {405, 88}}};
    BusBytes eventTableOn{};
    BusBytes on{};
    BusBytes savedOn{};  // kept while a view hides the buses
    BusBytes byteViewOn{};
    PerBus<BusSourceKind> sourceKind{};
    std::array<std::uint8_t, 6> reserved{};
};

// In the records below, a list position is the entry of a source in its key's pull-up list, and the threshold line is
// the line whose threshold the menu edits.
struct BusUartRecord {
    PerBus<OptionalBusLine> tx = OnBothBuses(OptionalBusLine::Ch1);
    PerBus<OptionalBusLine> rx = OnBothBuses(OptionalBusLine::Ch2);
    BusBytes thresholdLine{};
    BusBytes inverted{0, 1};
    BusBytes bitRateChoice{1, 1};  // 0 custom
    BusBytes dataBitsCode{1, 1};   // 9 - data bits
    BusBytes parity{};             // none, odd, even
    BusBytes packetView{};
    BusBytes endCharacterChoice{};
    PerBus<BusDisplayFormat> format{};
    BusBytes txListPosition{1, 1};
    BusBytes rxListPosition{2, 2};
    BusBytes thresholdListPosition{};
    BusBytes parityCopy{};
    PerBus<std::int32_t> bitRate{50, 50};
    std::array<std::uint8_t, 4> reserved{};
};

struct BusI2cRecord {
    BusBytes addressExcludesRw{};
    PerBus<BusLine> scl = OnBothBuses(BusLine::Ch1);
    PerBus<BusLine> sda = OnBothBuses(BusLine::Ch2);
    BusBytes thresholdLine{};
    PerBus<BusDisplayFormat> format{};
    BusBytes sclListPosition{};
    BusBytes sdaListPosition{1, 1};
    BusBytes thresholdListPosition{};
    std::array<std::uint8_t, 16> reserved{};
};

struct BusSpiRecord {
    PerBus<BusLine> sclk = OnBothBuses(BusLine::Ch1);
    PerBus<BusLine> ss = OnBothBuses(BusLine::Ch2);
    PerBus<OptionalBusLine> mosi = OnBothBuses(OptionalBusLine::Ch3);
    PerBus<OptionalBusLine> miso = OnBothBuses(OptionalBusLine::Ch4);
    BusBytes thresholdLine{};
    BusBytes risingClock{1, 1};
    BusBytes ssActiveHigh{};
    std::array<std::uint8_t, 4> reserved1{};
    BusBytes lsbFirst{};
    BusBytes wordSizeCode{3, 3};  // bits per word - 1
    PerBus<BusDisplayFormat> format{};
    BusBytes sclkListPosition{};
    BusBytes ssListPosition{1, 1};
    BusBytes mosiListPosition{3, 3};
    BusBytes misoListPosition{4, 4};
    BusBytes thresholdListPosition{};
    std::array<std::uint8_t, 14> reserved2{};
};

struct BusCanRecord {
    PerBus<BusLine> source{};
    BusBytes sourceListPosition{};
    BusBytes probeType{};          // CAN-H, CAN-L, Tx, Rx
    BusBytes samplePoint{50, 50};  // percent of the bit time
    BusBytes bitRateChoice{4, 4};
    PerBus<BusDisplayFormat> format{};
    PerBus<BusLine> thresholdSource = OnBothBuses(BusLine::D0);
    BusBytes reserved{};
    PerBus<std::int32_t> bitRate{125'000, 125'000};
};

struct BusLinRecord {
    PerBus<BusLine> source{};
    BusBytes sourceListPosition{};
    BusBytes samplePoint{50, 50};
    BusBytes inverted{};
    BusBytes notInverted{1, 1};  // the state of the menu's other polarity key
    BusBytes bitRateChoice{4, 4};
    BusBytes standard{};  // v1.x, v2.x, both
    BusBytes idWithParity{};
    PerBus<BusDisplayFormat> format{};
    PerBus<BusLine> thresholdSource = OnBothBuses(BusLine::D0);
    PerBus<std::int32_t> bitRate{9600, 9600};
};

// A BusLine code for each of 16 bits, four unused entries, and the clock.
using ParallelLines = std::array<std::uint8_t, 21>;
inline constexpr ParallelLines ParallelLinesFromCh1{0,  1,  2,  3,  4,  5, 6, 7, 8, 9, 10,
                                                    11, 12, 13, 14, 15, 0, 1, 2, 3, 0};
inline constexpr ParallelLines ParallelLinesFromD0{4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14,
                                                   15, 16, 17, 18, 19, 0, 1,  2,  3,  4};

struct ParallelBusRecord {
    BusBytes selectedSignal{};  // index into the lines
    std::array<std::uint8_t, 4> reserved1{};
    PerBus<BusLine> selectedLine = OnBothBuses(BusLine::D0);
    PerBus<ParallelLines> lines = OnBothBuses(ParallelLinesFromD0);
    PerBus<ParallelLines> lineListPositions = OnBothBuses(ParallelLinesFromCh1);
    BusBytes widthListPosition{7, 7};
    BusBytes width{8, 8};
    PerBus<BusDisplayFormat> format{};
    BusBytes clockPresent{};
    BusBytes clockEdge{3, 3};  // rising, falling, either, no clock
    BusBytes listRow{};
    BusBytes listRowCopy{};
    std::array<std::uint8_t, 14> reserved2{};
};

// Where the event table stands. The selected packet is the top row plus the cursor row.
struct BusEventTableRecord {
    BusBytes previousCursorRow{};
    PerBus<std::int8_t> cursorRow{};
    PerBus<std::int16_t> topRow{};
    PerBus<std::int16_t> rowCount{};
    std::array<std::uint8_t, 8> reserved{};
};
#pragma pack(pop)
static_assert(sizeof(BusDecodeRecord) == 28 && offsetof(BusDecodeRecord, on) == 14);
static_assert(sizeof(BusUartRecord) == 40 && offsetof(BusUartRecord, bitRate) == 28);
static_assert(sizeof(BusI2cRecord) == 32 && sizeof(BusSpiRecord) == 48 && offsetof(BusSpiRecord, lsbFirst) == 18);
static_assert(sizeof(BusCanRecord) == 24 && sizeof(BusLinRecord) == 28);
static_assert(sizeof(ParallelBusRecord) == 120 && sizeof(BusEventTableRecord) == 20);

inline BusDecodeRecord BusDecodeSettings;
inline BusUartRecord BusUartParams;
inline BusI2cRecord BusI2cParams;
inline BusSpiRecord BusSpiParams;
inline BusCanRecord BusCanParams;
inline BusLinRecord BusLinParams;
inline ParallelBusRecord ParallelBusSettings;
inline BusEventTableRecord BusEventTable;

// The copy of the parallel bus that the menus edit. It is not stored.
inline ParallelBusRecord ParallelBusEdit;

inline bool Bus_IsOn(int bus) { return BusDecodeSettings.on[static_cast<std::size_t>(bus)] != 0; }
inline bool Bus_AnyOn() { return Bus_IsOn(0) || Bus_IsOn(1); }

// Entry 0 of each list is the user's own rate.
inline constexpr std::array<std::int32_t, 33> UartBaudRates{
    0,     50,    75,    110,    134,    150,    300,    600,    1200,    1800,    2000,
    2400,  3600,  4800,  7200,   9600,   14400,  15200,  19200,  28800,   31250,   38400,
    56000, 57600, 76800, 115200, 128000, 230400, 460800, 921600, 1382400, 1843200, 2764800};
inline constexpr std::array<std::int32_t, 9> CanBitRates{0,      10000,  20000,  50000,  125000,
                                                         250000, 500000, 800000, 1000000};
inline constexpr std::array<std::int32_t, 7> LinBitRates{0, 1200, 2400, 4800, 9600, 10417, 19200};

inline constexpr int MaxBusPackets = 5000;
