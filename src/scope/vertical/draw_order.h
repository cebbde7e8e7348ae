// The traces in the order in which they lie on the screen.
#pragma once

#include <array>

#include "scope/display/display_settings.h"

// Front first: the channels, the references, math and the digital channels.
using TraceList = std::array<TraceSource, MaxChannels + MaxReferences + 2>;

TraceList Chan_BuildTraceOrder(const TraceOrderRecord& order);

inline TraceList TraceOrder{TraceSource::Ch1,     TraceSource::Ch2,  TraceSource::Ch3,  TraceSource::Ch4,
                            TraceSource::Ref1,    TraceSource::Ref2, TraceSource::Ref3, TraceSource::Ref4,
                            TraceSource::Digital, TraceSource::Math};

// Cleared while the logic analyzer reorders several traces, so that the display is programmed only once.
inline bool LayerOrderEnabled = true;

// Rebuilds TraceOrder from LiveTraceOrder and brings it to the screen.
void Chan_UpdateTraceOrder();

// The front-most trace that is shown, or TraceSource::None.
TraceSource Chan_GetFirstShownTrace();
