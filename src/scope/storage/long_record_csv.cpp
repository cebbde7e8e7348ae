/*
 * Reads a channel's whole record from capture memory in chunks and hands them to a sink, so that
 * the record never has to be in memory at once. Save_WithRecordHeld stops a running acquisition
 * around the work, and Save_ReadLongRecord belongs inside it, as it does not stop anything itself.
 * The sink gets the header first, then any points not acquired yet, then the samples.
 * Save_FormatLongRecordCsv is such a sink: it turns each piece into text in the shared save buffer
 * and appends it to the file before the next is read.
 */
#include "scope/storage/long_record_csv.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

#include "base/time_format.h"
#include "platform/clock.h"
#include "scope/acq/display_record.h"
#include "scope/acq/requests.h"
#include "scope/acq/sample_ops.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_control.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/readout.h"
#include "scope/hw/streams.h"
#include "scope/storage/waveform_capture.h"
#include "scope/trigger/trigger_settings.h"

namespace {

using namespace std::chrono_literals;

constexpr auto LongestRecordWait = std::chrono::milliseconds(2000);
constexpr auto RecordPollStep = std::chrono::milliseconds(10);

// A readout of one chunk, apart from the acquisition's own buffers.
struct ChunkReadout {
    std::array<std::vector<std::uint8_t>, MaxChannels> memory;
    ReadoutBuffer buffer;

    ChunkReadout() {
        // Every channel gets room for a full chunk, so the same readout serves whichever channel
        // is saved.
        for (int channel = 0; channel < MaxChannels; ++channel) {
            memory[static_cast<std::size_t>(channel)].resize(LongRecordChunkPoints);
            buffer.data[static_cast<std::size_t>(channel)] = memory[static_cast<std::size_t>(channel)];
        }
    }
};

}  // namespace

void Save_AwaitFirstRecord(int channel) {
    const int column = AcqDisplayRecords[static_cast<std::size_t>(channel)].column;
    // Ends when a segment appears, the run stops or 2000 ms have been counted, which is 200 sleeps
    // of 10 ms. The caller is not told which; Save_ReadLongRecord returns false if there is still
    // no record.
    for (auto waited = 0ms;
         Hor_IsRunning() && Hw_GetStreamFirstSegment(column) == NoSegment && waited < LongestRecordWait;
         waited += RecordPollStep) {
        platform::Sleep(RecordPollStep);
    }
}

bool Save_WithRecordHeld(int channel, bool rerunAlways, const std::function<bool()>& write) {
    // Taken before the wait and the stop, since afterwards the run state no longer tells whether
    // to run again.
    const bool wasRunning = Hor_IsRunning();
    // Has to come before the stop: the wait ends at once when the acquisition is not running, and
    // a first record could then no longer arrive.
    Save_AwaitFirstRecord(channel);
    if (wasRunning) {
        Hor_RunStop(RunRequest::Stop);
        Acq_RestartAndWait();
    }
    const bool written = write();
    // The result of the write plays no part here, so a failed save restarts the acquisition too.
    // In a sweep other than auto it stays stopped unless the caller asks for the rerun.
    if (wasRunning && (rerunAlways || Trigger.sweep == Sweep::Auto)) {
        Hor_RunStop(RunRequest::Run);
        Acq_RestartAndWait();
    }
    return written;
}

