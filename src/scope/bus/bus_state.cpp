// The buses' life with the instrument: defaults, start-up, the bus keys, and switching them all off.
#include "scope/bus/bus_conditions.h"
#include "scope/bus/bus_decode.h"
#include "scope/bus/bus_search.h"
#include "scope/bus/bus_source_store.h"
#include "scope/bus/event_table.h"
#include "scope/core/search_request.h"

namespace {

void RequestDecode() {
    Bus_WaitSearchLock();
    Sys_RequestSearchUpdate(SearchUpdate::Both);
}

}  // namespace

void Bus_LoadDefaults() {
    BusDecodeSettings = {};
    BusUartParams = {};
    BusI2cParams = {};
    BusSpiParams = {};
    BusCanParams = {};
    BusLinParams = {};
    BusEventTable = {};
    BusSourceStore = {};
    BusTableBus = 0;
}

void Bus_RestoreBusesAtStart() {
    if (Bus_AnyOn()) RequestDecode();
}

void Bus_RefreshDecodeLayout() { SearchDecodeState.raise(DecodeState::Redraw); }

void Bus_AllBusesOff() {
    for (std::size_t b = 0; b < BusCount; ++b) BusDecodeSettings.on[b] = 0;
    Key_UpdateLongRecordFlags();
    Bus_UpdateSearchMarks();
    SearchDecodeState.raise(DecodeState::Redraw);
}
