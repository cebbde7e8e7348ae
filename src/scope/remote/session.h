// Serves one client on a byte stream: reads its messages, has their commands run, and sends the replies.
#pragma once

#include <atomic>
#include <functional>

#include "platform/sockets.h"
#include "scope/remote/interface.h"

// USBDelay: the USB serial port pauses before each piece of a reply.
inline std::atomic<bool> SerialOutputDelay = false;

// Returns when the client is gone, stops taking its replies, or `keepServing` says no.
void Rmt_ServeStream(platform::Stream& stream, InterfaceId id, const std::function<bool()>& keepServing);
