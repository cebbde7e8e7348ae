// The frequency-response (.FRD) and impedance (.ACP) records laid over sound ones: what the readers take must be
// usable by the CSV export, and must read back once written again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "image_overlay.h"
#include "scope/apps/sweep/sweep_csv.h"
#include "scope/apps/sweep/sweep_files.h"

namespace {

SweepFileHeader HeaderOf(std::string_view application) {
    SweepFileHeader header;
    std::memcpy(header.application.data(), application.data(), application.size());
    std::memcpy(header.format.data(), "5.0K", 4);
    std::memcpy(header.firmware.data(), "V1", 2);
    header.outputChannel = 1;
    header.startFrequency = 100;
    header.stopFrequency = 300;
    header.amplitude = 0.2f;
    return header;
}

// Three points, one gain not valid.
std::vector<std::uint8_t> SoundFraRecord() {
    auto results = std::make_unique<FraResultStore>();
    results->invalid.fill(1);
    results->block.count = 3;
    for (int k = 0; k < 3; ++k) {
        results->at(0, k) = 100.0f * static_cast<float>(k + 1);
        results->at(1, k) = -0.5f * static_cast<float>(k + 1);
        results->at(2, k) = -10.0f * static_cast<float>(k + 1);
        results->at(3, k) = 0.2f;
        for (int array = 0; array < FraArrayCount; ++array) results->invalid[array * SweepCapacity + k] = 0;
    }
    results->invalid[1 * SweepCapacity + 1] = 1;
    return Fra_RecordImage(HeaderOf("FRA APP"), FraSettingsRecord{}, *results);
}

std::vector<std::uint8_t> SoundImpRecord() {
    auto results = std::make_unique<ImpResultStore>();
    return Imp_RecordImage(HeaderOf("Imped Anal APP"), ImpSettingsRecord{}, *results);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::uint8_t> fra = SoundFraRecord(), imp = SoundImpRecord();
    static auto fraRead = std::make_unique<FraRecordContents>();
    static auto impRead = std::make_unique<ImpRecordContents>();
    const std::span input(data, size);
    if (Fra_ParseRecord(OverlayOnImage(fra, input), *fraRead)) {
        AppView_ExportFraCsv(fraRead->header, fraRead->results);
        if (!Fra_ParseRecord(Fra_RecordImage(fraRead->header, FraSettingsRecord{}, fraRead->results), *fraRead))
            __builtin_trap();
    }
    if (Imp_ParseRecord(OverlayOnImage(imp, input), *impRead)) {
        for (int deviceType = 0; deviceType < 3; ++deviceType)
            AppView_ExportImpedanceCsv(impRead->header, impRead->results, deviceType);
        if (!Imp_ParseRecord(Imp_RecordImage(impRead->header, ImpSettingsRecord{}, impRead->results), *impRead))
            __builtin_trap();
    }
    return 0;
}
