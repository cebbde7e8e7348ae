/*
 * Simulates the multimeter's converter chip behind its bus bridge. A store to the bridge's control
 * register starts a transfer that reads or writes the chip's registers; a written image, once
 * committed, selects a row of Setups, and a read of a result converts what the leads touch at that
 * moment. The signal and fault commands change the leads and the errors, which the next such read
 * shows. One mutex guards this state; it is taken at the entry points, so the private helpers that
 * use the state expect it held.
 */
#include "sim/bench/meter_chip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>

#include "base/text.h"
#include "platform/board/meter.h"
#include "sim/capture/register_file.h"

namespace sim {
namespace {

using namespace platform::meter;
using Image = std::array<std::uint8_t, ImageBytes>;

// What the chip converts: the measuring path that an image selects.
enum class Path { DcVolts, AcVolts, DcCurrent, AcCurrent, Ohms, Diode, Continuity };

// A row is found by its whole image, so one differing byte means no setup, and the results then
// read 0. The name serves only the report.
struct Setup {
    const char* name;
    Path path;
    double unit;   // of the quantity (V, A, ohm) that gives FullCounts counts
    bool lowPath;  // of the V socket: the image expects the select line set
    Image bytes;
};

// Counts of the main and filtered results for one unit of the setup, and of the RMS value. A 5,000-count meter
// reads 4.8 of its range's unit in 2,880,000 and 480,000 counts.
constexpr double CountsPerUnit = 600'000;
constexpr double RmsCountsPerUnit = 100'000;
// The V socket's high path divides by this before the converter; the select line bypasses it.
constexpr double PathDivider = 100;
// The current sockets: the mA socket's shunts serve 10 mA and 100 mA units, the A socket's one unit is 1 A.
constexpr double AmpSocketUnit = 1;
// The ohm and diode functions drive the leads with this current, open at this voltage.
constexpr double DiodeTestCurrent = 1e-3;
constexpr double OpenVolts = 2.8;
// So large that even on the 1e7 ohm unit open leads make 6e10 counts, far past 24 bits, which
// Code24 clips to the largest code.
constexpr double OpenOhms = 1e12;
constexpr double BusySeconds = 0.5e-3;

// clang-format off
const Setup Setups[] = {
    {"ACmV1", Path::AcVolts, 10e-3, true,  {0x52,0xDD,0x07,0x03,0x00,0x13,0x80,0x25,0x11,0xF8,0x00,0x00,0x00,0x80,0x00,0x91,0x80,0xC7,0x3A,0x28}},
    {"ACmV2", Path::AcVolts, 100e-3, true, {0x92,0xDD,0x07,0x03,0x52,0x10,0x80,0x25,0x11,0xF8,0x00,0x00,0x00,0x80,0x00,0x91,0x80,0xC7,0x3A,0x28}},
    {"ACV1", Path::AcVolts, 1, false,      {0xF2,0xDD,0x04,0x03,0x52,0x10,0x80,0x25,0x31,0xF8,0x00,0xD0,0x00,0x82,0x88,0xA0,0xB0,0xC7,0x38,0x20}},
    {"ACV2", Path::AcVolts, 10, false,     {0xF2,0xDD,0x04,0x03,0x52,0x10,0x80,0x25,0x31,0xF8,0x00,0x0D,0x00,0x82,0x28,0xA0,0xB0,0xC7,0x38,0x20}},
    {"ACV3", Path::AcVolts, 100, false,    {0xF2,0xDD,0x04,0x03,0x52,0x10,0x80,0x25,0x31,0xF8,0x90,0x00,0x00,0x82,0x28,0xA0,0x80,0xC7,0x38,0x20}},
    {"ACV4", Path::AcVolts, 100, false,    {0xF2,0xDD,0x04,0x03,0x52,0x10,0x80,0x25,0x31,0xF8,0x09,0x00,0x00,0x82,0x28,0xA0,0x80,0xC7,0x38,0x20}},
    {"ACmA1", Path::AcCurrent, 10e-3, false, {0x52,0xDD,0x07,0x03,0x00,0x13,0x80,0x25,0x11,0xF8,0x00,0x00,0x00,0x00,0x00,0x90,0x80,0xC7,0x3D,0x28}},
    {"ACmA2", Path::AcCurrent, 100e-3, false, {0x92,0xDD,0x07,0x03,0x52,0x10,0x80,0x25,0x11,0xF8,0x00,0x00,0x00,0x00,0x00,0x90,0x80,0xC7,0x3D,0x28}},
    {"DIODE", Path::Diode, 1, true,        {0xC0,0xCF,0x16,0x8B,0x8D,0x10,0x00,0x55,0x31,0x00,0x08,0x00,0x00,0x00,0x00,0x86,0x80,0xE2,0x33,0xA0}},
    {"DCmV1", Path::DcVolts, 10e-3, true,  {0x00,0x00,0x16,0x8B,0x35,0x11,0x00,0x55,0x31,0x00,0x00,0x00,0x00,0x80,0x00,0x91,0x80,0xC7,0x3C,0x60}},
    {"DCmV2", Path::DcVolts, 100e-3, true, {0xC0,0x00,0x16,0x8B,0x85,0x11,0x00,0x55,0x31,0x00,0x00,0x00,0x00,0x80,0x00,0x91,0x80,0xC7,0x33,0x28}},
    {"DCV1", Path::DcVolts, 1, false,      {0x60,0x00,0x14,0x8B,0x01,0x11,0x00,0x55,0x31,0x00,0x00,0x90,0x00,0x82,0x20,0xA0,0x80,0xC7,0x33,0x20}},
    {"DCV2", Path::DcVolts, 10, false,     {0x60,0x00,0x14,0x8B,0x01,0x11,0x00,0x55,0x31,0x00,0x00,0x09,0x00,0x82,0x20,0xA0,0x80,0xC7,0x33,0x20}},
    {"DCV3", Path::DcVolts, 100, false,    {0x60,0x00,0x14,0x8B,0x01,0x11,0x00,0x55,0x31,0x00,0x90,0x00,0x00,0x82,0x20,0xA0,0x80,0xC7,0x33,0x20}},
    {"DCV4", Path::DcVolts, 100, false,    {0x60,0x00,0x14,0x8B,0x01,0x11,0x00,0x55,0x31,0x00,0x09,0x00,0x00,0x82,0x20,0xA0,0x80,0xC7,0x33,0x20}},
    {"DCmA1", Path::DcCurrent, 10e-3, false, {0x00,0x00,0x16,0x8B,0x35,0x11,0x00,0x55,0x31,0x00,0x00,0x00,0x00,0x00,0x00,0x80,0x80,0xC7,0x3D,0xA0}},
    {"DCmA2", Path::DcCurrent, 100e-3, false, {0x00,0x00,0x16,0x8B,0x95,0x11,0x00,0x55,0x31,0x00,0x00,0x00,0x00,0x00,0x00,0x80,0x80,0xC7,0x33,0x20}},
    {"BEEP", Path::Continuity, 10, true,   {0x74,0xCF,0x11,0x83,0x35,0x10,0x00,0x55,0x00,0x00,0x0A,0x00,0x00,0x00,0x00,0x86,0x80,0xC2,0x3C,0xA0}},
    {"OHM0", Path::Ohms, 10, true,         {0xC0,0xCF,0x13,0x83,0x35,0x01,0x00,0x55,0x00,0x00,0x00,0x40,0x06,0x00,0x44,0x94,0x80,0xD2,0x3C,0xA0}},
    {"OHM1", Path::Ohms, 10, true,         {0xC0,0xCF,0x13,0x83,0x35,0x01,0x00,0x55,0x00,0x00,0x06,0x00,0x04,0x00,0x00,0x94,0x80,0xD2,0x3C,0xA8}},
    {"OHM2", Path::Ohms, 100, true,        {0xC0,0xCF,0x13,0x83,0x35,0x00,0x00,0x55,0x00,0x00,0x06,0x00,0x04,0x00,0x00,0x94,0x80,0xD2,0x3C,0xA8}},
    {"OHM3", Path::Ohms, 1e3, true,        {0xC0,0xCF,0x13,0x83,0x85,0x00,0x00,0x55,0x00,0x00,0x60,0x00,0x04,0x00,0x00,0x94,0x80,0xD3,0x33,0x28}},
    {"OHM4", Path::Ohms, 1e4, true,        {0xC0,0xCF,0x13,0x83,0x85,0x00,0x00,0x55,0x00,0x00,0x00,0x06,0x04,0x00,0x00,0x94,0x80,0xD3,0x33,0x28}},
    {"OHM5", Path::Ohms, 1e5, true,        {0xC0,0xCF,0x13,0x93,0x85,0x00,0x00,0x55,0x55,0x00,0x00,0x08,0x80,0x00,0x00,0x86,0x80,0xD1,0x33,0x28}},
    {"OHM6", Path::Ohms, 1e6, true,        {0xC0,0xCF,0x13,0x93,0x85,0x00,0x00,0x55,0x55,0x00,0x00,0x80,0x80,0x00,0x00,0x86,0x80,0xD1,0x3C,0xA8}},
    {"OHM7", Path::Ohms, 1e7, true,        {0xC0,0xCF,0x13,0x93,0x85,0x00,0x00,0x55,0x55,0x00,0x00,0x00,0x80,0x00,0x00,0x86,0x80,0xD1,0x3C,0xA8}},
    {"OHM9", Path::Ohms, 100, true,        {0x70,0xCF,0x17,0x83,0x85,0x00,0x00,0x55,0x01,0x00,0x00,0x40,0x00,0x00,0x46,0xB4,0x80,0xD3,0x33,0xA8}},
};
// clang-format on

enum class Socket { Volts, Milliamps, Amps };
enum class Touch { Voltage, Resistance, Diode };

// What the leads touch: one socket has them, the others are open.
struct Leads {
    Socket socket = Socket::Volts;
    Touch touch = Touch::Voltage;
    double dc = 0, ac = 0;  // V or A; ac is the RMS value
    double ohms = OpenOhms;
    double diodeVolts = OpenVolts;
};

struct Quantity {
    std::string_view name;
    Socket socket;
    Touch touch;
    bool ac;
    double scale;  // to V, A or ohm
};
// The scale is 1 for dcmv and dcma too, so their values are in volts and amperes: 5 mV is dcmv
// value=0.005. Only tc is scaled, from millivolts.
constexpr Quantity Quantities[] = {
    {"dcv", Socket::Volts, Touch::Voltage, false, 1},      {"acv", Socket::Volts, Touch::Voltage, true, 1},
    {"dcmv", Socket::Volts, Touch::Voltage, false, 1},     {"acmv", Socket::Volts, Touch::Voltage, true, 1},
    {"dcma", Socket::Milliamps, Touch::Voltage, false, 1}, {"acma", Socket::Milliamps, Touch::Voltage, true, 1},
    {"dca", Socket::Amps, Touch::Voltage, false, 1},       {"aca", Socket::Amps, Touch::Voltage, true, 1},
    {"ohm", Socket::Volts, Touch::Resistance, false, 1},   {"diode", Socket::Volts, Touch::Diode, false, 1},
    {"tc", Socket::Volts, Touch::Voltage, false, 1e-3},
};

// Clips before masking, so an overload reads as the largest code of its sign and does not wrap to
// a small one. The mask makes the two's complement: -1 becomes CodeSpan - 1.
std::uint32_t Code24(double counts) {
    const double clipped = std::clamp(std::round(counts), -double(LargestCode), double(LargestCode));
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(clipped) & (CodeSpan - 1));
}

}  // namespace

