// Bus decoding on the running program: traffic from the test's own encoders played through `signal ... file`, the
// bus set up through a saved setup, and the decode rows, LISTer:DATa? and the CSV export compared with what was sent.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>

#include "base/text.h"
#include "system/instrument.h"
#include "unit/bus/traffic.h"

namespace {

constexpr double FileRate = 100e6;  // Sa/s of the played file
constexpr double HighVolts = 3.3;
constexpr const char* Disk = "/home/dso/Disk";

// Setup-image offsets of the bus records (pinned by BusSetup.TheBusRecordsLieWhereSetupFilesKeepThem).
constexpr std::size_t DecodeRecord = 3256, UartRecord = 3364, CanRecord = 7580;
constexpr std::size_t BusOn = 14, BusType0 = 0, EventTableOn = 12;
constexpr std::size_t UartTx = 0, UartRx = 2, UartInverted = 6, UartBitRate = 28, UartParity = 12;
constexpr std::size_t CanSource = 0, CanProbe = 4, CanBitRate = 16;
constexpr std::size_t CanSearchRecord = 7680, CanSearchCondition = 0, CanSearchId = 12, CanSearchIdMask = 20;
constexpr std::uint8_t ByIdentifier = 2;
constexpr std::size_t DecodeSourceKind = 20;
constexpr std::uint8_t ParallelType = 3, DigitalKind = 1, UartOnD0 = 5;
constexpr std::size_t ParallelRecord = 5816, ParallelLines = 8;  // B1's bit 0 first
constexpr std::uint8_t LineD0 = 4, LineD1 = 5;

// The track as float32 volts with a rise time, noise and the sender's clock error already in its bit times.
void WriteVolts(const std::string& path, const traffic::Track& track, double seconds, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0, 0.03f);
    const int count = static_cast<int>(seconds * FileRate);
    std::vector<float> volts(static_cast<std::size_t>(count));
    const double rise = 30e-9;
    std::size_t next = 0;
    bool level = track.initial;
    double last = -1;
    for (int i = 0; i < count; ++i) {
        const double t = i / FileRate;
        while (next < track.changes.size() && track.changes[next] <= t) {
            last = track.changes[next++];
            level = !level;
        }
        double fraction = level ? 1 : 0;
        if (t - last < rise) fraction = level ? (t - last) / rise : 1 - (t - last) / rise;
        volts[static_cast<std::size_t>(i)] = static_cast<float>(fraction * HighVolts) + noise(random);
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(volts.data()), static_cast<std::streamsize>(volts.size() * sizeof(float)));
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Saves the setup, edits the bus records in it and recalls it, as a stored setup would bring them.
class SetupEdit {
public:
    explicit SetupEdit(Instrument& scope) : scope_(scope) {
        scope.scpi().set("SAVe:SETUp \"Disk:/bus.SET\"");
        image_ = Contents(scope.path(Disk) + "/bus.SET");
    }
    SetupEdit& byte(std::size_t offset, std::uint8_t value) {
        image_.at(offset) = static_cast<char>(value);
        return *this;
    }
    SetupEdit& word(std::size_t offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            byte(offset + static_cast<std::size_t>(i), static_cast<std::uint8_t>(value >> (8 * i)));
        return *this;
    }
    void recall() {
        std::uint32_t sum = 0;
        for (std::size_t i = 8; i < image_.size(); ++i) sum += static_cast<std::uint8_t>(image_[i]);
        word(0, 0u - sum);
        std::ofstream(scope_.path(Disk) + "/bus.SET", std::ios::binary) << image_;
        scope_.scpi().set("RECAll:SETUp \"Disk:/bus.SET\"");
    }

private:
    Instrument& scope_;
    std::string image_;
};

// The rows of an event list, without the heading line.
std::vector<std::vector<std::string>> Rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (std::size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
            fields.push_back(line.substr(from, comma - from));
        rows.push_back(fields);
    }
    return rows;
}

class BusDecode : public ::testing::Test {
protected:
    void SetUp() override {
        // 1 V a division, and the level, which is also CH1's bus threshold, half way up the swing.
        scope.scpi().set("CHANnel1:SCALe 1;:TRIGger:LEVel 1.6;:TIMebase:SCALe 100E-6");
    }

