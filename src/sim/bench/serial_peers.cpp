/*
 * Plays the far end of a serial port. Bytes written to the device gather into lines, the peer that
 * is plugged in answers a finished line, and its replies wait in a queue for a later read.
 * Commands also act on the other models: the generator connects a source to the front end, the
 * calibrator moves the meter chip's leads, and the meter samples the CAL output, a supply output
 * or a shape. The device calls and the bench command take one mutex, and the private helpers count
 * on it being held. Until the port has the frame that speaks() wants, lines are counted but not
 * answered.
 */
#include "sim/bench/serial_peers.h"

#include <termios.h>

#include <cmath>
#include <deque>
#include <mutex>
#include <random>
#include <string>

#include "base/text.h"
#include "platform/board/devices.h"
#include "sim/bench/meter_chip.h"
#include "sim/bench/supply.h"
#include "sim/capture/sources.h"

namespace sim {
namespace {

// The silent meter is attached and counts lines like the other peers, but speaks() leaves it out,
// so a driver sees a port that takes its writes and never replies.
enum class Peer { None, Meter, Generator, SilentMeter, Calibrator };

constexpr double MeterResolution = 1e-6;  // volts
constexpr double MeterNoise = 0.3e-6;     // volts rms
constexpr double WideRange = 5, NarrowRange = 0.5;

// What the generator puts out.
struct Output {
    // Held in the form that the query replies with: SIN, SQU or RAMP. FunctionName() maps each
    // setting to one of the three, and feed() translates them to the names of the sources.
    std::string function = "SIN";
    double frequency = 1e3;
    double amplitude = 1;  // volts peak to peak
    bool on = false;
};

// One object stands for whichever peer is plugged in. The states of all the peers lie side by side
// in it, and peer_ alone decides which of them answers a line.
class SerialPeers : public platform::Device {
public:
    SerialPeers(Board& board, CaptureFpga& fpga, PowerSupply& supply, MeterChip& meter, MeterLeads leads)
        : board_(board), fpga_(fpga), supply_(supply), meter_(meter), leads_(std::move(leads)) {
        // Attached from the start, to match peer_, which begins as Meter. plug() keeps the
        // pairing, attached exactly while peer_ is not None, and relies on it to know when to
        // attach again.
        board.attach(platform::BenchSerialDevice, *this);
        board.addCommand("serial", [this](Arguments words) { return plug(words); });
    }

    // Keeps the termios structure as it was given and hands the same bytes back. The size is
    // checked before either copy, so a buffer of another size gets -1 and neither memcpy can run
    // past it.
    int request(std::uint32_t code, std::span<std::uint8_t> argument) override {
        const std::scoped_lock lock(lock_);
        if (argument.size() != sizeof(termios)) return -1;
        if (code == platform::SerialGetRequest) {
            std::memcpy(argument.data(), &settings_, sizeof settings_);
            return 0;
        }
        if (code != platform::SerialSetRequest) return -1;
        std::memcpy(&settings_, argument.data(), sizeof settings_);
        return 0;
    }

    // A flush drops both directions: the half-received line and the replies not yet read. The
    // peer's own settings, such as its range or output, stay.
    int command(std::uint32_t code, std::uint32_t) override {
        if (code != platform::SerialFlushCommand) return -1;
        const std::scoped_lock lock(lock_);
        received_.clear();
        replies_.clear();
        return 0;
    }

    long write(std::span<const std::uint8_t> bytes, std::uint32_t) override {
        const std::scoped_lock lock(lock_);
        for (const std::uint8_t byte : bytes) {
            // Only a newline ends a line. It counts even when the peer does not answer, so the
            // `serial` report can show that bytes arrived at a wrong baud rate or at a silent
            // meter.
            if (byte == '\n') {
                ++lines_;
                if (speaks()) answer(Trim(received_));
                // Cleared whether or not the line was answered, so that the next line does not
                // start with the remains of this one.
                received_.clear();
            } else if (byte != '\r' && received_.size() < 200) {
                received_ += static_cast<char>(byte);
            }
        }
        // The whole span is reported as taken, also when bytes past the 200 kept for a line were
        // dropped; a caller that loops on short writes therefore ends.
        return std::ssize(bytes);
    }