class MeterChip : public AddressRange {
public:
    MeterChip(Board& board, CaptureFpga& fpga, std::function<double()> clock) : fpga_(fpga), clock_(std::move(clock)) {
        // All members are initialized before this body runs, so the chip can take accesses as soon
        // as it is attached.
        board.attach(platform::PeriphRegs.base + BridgeControl.offset, BridgeWords * 4, *this);
        // The command names signal and fault are not the meter's alone: this picks the lines whose
        // first word is DMM, and the handlers get the words after it.
        const auto isMeter = [](Arguments words) { return !words.empty() && EqualsIgnoringCase(words[0], "DMM"); };
        board.addCommandFor("signal", isMeter, [this](Arguments words) { return connect(words.subspan(1)); });
        board.addCommandFor("fault", isMeter, [this](Arguments words) { return injectFault(words.subspan(1)); });
        board.addCommand("dmm", [this](Arguments) { return report(); });
        board.addCommand("option", [this](Arguments words) { return fit(words); });
    }

    std::uint32_t load(std::uint32_t offset, int width) override {
        const std::scoped_lock lock(lock_);
        if (offset == BridgeStatus.offset - BridgeControl.offset) return busy() ? StatusBusy : 0;
        return words_.load(offset, width);
    }

    void store(std::uint32_t offset, int width, std::uint32_t value) override {
        const std::scoped_lock lock(lock_);
        // Kept whatever the offset, so command, length and data must be stored before the control
        // word that starts the transfer.
        words_.store(offset, width, value);
        if (offset != 0) return;
        // Beeper and select follow each store to the control word, even while busy. A go during
        // that time is dropped, not queued; with the stuck fault set, no transfer starts at all.
        beeper_ = value & ControlBeeper;
        select_ = value & ControlSelect;
        if (value & ControlGo && !busy()) transfer();
    }

private:
    std::uint32_t word(platform::Register<std::uint32_t> reg) const {
        return words_.load(reg.offset - BridgeControl.offset, 4);
    }
    void setWord(platform::Register<std::uint32_t> reg, std::uint32_t value) {
        words_.store(reg.offset - BridgeControl.offset, 4, value);
    }