    // LISTer:DATa? once it lists something. An empty list sends no block, only the error, so *OPC? follows it.
    std::string listing() {
        std::string text;
        Eventually(
            [&] {
                ScpiClient& scpi = scope.scpi();
                scpi.write("LISTer:DATa?;*OPC?");
                const std::string first = scpi.readBytes(1);
                if (first != "#") {
                    scpi.readLine();
                    scpi.query("SYSTem:ERRor?");
                    return false;
                }
                const std::size_t digits = std::stoul(scpi.readBytes(1));
                text = scpi.readBytes(std::stoul(scpi.readBytes(digits)));
                scpi.readLine();  // ";1", the reply of *OPC?
                return true;
            },
            20s);
        return text;
    }

    Instrument scope;
};

// Whether the listed frames are sent values in the order sent, at least `least` of them. The record holds a window of
// the looping traffic, so the first frames may be read from the middle of a frame until an idle gap aligns the
// decoder; at most `settle` of them.
bool InSentOrder(const std::vector<std::string>& listed, const std::vector<std::string>& sent, std::size_t least,
                 std::size_t settle) {
    constexpr std::size_t Run = 4;
    if (listed.size() < std::max(least, Run)) return false;
    for (std::size_t i = 0; i <= settle && i + Run <= listed.size(); ++i) {
        for (std::size_t k = 0; k < sent.size(); ++k) {
            std::size_t at = k, j = i;
            // The traffic loops: after the last frame of the file comes the first.
            for (; j < listed.size() && listed[j] == sent[at]; ++j) at = (at + 1) % sent.size();
            if (j == listed.size()) return true;
        }
    }
    return false;
}

// The values of one column.
std::vector<std::string> Column(const std::string& text, std::size_t column) {
    std::vector<std::string> values;
    for (const auto& row : Rows(text)) values.push_back(row.size() > column ? row[column] : std::string());
    return values;
}

// The frames whose start lies within `window` seconds of the trigger point.
std::vector<std::string> NearTrigger(const std::vector<std::vector<std::string>>& rows, double window) {
    std::vector<std::string> values;
    for (const auto& row : rows) {
        std::string time = row.at(0);
        double scale = 1;
        if (time.ends_with("us"))
            scale = 1e-6, time.resize(time.size() - 2);
        else if (time.ends_with("ms"))
            scale = 1e-3, time.resize(time.size() - 2);
        else if (time.ends_with("ns"))
            scale = 1e-9, time.resize(time.size() - 2);
        else if (time.ends_with("s"))
            time.resize(time.size() - 1);
        if (std::abs(std::stod(time) * scale) < window) values.push_back(row.at(1));
    }
    return values;
}

