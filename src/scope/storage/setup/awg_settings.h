// The settings of the function generator's two outputs.
// Frequencies are in Hz, times in seconds, phases in degrees, and duty, symmetry and depth in percent.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#pragma pack(push, 4)
// What the editor of arbitrary waveforms remembers. Points count from 1.
struct AwgEditorSettings {
    std::uint32_t linePoint = 1;
    float lineLevel = 0;  // V
    std::uint32_t lineLength = 1;
    std::array<std::uint8_t, 8> reserved1{};
    std::array<std::uint32_t, 2> diagonalPoints{1, 1};
    std::array<float, 2> diagonalLevels{};  // V
    std::array<std::uint8_t, 8> reserved2{};
    std::uint32_t copyStart = 1;
    std::uint32_t copyLength = 1;
    std::uint32_t pasteTo = 1;
    std::array<std::uint8_t, 8> reserved3{};
    std::uint32_t clearStart = 1;
    std::uint32_t clearLength = 1;
    std::array<std::uint8_t, 8> reserved4{};
    std::uint32_t protectStart = 0;
    std::uint32_t protectLength = 1;
    std::array<std::uint8_t, 8> reserved5{};
    std::uint8_t method = 0;
    std::uint8_t scaleTenths = 9;
    std::uint8_t coarse = 0;
    std::uint8_t reserved6 = 0;
    std::uint32_t editPoint = 1;
    std::uint32_t pointCount = 1024;
    float editLevel = 0;  // V
    std::array<std::uint8_t, 8> reserved7{};
    std::uint32_t newPointCount = 1024;
    std::uint8_t newShape = 0;
    std::array<std::uint8_t, 11> reserved8{};
    std::uint8_t loadFromFile = 0;
    std::uint8_t loadSource = 0;
    std::uint8_t loadSourceListPosition = 0;
    std::uint8_t loadSlot = 0;
    std::array<std::uint8_t, 8> reserved9{};
    std::uint8_t saveToFile = 0;
    std::uint8_t saveSlot = 0;
    std::array<std::uint8_t, 26> reserved10{};
};

struct AwgModulationSettings {
    std::uint8_t on = 0;
    std::uint8_t type = 0;  // AM, FM, FSK, PM, sum
    std::uint16_t reserved1 = 0;
    std::uint8_t amShape = 0;
    std::uint8_t amNoiseRate = 8;
    std::uint16_t reserved2 = 0;
    float amDepth = 100;
    double amFrequency = 100;
    float amPhase = 0;
    float amDuty = 50;
    float amSymmetry = 50;
    std::array<std::uint8_t, 8> reserved3{};
    std::uint8_t fmShape = 0;
    std::uint8_t fmNoiseRate = 8;
    std::uint16_t reserved4 = 0;
    double fmFrequency = 100;
    double fmDeviation = 100;
    float fmPhase = 0;
    float fmDuty = 50;
    float fmSymmetry = 50;
    std::array<std::uint8_t, 12> reserved5{};
    double fskHopFrequency = 100;
    double fskRate = 10;
    std::uint8_t pmShape = 0;
    std::array<std::uint8_t, 3> reserved6{};
    float pmDeviation = 180;
    double pmFrequency = 100;
    std::uint8_t sumShape = 0;
    std::array<std::uint8_t, 3> reserved7{};
    float sumAmplitude = 50;
    double sumFrequency = 100;
};

struct AwgSweepSettings {
    std::uint8_t on = 0;
    std::uint8_t logarithmic = 0;
    std::uint8_t source = 0;  // immediate, external, manual
    std::uint8_t markerOn = 0;
    double start = 100;
    double stop = 1000;
    double time = 1;
    double span = 900;
    double centre = 550;
    double markerFrequency = 550;
    std::uint32_t reserved = 0;
};

struct AwgBurstSettings {
    std::uint8_t on = 0;
    std::uint8_t gated = 0;
    std::uint8_t infinite = 0;
    std::uint8_t reserved1 = 0;
    std::uint8_t trigger = 1;  // manual, internal, external
    std::uint8_t gatePositive = 1;
    std::array<std::uint8_t, 6> reserved2{};
    float phase = 0;
    double period = double{0.01f};
    double cycles = 1;
    double delay = 0;
    std::uint32_t reserved3 = 0;
};