    // The clock counts seconds and is called with lock_ held, so it must not call back into the
    // chip.
    bool busy() const { return stuck_ || clock_() < busyUntil_; }

    void transfer() {
        // Set before the checks, so a transfer with a bad length or range also reads as busy for
        // 0.5 ms, though it moves nothing. A valid one takes effect at once.
        busyUntil_ = clock_() + BusySeconds;
        const std::uint32_t command = word(BridgeCommand);
        const int length = static_cast<int>(word(BridgeLength));
        const std::uint32_t first = command >> 1;
        // A length word too big for int turns negative and fails the first test. The last test
        // keeps the transfer inside the 64 registers: 5 bytes from register 60 would end at 65.
        if (length < 1 || length > LongestTransfer || first + length > registers_.size()) return;
        if (command & CommandRead) return read(first, length);
        // The two words give 40 bits, lowest byte to the first register: 0x44332211 with 0x55 in
        // the high word is written in the order 11, 22, 33, 44, 55.
        const std::uint64_t data = word(BridgeWriteData) | std::uint64_t{word(BridgeWriteHigh) & 0xFF} << 32;
        for (int i = 0; i < length; ++i) registers_[first + i] = static_cast<std::uint8_t>(data >> (8 * i));
        // Comes after the copy, as commit reads its word back from registers_. A write that starts
        // elsewhere and merely crosses CommitRegister selects nothing.
        if (first == CommitRegister && length == CommitBytes) commit();
        if (first == RestartRegister && registers_[RestartRegister] == RestartCode) setup_ = nullptr;
    }

