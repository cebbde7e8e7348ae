// The exchange of a bus's lines with the store of its source kind: saved after a line changes, loaded when the kind
// changes, so that the analog and the digital assignment each survive the other.
#include "scope/bus/bus_decode.h"
#include "scope/storage/setup/bus_source_store.h"

namespace {

// Each Exchange function moves one protocol's fields for bus b between the live record and one
// store, with load choosing the direction. Bus_ExchangeSourceSettings is the entry point: it picks
// the analog or digital half of each store and runs all the protocols through it. UART, I2C, SPI
// and the single-line buses move one bus's entry, while the parallel block moves whole. A line,
// its position in the list and the threshold selection travel together, so the menus and the
// decoder agree after a load.
void ExchangeUart(UartLineStore& store, std::size_t b, bool load) {
    BusUartRecord& uart = BusUartParams;
    Bus_ExchangeField(uart.tx, store.tx, b, load);
    Bus_ExchangeField(uart.rx, store.rx, b, load);
    Bus_ExchangeField(uart.thresholdLine, store.thresholdLine, b, load);
    Bus_ExchangeField(uart.txListPosition, store.txListPosition, b, load);
    Bus_ExchangeField(uart.rxListPosition, store.rxListPosition, b, load);
    Bus_ExchangeField(uart.thresholdListPosition, store.thresholdListPosition, b, load);
}

void ExchangeI2c(I2cLineStore& store, std::size_t b, bool load) {
    BusI2cRecord& i2c = BusI2cParams;
    Bus_ExchangeField(i2c.scl, store.scl, b, load);
    Bus_ExchangeField(i2c.sda, store.sda, b, load);
    Bus_ExchangeField(i2c.thresholdLine, store.thresholdLine, b, load);
    Bus_ExchangeField(i2c.sclListPosition, store.sclListPosition, b, load);
    Bus_ExchangeField(i2c.sdaListPosition, store.sdaListPosition, b, load);
    Bus_ExchangeField(i2c.thresholdListPosition, store.thresholdListPosition, b, load);
}

void ExchangeSpi(SpiLineStore& store, std::size_t b, bool load) {
    BusSpiRecord& spi = BusSpiParams;
    Bus_ExchangeField(spi.sclk, store.sclk, b, load);
    Bus_ExchangeField(spi.ss, store.ss, b, load);
    Bus_ExchangeField(spi.mosi, store.mosi, b, load);
    Bus_ExchangeField(spi.miso, store.miso, b, load);
    Bus_ExchangeField(spi.thresholdLine, store.thresholdLine, b, load);
    Bus_ExchangeField(spi.sclkListPosition, store.sclkListPosition, b, load);
    Bus_ExchangeField(spi.ssListPosition, store.ssListPosition, b, load);
    Bus_ExchangeField(spi.mosiListPosition, store.mosiListPosition, b, load);
    Bus_ExchangeField(spi.misoListPosition, store.misoListPosition, b, load);
    Bus_ExchangeField(spi.thresholdListPosition, store.thresholdListPosition, b, load);
}

// CAN and LIN both have one source line under the same member names, so one template serves both
// live records.
template <typename Record>
void ExchangeSingle(Record& live, SingleLineStore& store, std::size_t b, bool load) {
    Bus_ExchangeField(live.source, store.source, b, load);
    Bus_ExchangeField(live.sourceListPosition, store.sourceListPosition, b, load);
    Bus_ExchangeField(live.thresholdSource, store.thresholdSource, b, load);
}

// The parallel block serves both buses and has an edit copy beside the one in force.
void ExchangeParallel(ParallelBusRecord& store, bool load) {
    // The block takes no bus index, so an exchange for either bus moves the same settings. On a
    // load the edit copy is refreshed too; otherwise the next save would put the old edit back in
    // force.
    if (load) {
        ParallelBusSettings = store;
        ParallelBusEdit = ParallelBusSettings;
    } else {
        // A save starts from the edit copy: pending edits come into force first and are then
        // stored.
        ParallelBusSettings = ParallelBusEdit;
        store = ParallelBusSettings;
    }
}

// Returns a reference into the store, so a save through it changes the global store itself.
template <typename Store>
Store& OfKind(BySourceKind<Store>& stores, bool digital) {
    return digital ? stores.digital : stores.analog;
}

}  // namespace

// The store is chosen by the source kind in the settings at the time of the call. To keep the old
// assignment, a save must therefore run before the kind is changed, and a load after it. A bus
// number out of range does nothing.
void Bus_ExchangeSourceSettings(int bus, bool load) {
    if (bus < 0 || bus >= BusCount) return;
    const auto b = static_cast<std::size_t>(bus);
    // A parallel bus always works with the digital channels.
    const bool digital = BusDecodeSettings.protocol[b].type == BusType::Parallel ||
                         BusDecodeSettings.sourceKind[b] == BusSourceKind::Digital;
    BusSourceStores& stores = BusSourceStore;
    // Every protocol is exchanged, not just the one the bus now has, so a later change of type
    // finds lines that fit the source kind.
    ExchangeUart(OfKind(stores.uart, digital), b, load);
    ExchangeI2c(OfKind(stores.i2c, digital), b, load);
    ExchangeSpi(OfKind(stores.spi, digital), b, load);
    ExchangeSingle(BusCanParams, OfKind(stores.can, digital), b, load);
    ExchangeSingle(BusLinParams, OfKind(stores.lin, digital), b, load);
    ExchangeParallel(OfKind(stores.parallel, digital), load);
}
