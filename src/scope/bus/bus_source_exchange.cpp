// The exchange of a bus's lines with the store of its source kind: saved after a line changes, loaded when the kind
// changes, so that the analog and the digital assignment each survive the other.
#include "scope/bus/bus_decode.h"
#include "scope/bus/bus_source_store.h"

namespace {

template <typename T>
void Move(PerBus<T>& live, PerBus<T>& stored, std::size_t bus, bool load) {
    if (load)
        live[bus] = stored[bus];
    else
        stored[bus] = live[bus];
}

void ExchangeUart(UartLineStore& store, std::size_t b, bool load) {
    BusUartRecord& uart = BusUartParams;
    Move(uart.tx, store.tx, b, load);
    Move(uart.rx, store.rx, b, load);
    Move(uart.thresholdLine, store.thresholdLine, b, load);
    Move(uart.txListPosition, store.txListPosition, b, load);
    Move(uart.rxListPosition, store.rxListPosition, b, load);
    Move(uart.thresholdListPosition, store.thresholdListPosition, b, load);
}

void ExchangeI2c(I2cLineStore& store, std::size_t b, bool load) {
    BusI2cRecord& i2c = BusI2cParams;
    Move(i2c.scl, store.scl, b, load);
    Move(i2c.sda, store.sda, b, load);
    Move(i2c.thresholdLine, store.thresholdLine, b, load);
    Move(i2c.sclListPosition, store.sclListPosition, b, load);
    Move(i2c.sdaListPosition, store.sdaListPosition, b, load);
    Move(i2c.thresholdListPosition, store.thresholdListPosition, b, load);
}

void ExchangeSpi(SpiLineStore& store, std::size_t b, bool load) {
    BusSpiRecord& spi = BusSpiParams;
    Move(spi.sclk, store.sclk, b, load);
    Move(spi.ss, store.ss, b, load);
    Move(spi.mosi, store.mosi, b, load);
    Move(spi.miso, store.miso, b, load);
    Move(spi.thresholdLine, store.thresholdLine, b, load);
    Move(spi.sclkListPosition, store.sclkListPosition, b, load);
    Move(spi.ssListPosition, store.ssListPosition, b, load);
    Move(spi.mosiListPosition, store.mosiListPosition, b, load);
    Move(spi.misoListPosition, store.misoListPosition, b, load);
    Move(spi.thresholdListPosition, store.thresholdListPosition, b, load);
}

template <typename Record>
void ExchangeSingle(Record& live, SingleLineStore& store, std::size_t b, bool load) {
    Move(live.source, store.source, b, load);
    Move(live.sourceListPosition, store.sourceListPosition, b, load);
    Move(live.thresholdSource, store.thresholdSource, b, load);
}

// The parallel block serves both buses and has an edit copy beside the one in force.
void ExchangeParallel(ParallelBusRecord& store, bool load) {
    if (load) {
        ParallelBusSettings = store;
        ParallelBusEdit = ParallelBusSettings;
    } else {
        ParallelBusSettings = ParallelBusEdit;
        store = ParallelBusSettings;
    }
}

template <typename Store>
Store& OfKind(BySourceKind<Store>& stores, bool digital) {
    return digital ? stores.digital : stores.analog;
}

}  // namespace

void Bus_ExchangeSourceSettings(int bus, bool load) {
    if (bus < 0 || bus >= BusCount) return;
    const auto b = static_cast<std::size_t>(bus);
    // A parallel bus always works with the digital channels.
    const bool digital = BusDecodeSettings.protocol[b].type == BusType::Parallel ||
                         BusDecodeSettings.sourceKind[b] == BusSourceKind::Digital;
    BusSourceStores& stores = BusSourceStore;
    ExchangeUart(OfKind(stores.uart, digital), b, load);
    ExchangeI2c(OfKind(stores.i2c, digital), b, load);
    ExchangeSpi(OfKind(stores.spi, digital), b, load);
    ExchangeSingle(BusCanParams, OfKind(stores.can, digital), b, load);
    ExchangeSingle(BusLinParams, OfKind(stores.lin, digital), b, load);
    ExchangeParallel(OfKind(stores.parallel, digital), load);
}