    // Hands over what is queued and does not wait: with no reply pending the count is 0, and a
    // reply longer than the buffer is continued by the next read.
    long read(std::span<std::uint8_t> bytes, std::uint32_t) override {
        const std::scoped_lock lock(lock_);
        long count = 0;
        for (; count < std::ssize(bytes) && !replies_.empty(); ++count) {
            bytes[count] = static_cast<std::uint8_t>(replies_.front());
            replies_.pop_front();
        }
        return count;
    }

private:
    // A peer understands only the settings that it is set to itself: 9600 baud, 8 bits, no parity, 1 stop bit.
    bool speaks() const {
        // Only speed, character size, stop bits and parity are compared, so flags such as CREAD or
        // CLOCAL make no difference. The zeroed settings_ at the start do not match, so a driver
        // must set the port before it gets an answer.
        const tcflag_t frame = settings_.c_cflag & (CBAUD | CSIZE | CSTOPB | PARENB);
        return frame == (B9600 | CS8) &&
               (peer_ == Peer::Meter || peer_ == Peer::Generator || peer_ == Peer::Calibrator);
    }

    void reply(std::string_view text) { replies_.insert(replies_.end(), text.begin(), text.end()); }

    void answer(std::string_view line) {
        // A line may hold several commands parted by semicolons. They run in order, so a query
        // sees the settings made before it in the same line, and the replies queue in that order
        // too.
        for (const std::string_view command : Split(line, ';')) {
            if (peer_ == Peer::Meter)
                answerAsMeter(Trim(command));
            else if (peer_ == Peer::Calibrator)
                answerAsCalibrator(Trim(command));
            else
                answerAsGenerator(Trim(command));
        }
    }

    void answerAsMeter(std::string_view command) {
        const std::string upper = ToUpper(command);
        // The T703 knows its commands only as whole strings, compared in upper case; another
        // spelling or another number gets no reply and changes nothing.
        if (model_ != "T703") return answerAsNewMeter(upper);
        if (upper == "*IDN?")
            reply("ZML,T703,MTR0001,1.02\n");
        else if (upper == ":CALC:LIM:STAT 1")
            limits_ = true;
        else if (upper == ":CALC:LIM:STAT?")
            reply(limits_ ? "1\n" : "0\n");
        else if (upper == ":CONF:VOLT:DC 2")
            range_ = WideRange;
        else if (upper == ":CONF:VOLT:DC 0.4")
            range_ = NarrowRange;
        else if (upper == ":CONF:RANG?")
            reply(range_ == WideRange ? "5.000000\n" : ".5000000\n");
        else if (upper == ":VAL?" || upper == ":VAL1?")
            reply(reading());
    }

    // The later models: the family and model as one word, a detector rate, and DC and AC ranges by their size.
    void answerAsNewMeter(const std::string& upper) {
        const auto blank = upper.find(' ');
        const std::string keyword = upper.substr(0, blank);
        // A missing or unreadable argument becomes 0, which the value > 0 test below refuses.
        // range_ thus stays positive, as the logarithm for the numbered form needs.
        const double value =
            blank == upper.npos ? 0 : ParseReal(Trim(std::string_view(upper).substr(blank))).value_or(0);
        const bool numberedRanges = model_ == "T735";
        if (keyword == "*IDN?") return reply("ZML" + model_ + ",MTR0002,2.10\n");
        if (keyword == ":SENS:DET:RATE" && blank != upper.npos) rate_ = Trim(std::string_view(upper).substr(blank));
        if (keyword == ":SENS:DET:RATE?") return reply(rate_ == "S" ? "SLOW\n" : rate_ == "M" ? "MID\n" : "FAST\n");
        if ((keyword == ":CONF:VOLT:DC" || keyword == ":CONF:VOLT:AC") && value > 0) {
            alternating_ = keyword == ":CONF:VOLT:AC";
            range_ = value;
        }
        // With a range of 10 V the T735 replies lround(log10(10)) + 2 = 3, while the other later
        // models reply with the size itself, 10.
        if ((keyword == ":CONF:RANG?" && !numberedRanges) || (keyword == "CONF:STAT:RANG?" && numberedRanges)) {
            // The ranges count from 0.1 V, so that of 1 V is 2 in the numbered form.
            const int number = static_cast<int>(std::lround(std::log10(range_))) + 2;
            return reply(numberedRanges ? Format("%d\n", number) : Format("%g\n", range_));
        }
        if (keyword == ":VAL?") return reply(leadsReading());
    }

