#include "scope/la/la_layout.h"

#include <algorithm>

#include "scope/acq/requests.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/presence.h"
#include "scope/la/la_hooks.h"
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

// The module captures while a digital channel is shown.
static void ApplyCapture() {
    Hw_SetChannelEnableImageBit(DigitalChannelsBit, La_AnyDigitalChannelOn());
    Fpga_WriteAcqMode();
    Acq_RequestDisplay(DisplayChange::LogicAnalyzer);
}

bool La_SetChannelOn(int channel, bool on) {
    if (channel < 0 || channel >= LaChannelCount) return false;
    LaSettingsBlock.channels[channel].on = on;
    LaSettingsBlock.lowPodsOn = std::all_of(LaSettingsBlock.channels.begin(), LaSettingsBlock.channels.begin() + 8,
                                            [](const DigitalChannelSettings& c) { return c.on != 0; });
    LaSettingsBlock.highPodsOn = std::all_of(LaSettingsBlock.channels.begin() + 8, LaSettingsBlock.channels.end(),
                                             [](const DigitalChannelSettings& c) { return c.on != 0; });
    ApplyCapture();
    La_LoadDisplayTable();
    return true;
}

void La_AllDigitalOff() {
    for (DigitalChannelSettings& channel : LaSettingsBlock.channels) channel.on = 0;
    LaSettingsBlock.lowPodsOn = LaSettingsBlock.highPodsOn = 0;
    if (!HwPresence.laModule) return;
    ApplyCapture();
    La_LoadDisplayTable();
}

void La_ApplyDisplayMode() { La_LoadDisplayTable(); }
