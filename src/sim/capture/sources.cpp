/*
 * Turns the words that describe a bench signal into a Source: a periodic shape in volts and a
 * noise level. ParseSource gathers the key=value words in a Settings through ApplyKey, then picks
 * a maker by the shape's name. The makers draw between -0.5 V and 0.5 V, and Generate scales,
 * offsets and shifts what they return. PlayFile goes its own way, since its samples are volts
 * already. DefaultSource, ProbeCompShape and MainsShape use the same makers with settings of their
 * own, which do not pass the range checks of ApplyKey.
 */
#include "sim/capture/sources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>

#include "base/text.h"
#include "sim/capture/video.h"

namespace sim {
namespace {

// A key that the chosen shape has no use for is accepted without effect, such as duty for a sine.
// A rate of 0 means that none was given.
struct Settings {
    double freq = 1000;
    double vpp = 1;
    double offset = 0;
    double phase = 0;
    double duty = 0;     // 0: that of the shape
    double rise = 2e-9;  // from 10 % to 90 %
    double overshoot = 0;
    double noise = 0;
    double rate = 0;
    std::string path;
    const VideoStandard* standard = &VideoStandards[0];
    bool positiveSync = false;
};

struct NumberKey {
    std::string_view name;
    double Settings::*value;
    double least;
    double most;
};

// Both limits are allowed values. They keep freq and rate, which are divisors, above 0, and duty
// short of 0 and 100, so that neither part of a pulse vanishes.
constexpr std::array NumberKeys{
    NumberKey{"freq", &Settings::freq, 1e-4, 1e10},       NumberKey{"vpp", &Settings::vpp, 0, 1e4},
    NumberKey{"offset", &Settings::offset, -1e4, 1e4},    NumberKey{"phase", &Settings::phase, -3600, 3600},
    NumberKey{"duty", &Settings::duty, 1e-7, 100 - 1e-7}, NumberKey{"rise", &Settings::rise, 0, 1e4},
    NumberKey{"overshoot", &Settings::overshoot, 0, 100}, NumberKey{"noise", &Settings::noise, 0, 1e4},
    NumberKey{"rate", &Settings::rate, 1e-3, 1e11},
};

// Returns what is wrong with the word, if anything.
std::optional<std::string> ApplyKey(std::string_view word, Settings& settings) {
    // The first equals sign splits the word, so the value may hold more of them: path=a=b gives
    // the path a=b.
    const std::size_t equals = word.find('=');
    if (equals == word.npos) return "expected key=value, not " + std::string(word);
    const std::string key(word.substr(0, equals));
    const std::string_view value = word.substr(equals + 1);

    if (const auto number = std::ranges::find(NumberKeys, key, &NumberKey::name); number != NumberKeys.end()) {
        const auto parsed = ParseReal(value);
        if (!parsed || *parsed < number->least || *parsed > number->most) {
            return Format("%s takes a number from %.9g to %.9g", key.c_str(), number->least, number->most);
        }
        settings.*number->value = *parsed;
    } else if (key == "path") {
        settings.path = value;
    } else if (key == "standard") {
        const auto standard = std::ranges::find(VideoStandards, value, &VideoStandard::name);
        if (standard == VideoStandards.end()) return "standard is one of ntsc pal 480p 576p 720p 1080i 1080p";
        settings.standard = &*standard;
    } else if (key == "sync") {
        if (value != "positive" && value != "negative") return "sync is positive or negative";
        settings.positiveSync = value == "positive";
    } else {
        return "unknown key " + key;
    }
    return std::nullopt;
}

// ---- Shapes, from -0.5 V to 0.5 V. Each rises through its middle at time 0.

Shape Flat(const Settings&) { return ConstantShape(0); }

Shape Sine(const Settings& settings) {
    constexpr int Pieces = 2048;  // the chords stray by one part in a million
    Shape shape;
    for (int i = 0; i <= Pieces; ++i) {
        const double turn = static_cast<double>(i) / Pieces;
        // The sine of a whole turn is not exactly 0 in floating point, and the last knot must
        // repeat the voltage of the first.
        shape.knots.push_back({turn / settings.freq, i == Pieces ? 0 : std::sin(2 * std::numbers::pi * turn) / 2});
    }
    return shape;
}

double DutyOf(const Settings& settings, double usualPercent) {
    return (settings.duty > 0 ? settings.duty : usualPercent) / 100;
}

// Drawn from its trough, so the origin goes back by half the rise: at 1 kHz and 50 % the rise
// lasts 0.5 ms and the origin is -0.25 ms. A duty near 100 makes a sawtooth.
Shape Triangle(const Settings& settings) {
    const double period = 1 / settings.freq, rising = period * DutyOf(settings, 50);
    return {{{0, -0.5}, {rising, 0.5}, {period, -0.5}}, -rising / 2};
}

// An edge from the last knot's voltage, and its ringing. `room` is the time until the next edge begins.
void AddEdge(Shape& shape, double start, double edge, double room, double volts, double overshoot) {
    // The old level is held up to `start`. For the first edge of a train this repeats the knot at
    // time 0, which makes a piece of no length.
    const double from = shape.knots.back().volts;
    shape.knots.push_back({start, from});
    if (overshoot == 0) return shape.knots.push_back({start + edge, volts});

    // The edge runs on to its peak, and each swing after it is a third of the one before.
    constexpr int Swings = 3;
    const double peak = edge * (1 + overshoot);
    // A swing lasts as long as the edge, or a fortieth of the room if that is longer, but four
    // must fit between the peak and the next edge. Three are drawn, so the level is flat for at
    // least one more. After a 2.5 ns edge, a room of 500 us gives swings of 12.5 us.
    const double swingTime = std::min(std::max(edge, room / 40), (room - peak) / (Swings + 1));
    // Signed, so a falling edge first rings below its target. A 1 V rise with 9 % overshoot goes
    // 0.09 V over, 0.03 V under and 0.01 V over before it settles.
    double excess = (volts - from) * overshoot;
    for (int swing = 0; swing < Swings; ++swing, excess /= -3) {
        shape.knots.push_back({start + peak + swing * swingTime, volts + excess});
    }
    shape.knots.push_back({start + peak + Swings * swingTime, volts});
}

// One pulse for each of `tops`.
Shape PulseTrain(const Settings& settings, double usualDuty, std::initializer_list<double> tops) {
    constexpr double MeasuredShare = 0.8;  // of an edge, between 10 % and 90 %
    constexpr double FastestEdge = 1e-11;
    const double period = 1 / settings.freq, high = period * DutyOf(settings, usualDuty), low = period - high;
    const double overshoot = settings.overshoot / 100;
    // A 2 ns rise makes a straight edge of 2.5 ns. The lower bound keeps a rise of 0 from becoming
    // a vertical step. The upper one keeps the edge with its overshoot within 99 % of the shorter
    // part of the period, so that the knots stay in order of time.
    const double edge =
        std::min(std::max(settings.rise / MeasuredShare, FastestEdge), 0.99 * std::min(high, low) / (1 + overshoot));

    Shape shape{{{0, -0.5}}, -edge / 2};
    double start = 0;
    // The shape repeats after 1/freq times the number of tops: a runt train at 1 kHz lasts 4 ms,
    // with three full pulses and one of half height.
    for (const double top : tops) {
        AddEdge(shape, start, edge, high, top, overshoot);
        AddEdge(shape, start + high, edge, low, -0.5, overshoot);
        start += period;
    }
    shape.knots.push_back({start, -0.5});
    return shape;
}

Shape Square(const Settings& settings) { return PulseTrain(settings, 50, {0.5}); }
Shape Pulse(const Settings& settings) { return PulseTrain(settings, 10, {0.5}); }
Shape Runt(const Settings& settings) { return PulseTrain(settings, 50, {0.5, 0.5, 0.5, 0}); }

Shape Video(const Settings& settings) {
    Shape shape = VideoFrame(*settings.standard);
    // The pattern spans -0.5 V to 0.5 V, so turning it over leaves vpp and offset with the same
    // meaning.
    if (settings.positiveSync) {
        for (Knot& knot : shape.knots) knot.volts = -knot.volts;
    }
    return shape;
}

struct Generator {
    std::string_view name;
    Shape (*make)(const Settings&);
};

constexpr std::array Generators{
    Generator{"dc", Flat},     Generator{"sine", Sine}, Generator{"square", Square}, Generator{"triangle", Triangle},
    Generator{"pulse", Pulse}, Generator{"runt", Runt}, Generator{"video", Video},
};

Source SourceOf(Shape shape, double noise = 0) { return {std::make_shared<const Shape>(std::move(shape)), noise}; }

Source Generate(Shape (*make)(const Settings&), const Settings& settings) {
    Shape shape = make(settings);
    // With vpp=2 and offset=1, the range becomes 0 V to 2 V. A flat shape is 0 throughout, so its
    // level is the offset alone.
    for (Knot& knot : shape.knots) knot.volts = knot.volts * settings.vpp + settings.offset;
    // A positive phase makes the period begin earlier: 90 degrees at 1 kHz is 0.25 ms. The degrees
    // are those of freq, so 360 moves a runt train by one of its four pulses.
    shape.origin -= settings.phase / 360 / settings.freq;
    return SourceOf(std::move(shape), settings.noise);
}

// The file is the bench's and not the instrument's, so its path is one of the PC.
std::variant<Source, std::string> PlayFile(const Settings& settings) {
    constexpr std::size_t MostSamples = 1 << 21;
    constexpr float MostVolts = 1e4;
    if (settings.path.empty() || settings.rate == 0) return "file needs path= and rate=";
    std::error_code error;
    const std::size_t size = std::filesystem::file_size(settings.path, error);
    if (error) return "cannot read " + settings.path + ": " + error.message();
    // Checked before memory is taken for the samples. With an empty file the remainder in the loop
    // below would also divide by 0.
    if (size == 0 || size % sizeof(float) != 0 || size / sizeof(float) > MostSamples) {
        return Format("the file must hold 1 to %zu float32 samples", MostSamples);
    }
    std::vector<float> samples(size / sizeof(float));
    std::ifstream file(settings.path, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(size))) {
        return "cannot read " + settings.path;
    }