TEST_F(BusDecode, UartFramesOfRandomBytesAreListedAsSentAndChangesWhileStoppedDecodeAgain) {
    std::mt19937 random(3);
    const double bitRate = 1e6;
    const traffic::UartLine uart{.bitTime = 1 / (bitRate * 1.015), .idleHigh = true};
    traffic::Track line(true);
    line.hold(true, 5e-6);
    std::vector<std::string> sent;
    while (line.now < 1.9e-3) {
        const unsigned byte = random() & 0xFF;
        traffic::UartFrame(line, uart, byte);
        line.hold(true, (random() % 4) * 1e-6);
        sent.push_back(Format("%02X", byte));
    }
    line.hold(true, 2e-3 - line.now);
    WriteVolts(scope.path("/uart.f32"), line, 2e-3, 1);
    scope.sim("signal CH1 file path=" + scope.path("/uart.f32") + " rate=100e6");
    SetupEdit(scope)
        .byte(DecodeRecord + BusType0, 0)
        .byte(DecodeRecord + BusOn, 1)
        .byte(DecodeRecord + EventTableOn, 1)
        .byte(UartRecord + UartTx, 1)
        .byte(UartRecord + UartRx, 0)
        .byte(UartRecord + UartInverted, 1)
        .word(UartRecord + UartBitRate, static_cast<std::uint32_t>(bitRate))
        .recall();
    // Records taken before the settings took effect decode to other bytes; the instrument must come to these.
    std::string text;
    EXPECT_TRUE(Eventually([&] { return InSentOrder(Column(text = listing(), 1), sent, 40, 3); }, 30s)) << text;
    ASSERT_TRUE(text.starts_with("Time,Tx,Rx,Errors,\r\n")) << text.substr(0, 40);
    for (const auto& row : Rows(text)) {
        ASSERT_EQ(row.size(), 4u);
        EXPECT_EQ(row[2], "  ");  // no Rx line
        EXPECT_EQ(row[3], " ") << "error in a clean frame";
    }

    // The event table on the screen, beside its side menu, lists the same frames under the same headings.
    scope.press("b1 bmenu6");
    EXPECT_TRUE(scope.shows("Errors"));
    std::vector<std::string> shown;
    EXPECT_TRUE(Eventually(
        [&] {
            // The cells are drawn padded to their columns' widths.
            for (std::string& drawn : scope.texts()) shown.push_back(drawn.erase(drawn.find_last_not_of(' ') + 1));
            const auto rows = Rows(listing());
            return rows.size() > 2 && std::ranges::count(shown, rows[0][0]) > 0 &&
                   std::ranges::count(shown, rows[1][1]) > 0;
        },
        20s));

    // Stopped, and the time base turned to 10 us a division: the rows draw the frames that now fill the screen.
    scope.scpi().set("STOP");
    scope.texts();
    scope.scpi().set("TIMebase:SCALe 10E-6");
    std::vector<std::string> drawn, centre;
    EXPECT_TRUE(Eventually(
        [&] {
            centre = NearTrigger(Rows(listing()), 30e-6);
            for (std::string& text : scope.texts()) drawn.push_back(std::move(text));
            return !centre.empty() &&
                   std::ranges::all_of(centre, [&](const std::string& v) { return std::ranges::count(drawn, v) > 0; });
        },
        20s));

    // A change of the parity decodes the stopped record again: the frames now carry parity errors.
    scope.sim("signal CH1 off");
    SetupEdit(scope).byte(UartRecord + UartParity, 1).recall();
    EXPECT_TRUE(Eventually([&] { return listing().find("Parity Error") != std::string::npos; }, 20s));
}

// A long record is decoded from its overview, which thins the whole record while the screen shows a part of it: the
// frames are timed from the trigger point, also once the stopped record is panned and its readout moves.
TEST_F(BusDecode, ALongRecordIsTimedFromItsTriggerAlsoWhenPannedWhileStopped) {
    scope.sim("signal CH1 uart rate=115200 bytes=41,42,43,44,45,46 polarity=normal");
    scope.scpi().set("BUS1:TYPe UART;:BUS1:UART:TX:SOURce CH1;:BUS1:UART:RX:SOURce OFF;:BUS1:UART:BITRate 115200");
    scope.scpi().set("BUS1:UART:POLARity INVerted;:BUS1:STATe ON");
    // The record is held on the character 41, which ends at the trigger point.
    scope.scpi().set("TRIGger:TYPe BUS;:TRIGger:BUS:B1:UART:CONDition TXDATA;:TRIGger:BUS:B1:UART:TX:DATa:SIZe 1");
    scope.scpi().set("TRIGger:BUS:B1:UART:TX:DATa:VALue \"01000001\"");
    scope.scpi().set("ACQuire:POINts 10000000;:TIMebase:POSition 200E-6");
    const auto framesAround = [&] {
        const auto rows = Rows(listing());
        const auto near = NearTrigger(rows, 88e-6);
        // The character 41 starts nine and a half bits before the trigger point, 42 right after it; the record holds
        // ten milliseconds of the traffic.
        return rows.size() > 40 && near == std::vector<std::string>{"41", "42"};
    };
    EXPECT_TRUE(Eventually(framesAround, 60s)) << listing();

    scope.scpi().set("STOP");
    scope.texts();
    scope.scpi().set("TIMebase:SCALe 20E-6;:TIMebase:POSition 50E-6");
    EXPECT_TRUE(Eventually(framesAround, 20s)) << listing();
    // The frames under the screen are drawn on their rows.
    std::vector<std::string> drawn;
    EXPECT_TRUE(Eventually(
        [&] {
            for (std::string& text : scope.texts()) drawn.push_back(std::move(text));
            return std::ranges::count(drawn, "42") > 0 && std::ranges::count(drawn, "43") > 0;
        },
        20s));
}

