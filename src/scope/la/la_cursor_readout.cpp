// The states of the digital channels under the two time cursors.
#include <algorithm>
#include <mutex>

#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/la/la_layout.h"
#include "scope/la/la_record.h"
#include "scope/seams/la_hooks.h"

int La_SampleAtPoint(const WindowGeometry& window, double point) {
    const double samplesShown = std::max(window.lastSample - window.firstSample + 1, 1);
    const double columns = std::max(window.lastPixel - window.firstPixel + 1, 1);
    const double column = point * WindowPixels / WindowPoints;
    return window.firstSample + static_cast<int>((column - window.firstPixel) * samplesShown / columns);
}

namespace {

// Four groups of four, D15 first.
constexpr std::string_view NoStates = "---- ---- ---- ----";
constexpr int ChannelsPerGroup = 4;

// The sample bit of a channel under the cursors: by the assignment copied with the record while the acquisition runs,
// by the current one while it is stopped; -1 for a channel that the assignment leaves out.
int CursorBitOfChannel(int channel, const DigitalRecord& record) {
    if (!Hor_IsRunning()) return La_ParallelBitOfChannel(channel);
    const auto found = std::ranges::find(record.bitChannels, static_cast<std::uint8_t>(channel));
    return found == record.bitChannels.end() ? -1 : static_cast<int>(found - record.bitChannels.begin());
}

// Each channel from the bit that the assignment put it on; one that it leaves out reads 0.
std::string StatesText(std::optional<std::uint16_t> sample, const DigitalRecord& record) {
    if (!sample) return std::string(NoStates);
    std::string text;
    for (int channel = MaxDigitalChannels; channel-- > 0;) {
        const int bit = CursorBitOfChannel(channel, record);
        const int level = bit >= 0 ? *sample >> bit & 1 : 0;
        text += La_IsChannelShown(channel) ? static_cast<char>('0' + level) : '-';
        if (channel % ChannelsPerGroup == 0 && channel > 0) text += ' ';
    }
    return text;
}

}  // namespace

// Only a running acquisition that has not brought its first digital record yet has nothing to show; a stopped one
// shows what it holds.
bool Cursor_DigitalDataValid(const DigitalRecord& record) { return !(Hor_IsRunning() && record.sequence == 0); }

std::array<std::string, 2> La_CursorStateTexts(bool zoom, std::array<int, 2> points) {
    std::array<std::optional<std::uint16_t>, 2> samples{};
    std::array<std::string, 2> texts;
    bool valid = false;
    {
        const std::scoped_lock lock(LaRecordLock);
        const DigitalRecord& record = zoom ? LaZoomRecord : LaMainRecord;
        valid = Cursor_DigitalDataValid(record);
        for (std::size_t k = 0; k < 2; ++k) {
            const int at = La_SampleAtPoint(record.window, points[k]);
            if (at >= 0 && at < record.length) samples[k] = valid ? record.samples[static_cast<std::size_t>(at)] : 0;
            texts[k] = StatesText(samples[k], record);
        }
    }
    for (std::size_t k = 0; k < 2; ++k) {
        // Before the first digital record there is nothing to show of any channel.
        if (!valid && samples[k])
            std::ranges::replace_if(
                texts[k], [](char c) { return c != ' '; }, '-');
    }
    return texts;
}
