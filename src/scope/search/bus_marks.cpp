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

std::vector<int> Search_BusMarkSamples(int recordLength) {
    const std::scoped_lock lock(BusSearchLock);
    const BusSearchMarkList& marks = BusSearchMarks;
    std::vector<int> samples;
    if (marks.length <= 0) return samples;
    const double scale = recordLength > 0 ? static_cast<double>(recordLength) / marks.length : 1.0;
    samples.reserve(marks.samples.size());
    for (const int sample : marks.samples) samples.push_back(static_cast<int>(std::lround(sample * scale)));
    return samples;
}