TEST_F(BusDecode, CanFramesAreListedWithTheirIdentifiersAndData) {
    std::mt19937 random(9);
    const double bitRate = 500e3;
    const double bitTime = 1 / (bitRate * 0.995);
    traffic::Track line(false);
    line.hold(false, 30e-6);
    std::vector<std::string> sent;
    while (line.now < 1.7e-3) {
        traffic::CanFrame frame{.id = static_cast<unsigned>(random() & 0x7FF)};
        for (unsigned n = random() % 9; n > 0; --n) frame.data.push_back(random() & 0xFF);
        traffic::CanBits(line, traffic::CanWire(frame), bitTime, true);
        line.hold(false, (3 + random() % 20) * bitTime);
        // The identifier and the data as the list groups them: byte pairs, "  " for none.
        std::string data;
        for (std::size_t k = 0; k < frame.data.size(); ++k)
            data += Format(k % 2 == 0 && k ? " %02X" : "%02X", frame.data[k]);
        sent.push_back(Format("%03X/", frame.id) + (data.empty() ? "  " : data));
    }
    line.hold(false, 2e-3 - line.now);
    WriteVolts(scope.path("/can.f32"), line, 2e-3, 2);
    scope.sim("signal CH1 file path=" + scope.path("/can.f32") + " rate=100e6");
    scope.scpi().set("TIMebase:SCALe 200E-6");  // the whole loop of about ten frames
    SetupEdit(scope)
        .byte(DecodeRecord + BusType0, 4)
        .byte(DecodeRecord + BusOn, 1)
        .byte(CanRecord + CanSource, 0)
        .byte(CanRecord + CanProbe, 0)
        .word(CanRecord + CanBitRate, static_cast<std::uint32_t>(bitRate))
        .recall();
    std::string text;
    const auto frames = [](const std::string& list) {
        std::vector<std::string> values;
        for (const auto& row : Rows(list)) values.push_back(row.size() > 3 ? row[1] + "/" + row[3] : std::string());
        return values;
    };
    EXPECT_TRUE(Eventually([&] { return InSentOrder(frames(text = listing()), sent, 4, 0); }, 30s)) << text;
    ASSERT_TRUE(text.starts_with("Time,Identifier,DLC,Data,CRC,Missing Ack,\r\n")) << text.substr(0, 60);

    // The bus search, on the stopped record, marks exactly the frames of one identifier, and SEARCH:TOTal? counts them.
    // The capture memory may hold a record newer than the one shown at the stop, which the first recall reads back:
    // the identifiers are taken from the record that the search will see.
    scope.scpi().set("STOP");
    SetupEdit(scope).recall();
    std::string held = listing();
    ASSERT_TRUE(Eventually([&] { return std::exchange(held, listing()) == held; }, 20s));
    const std::vector<std::string> ids = Column(held, 1);
    ASSERT_FALSE(ids.empty());
    const std::string wanted = ids[ids.size() / 2];
    const auto matching = std::ranges::count(ids, wanted);
    SetupEdit(scope)
        .byte(CanSearchRecord + CanSearchCondition, ByIdentifier)
        .word(CanSearchRecord + CanSearchId, static_cast<std::uint32_t>(std::stoul(wanted, nullptr, 16)))
        .word(CanSearchRecord + CanSearchIdMask, 0)
        .recall();
    // The remote offers the bus search only with the logic probe plugged in.
    scope.sim("probe insert 16");
    ASSERT_TRUE(Eventually([&] { return scope.sim("probe").starts_with("16 on"); }));
    scope.scpi().set("SEARCH:TRIGger:TYPe BUS;:SEARCH:STATe ON");
    ASSERT_EQ(scope.scpi().query("SEARCH:TRIGger:TYPe?"), "BUS");
    double total = 0;
    EXPECT_TRUE(Eventually(
        [&] { return (total = scope.scpi().number("SEARCH:TOTal?")) == static_cast<double>(matching); }, 20s))
        << total << " of " << wanted << " in " << held << " and now " << listing();
}

