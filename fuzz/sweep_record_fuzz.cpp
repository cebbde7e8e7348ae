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
#include "unit/apps/sweep_samples.h"

namespace {

// Three points, one gain not valid.
std::vector<std::uint8_t> SoundFraRecord() {
    return Fra_RecordImage(SweepSampleHeader("FRA APP"), FraSettingsRecord{}, *SweepSampleFraPoints());
}

std::vector<std::uint8_t> SoundImpRecord() {
    auto results = std::make_unique<ImpResultStore>();
    return Imp_RecordImage(SweepSampleHeader("Imped Anal APP"), ImpSettingsRecord{}, *results);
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
