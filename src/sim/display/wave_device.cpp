/*
 * Answers the wave driver's requests by copying single settings in or out, and gives access to the
 * sample buffer. settings_ is read and written here under lock_; selectedSamples() and map() work
 * from a copy that settings() takes under that lock. request() reports a change of persistence
 * after serve() has released the lock, so the callback is free to read the settings.
 */
#include "sim/display/wave_device.h"

#include <algorithm>
#include <cstring>

namespace sim {
namespace {

using namespace platform::display;

template <class T>
bool Give(const T& value, std::span<std::uint8_t> argument) {
    // Only an exact match of sizes copies anything; otherwise the argument stays untouched and the
    // request fails.
    if (argument.size() == sizeof value) std::memcpy(argument.data(), &value, sizeof value);
    return argument.size() == sizeof value;
}

template <class T>
bool Take(T& value, std::span<const std::uint8_t> argument) {
    if (argument.size() == sizeof value) std::memcpy(&value, argument.data(), sizeof value);
    return argument.size() == sizeof value;
}

}  // namespace

WaveDevice::Settings WaveDevice::settings() const {
    const std::scoped_lock lock(lock_);
    return settings_;
}

std::span<const std::uint8_t> WaveDevice::selectedSamples() const {
    const Settings now = settings();
    const auto size = static_cast<std::int64_t>(SegmentBufferBytes(static_cast<int>(now.segmentCount)));
    const std::int64_t first = std::clamp<std::int64_t>(now.box.firstSample, 0, size);
    // lastSample is inclusive, hence the 1, added in 64 bits so that it cannot overflow. With 1000
    // bytes, a box from 900 to 1200 gives the 100 samples from 900 on. The lower bound `first`
    // turns a reversed box into an empty span, not a negative length.
    const std::int64_t end = std::clamp<std::int64_t>(std::int64_t{now.box.lastSample} + 1, first, size);
    return buffer_.bytes().subspan(first, end - first);
}

void WaveDevice::noteDrawn() {
    const std::scoped_lock lock(lock_);
    ++settings_.drawCount;
    settings_.registers[WfrmStatusWord] |= WfrmDrawnFlag;
}

bool WaveDevice::serve(WaveRequest request, std::span<std::uint8_t> argument) {
    const std::scoped_lock lock(lock_);
    // A box from 100 to 199 has its centre at (100 + 199 + 1) / 2 = 150. The 64-bit result goes
    // out in two requests, as a low and a high word.
    const std::int64_t centre = (std::int64_t{settings_.box.firstSample} + settings_.box.lastSample + 1) / 2;
    switch (request) {
    case WaveRequest::GetRegisters: return Give(settings_.registers, argument);
    case WaveRequest::SetRegisters: return Take(settings_.registers, argument);
    case WaveRequest::GetCentreLow: return Give(static_cast<std::uint32_t>(centre), argument);
    case WaveRequest::GetCentreHigh: return Give(static_cast<std::uint32_t>(centre >> 32), argument);
    case WaveRequest::GetSegmentTime: return Give(settings_.segmentInfo, argument);
    case WaveRequest::SetSegmentInfo: return Take(settings_.segmentInfo, argument);
    case WaveRequest::GetWaveformNumber: return Give(settings_.drawCount, argument);
    case WaveRequest::GetPersistInfinite: return Give(settings_.persistInfinite, argument);
    case WaveRequest::SetPersistInfinite: return Take(settings_.persistInfinite, argument);
    case WaveRequest::GetPersistOff: return Give(settings_.persistOff, argument);
    case WaveRequest::SetPersistOff: return Take(settings_.persistOff, argument);
    case WaveRequest::GetSkipZeros: return Give(settings_.skipZeros, argument);
    case WaveRequest::SetSkipZeros: return Take(settings_.skipZeros, argument);
    case WaveRequest::SetBoxFilter: return Take(settings_.box, argument);
    case WaveRequest::GetRawBase: return Give(settings_.rawBase, argument);
    case WaveRequest::SetRawBase: return Take(settings_.rawBase, argument);
    case WaveRequest::GetSegmentCount: return Give(settings_.segmentCount, argument);
    case WaveRequest::SetSegmentCount:
        std::uint32_t count = 0;
        // The count is tried in a local first, so that one above MaxSegmentCount leaves the stored
        // count as it was. selectedSamples() and map() derive their limits from it.
        return Take(count, argument) && count <= MaxSegmentCount && Take(settings_.segmentCount, argument);
    }
    return false;
}

int WaveDevice::request(std::uint32_t code, std::span<std::uint8_t> argument) {
    const auto request = static_cast<WaveRequest>(code);
    if (!serve(request, argument)) return -1;
    if (request == WaveRequest::SetPersistInfinite || request == WaveRequest::SetPersistOff) persistenceChanged_();
    return 0;
}

std::span<std::uint8_t> WaveDevice::map(std::size_t size) {
    // The limit follows the present segment count, so a larger count has to be set before a larger
    // map is asked for. An empty span means refusal.
    if (size > SegmentBufferBytes(static_cast<int>(settings().segmentCount))) return {};
    return buffer_.map(0, size);
}

}  // namespace sim