bool Save_ReadLongRecord(int channel, const LongRecordSink& sink) {
    const DisplayRecord& shown = AcqDisplayRecords[static_cast<std::size_t>(channel)];
    const int column = shown.column;
    StreamObject& stream = Hw_GetStreamObject(column);
    const SegmentRecord* newest = Hw_LoadSegmentInfo(column, Hw_GetSlotStartSegment(column, channel), channel);
    // Returns before the sink is called, so nothing has been written when there is no record.
    if (!newest) return false;

    WaveformHeader header;
    Save_CaptureChannelHeader(channel, header);
    const int points = RecordPoints(Acquire.recordLength);
    // The captured header is changed to describe the whole record: for 100,000 points the trigger
    // is put at 50,000.
    header.memoryLength = points;
    header.triggerAddress = points / 2;
    // A roll record that is still filling holds its newest `held` points, which end the file; the others come first,
    // as points not acquired yet. Its readout starts where the segment's does.
    const bool filling = header.horizontalMode == WaveformTimeMode::Roll && !header.displayFull;
    // The segment's length counts stored steps, so it is multiplied by the step, with 0 taken as
    // 1. A length of 3,000 at step 4 holds 12,000 samples; in a record of 100,000 points, 88,000
    // are then not acquired yet.
    const int held = filling ? std::clamp(newest->length * std::max<int>(newest->step, 1), 0, points) : points;
    if (filling) header.displayLastDot = static_cast<std::uint32_t>(held);
    // Every sample of capture memory, at the rate it was taken.
    const double secondsPerDivision = Hor_IndexToSecPerDiv(shown.timebaseIndex);
    header.sampleRate = shown.sampleRate;
    // Samples per displayed point: 1 ms per division at 100 MSa/s is 100,000 samples per division,
    // divided by PointsPerDivision.
    header.displayStep = static_cast<float>(secondsPerDivision * header.sampleRate / PointsPerDivision);
    if (!sink.header(header)) return false;

    const int notYet = points - held;
    // The 64-bit argument keeps the product from overflowing: 1000 times 10,000,000 does not fit
    // in 32 bits.
    const auto permilleAt = [points](std::int64_t end) { return static_cast<int>(1000 * end / points); };
    // With 88,000 missing points this sends eight pieces of 10,000 and a last one of 8,000.
    for (int first = 0; first < notYet; first += LongRecordChunkPoints) {
        const int count = std::min(LongRecordChunkPoints, notYet - first);
        if (!sink.missing(count, first, permilleAt(first + count))) return false;
    }

    // A copy, so that the changes for reading chunk by chunk leave the segment's own record alone.
    // Step 1 without decimation gives every sample.
    SegmentRecord part = *newest;
    part.decimationCode = 0;
    part.step = 1;
    part.length = LongRecordChunkPoints;
    // The start lies half a record before the trigger and can fall below zero: a trigger at 20,000
    // with 100,000 points gives -29,999, which has to be wrapped into the stream's memory.
    if (!filling) part.readoutStart = Hw_WrapAddress(stream, newest->triggerAddress - points / 2 + 1);

    // Static, so the buffers are allocated once and kept for later saves; calls therefore share
    // them and must not overlap.
    static ChunkReadout readout;
    const std::span<std::uint8_t> staging = SampleStagingBuffer().first(LongRecordChunkPoints);
    std::vector<std::uint16_t> codes(LongRecordChunkPoints);
    // The last chunk may be short: every point that the header counts is delivered.
    const int chunks = (held + LongRecordChunkPoints - 1) / LongRecordChunkPoints;
    for (int chunk = 0; chunk < chunks; ++chunk) {
        const std::int64_t read = static_cast<std::int64_t>(chunk) * LongRecordChunkPoints;
        const std::int64_t first = notYet + read;
        // Of 12,000 held samples the first chunk wants 10,000 and the second 2,000.
        const int wanted = static_cast<int>(std::min<std::int64_t>(LongRecordChunkPoints, held - read));
        Hw_SetupSegmentReadout(column, part, ChannelBit(channel), readout.buffer);
        const int count = std::min(Hw_CopyStreamBuffer(readout.buffer, channel, staging), wanted);
        // Advances by a whole chunk and wraps again, as the record may run over the end of the
        // stream's memory.
        part.readoutStart = Hw_WrapAddress(stream, part.readoutStart + LongRecordChunkPoints);
        // The file codes are the unsigned view of the same 16-bit cells.
        Acq_WidenSamples(std::span(reinterpret_cast<Code*>(codes.data()), static_cast<std::size_t>(count)), staging);
        // When the readout gives fewer samples than wanted, the rest become 0 instead of the codes
        // of the chunk before, and the following points keep their positions.
        std::fill(codes.begin() + count, codes.end(), 0);
        const auto piece = std::span<const std::uint16_t>(codes).first(static_cast<std::size_t>(wanted));
        if (!sink.chunk(piece, first, permilleAt(first + wanted))) return false;
    }
    return true;
}

bool Save_FormatLongRecordCsv(int channel, CsvForm form, const HeaderExtras& extras, SaveFile& save,
                              const std::function<void(int permille)>& progress) {
    // Shared by the callbacks below. The header callback sets lines and chunks, which the others
    // rely on; Save_ReadLongRecord calls it before them.
    CsvLines lines;
    std::string& text = SaveTextBuffer();
    int chunk = 0, chunks = 0;
    // The bar counts the pieces of the whole record, those of points not acquired yet among them.
    const auto send = [&] {
        if (!Save_AppendBlock(save, text)) return false;
        // Counts a piece only after it has been written. The progress comes from this count, and
        // the permille that the sink is given goes unused.
        if (const int permille = Save_CsvChunkProgress(chunk++, chunks); permille != NoProgress) progress(permille);
        return true;
    };
    return Save_ReadLongRecord(channel, {.header =
                                             [&](const WaveformHeader& header) {
                                                 lines = Save_CsvLines(header, form);
                                                 // Rounded up, so 25,000 points count as three
                                                 // pieces.
                                                 chunks = (header.memoryLength + LongRecordChunkPoints - 1) /
                                                          LongRecordChunkPoints;
                                                 text = Save_CsvHeader(header, extras, form);
                                                 return Save_AppendBlock(save, text);
                                             },
                                         .chunk =
                                             [&](std::span<const std::uint16_t> codes, std::int64_t first, int) {
                                                 // The buffer still holds the text written last,
                                                 // which would otherwise go into the file a second
                                                 // time.
                                                 text.clear();
                                                 Save_AppendCsvPoints(text, lines, codes, first);
                                                 return send();
                                             },
                                         .missing =
                                             [&](int count, std::int64_t first, int) {
                                                 text.clear();
                                                 Save_AppendCsvEmptyPoints(text, lines, count, first);
                                                 return send();
                                             }});
}
