// The data log's record file (.ACP) laid over a sound record: what the reader takes must hold only counts, indices
// and texts that the views and the CSV export can use, and must read back the same once written again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "image_overlay.h"
#include "scope/apps/dlog/dlog_csv.h"
#include "scope/apps/dlog/record_file.h"

namespace {

// A record of two items and three points, one reading of them not valid.
std::vector<std::uint8_t> SoundRecord() {
    auto log = std::make_unique<DlogLog>();
    AppView_ResetLog(*log);
    DlogRecordFile file;
    file.header.appName = DlogAppName;
    file.header.formatTag = WaveformFormatTag;
    file.header.firmware = "V2.06";
    file.header.start = {.second = 9, .minute = 7, .hour = 14, .day = 5, .month = 2, .year = 124};
    file.header.stop = file.header.start;
    file.items.itemCount = 2;
    file.items.source = {0, 1, 0, 0, 0, 0, 0, 0};
    file.timing.interval = {.hours = 0, .minutes = 0, .seconds = 1, .millis = 250};
    PerDlogItem<DlogReading> readings{};
    for (const float value : {2.0f, 4.0f, 6.0f}) {
        readings.fill({value, true});
        readings[1] = {0.1f, false};
        AppView_AppendSample(*log, log->run.writeIndex * 1250, readings);
    }
    return Dlog_EncodeRecordFile(file, *log);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::uint8_t> sound = SoundRecord();
    static auto log = std::make_unique<DlogLog>();
    static DlogRecordFile file;
    const auto bytes = OverlayOnImage(sound, std::span(data, size));
    if (!Dlog_DecodeRecordFile(bytes, file, *log)) return 0;
    if (!Dlog_IsSoundItemSet(file.items) || !Dlog_IsSoundRunData(log->run)) __builtin_trap();
    Dlog_BuildCsv(file.header, DlogRecordInfoRecord{}, file.items, *log);
    static auto again = std::make_unique<DlogLog>();
    static DlogRecordFile fileAgain;
    if (!Dlog_DecodeRecordFile(Dlog_EncodeRecordFile(file, *log), fileAgain, *again)) __builtin_trap();
    return 0;
}