    Shape shape;
    // Runs one step past the end, to close the period with the first sample again: 1000 samples at
    // a rate of 1e6 make 1001 knots and a period of 1 ms.
    for (std::size_t i = 0; i <= samples.size(); ++i) {
        const float volts = samples[i % samples.size()];
        // Written as a negation so that NaN, which fails the comparison, is refused along with
        // infinities and values that are too large.
        if (!(std::abs(volts) <= MostVolts)) return Format("sample %zu is not a voltage", i);
        shape.knots.push_back({static_cast<double>(i) / settings.rate, volts + settings.offset});
    }
    return SourceOf(std::move(shape), settings.noise);
}

}  // namespace

std::variant<Source, std::string> ParseSource(Arguments words) {
    if (words.empty()) return "which shape?";
    const std::string_view name = words[0];
    Settings settings;
    for (const std::string_view word : words.subspan(1)) {
        // The words take effect in order, so a repeated key keeps its last value. They are checked
        // before the shape's name is, and the first bad one ends the parsing.
        if (const auto problem = ApplyKey(word, settings)) return *problem;
    }

    if (name == "off") return SourceOf(ConstantShape(0), settings.noise);
    if (name == "cal") return Source{nullptr, settings.noise};
    if (name == "probecomp") return Source{nullptr, settings.noise, true};
    if (name == "file") return PlayFile(settings);
    const auto generator = std::ranges::find(Generators, name, &Generator::name);
    if (generator == Generators.end())
        return "the shapes are off dc sine square triangle pulse runt video file cal probecomp uart i2c spi can canfd "
               "lin";
    return Generate(generator->make, settings);
}

// All are harmonics of the first, so they stand still when it triggers.
Source DefaultSource(int channel) {
    switch (channel) {
    case 0: return Generate(Sine, {.freq = 25e3, .vpp = 0.5});
    case 1: return Generate(Square, {.freq = 50e3, .vpp = 0.3, .rise = 200e-9, .overshoot = 8});
    case 2: return Generate(Triangle, {.freq = 25e3, .vpp = 0.4, .phase = 120});
    default: return Generate(Pulse, {.freq = 75e3, .vpp = 0.2, .duty = 20, .rise = 100e-9});
    }
}

// A duty of 0 falls back to the square's usual 50 %. `hertz` must be above 0, as the period is its
// inverse.
std::shared_ptr<const Shape> ProbeCompShape(double hertz, double dutyPercent) {
    constexpr double TerminalVolts = 2;
    return Generate(Square, {.freq = hertz, .vpp = TerminalVolts, .offset = TerminalVolts / 2, .duty = dutyPercent})
        .shape;
}

Shape MainsShape() { return *Generate(Sine, {.freq = 50, .vpp = 2}).shape; }

}  // namespace sim
