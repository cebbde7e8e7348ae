/*
 * Tests source codes against what the instrument has: its analog channel count, math
 * unconditionally, and digital lines only while the logic module is present.
 */
#include "scope/vertical/source_availability.h"

#include "base/casts.h"
#include "scope/acq/source.h"
#include "scope/core/model.h"
#include "scope/hw/presence.h"

bool Chan_IsAnalogOrMathSource(int code) {
    return (code >= 0 && code < Sys_AnalogChannelCount) || code == Index(TraceSource::Math);
}

bool Chan_IsAnySource(int code) {
    const int digital = code - Index(TraceSource::Digital);
    return digital < 0 ? Chan_IsAnalogOrMathSource(code) : HwPresence.laModule && digital < LaChannelCount;
}