    void read(std::uint32_t first, int length) {
        // Conversion happens only when a read starts at a result's first register. One that starts
        // further in gets bytes of the last conversion, so a result fetched in pieces stays
        // consistent.
        if (first == MainResult || first == FilteredResult) convert(first == FilteredResult);
        if (first == RmsAccumulator) convertRms();
        std::uint64_t value = 0;
        for (int i = 0; i < length; ++i) value |= std::uint64_t{registers_[first + i]} << (8 * i);
        setWord(BridgeReadData, static_cast<std::uint32_t>(value));
        setWord(BridgeReadHigh, static_cast<std::uint32_t>(value >> 32));
    }

    void commit() {
        // Two bytes, low byte first. With any other word the old setup stays; with the right word
        // and an unknown image there is none.
        if ((registers_[CommitRegister] | registers_[CommitRegister + 1] << 8) != CommitWord) return;
        Image image;
        std::copy_n(registers_.begin() + ImageRegister, ImageBytes, image.begin());
        const auto found = std::ranges::find(Setups, image, &Setup::bytes);
        setup_ = found == std::end(Setups) ? nullptr : &*found;
    }

    // What the converter sees of the V socket: the select line bypasses the divider that the high path has.
    double pathGain() const {
        const bool low = select_;
        // The unit already suits the right path, so only a mismatch changes the reading. DCmV1
        // expects the line set: 5 mV is then 0.5 unit or 300,000 counts, but with the line clear
        // only 3,000.
        if (low == setup_->lowPath) return 1;
        return low ? PathDivider : 1 / PathDivider;
    }

    // In units of the setup, with the bench's error on it.
    double dcInput() const {
        const Leads& in = leads_;
        const Setup& s = *setup_;
        // Gain, then offset, both before the division by the unit. On DCV2 with the line clear, 2
        // V with gain 1.1 and offset 0.2 become 2.4 V, 0.24 unit, 144,000 counts.
        const auto faulty = [&](double value) { return value * gain_ + offset_; };
        switch (s.path) {
        // AC setups share this branch: their main result is the DC part of the input, while the AC
        // part shows in the RMS register alone.
        case Path::DcVolts:
        case Path::AcVolts:
            if (in.socket != Socket::Volts || in.touch != Touch::Voltage) return 0;
            return faulty(in.dc) * pathGain() / s.unit;
        case Path::DcCurrent:
        case Path::AcCurrent: return in.socket == Socket::Volts ? 0 : faulty(in.dc) / currentUnit();
        case Path::Ohms:
        case Path::Continuity: return faulty(resistance()) / s.unit;
        case Path::Diode: return faulty(diodeVolts()) / s.unit;
        }
        return 0;
    }

