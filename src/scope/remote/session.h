// Serves one client on a byte stream: reads its messages, has their commands run, and sends the replies.
#pragma once

#include <atomic>
#include <functional>

#include "platform/sockets.h"
#include "scope/remote/interface.h"

// USBDelay: the USB serial port pauses before each piece of a reply.
inline std::atomic<bool> SerialOutputDelay = false;

// Returns when the client is gone, stops taking its replies, or `keepServing` says no. A client that resets the
// connection is gone at once, with what it had sent; one that hangs up is served what it had sent, for it may still
// read the replies, and `hungUp` is called once, so that its place can go to another.
void Rmt_ServeStream(platform::Stream& stream, InterfaceId id, const std::function<bool()>& keepServing,
                     const std::function<void()>& hungUp = {});
