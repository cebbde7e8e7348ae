// The logic search over the digital record on the screen.
#include <algorithm>

#include "scope/acq/applied.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/presence.h"
#include "scope/la/la_record.h"
#include "scope/la/logic_search.h"
#include "scope/seams/la_hooks.h"

std::optional<std::vector<float>> La_FindLogicMarks() {
    if (!HwPresence.laModule || LaChannelCount == 0) return std::nullopt;
    std::array<int, MaxDigitalChannels> bits{};
    for (int channel = 0; channel < MaxDigitalChannels; ++channel) bits[channel] = La_BitOfChannel(channel);
    const float rate = AcqSourceHorizontal[0].sampleRate;
    const std::scoped_lock lock(LaRecordLock);
    const DigitalRecord& record = LaMainRecord;
    if (record.sequence == 0 || record.length <= 0 || rate <= 0) return std::nullopt;
    // The plan's rate is that of memory; the readout takes every factor-th sample of it.
    const double sampleTime = AcqReadoutDecimation.factor / static_cast<double>(rate);
    const auto function = static_cast<LogicFunction>(LaSearchPattern.logicFunction % 4);
    const auto samples = std::span(record.samples).first(record.length);
    const auto events = La_FindLogicEvents(samples, La_LogicQueryOf(LaSearchPattern, function), bits, sampleTime);

    // A sample's column, as the display controller spreads the window's samples over its columns.
    const WindowGeometry& window = record.window;
    const double samplesShown = std::max(window.lastSample - window.firstSample + 1, 1);
    const double columns = window.lastPixel - window.firstPixel + 1;
    std::vector<float> marks;
    for (const int event : events) {
        const double column = window.firstPixel + (event - window.firstSample) * columns / samplesShown;
        marks.push_back(static_cast<float>(column * WindowPoints / WindowPixels - WindowPoints / 2.0));
    }
    return marks;
}