    double acInput() const {
        const Leads& in = leads_;
        // Takes no offset: a constant error adds nothing to the AC part.
        const auto faulty = [&](double value) { return value * gain_; };
        if (setup_->path == Path::AcVolts && in.socket == Socket::Volts && in.touch == Touch::Voltage)
            return faulty(in.ac) * pathGain() / setup_->unit;
        if (setup_->path == Path::AcCurrent && in.socket != Socket::Volts) return faulty(in.ac) / currentUnit();
        return 0;
    }

    // On the A socket the setup's unit does not count: 2 A under DCmA1 is 2 units, 1,200,000
    // counts, while on the mA socket 10 mA is already one unit.
    double currentUnit() const { return leads_.socket == Socket::Amps ? AmpSocketUnit : setup_->unit; }

    double resistance() const {
        if (leads_.socket != Socket::Volts) return OpenOhms;
        if (leads_.touch == Touch::Resistance) return leads_.ohms;
        // A voltage source looks like a short to the ohm functions, and a diode like open leads,
        // whatever their values.
        return leads_.touch == Touch::Diode ? OpenOhms : 0;
    }

    double diodeVolts() const {
        if (leads_.socket != Socket::Volts) return OpenVolts;
        if (leads_.touch == Touch::Diode) return leads_.diodeVolts;
        // The test current through the resistance makes the voltage: 1,000 ohm gives 1 V, and from
        // 2,800 ohm up the open voltage caps it. A voltage source is passed on without a cap.
        if (leads_.touch == Touch::Resistance) return std::min(leads_.ohms * DiodeTestCurrent, OpenVolts);
        return leads_.dc;
    }

    void storeCode(std::uint8_t reg, std::uint64_t code, int bytes) {
        for (int i = 0; i < bytes; ++i) registers_[reg + i] = static_cast<std::uint8_t>(code >> (8 * i));
    }

    void convert(bool filtered) {
        const std::uint8_t reg = filtered ? FilteredResult : MainResult;
        // Both results use the same formula and scale; no filtering takes place, so they differ
        // only when the input changes between the reads.
        storeCode(reg, setup_ ? Code24(dcInput() * CountsPerUnit) : 0, ResultBytes);
    }

    void convertRms() {
        const double rms = setup_ ? std::abs(acInput()) * RmsCountsPerUnit : 0;
        // The register holds the square, so its reader takes the root: 1 V on ACV1 with the line
        // clear is 100,000 counts, stored as 1e10, which needs more than 32 bits. The cap comes
        // before the conversion to an integer.
        const double square = std::min(std::round(rms * rms), static_cast<double>(LargestRms));
        storeCode(RmsAccumulator, static_cast<std::uint64_t>(square), RmsBytes);
    }

public:
    // A source on the meter's socket, as `signal DMM` names it: false for an unknown quantity or value.
    bool apply(std::string_view name, double value) {
        const auto quantity =
            std::ranges::find_if(Quantities, [&](const Quantity& q) { return EqualsIgnoringCase(q.name, name); });
        if (quantity == std::end(Quantities) || !std::isfinite(value)) return false;
        // Starts from the defaults, so a new source replaces the whole old one: acv after dcv
        // leaves no DC part.
        Leads leads{.socket = quantity->socket, .touch = quantity->touch};
        const double amount = value * quantity->scale;
        if (quantity->touch == Touch::Resistance) {
            if (amount < 0) return false;
            leads.ohms = amount;
        } else if (quantity->touch == Touch::Diode) {
            leads.diodeVolts = amount;
        } else if (quantity->ac) {
            leads.ac = std::abs(amount);
        } else {
            leads.dc = amount;
        }
        const std::scoped_lock lock(lock_);
        leads_ = leads;
        return true;
    }

