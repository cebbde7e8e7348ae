// What one output of the waveform generator puts out, as a chain of straight pieces: the carrier table over one period,
// or, with modulation, over one period of the modulation. Nothing is stepped at the generator's clock.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/board/generator_registers.h"
#include "sim/capture/shape.h"

namespace sim {

// An output's state as its registers describe it. Rates are in table points a second.
struct GeneratorPlan {
    bool enabled = false;
    bool running = false;
    platform::gen::Mode mode = platform::gen::Mode::Table;
    std::vector<std::uint16_t> carrier;  // the points it plays
    double carrierRate = 0;
    double startPoint = 0;
    std::vector<std::uint16_t> modulation;  // 10-bit values
    double modRate = 0;
    double modStartPoint = 0;
    double noiseModRate = 0;   // Hz; 0 when the modulation is the table
    double deviationRate = 0;  // FM, FSK and sweep
    double amGain = 0;         // of the swing, when the modulation value is full
    double amBias = 0;
    double amplitude = 0;  // volts from the middle code to CodesPerAmplitude away, doubled: a source's Vpp
    double offset = 0;     // volts at the middle code
    Time start = 0;        // when it began to run

    bool operator==(const GeneratorPlan&) const = default;
};

// In volts of the source, that is before any load.
Shape GeneratorShape(const GeneratorPlan& plan);

// The knots of one period of a table of codes: the indexes of the points that are kept, in order, so that the
// straight pieces between them stray from every point by at most `tolerance` codes. The table closes on its first
// point; the index equal to its size stands for that.
std::vector<int> KeptPoints(std::span<const std::uint16_t> table, double tolerance);

}  // namespace sim