    // What the leads touch, as a DC mean or an AC RMS; beyond a fifth over the range, an overload.
    std::string leadsReading() {
        constexpr double OverRange = 1.2;
        double volts = 0;
        if (leadsPoint_ == "PWR1" || leadsPoint_ == "PWR2") {
            // The supply takes its own lock inside this call while lock_ is held. Code in the
            // supply that called back into this class would turn that order round and could
            // deadlock.
            volts = alternating_ ? 0 : SupplyOutputVolts(supply_, leadsPoint_ == "PWR1" ? 0 : 1);
        } else {
            // An empty leads_ function, or a point that it has no shape for, such as CAL, falls
            // through to the CAL output.
            const std::optional<Shape> shape = leads_ ? leads_(leadsPoint_) : std::nullopt;
            volts = shape ? (alternating_ ? AcRms(*shape) : Mean(*shape)) : fpga_.calOutputVolts();
        }
        volts += std::normal_distribution(0.0, MeterNoise)(random_);
        // The limit is tested after the noise is added and before rounding. On a range of 1 V a
        // reading of 1.19 V is still shown, and one of 1.21 V gives the overload text with its
        // sign.
        if (std::abs(volts) > range_ * OverRange) return volts > 0 ? "+ -OL- \n" : "- -OL- \n";
        return Format("%+.6f\n", std::round(volts / MeterResolution) * MeterResolution);
    }

    // The knots are joined by straight lines, so the trapezoids give the exact area. Knots of 0, 2
    // and 0 V at 0, 1 and 2 s have an area of 1 + 1 = 2, which over a period of 2 s is a mean of 1
    // V.
    static double Mean(const Shape& shape) {
        double area = 0;
        for (std::size_t i = 1; i < shape.knots.size(); ++i) {
            area +=
                (shape.knots[i - 1].volts + shape.knots[i].volts) / 2 * (shape.knots[i].time - shape.knots[i - 1].time);
        }
        return area / shape.period();
    }

    // RMS about the mean, so a DC offset does not count. For a straight line from a to b the mean
    // square is (a*a + a*b + b*b) / 3: from -1 to 1 V that is 1/3, and the RMS is 0.577 V.
    // Averaging the squares of the knots alone would give 1.
    static double AcRms(const Shape& shape) {
        const double mean = Mean(shape);
        double square = 0;
        for (std::size_t i = 1; i < shape.knots.size(); ++i) {
            const double a = shape.knots[i - 1].volts - mean, b = shape.knots[i].volts - mean;
            square += (a * a + a * b + b * b) / 3 * (shape.knots[i].time - shape.knots[i - 1].time);
        }
        return std::sqrt(square / shape.period());
    }

    // The T703's reading: the CAL output whatever the leads are set to, with the overload at the
    // range itself and not a fifth above it. On the 0.5 V range 0.55 V is already an overload.
    std::string reading() {
        const double volts = fpga_.calOutputVolts() + std::normal_distribution(0.0, MeterNoise)(random_);
        if (std::abs(volts) > range_) return volts > 0 ? "+ -OL- \n" : "- -OL- \n";
        return Format("%+.6f\n", std::round(volts / MeterResolution) * MeterResolution);
    }

    // Volts, amperes or ohms at a frequency, on the socket that its cable is in.
    void answerAsCalibrator(std::string_view command) {
        const std::string upper = ToUpper(command);
        if (upper == "*IDN?") return reply("KALIBR 5500X,CAL0001,1.0\n");
        if (upper == "*OPC?") return reply("1\n");
        if (upper == "OPER") {
            operating_ = true;
            return drive();
        }
        if (upper == "STBY") {
            operating_ = false;
            return drive();
        }
        if (!upper.starts_with("OUT ")) return;  // REMOTE, LOCAL, *CLS
        std::string amount = upper.substr(4);
        // Cuts the suffix off only when it matches, so a failed try leaves the amount whole for
        // the next one.
        const auto take = [&](std::string_view suffix) {
            if (!amount.ends_with(suffix)) return false;
            amount.resize(amount.size() - suffix.size());
            return true;
        };
        double scale = 1;
        if (take("KHZ") || take("HZ")) {
            // Asked of the full command, because take() has already cut the unit from the amount.
            // A frequency alone drives the leads again with the level set before; 0 HZ goes back
            // to DC.
            const bool kilo = upper.ends_with("KHZ");
            if (const auto f = ParseReal(amount)) frequency_ = *f * (kilo ? 1e3 : 1);
            return drive();
        }
        char unit = 0;
        // The longer suffixes must be tried first: "100MV" also ends in V, and would leave "100M"
        // as the number. As it is, MV leaves "100" with a scale of 1e-3, which makes 0.1 V. In
        // upper case M is mega before OHM and milli before V and A.
        if (take("MOHM"))
            unit = 'R', scale = 1e6;
        else if (take("KOHM"))
            unit = 'R', scale = 1e3;
        else if (take("OHM"))
            unit = 'R';
        else if (take("MV"))
            unit = 'V', scale = 1e-3;
        else if (take("V"))
            unit = 'V';
        else if (take("MA"))
            unit = 'A', scale = 1e-3;
        else if (take("A"))
            unit = 'A';
        const auto value = ParseReal(amount);
        // Without a known unit and a readable number the earlier output stays as it was, since
        // unit_ and calibratorOutput_ are set only after this test.
        if (!unit || !value) return;
        unit_ = unit;
        calibratorOutput_ = *value * scale;
        drive();
    }