    // Nothing on the leads.
    void open() {
        const std::scoped_lock lock(lock_);
        // A resistance of OpenOhms reads 0 on volts and amperes, 2.8 V on the diode function and
        // overload on ohms. A plain Leads{} would be a 0 V source, which reads 0 ohm.
        leads_ = Leads{.touch = Touch::Resistance};
    }

private:
    Reply connect(Arguments words) {
        if (words.empty()) return Error("the meter's quantities are dcv acv dcmv acmv dcma acma dca aca ohm diode tc");
        const auto quantity =
            std::ranges::find_if(Quantities, [&](const Quantity& q) { return EqualsIgnoringCase(q.name, words[0]); });
        if (quantity == std::end(Quantities))
            return Error("the meter's quantities are dcv acv dcmv acmv dcma acma dca aca ohm diode tc");
        std::optional<double> value;
        for (const std::string_view word : words.subspan(1)) {
            const auto parts = Split(word, '=');
            if (parts.size() == 2 && parts[0] == "value") value = ParseReal(parts[1]);
            if (!value || !std::isfinite(*value))
                return Error("the meter's input is value=X, not " + std::string(word));
        }
        if (!value) return Error("the meter's input needs value=X");
        if (!apply(words[0], *value)) return Error("a resistance is not negative");
        return Ok();
    }

    Reply injectFault(Arguments words) {
        // Each call sets all three faults anew: gain=2 alone also clears offset and stuck, and no
        // words at all clear everything. Nothing is stored until every word has passed, so an
        // error keeps the old faults.
        double gain = 1, offset = 0;
        bool stuck = false;
        for (const std::string_view word : words) {
            const auto parts = Split(word, '=');
            const auto value = parts.size() == 2 ? ParseReal(parts[1]) : std::nullopt;
            if (value && parts[0] == "gain" && *value >= 0.01 && *value <= 100)
                gain = *value;
            else if (value && parts[0] == "offset" && std::abs(*value) <= 1000)
                offset = *value;
            else if (value && parts[0] == "stuck")
                stuck = *value != 0;
            else
                return Error("a meter fault is gain=0.01..100, offset=-1000..1000 or stuck=0|1, not " +
                             std::string(word));
        }
        const std::scoped_lock lock(lock_);
        gain_ = gain;
        offset_ = offset;
        stuck_ = stuck;
        return Ok();
    }

    Reply report() {
        const std::scoped_lock lock(lock_);
        return Ok(Format("setup=%s beeper=%s select=%s", setup_ ? setup_->name : "none", beeper_ ? "on" : "off",
                         select_ ? "on" : "off"));
    }

    // The straps are read at power-on, so this belongs in a script.
    Reply fit(Arguments words) {
        using platform::periph::Option;
        if (words.size() != 2) return Error("option multimeter|supply fitted|absent");
        const Option option = words[0] == "multimeter" ? Option::Multimeter : Option::PowerSupply;
        if ((words[0] != "multimeter" && words[0] != "supply") || (words[1] != "fitted" && words[1] != "absent"))
            return Error("option multimeter|supply fitted|absent");
        // The FPGA takes offsets from its own base, so the strap's offset in the peripheral block
        // is shifted by the distance between the two bases.
        const std::uint32_t strapOffset =
            platform::PeriphRegs.base - platform::FpgaRegs.base + platform::periph::OptionStraps.offset;
        // A strap bit is 0 where the option is fitted. Loading the word first keeps the other
        // option's bit.
        std::uint32_t straps = fpga_.load(strapOffset, 4);
        if (words[1] == "fitted")
            straps &= ~static_cast<std::uint32_t>(option);
        else
            straps |= static_cast<std::uint32_t>(option);
        fpga_.store(strapOffset, 4, straps);
        return Ok();
    }

    CaptureFpga& fpga_;
    std::function<double()> clock_;
    std::mutex lock_;  // for what follows
    RegisterFile words_{BridgeWords * 4};
    std::array<std::uint8_t, 64> registers_{};
    // Points into Setups, or null while no known image is committed. pathGain, dcInput and acInput
    // dereference it unchecked, so convert and convertRms test it first.
    const Setup* setup_ = nullptr;
    Leads leads_;
    double gain_ = 1, offset_ = 0;
    bool stuck_ = false, beeper_ = false, select_ = false;
    double busyUntil_ = 0;
};

MeterChip& AttachMeterChip(Board& board, CaptureFpga& fpga, std::function<double()> clock) {
    return board.add<MeterChip>(board, fpga, std::move(clock));
}

// Takes the same path as the signal command, without its text. On false the old source stays
// connected.
bool ConnectMeter(MeterChip& chip, std::string_view quantity, double value) { return chip.apply(quantity, value); }

void OpenMeterLeads(MeterChip& chip) { chip.open(); }

}  // namespace sim