// A "user" value is the one typed in, kept while a preset is chosen.
struct AwgChannelSettings {
    // Only output 1's record uses these three.
    std::uint8_t setupOutput = 0;
    std::uint8_t stateDisplayOn = 0;
    std::uint8_t presetAlone = 0;  // the instrument's default setup leaves the generator as it is
    std::uint8_t reserved1 = 0;

    std::uint8_t on = 0;
    std::uint8_t highImpedance = 1;
    std::uint8_t waveform = 1;
    std::uint8_t outputNumber = 1;
    double frequency = 100'000;
    float amplitude = 0.5f;  // Vpp
    float offset = 0;        // V
    float duty = 0.2f;
    double pulseWidth = double{5e-5f};
    float symmetry = 50;
    double userFrequency = 100'000;
    std::uint8_t frequencyPreset = 0;
    std::uint8_t frequencyDefaultPreset = 0;
    std::uint8_t arbFilterOn = 1;
    std::array<std::uint8_t, 9> reserved2{};
    float phase = 0;
    std::uint8_t rateMode = 0;
    std::array<std::uint8_t, 3> reserved3{};
    std::uint32_t arbStartPoint = 0;
    std::uint32_t arbPointCount = 200;
    double arbFrequency = 1000;
    double userArbFrequency = 1000;
    double sampleRate = 200'000;
    double userSampleRate = 200'000;
    std::uint8_t arbFrequencyPreset = 0;
    std::uint8_t sampleRatePreset = 0;
    std::uint8_t arbFrequencyDefaultPreset = 0;
    std::uint8_t sampleRateDefaultPreset = 0;
    AwgEditorSettings editor{};
    AwgModulationSettings modulation{};
    AwgSweepSettings sweep{};
    AwgBurstSettings burst{};
};

struct AwgCouplingSettings {
    std::uint32_t reserved1 = 0;
    double frequencyOffset = 0;
    double frequencyRatio = 1;
    std::uint8_t frequencyCoupling = 0;  // off, offset, ratio
    std::uint8_t amplitudeUncoupled = 1;
    std::uint8_t tracking = 0;  // off, on, inverted
    std::array<std::uint8_t, 5> reserved2{};
    std::array<std::uint8_t, 4> arbSlotSaved{};
    std::array<std::uint8_t, 40> reserved3{};
};

struct AwgSettingsRecord {
    std::array<AwgChannelSettings, 2> outputs{{{}, {.waveform = 2, .outputNumber = 2}}};
    AwgCouplingSettings coupling;
};

// One output of the built-in generator, which remembers its parameters for each of its three waveforms.
#pragma pack(pop)
static_assert(sizeof(AwgChannelSettings) == 520 && offsetof(AwgChannelSettings, editor) == 112);
static_assert(offsetof(AwgChannelSettings, modulation) == 288 && offsetof(AwgChannelSettings, sweep) == 420);
static_assert(offsetof(AwgChannelSettings, burst) == 476 && sizeof(AwgSettingsRecord) == 1112);

inline AwgSettingsRecord AwgSettingsBlock;
inline const AwgSettingsRecord AwgDefaultSettings{};

// The choices of the record's fields.
inline constexpr int AwgOutputCount = 2;

enum class AwgWaveform : std::uint8_t {
    Arbitrary = 0,
    Sine = 1,
    Square = 2,
    Pulse = 3,
    Ramp = 4,
    Dc = 5,
    Noise = 6,
    Sinc = 7,
    Gaussian = 8,
    Lorentz = 9,
    ExpRise = 10,
    ExpFall = 11,
    Haversine = 12,
    Cardiac = 13,
};
inline constexpr int AwgWaveformCount = 14;
enum class AwgModType : std::uint8_t { Am = 0, Fm = 1, Fsk = 2, Pm = 3, Sum = 4 };
inline constexpr int AwgModTypeCount = 5;
// The shapes that modulate; LogSweep is the driver's own, for a logarithmic sweep.
enum class AwgModShape : std::uint8_t { Sine = 0, Square = 1, Pulse = 2, Ramp = 3, Noise = 4, LogSweep = 10 };
inline constexpr int AwgModShapeCount = 5;
inline constexpr int AwgNoiseRateCount = 9;
