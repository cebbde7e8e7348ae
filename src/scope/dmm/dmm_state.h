// The multimeter's state: what the user selected, what the chip is set up for, and the last reading.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "base/flags.h"
#include "platform/clock.h"

enum class DmmFunction : std::int16_t {
    AcV,
    DcV,
    AcMv,
    DcMv,
    AcMa,
    DcMa,
    AcA,
    DcA,
    Ohm,
    Diode,
    Continuity,
    Temperature,
};
inline constexpr int DmmFunctionCount = 12;
// Without the thermocouple strap the function list stops before temperature.
inline constexpr int DmmFunctionsWithoutTemperature = 11;

enum class Thermocouple : std::int32_t { B, E, J, K, N, R, S, T };
inline constexpr int ThermocoupleCount = 8;

// Bits of DmmState::requests.
enum class DmmRequest : std::uint16_t {
    Paint = 0x01,
    Close = 0x02,
    Switch = 0x08,  // set up the chip for the selected function once the switch delay is over
    Stop = 0x10,
    RepaintCalPage = 0x20,  // the calibration screen is painted at its next refresh: a page's Go Back has left it
};

inline constexpr double FahrenheitPerCelsius = 1.8, FahrenheitAtZero = 32;

// Range 0 is Auto wherever a function has ranges.
inline constexpr int AutoRange = 0;

struct DmmStateRecord {
    // What the user chose; the thread takes it over at the next function switch.
    DmmFunction selectedFunction = DmmFunction::AcV;
    DmmFunction activeFunction = DmmFunction::AcV;
    int calPoint = 0;  // the calibration point of activeFunction
    int selectedRange = AutoRange;
    bool manualRange = false;
    std::atomic<int> autoRange{1};
    std::atomic<int> rangeInForce{1};  // the chip was last set up with
    bool hold = false, minMax = false, fahrenheit = false;
    Thermocouple thermocouple = Thermocouple::B;
    float referenceTemp = 0;                  // degrees Celsius, 0..50, kept in the calibration file
    int tempLowLimit = 0, tempHighLimit = 0;  // table entries below and above 0 degrees Celsius
    float referenceEmf = 0;                   // mV of the thermocouple at referenceTemp

    // Under DmmLock.
    double reading = 0;  // in the function's unit: V, mV, mA, A, ohm, V, ohm, degrees Celsius
    double readingFahrenheit = 0;
    double secondary = 0;  // the DC part of the AC voltage functions
    std::atomic<std::int64_t> rawCount{0};
    double maxValue = 0, minValue = 0;
    float handOffset = 0;

    bool tempAvailable = false;
    // The thread sleeps while `running` is false: whoever sets it notifies it.
    std::atomic<bool> displayOn{false}, running{false}, paused{false}, calScreen{false};
    std::atomic<int> settleCount{0};
    FlagWord<DmmRequest> requests;   // Switch is raised and taken with `paused` under DmmThreadLock
    platform::Duration switchAt{0};  // the switch waits until this instrument time
    platform::Duration refreshAt{0};

    float readingF = 0, readingFahrenheitF = 0;  // copies for the texts
    std::array<char, 50> readingText{}, maxText{}, minText{};
    std::atomic<bool> chipFault{false};  // the bridge stayed busy
};

inline DmmStateRecord DmmState;
// The meter's readings, which the meter's thread writes and the texts, the checks and the data log read.
inline std::mutex DmmLock;
// The meter thread's hand-over of a function switch: the request and the pause it lifts.
inline std::mutex DmmThreadLock;

inline bool Dmm_IsRangedFunction(DmmFunction function) {
    return function <= DmmFunction::DcMa || function == DmmFunction::Ohm;
}

// The alternating and the direct functions of the four quantities: volts, millivolts, milliamperes and amperes.
constexpr bool Dmm_IsAc(DmmFunction f) {
    return f == DmmFunction::AcV || f == DmmFunction::AcMv || f == DmmFunction::AcMa || f == DmmFunction::AcA;
}
constexpr bool Dmm_IsDc(DmmFunction f) {
    return f == DmmFunction::DcV || f == DmmFunction::DcMv || f == DmmFunction::DcMa || f == DmmFunction::DcA;
}
