// The buses' life with the instrument: defaults, start-up, the bus keys, and switching them all off.
#include "scope/bus/bus_decode.h"
#include "scope/bus/bus_search.h"
#include "scope/bus/can_fd_settings.h"
#include "scope/bus/event_table.h"
#include "scope/core/search_request.h"
#include "scope/storage/setup/bus_conditions.h"
#include "scope/storage/setup/bus_source_store.h"

namespace {

// Resets, checks and changes the buses' settings as a whole. A change of bus type stores the type
// first, then waits for the search lock and asks for decode and search together.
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
    BusCanFdParams = {};
    BusLinParams = {};
    BusEventTable = {};
    BusSourceStore = {};
    BusTableBus = 0;
}

// Both limits are themselves allowed. A rate outside them is replaced by the default of the same
// bus, and the other bus keeps its own.
void Bus_CheckDataPhaseRates() {
    const BusCanFdRecord defaults;
    for (std::size_t bus = 0; bus < BusCount; ++bus) {
        std::int32_t& rate = BusCanFdParams.dataRate[bus];
        if (rate < CanFdLeastRate || rate > CanFdMostDataRate) rate = defaults.dataRate[bus];
    }
}

void Bus_SetBusType(int bus, BusType type) {
    if (bus < 0 || bus >= BusCount) return;
    BusDecodeRecord::Protocol& protocol = BusDecodeSettings.protocol[static_cast<std::size_t>(bus)];
    protocol.type = type;
    // The type must be stored before this and the calls after it, which act for the bus as it now
    // is.
    Bus_LoadCanMenuParams(bus);
    RequestDecode();
    Bus_RefreshDecodeLayout();
}