// Buses on the logic probe's channels: a UART on D3 played from a file, and the parallel bus over a counter on D0-D7.
class DigitalBusDecode : public BusDecode {
protected:
    void plugProbe() {
        scope.sim("probe insert 16");
        ASSERT_TRUE(Eventually([&] { return scope.sim("probe").starts_with("16 on"); }));
    }
};

TEST_F(DigitalBusDecode, AUartOnADigitalChannelIsListedAsSent) {
    plugProbe();
    std::mt19937 random(11);
    const double bitRate = 500e3;
    const traffic::UartLine uart{.bitTime = 1 / (bitRate * 0.985), .idleHigh = true};
    traffic::Track line(true);
    line.hold(true, 5e-6);
    std::vector<std::string> sent;
    while (line.now < 1.9e-3) {
        const unsigned byte = random() & 0xFF;
        traffic::UartFrame(line, uart, byte);
        line.hold(true, (random() % 6) * 1e-6);
        sent.push_back(Format("%02X", byte));
    }
    line.hold(true, 2e-3 - line.now);
    WriteVolts(scope.path("/uart-d3.f32"), line, 2e-3, 2);
    scope.sim("signal D3 file path=" + scope.path("/uart-d3.f32") + " rate=100e6");
    scope.scpi().set("D3:DISPlay ON");
    constexpr int Channel = 3;
    SetupEdit(scope)
        .byte(DecodeRecord + BusType0, 0)
        .byte(DecodeRecord + BusOn, 1)
        .byte(DecodeRecord + DecodeSourceKind, DigitalKind)
        .byte(UartRecord + UartTx, UartOnD0 + Channel)
        .byte(UartRecord + UartRx, 0)
        .byte(UartRecord + UartInverted, 1)
        .word(UartRecord + UartBitRate, static_cast<std::uint32_t>(bitRate))
        .recall();
    std::string text;
    EXPECT_TRUE(Eventually([&] { return InSentOrder(Column(text = listing(), 1), sent, 40, 3); }, 30s)) << text;
}

// The parallel bus trigger fires on its value: the first value at or after the trigger is the pattern's, record
// after record; a bit that the pattern leaves free takes either value.
TEST_F(DigitalBusDecode, TheParallelTriggerHoldsACounterOnItsValue) {
    plugProbe();
    scope.sim("signal D0-D7 counter freq=1e6");
    scope.scpi().set("D0:DISPlay ON");
    scope.scpi().set("TIMebase:SCALe 2E-6");
    SetupEdit(scope).byte(DecodeRecord + BusType0, ParallelType).byte(DecodeRecord + BusOn, 1).recall();
    scope.scpi().set("TRIGger:TYPe BUS");
    scope.scpi().set("TRIGger:MODe NORMal");
    // The value whose change lies nearest the trigger point.
    const auto atTrigger = [&](std::string& text) {
        std::string nearest;
        double best = 1;
        for (const auto& row : Rows(text = listing())) {
            if (row.size() < 2) continue;
            std::size_t used = 0;
            const double number = std::stod(row[0], &used);
            const std::string unit = row[0].substr(used);
            const double scale = unit == "ns" ? 1e-9 : unit == "us" ? 1e-6 : unit == "ms" ? 1e-3 : 1;
            if (std::abs(number * scale) < best) {
                best = std::abs(number * scale);
                nearest = row[1];
            }
        }
        return nearest;
    };
    std::string text;
    for (const auto& [pattern, values] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"00101010", {"2A"}}, {"1100X111", {"C7", "CF"}}}) {
        scope.scpi().set("TRIGger:BUS:B1:PARallel:VALue \"" + pattern + "\"");
        for (int record = 0; record < 3; ++record) {
            EXPECT_TRUE(Eventually([&] { return std::ranges::count(values, atTrigger(text)) == 1; }, 30s))
                << pattern << "\n"
                << text;
            scope.scpi().query("*OPC?");
        }
    }
}

