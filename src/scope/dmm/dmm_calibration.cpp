/*
 * Converts the 840-byte constants file to a DmmCalibrationRecord and back, and moves the record
 * between the file and the shared DmmCalibration. Loading lays the file over the packed constants
 * in force, then treats every slot by its type: counts come out whole, and a gain that is not
 * finite gives way to the one before. The reference temperature also lives in DmmState: loading
 * sets both copies, saving takes the one in DmmState.
 */
#include "scope/dmm/dmm_calibration.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/files.h"
#include "scope/dmm/dmm_state.h"

namespace {

constexpr std::size_t SlotBytes = 8;
constexpr std::size_t ReferenceOffset = DmmCalSlotCount * SlotBytes;
constexpr std::size_t TrailerOffset = ReferenceOffset + sizeof(float);
static_assert(TrailerOffset + 4 == DmmCalFileBytes);

// Both ends of a run belong to it: 16 is a gain, 17 a zero offset.
bool IsRealSlot(int slot) {
    constexpr std::pair<int, int> RealRuns[] = {{9, 16},  {21, 24}, {33, 40}, {43, 44}, {49, 52}, {57, 60},
                                                {69, 76}, {81, 84}, {87, 88}, {91, 92}, {94, 94}};
    return std::ranges::any_of(RealRuns, [&](auto run) { return slot >= run.first && slot <= run.second; });
}

// Truncated toward zero; a NaN is 0 and the ends saturate.
double ToCount(double value, DmmSlotType type) {
    // std::clamp hands a NaN through, since comparisons with it are false, so this test comes
    // first. The limits keep later casts to an integer defined: 3e9 in a 32-bit slot becomes
    // 2147483647.
    if (std::isnan(value)) return 0;
    const double lowest = type == DmmSlotType::Count32 ? std::numeric_limits<std::int32_t>::min() : -9.2e18;
    const double highest = type == DmmSlotType::Count32 ? std::numeric_limits<std::int32_t>::max() : 9.2e18;
    return std::trunc(std::clamp(value, lowest, highest));
}

}  // namespace

DmmSlotType Dmm_SlotType(int slot) {
    if (slot == dmmslot::ContinuityCount) return DmmSlotType::Count64;
    return IsRealSlot(slot) ? DmmSlotType::Real : DmmSlotType::Count32;
}

DmmCalibrationRecord Dmm_UnpackCalibration(std::span<const std::uint8_t> image, const DmmCalibrationRecord& before) {
    std::array<std::uint8_t, DmmCalFileBytes> bytes{};
    // The old constants lie underneath: a 16-byte image changes slots 0 and 1 and leaves the other
    // 102, the temperature and the trailer. Bytes past 840 are dropped.
    const std::vector<std::uint8_t> old = Dmm_PackCalibration(before);
    std::ranges::copy(old, bytes.begin());
    std::copy_n(image.begin(), std::min(image.size(), bytes.size()), bytes.begin());

    DmmCalibrationRecord record;
    for (int slot = 0; slot < DmmCalSlotCount; ++slot) {
        double value;
        std::memcpy(&value, &bytes[slot * SlotBytes], SlotBytes);
        const DmmSlotType type = Dmm_SlotType(slot);
        if (type != DmmSlotType::Real)
            record.slots[slot] = ToCount(value, type);
        else  // a gain that is no number would make every reading of its range one: the one before stays
            record.slots[slot] = std::isfinite(value) ? value : before.slots[slot];
    }
    std::memcpy(&record.referenceTemp, &bytes[ReferenceOffset], sizeof(float));
    std::memcpy(record.trailer.data(), &bytes[TrailerOffset], record.trailer.size());
    return record;
}

std::vector<std::uint8_t> Dmm_PackCalibration(const DmmCalibrationRecord& record) {
    std::vector<std::uint8_t> bytes(DmmCalFileBytes);
    for (int slot = 0; slot < DmmCalSlotCount; ++slot) std::memcpy(&bytes[slot * SlotBytes], &record.slots[slot], 8);
    std::memcpy(&bytes[ReferenceOffset], &record.referenceTemp, sizeof(float));
    std::memcpy(&bytes[TrailerOffset], record.trailer.data(), record.trailer.size());
    return bytes;
}

void Dmm_LoadCalibration() {
    const auto bytes = platform::ReadFile(DmmCalPath);
    if (!bytes) return;
    DmmCalibration = Dmm_UnpackCalibration(*bytes, DmmCalibration);
    float& reference = DmmCalibration.referenceTemp;
    // Has to precede the clamp, which would let a NaN through. An infinity also becomes 0 here,
    // while a finite 62 is held to 50.
    if (!std::isfinite(reference)) reference = LowestReferenceTemp;
    reference = std::clamp(reference, LowestReferenceTemp, HighestReferenceTemp);
    DmmState.referenceTemp = reference;
}

bool Dmm_SaveCalibration() {
    DmmCalibration.referenceTemp = DmmState.referenceTemp;
    return platform::WriteFile(DmmCalPath, Dmm_PackCalibration(DmmCalibration));
}
