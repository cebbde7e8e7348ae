// The requests that menus, knobs and remote commands raise when a setting of the acquisition has changed.
// They return at once unless they say otherwise; follow them with Acq_RestartAndWait or Acq_PlainPassAndWait.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "scope/acq/requests.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/run_state.h"

// The acquisition mode or the number of averages changed; `channel` is the window whose mode it is in the split
// layouts (0 otherwise). The board has one acquisition-mode control: `mode` sets it now, and in the split layouts
// each window's turn sets it again from that window's mode.
void Hw_RequestChannelUpdate(AcquireMode mode, int channel);

// Sets the board's acquisition-mode control (peak detect, high resolution) for `mode`; the next arm writes it.
void Hw_SetAcquireModeControl(AcquireMode mode);

// Stores the interpolation, in the block of the channel's window while the screen is split.
void Hw_RequestTimebaseUpdate(int channel, Interpolation interpolation);

// Stores a run state, RunState or the stopped windows' WindowRunBits, and has the next settings pass apply it.
template <class Word>
void Hw_SetRunState(std::atomic<Word>& word, std::type_identity_t<Word> value) {
    word = value;
    Acq_RequestState(StateChange::RunState);
}

// A single shot was armed or given up.
void Hw_RequestAcqStateUpdate();

// The segment settings or the selected segment changed.
void Hw_RequestSegmentUpdate();

// Pulses the channel's control bit at the next pass, which forces its trigger.
void Hw_RequestChannelSync(int channel);

enum class SegmentLoad : std::uint8_t { Samples, CheckReady };

// Has the next pass load a segment (0 is the oldest) through the segment cursor, which then tells the outcome.
void Hw_RequestSegmentLoad(SegmentLoad kind, int segment, unsigned channelMask);

void Hw_RequestFilterUpdate();

// These two wait for their pass.
void Hw_RequestRateDivider();
void Hw_RequestGenUpdate();
