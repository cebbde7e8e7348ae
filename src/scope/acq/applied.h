// The acquisition thread's copies of the settings, as its last pass took them over. Other threads use the live ones.
#pragma once

#include <array>

#include "scope/acq/source.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_record.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/filter_settings.h"

inline std::array<ChannelSettings, MaxChannels> AcqChannelState;
inline std::array<AcquireSettings, MaxChannels> AcqChannelAcqSettings;
inline ChannelFilters AcqDisplayFilter;
inline HorizontalSettings AcqMainTimebase;
inline HorizontalSettings AcqZoomTimebase;
inline std::array<HorizontalRecord, MaxChannels> AcqSourceHorizontal;
inline HorizontalRecord AcqZoomHorizontal;
inline std::array<HorizontalSettings, MaxChannels> AcqWindowTimebases;  // of the split windows, by channel
inline TriggerSource AcqTriggerSource = TriggerSource::Ch1;

// The run state in force: 1 while running, 0 when stopped. In the alternate layout, the mask of the running channels.
inline constexpr unsigned AcqRunning = 1;
inline unsigned AcqIndependentMask = AcqRunning;

inline DisplayMode AcqWindowState() { return AcqMainTimebase.displayMode; }

// The timebase that a channel is sampled at: its split window's own, else the main one.
inline const HorizontalSettings& Acq_ChannelTimebase(int channel) {
    return AcqWindowState() == DisplayMode::Split ? AcqWindowTimebases[channel] : AcqMainTimebase;
}

// The mask of the channels that are on.
unsigned Acq_ShownChannels();
