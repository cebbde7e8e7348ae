// The buses' life with the instrument: defaults, start-up, the bus keys, and switching them all off.
#include "scope/bus/bus_conditions.h"
#include "scope/bus/bus_decode.h"
#include "scope/bus/bus_search.h"
#include "scope/bus/bus_source_store.h"
#include "scope/bus/can_fd_settings.h"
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
    BusCanFdParams = {};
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

namespace {

// The decode rows of a bus of this type: one a line that carries data and is connected.
std::uint8_t RowsOf(int bus, BusType type) {
    const auto b = static_cast<std::size_t>(bus);
    const auto connected = [](OptionalBusLine line) { return line != OptionalBusLine::Off ? 1 : 0; };
    switch (type) {
    case BusType::Uart:
        return static_cast<std::uint8_t>(connected(BusUartParams.tx[b]) + connected(BusUartParams.rx[b]));
    case BusType::Spi:
        return static_cast<std::uint8_t>(connected(BusSpiParams.mosi[b]) + connected(BusSpiParams.miso[b]));
    default: return 1;
    }
}

}  // namespace

void Bus_SetBusOn(int bus, bool on) {
    if (bus < 0 || bus >= BusCount) return;
    BusDecodeSettings.on[static_cast<std::size_t>(bus)] = on ? 1 : 0;
    RequestDecode();
    Bus_RefreshDecodeLayout();
}

void Bus_SetBusType(int bus, BusType type) {
    if (bus < 0 || bus >= BusCount) return;
    BusDecodeRecord::Protocol& protocol = BusDecodeSettings.protocol[static_cast<std::size_t>(bus)];
    protocol.type = type;
    protocol.rowCount = RowsOf(bus, type);
    RequestDecode();
    Bus_RefreshDecodeLayout();
}
