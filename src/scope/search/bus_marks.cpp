/*
 * Picks the first displayed channel that holds a record, and maps the shared marks of the bus
 * search onto a record's sample indexes while holding their lock.
 */
#include "scope/search/bus_marks.h"

#include <cmath>
#include <mutex>

#include "scope/acq/sample_record.h"
#include "scope/seams/bus_hooks.h"
#include "scope/vertical/channel_settings.h"

const SampleRecord* Search_BusRecord() {
    for (int channel = 0; channel < MaxChannels; ++channel) {
        const SampleRecord& record = AcqSampleRecords[static_cast<std::size_t>(channel)];
        if (Channels[static_cast<std::size_t>(channel)].display && record.sequence != 0) return &record;
    }
    return nullptr;
}

std::vector<int> Search_BusMarkSamples(const SampleRecord& record) {
    const std::scoped_lock lock(BusSearchLock);
    const BusSearchMarkList& marks = BusSearchMarks;
    std::vector<int> samples;
    if (marks.length <= 0) return samples;
    const double recordRate = record.sampleRate / record.place.step;
    const bool timed = marks.sampleRate > 0 && recordRate > 0;
    // Without both rates the marks are stretched by the ratio of the lengths instead, or keep
    // their indexes when the record's length is 0.
    const double scale = timed                     ? recordRate / marks.sampleRate
                         : record.recordLength > 0 ? static_cast<double>(record.recordLength) / marks.length
                                                   : 1.0;
    // With scale 2 and the trigger at 200 in the marks and 500 in the record, the offset is 100:
    // mark 210 lands on 520.
    const double offset = timed ? record.triggerSample - marks.triggerSample * scale : 0;
    samples.reserve(marks.samples.size());
    for (const int sample : marks.samples) samples.push_back(static_cast<int>(std::lround(sample * scale + offset)));
    return samples;
}
