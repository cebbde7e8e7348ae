// Limits of the search, and what the last run found, for autoranging.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "scope/acq/source.h"
#include "scope/autoset/autoset_rules.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/trigger/trigger_settings.h"

// How the channels that a run places share the screen's height.
enum class OverlayLayout : std::uint8_t { Bands = 1, WholeHeight };

// What a run works with beside its options. The caller chooses the fit and the layout before each run; the run sets
// the limits of its search. All of them stay until the next run.
struct AutosetStateRecord {
    // The most sensitive scale a search may choose, and the slowest timebase a frequency may choose: 2 mV/div and
    // 20 ms/div, or with the wide-search function module 1 mV/div and 50 ms/div.
    int minSearchScale = 2;
    int maxTimebaseIndex = 22;
    FitMode fitMode = FitMode::FitScreen;
    OverlayLayout overlayLayout = OverlayLayout::Bands;
    // The sample-rate index of each timebase at the record length of the search, which the channel counters step by.
    std::array<std::uint8_t, TimebaseCount> timebaseRateList{};

    // Taken at the start of a run and put back at its end: the user's timebase, trigger and acquisition, and the
    // screen as the run found it, split or zoomed, with the windows that were picked.
    int savedTimebase = 0;
    TriggerSource savedTriggerSource = TriggerSource::Ch1;
    std::int8_t savedNoiseReject = 0;
    AcquireMode savedAcqMode = AcquireMode::Sample;
    std::int8_t savedAverage = 0;
    Interpolation savedInterpolation = Interpolation::Sinc;
    RecordLength savedRecordLength = RecordLength::Points10k;
    DisplayMode savedDisplayState = DisplayMode::Normal;
    DisplayLayout savedLayout = DisplayLayout::Single;
    TraceSource savedSelectedTrace = TraceSource::Ch1;
    std::array<std::uint8_t, 2> savedSelectedWaveWindow{};  // of two windows, of four
    std::array<TraceSource, 2> savedSplitWindowSource{};

    // Per channel: its slow, small signal is counted only with the trigger's HF rejection, which the final trigger on
    // it keeps; and the AC search gave it its fine scale, which it does once a run.
    std::array<bool, MaxChannels> hfRejectNeeded{};
    std::array<bool, MaxChannels> fineDone{};

    // The volts per code of each channel's fit-screen fine scale, as the arrangement computed it; 0 for none.
    std::array<float, MaxChannels> fineVoltsPerCode{};
};
inline AutosetStateRecord AutosetState;

// The first timebase, counted from the fastest or from 100 ns/div, whose ten divisions hold more than k periods of
// `hertz`; the run's slowest when none faster does.
int Autoset_TimebaseForFrequency(double k, double hertz, bool fromFastest);
// The same for a counted frequency, of which one below 9 Hz is too slow to trust: it gets the run's slowest.
int Autoset_TimebaseToShow(double k, double hertz, bool fromFastest);

// The fit of the autoset fit-mode setting.
FitMode Autoset_FitModeOfSetting();

// The frequency that the last run counted on a channel, in hertz; empty for no signal.
std::optional<float> Autoset_SearchedFrequency(int channel);
