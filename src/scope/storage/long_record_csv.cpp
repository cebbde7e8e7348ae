#include "scope/storage/long_record_csv.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/time_format.h"
#include "scope/acq/display_record.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/hw/readout.h"
#include "scope/hw/streams.h"
#include "scope/storage/waveform_capture.h"

namespace {

constexpr double PointsPerDivision = 100;

// A readout of one chunk, apart from the acquisition's own buffers.
struct ChunkReadout {
    std::array<std::vector<std::uint8_t>, MaxChannels> memory;
    ReadoutBuffer buffer;

    ChunkReadout() {
        for (int channel = 0; channel < MaxChannels; ++channel) {
            memory[static_cast<std::size_t>(channel)].resize(LongRecordChunkPoints);
            buffer.data[static_cast<std::size_t>(channel)] = memory[static_cast<std::size_t>(channel)];
        }
    }
};

}  // namespace

bool Save_WriteLongRecordCsv(int channel, CsvForm form, const HeaderExtras& extras, SaveFile& save,
                             const std::function<void(int permille)>& progress) {
    const DisplayRecord& shown = AcqDisplayRecords[static_cast<std::size_t>(channel)];
    const int column = shown.column;
    StreamObject& stream = Hw_GetStreamObject(column);
    const SegmentRecord* newest = Hw_LoadSegmentInfo(column, Hw_GetStreamFirstSegment(column), channel);
    if (!newest) return false;

    WaveformHeader header;
    Save_CaptureChannelHeader(channel, header);
    const int points = RecordPoints(Acquire.recordLength);
    header.memoryLength = points;
    header.triggerAddress = points / 2;
    header.displayLastDot = header.waveformLastDot = static_cast<std::uint32_t>(points);
    // Every sample of capture memory, at the rate it was taken.
    const double secondsPerDivision = Hor_IndexToSecPerDiv(shown.timebaseIndex);
    header.sampleRate = shown.sampleRate;
    header.displayStep = static_cast<float>(secondsPerDivision * header.sampleRate / PointsPerDivision);
    if (!Save_Append(save, Save_CsvHeader(header, extras, form))) return false;

    SegmentRecord part = *newest;
    part.decimationCode = 0;
    part.step = 1;
    part.length = LongRecordChunkPoints;
    part.readoutStart = Hw_WrapAddress(stream, newest->triggerAddress - points / 2 + 1);

    static ChunkReadout readout;
    std::vector<std::uint8_t> staging(LongRecordChunkPoints);
    std::vector<std::uint16_t> codes(LongRecordChunkPoints);
    const CsvLines lines = Save_CsvLines(header, form);
    std::string text;
    const int chunks = points / LongRecordChunkPoints;
    for (int chunk = 0; chunk < chunks; ++chunk) {
        Hw_SetupSegmentReadout(column, part, ChannelBit(channel), readout.buffer);
        const int count = Hw_CopyStreamBuffer(readout.buffer, channel, staging);
        part.readoutStart = Hw_WrapAddress(stream, part.readoutStart + LongRecordChunkPoints);
        std::copy_n(staging.begin(), count, codes.begin());
        std::fill(codes.begin() + count, codes.end(), 0);
        text.clear();
        Save_AppendCsvPoints(text, lines, codes, static_cast<std::int64_t>(chunk) * LongRecordChunkPoints);
        if (!Save_Append(save, text)) return false;
        progress(static_cast<int>(1000LL * (chunk + 1) / chunks));
    }
    return true;
}
