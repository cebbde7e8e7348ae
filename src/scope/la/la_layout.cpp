#include "scope/la/la_layout.h"

#include <algorithm>
#include <span>
#include <vector>

#include "scope/acq/requests.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/presence.h"
#include "scope/la/la_analog_view.h"
#include "scope/la/la_hooks.h"
#include "scope/la/la_probe.h"
#include "scope/la/la_record.h"

bool La_IsChannelShown(int channel) {
    return channel >= 0 && channel < LaChannelCount && LaSettingsBlock.channels[channel].on;
}

bool La_AnyDigitalChannelOn() {
    for (int channel = 0; channel < MaxDigitalChannels; ++channel)
        if (La_IsChannelShown(channel)) return true;
    return false;
}

float La_ThresholdVolts(int channel) {
    return channel >= 0 && channel < MaxDigitalChannels ? LaSettingsBlock.channels[channel].threshold : 0;
}

int La_RowOfChannel(int channel) {
    const auto& rows = LaSettingsBlock.rows;
    const int count = RowCounts[static_cast<int>(LaSettingsBlock.rowMode)];
    for (int row = 0; row < count; ++row)
        if (rows[row] == channel) return row;
    return -1;
}

void La_LayoutRows() {
    const int mode = static_cast<int>(LaSettingsBlock.rowMode);
    for (int channel = 0; channel < MaxDigitalChannels; ++channel) {
        const int row = La_RowOfChannel(channel);
        LaSettingsBlock.channels[channel].position = static_cast<std::uint16_t>(std::max(row, 0) * RowPitch[mode]);
    }
}

std::uint32_t La_HighlightMask() {
    const int item = LaSettingsBlock.selectedItem;
    if (!IsDigitalGroup(item))
        return item < MaxDigitalChannels && La_IsChannelShown(item) ? 1u << La_BitOfChannel(item) : 0;
    std::uint32_t mask = 0;
    const int first = item / 100 - 1, last = item % 100 - 1;
    for (int channel = std::min(first, last); channel <= std::max(first, last); ++channel)
        if (La_IsChannelShown(channel)) mask |= 1u << La_BitOfChannel(channel);
    return mask;
}

// The module captures while a digital channel or an analog view is shown.
void La_ApplyCapture() {
    if (!HwPresence.laModule) return;
    Hw_SetChannelEnableImageBit(DigitalChannelsBit, La_AnyDigitalChannelOn() || La_AnyAnalogViewOn());
    Fpga_WriteAcqMode();
    Acq_RequestDisplay(DisplayChange::LogicAnalyzer);
}

namespace {

int RowCount(DigitalRowMode mode) { return RowCounts[static_cast<int>(mode)]; }

// The rows from the first shown channel to the last, with the free rows between them.
std::vector<std::uint8_t> ShownSpan() {
    std::vector<std::uint8_t> span;
    const int count = RowCount(LaSettingsBlock.rowMode);
    int first = -1, last = -1;
    for (int row = 0; row < count; ++row) {
        const std::uint8_t channel = LaSettingsBlock.rows[row];
        if (channel != FreeDigitalRow && La_IsChannelShown(channel)) {
            if (first < 0) first = row;
            last = row;
        }
    }
    for (int row = std::max(first, 0); first >= 0 && row <= last; ++row) {
        const std::uint8_t channel = LaSettingsBlock.rows[row];
        span.push_back(channel != FreeDigitalRow && La_IsChannelShown(channel) ? channel : FreeDigitalRow);
    }
    return span;
}

int ShownCount(std::span<const std::uint8_t> span) {
    return static_cast<int>(
        std::ranges::count_if(span, [](std::uint8_t channel) { return channel != FreeDigitalRow; }));
}

// Packs the shown channels into the rows of `mode`, in their order and bottom-aligned, dropping free rows from the
// top of their span until it fits. False, with nothing changed, when the channels alone do not fit.
bool PackInto(DigitalRowMode mode) {
    std::vector<std::uint8_t> span = ShownSpan();
    const auto rows = static_cast<std::size_t>(RowCount(mode));
    if (ShownCount(span) > static_cast<int>(rows)) return false;
    for (auto free = span.begin(); span.size() > rows;) {
        free = std::find(free, span.end(), FreeDigitalRow);
        if (free == span.end()) break;
        free = span.erase(free);
    }
    LaSettingsBlock.rows.fill(FreeDigitalRow);
    std::ranges::copy(span, LaSettingsBlock.rows.begin() + static_cast<std::ptrdiff_t>(rows - span.size()));
    LaSettingsBlock.rowMode = mode;
    return true;
}

// A channel that is switched on takes the first free row; without one the traces go back to twenty rows.
void PlaceInRow(int channel) {
    if (La_RowOfChannel(channel) >= 0) return;
    const int count = RowCount(LaSettingsBlock.rowMode);
    for (int row = 0; row < count; ++row) {
        if (LaSettingsBlock.rows[row] == FreeDigitalRow) {
            LaSettingsBlock.rows[row] = static_cast<std::uint8_t>(channel);
            return;
        }
    }
    LaSettingsBlock.channels[channel].on = 0;
    PackInto(DigitalRowMode::Small);
    LaSettingsBlock.channels[channel].on = 1;
    for (int row = 0; row < RowCount(DigitalRowMode::Small); ++row) {
        if (LaSettingsBlock.rows[row] == FreeDigitalRow) {
            LaSettingsBlock.rows[row] = static_cast<std::uint8_t>(channel);
            return;
        }
    }
}

}  // namespace

