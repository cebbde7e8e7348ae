// The settings of the two limit tests: Go/No-Go templates and polygon masks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum class GngAction : std::uint8_t { Stop, StopAndBeep, Continue, ContinueAndBeep };
enum class GngTemplateMode : std::uint8_t { Maximum, Minimum, Auto };

#pragma pack(push, 4)
struct GngSettingsRecord {
    std::uint8_t source = 0;  // channel
    GngAction violationAction = GngAction::Stop;
    std::uint8_t running = 0;
    GngTemplateMode templateMode = GngTemplateMode::Auto;
    std::uint8_t autoSource = 0;
    std::uint8_t tolerance = 1;    // codes
    std::uint8_t failsOnExit = 1;  // else a run fails when it stays inside the template
    std::uint8_t autoBuilt = 0;
    std::uint8_t maximumSource = 0;  // 0 the reference's own file, else a waveform slot from 1
    std::uint8_t minimumSource = 0;
    std::uint16_t reserved1 = 0;
    std::uint32_t failCount = 0;
    std::uint32_t totalCount = 0;
    std::array<std::uint8_t, 8> reserved2{};
};

struct MaskPoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint8_t used = 0;
    std::array<std::uint8_t, 3> reserved{};
};

struct MaskArea {
    std::array<MaskPoint, 10> points{};
    std::uint8_t usedCount = 0;
    std::array<std::uint8_t, 3> reserved{};
};

struct MaskSettingsRecord {
    std::uint8_t running = 0;
    std::uint8_t source = 0;  // channel
    std::uint8_t continueOnViolation = 0;
    std::uint8_t saveOnViolation = 0;
    std::uint8_t toleranceSource = 0;
    std::uint8_t toleranceMaskShown = 0;
    std::uint8_t toleranceInSourceUnits = 0;
    std::uint8_t limitsInReferences = 0;    // REF1 and REF2 carry the tolerance limits
    std::uint16_t horizontalTolerance = 1;  // display points
    std::uint16_t verticalTolerance = 2;    // codes
    std::uint8_t userMaskShown = 0;
    std::uint8_t userMaskInSourceUnits = 0;
    std::uint8_t selectedArea = 1;  // counted from 1, like the point
    std::uint8_t selectedPoint = 1;
    std::uint32_t failCount = 0;
    std::uint32_t totalCount = 0;
    std::uint8_t ratioShown = 0;
    std::array<std::uint8_t, 3> reserved{};
    std::array<MaskArea, 8> areas{};
};
#pragma pack(pop)
static_assert(sizeof(GngSettingsRecord) == 28);
static_assert(sizeof(MaskSettingsRecord) == 700 && offsetof(MaskSettingsRecord, ratioShown) == 24);

inline GngSettingsRecord GngSettings;
inline MaskSettingsRecord MaskSettings;

// The second template set, which is not stored. It shares the first one's action, state and counts.
inline constexpr GngSettingsRecord DefaultSecondGngSet{.source = 1, .tolerance = 10};
inline GngSettingsRecord GngSecondSet = DefaultSecondGngSet;