    // Works out the meter's input anew from the whole state, so each change of output, frequency
    // or operating state ends here. In standby the values are kept and the leads are open until
    // OPER.
    void drive() {
        if (!operating_) return OpenMeterLeads(meter_);
        const bool ac = frequency_ > 0;
        std::string_view quantity;
        // A unit that does not fit the cable's socket, such as volts with the cable in mA, leaves
        // the quantity empty and the leads open. Resistance ignores the frequency.
        if (unit_ == 'R' && cable_ == "V") quantity = "ohm";
        if (unit_ == 'V' && cable_ == "V") quantity = ac ? "acv" : "dcv";
        if (unit_ == 'A' && cable_ == "mA") quantity = ac ? "acma" : "dcma";
        if (unit_ == 'A' && cable_ == "A") quantity = ac ? "aca" : "dca";
        if (quantity.empty()) return OpenMeterLeads(meter_);
        // The value is in volts, amperes or ohms also for the mA quantities: "OUT 20MA" arrives as
        // dcma with 0.02.
        ConnectMeter(meter_, quantity, calibratorOutput_);
    }

    void answerAsGenerator(std::string_view command) {
        const auto blank = command.find(' ');
        const std::string keyword = ToUpper(command.substr(0, blank));
        // The value keeps the case it was sent in, unlike the keyword, so the comparisons of words
        // below ignore case.
        const std::string_view value = blank == command.npos ? "" : Trim(command.substr(blank + 1));
        if (keyword == "*IDN?") return reply("Tolva,Tolva-C8,GEN0001,2.1\n");
        if (keyword == "OUTP?") return reply(output_.on ? "1\n" : "0\n");
        if (keyword == "SOUR1:FUNC?" || keyword == "FUNC:WAV?") return reply(output_.function + "\n");
        if (keyword == "SOUR1:FREQ?" || keyword == "FREQ?") return reply(Format("%g\n", output_.frequency));
        if (keyword == "SOUR1:AMP?" || keyword == "AMPL:VOLT?") return reply(Format("%.1f\n", output_.amplitude));
        // Two dialects share this chain, SOUR1:... and the shorter keywords. `number` is declared
        // inside a condition but stays in scope for the branches after it. An unknown keyword or
        // an unreadable number returns before feed().
        if (keyword == "OUTP")
            output_.on = EqualsIgnoringCase(value, "ON") || value == "1";
        else if (keyword == "SOUR1:FUNC" || keyword == "FUNC:WAV")
            output_.function = FunctionName(value);
        else if (const auto number = ParseReal(value); number && (keyword == "SOUR1:FREQ" || keyword == "FREQ"))
            output_.frequency = *number;
        else if (number && (keyword == "SOUR1:AMP" || keyword == "AMPL:VOLT"))
            output_.amplitude = *number;
        else
            return;
        feed();
    }

    // A number or a word, and anything not recognised is a sine, so the function held is one that
    // feed() can name.
    static std::string FunctionName(std::string_view value) {
        if (value == "2" || EqualsIgnoringCase(value, "RAMP")) return "RAMP";
        if (value == "3" || EqualsIgnoringCase(value, "SQU")) return "SQU";
        return "SIN";
    }

    // The generator's one output is teed to EXT and CH1.
    void feed() {
        const char* shape = output_.function == "RAMP" ? "triangle" : output_.function == "SQU" ? "square" : "sine";
        const std::string frequency = Format("freq=%g", output_.frequency);
        // An output that is off stays connected with an amplitude of 0, so the inputs see a flat
        // line and not whatever was there before.
        const std::string amplitude = Format("vpp=%g", output_.on ? output_.amplitude : 0.0);
        const std::string_view words[] = {shape, frequency, amplitude};
        auto parsed = ParseSource(words);
        // Settings that do not make a source leave the front end with the one it has.
        if (!std::holds_alternative<Source>(parsed)) return;
        const Source source = std::get<Source>(parsed);
        fpga_.changeFrontEnd([&](FrontEnd& frontEnd) {
            // Both inputs change within one changeFrontEnd call and get the same source, as a tee
            // would give them.
            frontEnd.connect(ExtInput, source);
            frontEnd.connect(0, source);
        });
    }