DigitalRowMode La_SetRowMode(DigitalRowMode mode) {
    // Along the cycle of the key, 20 -> 16 -> 8 -> 20 rows, and no further than the channels allow.
    const auto next = [](DigitalRowMode from) {
        return from == DigitalRowMode::Small    ? DigitalRowMode::Medium
               : from == DigitalRowMode::Medium ? DigitalRowMode::Large
                                                : DigitalRowMode::Small;
    };
    while (LaSettingsBlock.rowMode != mode && PackInto(next(LaSettingsBlock.rowMode))) {
    }
    La_LoadDisplayTable();
    return LaSettingsBlock.rowMode;
}

bool La_SetChannelOn(int channel, bool on) {
    if (channel < 0 || channel >= LaChannelCount) return false;
    LaSettingsBlock.channels[channel].on = on;
    if (on) PlaceInRow(channel);
    LaSettingsBlock.lowPodsOn = std::all_of(LaSettingsBlock.channels.begin(), LaSettingsBlock.channels.begin() + 8,
                                            [](const DigitalChannelSettings& c) { return c.on != 0; });
    LaSettingsBlock.highPodsOn = std::all_of(LaSettingsBlock.channels.begin() + 8, LaSettingsBlock.channels.end(),
                                             [](const DigitalChannelSettings& c) { return c.on != 0; });
    La_ApplyCapture();
    La_LoadDisplayTable();
    return true;
}

void La_AllDigitalOff() {
    for (DigitalChannelSettings& channel : LaSettingsBlock.channels) channel.on = 0;
    LaSettingsBlock.lowPodsOn = LaSettingsBlock.highPodsOn = 0;
    if (!HwPresence.laModule) return;
    La_SetAnalogViews(false);
    La_ApplyCapture();
    La_LoadDisplayTable();
}

void La_ApplyDisplayMode() { La_LoadDisplayTable(); }

namespace {

constexpr std::array<float, 3> TopRowDivisions{3.6f, 3.5f, 3.0f};
constexpr std::array<float, 3> DivisionsPerRow{0.4f, 0.5f, 1.0f};

float RowDivisions(int row) {
    const int mode = static_cast<int>(LaSettingsBlock.rowMode);
    return TopRowDivisions[mode] - DivisionsPerRow[mode] * static_cast<float>(row);
}

}  // namespace

float La_ChannelPositionDiv(int channel) { return RowDivisions(std::max(La_RowOfChannel(channel), 0)); }

// A row at a time, swapping with what the next row holds, and never further than the rows go.
void La_MoveChannelToPosition(int channel, double divisions) {
    if (!La_IsChannelShown(channel)) return;
    const int count = RowCount(LaSettingsBlock.rowMode);
    int target = count - 1;
    for (int row = 0; row < count; ++row) {
        if (RowDivisions(row) <= divisions + 1e-6) {
            target = row;
            break;
        }
    }
    LaSettingsBlock.selectedItem = static_cast<std::uint16_t>(channel);
    for (int row = La_RowOfChannel(channel); row >= 0 && row != target;) {
        const int next = row + (target > row ? 1 : -1);
        std::swap(LaSettingsBlock.rows[row], LaSettingsBlock.rows[next]);
        if (La_RowOfChannel(channel) != next) break;  // a step that made no progress ends the move
        row = next;
    }
    La_LoadDisplayTable();
}

bool La_SetPodThreshold(int pod, int preset, float userVolts) {
    if (pod < 0 || pod >= DigitalPodCount) return false;
    const bool user = preset <= 0 || preset >= static_cast<int>(ThresholdPresets.size());
    const float volts = user ? userVolts : ThresholdPresets[preset];
    LaSettingsBlock.thresholdPreset[pod] = static_cast<std::uint8_t>(user ? 0 : preset);
    if (user) LaSettingsBlock.userThreshold = volts;
    for (int channel = 4 * pod; channel < 4 * pod + 4; ++channel) LaSettingsBlock.channels[channel].threshold = volts;
    return !HwPresence.laModule || La_WritePodThresholdDac(pod, La_CalibratedPodVolts(pod));
}
