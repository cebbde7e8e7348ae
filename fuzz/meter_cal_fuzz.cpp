// The meter's and the supply's calibration files on any bytes, loaded as the instrument loads them at start. Every
// constant that the readings use must then be usable: whole counts within 32 bits, finite gains, the reference
// temperature within its range, and correction factors that are finite and positive.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "platform/files.h"
#include "scope/dmm/dmm_calibration.h"
#include "scope/psu/psu_calibration.h"

namespace {

bool MakeRoot() {
    std::string folder = (std::filesystem::temp_directory_path() / "dso-fuzz-XXXXXX").string();
    return ::mkdtemp(folder.data()) && platform::SetRoot(folder) && platform::MakeFolders("/home/dso");
}

bool MeterConstantsUsable() {
    constexpr double LowestCount = -2147483648.0, HighestCount = 2147483647.0;  // of the 32-bit slots
    constexpr float HighestReferenceTemp = 50;
    for (int slot = 0; slot < DmmCalSlotCount; ++slot) {
        const double value = DmmCalibration.slots[slot];
        if (!std::isfinite(value)) return false;
        if (Dmm_SlotType(slot) == DmmSlotType::Count32 && (value < LowestCount || value > HighestCount)) return false;
        if (Dmm_SlotType(slot) != DmmSlotType::Real && value != std::trunc(value)) return false;
    }
    return DmmCalibration.referenceTemp >= 0 && DmmCalibration.referenceTemp <= HighestReferenceTemp;
}

bool SupplyFactorsUsable() {
    for (int output = 0; output < 2; ++output)
        for (int setting = LowestSetting; setting <= HighestSetting; ++setting) {
            const float factor = Psu_Factor(output, setting);
            if (!std::isfinite(factor) || factor <= 0) return false;
        }
    return !Psu_CalStatus(0).empty() && !Psu_CalStatus(1).empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool rooted = MakeRoot();
    if (!rooted) std::abort();
    const std::span bytes(data, size);
    if (!platform::WriteFile(DmmCalPath, bytes) || !platform::WriteFile("/home/dso/PWRCAL.dat", bytes)) std::abort();
    DmmCalibration = {};
    Dmm_LoadCalibration();
    if (!MeterConstantsUsable()) __builtin_trap();
    PsuCalibration = Psu_DefaultCalibration();
    Psu_LoadCalibration();
    if (!SupplyFactorsUsable()) __builtin_trap();
    return 0;
}