    Reply plug(Arguments words) {
        const std::scoped_lock lock(lock_);
        if (words.empty()) return Ok(Format("%s %d %.6f", Name(peer_), lines_, fpga_.calOutputVolts()));
        static constexpr std::pair<std::string_view, Peer> Peers[] = {{"none", Peer::None},
                                                                      {"meter", Peer::Meter},
                                                                      {"generator", Peer::Generator},
                                                                      {"silent", Peer::SilentMeter},
                                                                      {"calibrator", Peer::Calibrator}};
        // A meter plugged again keeps its model unless it is named; "ZMLT715" names the model T715.
        std::string model = peer_ == Peer::Meter ? model_ : "T703", leads = "CAL";
        // The options are parsed into locals and checked before the peer's name is looked up. They
        // are accepted for any peer, and leads go back to CAL unless they are named again.
        for (const std::string_view word : words.subspan(1)) {
            if (word.starts_with("model="))
                model = ToUpper(word.substr(6));
            else if (word.starts_with("leads="))
                leads = ToUpper(word.substr(6));
            else if (word == "cable=V" || word == "cable=mA" || word == "cable=A")
                cable_ = std::string(word.substr(6));
            else
                return Error(
                    "a meter takes model=T703|T715|T735|T795 and leads=CAL|GEN1|GEN2|PWR1|PWR2, "
                    "a calibrator cable=V|mA|A, not " +
                    std::string(word));
        }
        if (model.starts_with("ZML")) model.erase(0, 3);
        if (model != "T703" && model != "T715" && model != "T735" && model != "T795") {
            return Error("the meter models are T703 T715 T735 T795");
        }
        if (leads != "CAL" && leads != "GEN1" && leads != "GEN2" && leads != "PWR1" && leads != "PWR2")
            return Error("the meter's leads are on CAL GEN1 GEN2 PWR1 PWR2");
        for (const auto& [name, peer] : Peers) {
            if (words[0] != name) continue;
            model_ = model;
            leadsPoint_ = leads;
            rate_ = "F";
            alternating_ = false;
            // Only a change from None attaches. Swapping one peer for another keeps the device
            // where it is, and the driver's port settings with it.
            if (peer == Peer::None)
                board_.detach(platform::BenchSerialDevice);
            else if (peer_ == Peer::None)
                board_.attach(platform::BenchSerialDevice, *this);
            peer_ = peer;
            lines_ = 0;
            // A newly plugged generator starts from its defaults with the output off. The front
            // end is not touched until its first setting reaches feed().
            output_ = {};
            return Ok();
        }
        return Error("the serial peers are none meter generator silent calibrator");
    }

    static const char* Name(Peer peer) {
        switch (peer) {
        case Peer::None: return "none";
        case Peer::Meter: return "meter";
        case Peer::Generator: return "generator";
        case Peer::SilentMeter: return "silent";
        case Peer::Calibrator: return "calibrator";
        }
        return "";
    }

    Board& board_;
    CaptureFpga& fpga_;
    PowerSupply& supply_;
    MeterChip& meter_;
    MeterLeads leads_;
    std::mutex lock_;  // for what follows
    Peer peer_ = Peer::Meter;
    termios settings_{};
    std::string received_;
    std::deque<char> replies_;
    int lines_ = 0;  // lines received since it was plugged in
    // Only stored and reported back; readings do not depend on it.
    bool limits_ = false;
    double range_ = WideRange;
    std::string model_ = "T703";
    std::string leadsPoint_ = "CAL";
    std::string rate_ = "F";
    bool alternating_ = false;
    std::string cable_ = "V";  // the calibrator's cable: the meter's V, mA or A socket
    char unit_ = 'V';          // of the calibrator's output: V, A or R (ohm)
    double calibratorOutput_ = 0, frequency_ = 0;
    // Starts in standby, so OUT alone puts nothing on the meter.
    bool operating_ = false;
    Output output_;
    // A fixed seed, so that a run with the same sequence of readings gets the same noise.
    std::mt19937 random_{7};
};

}  // namespace

// The device keeps references to the board, FPGA, supply and meter chip, so these must live as
// long as it does. Without a `leads` function the meter still reads the CAL and supply points.
void AttachSerialPeers(Board& board, CaptureFpga& fpga, PowerSupply& supply, MeterChip& meter, MeterLeads leads) {
    board.add<SerialPeers>(board, fpga, supply, meter, std::move(leads));
}

}  // namespace sim
