// The settings of the voltmeter readout and of the power-supply option.
#pragma once

#include <array>
#include <cstdint>

// The mode is stored as its number, 0 to 4, so a new one can only be added at the end.
enum class DvmMode : std::uint8_t { AcRms, Dc, DcRms, Duty, Frequency };
inline constexpr int DvmModeCount = 5;

#pragma pack(push, 4)
struct DvmSettingsRecord {
    std::uint8_t on = 0;
    std::uint8_t source = 0;  // channel
    DvmMode mode = DvmMode::Dc;
    std::array<std::uint8_t, 13> reserved{};
};

struct PsuSettingsRecord {
    struct Switch {
        std::uint8_t on = 0;
        std::uint8_t reserved = 0;
    };
    struct Voltage {
        // In tenths, so the default 10 reads 1.0 and the upper end 50 reads 5.0.
        std::uint16_t tenths = 10;  // 10..50
        std::uint16_t reserved = 10;
    };
    std::array<Switch, 2> output{};
    std::array<Voltage, 2> voltage{};
    // Only the first four default to 10, the other four to 0.
    std::array<std::uint16_t, 8> reserved{10, 10, 10, 10};
};
#pragma pack(pop)
// 28 is 2 x 2 + 2 x 4 + 8 x 2 bytes.
static_assert(sizeof(DvmSettingsRecord) == 16 && sizeof(PsuSettingsRecord) == 28);

inline DvmSettingsRecord DvmSettings;
inline PsuSettingsRecord PsuSettings;
