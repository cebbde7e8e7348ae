// What the programming of a waveform window borrows for the time of one update, and gives back by itself.
#pragma once

#include <optional>

#include "scope/acq/source.h"

// Switches a source's persistence off, so that what is drawn meanwhile replaces the old picture without afterglow.
class PersistencePause {
public:
    explicit PersistencePause(TraceSource source);
    PersistencePause(const PersistencePause&) = delete;
    ~PersistencePause();

private:
    TraceSource source_;
    std::optional<unsigned> saved_;  // none: it was off already
};

// Whether the display transfer flag goes down with the transfer, or stays up for the re-arm of the devices that
// follows it; then the caller lowers it with Hw_EndDisplayTransfer.
enum class TransferFlagAtEnd : bool { Lower, KeepRaised };

// Tells the board that the waveform devices' buffers are changing, for which channels and with how many samples. At
// its end it waits until the display controller is idle.
class DisplayTransfer {
public:
    DisplayTransfer(unsigned channels, int count, TransferFlagAtEnd flag = TransferFlagAtEnd::Lower);
    DisplayTransfer(const DisplayTransfer&) = delete;
    ~DisplayTransfer();

private:
    unsigned savedChannels_;
    int savedCount_;
    TransferFlagAtEnd flag_;
};

void Hw_EndDisplayTransfer();
