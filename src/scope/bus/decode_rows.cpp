// The decode rows over the waveform area: each element of a line as a labelled frame at its place on the screen.
#include "scope/bus/bus_decode.h"
#include "scope/core/search_request.h"

void Bus_ServiceDecodeWindows() { SearchDecodeState.take(DecodeState::Redraw); }