TEST_F(DigitalBusDecode, TheParallelBusReadsACounterOnD0ToD7) {
    plugProbe();
    scope.sim("signal D0-D7 counter freq=1e6");
    for (int channel = 0; channel < 8; ++channel) scope.scpi().set(Format("D%d:DISPlay ON", channel));
    scope.scpi().set("TIMebase:SCALe 10E-6");
    // The stored parallel bus: bits 0-7 on D0-D7 and no clock, so a value at every count.
    SetupEdit(scope).byte(DecodeRecord + BusType0, ParallelType).byte(DecodeRecord + BusOn, 1).recall();
    std::string text;
    const auto counts = [&] {
        const auto values = Column(text = listing(), 1);
        if (values.size() < 50) return false;
        for (std::size_t k = 1; k < values.size(); ++k) {
            const unsigned before = std::stoul(values[k - 1], nullptr, 16), now = std::stoul(values[k], nullptr, 16);
            if (now != ((before + 1) & 0xFF)) return false;
        }
        return true;
    };
    EXPECT_TRUE(Eventually(counts, 30s)) << text;

    // With every analog channel off the digital records still decode, each new one in its turn.
    scope.scpi().set("CHANnel1:DISPlay OFF");
    const std::string before = Rows(listing()).at(0).at(1);
    EXPECT_TRUE(Eventually([&] { return counts() && Rows(text).at(0).at(1) != before; }, 30s)) << text;

    // By command: four bits, taken at each rise of D0, read every second count.
    scope.scpi().set("BUS1:PARallel:WIDth 4");
    scope.scpi().set("BUS1:PARallel:CLOCK:SOURce D0");
    scope.scpi().set("BUS1:PARallel:CLOCK:EDGe RISe");
    EXPECT_EQ(scope.scpi().query("BUS1:PARallel:WIDth?"), "4");
    const auto odd = [&] {
        const auto values = Column(text = listing(), 1);
        if (values.size() < 20) return false;
        for (std::size_t k = 1; k < values.size(); ++k) {
            const unsigned before = std::stoul(values[k - 1], nullptr, 16), now = std::stoul(values[k], nullptr, 16);
            if (now % 2 != 1 || now != ((before + 2) & 0xF)) return false;
        }
        return true;
    };
    EXPECT_TRUE(Eventually(odd, 30s)) << text;
}

// The probe takes the bit assignment from the parallel bus that a recalled setup decodes: here a setup whose bus reads
// bit 0 from D1 and bit 1 from D0, whatever assignment the probe was left with.
TEST_F(DigitalBusDecode, ARecalledParallelBusGivesTheProbeItsBitAssignment) {
    plugProbe();
    scope.sim("signal D0-D7 counter freq=1e6");
    for (int channel = 0; channel < 8; ++channel) scope.scpi().set(Format("D%d:DISPlay ON", channel));
    scope.scpi().set("TIMebase:SCALe 10E-6");
    SetupEdit(scope)
        .byte(DecodeRecord + BusType0, ParallelType)
        .byte(DecodeRecord + BusOn, 1)
        .byte(ParallelRecord + ParallelLines, LineD1)
        .byte(ParallelRecord + ParallelLines + 1, LineD0)
        .recall();
    ASSERT_EQ(scope.scpi().query("BUS1:PARallel:BIT0:SOURce?"), "D1");
    const auto swapped = [](unsigned value) { return (value & ~3u) | (value & 1) << 1 | (value >> 1 & 1); };
    std::string text;
    const auto countsWithBitsSwapped = [&] {
        const auto values = Column(text = listing(), 1);
        if (values.size() < 50) return false;
        const auto count = [&](const std::string& value) { return swapped(std::stoul(value, nullptr, 16)); };
        for (std::size_t k = 1; k < values.size(); ++k) {
            if (count(values[k]) != ((count(values[k - 1]) + 1) & 0xFF)) return false;
        }
        return true;
    };
    EXPECT_TRUE(Eventually(countsWithBitsSwapped, 30s)) << text;
}

}  // namespace
