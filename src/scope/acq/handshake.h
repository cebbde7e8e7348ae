// The acquisition thread's side of the hand-shake of requests.h.
#pragma once

#include <cstdint>

#include "platform/clock.h"

// Marks the calling thread as the one that serves the passes.
void Acq_BecomeServer();

// Starts a pass. Everything that the waiters so far have raised is in the request words by now.
using PassTicket = std::uint64_t;
PassTicket Acq_BeginPass();

// Releases the waiters that the pass began with, the snapshot requester among them; after the last pass, all present
// and future ones.
void Acq_EndPass(PassTicket ticket, bool last);

// Sleeps, but no longer than until somebody waits for a pass.
void Acq_Idle(platform::Duration time);
