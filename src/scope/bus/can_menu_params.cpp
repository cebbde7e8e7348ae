// The working copy of the CAN menus, loaded from and stored back into the CAN or the CAN FD record of a bus.
#include "scope/bus/can_fd_settings.h"
#include "scope/ui/menu_state.h"

namespace {

// Any bus but B1 is taken as B2.
std::size_t B1OrB2(int bus) { return bus == 0 ? 0 : 1; }

BusType TypeOf(int bus) { return BusDecodeSettings.protocol[B1OrB2(bus)].type; }

// The exchange with the record of the bus's type. Both kinds of bus keep the threshold's source in the CAN record.
void Exchange(int bus, bool load) {
    const std::size_t b = B1OrB2(bus);
    BusCanRecord& menu = BusCanMenuParams;
    if (TypeOf(bus) == BusType::Can) {
        BusCanRecord& can = BusCanParams;
        Bus_ExchangeField(menu.source, can.source, b, load);
        Bus_ExchangeField(menu.sourceListPosition, can.sourceListPosition, b, load);
        Bus_ExchangeField(menu.probeType, can.probeType, b, load);
        Bus_ExchangeField(menu.samplePoint, can.samplePoint, b, load);
        Bus_ExchangeField(menu.bitRateChoice, can.bitRateChoice, b, load);
        Bus_ExchangeField(menu.format, can.format, b, load);
        Bus_ExchangeField(menu.bitRate, can.bitRate, b, load);
    } else if (TypeOf(bus) == BusType::CanFd) {
        BusCanFdRecord& fd = BusCanFdParams;
        Bus_ExchangeField(menu.source, fd.source, b, load);
        Bus_ExchangeField(menu.sourceListPosition, fd.sourceListPosition, b, load);
        Bus_ExchangeField(menu.probeType, fd.probe, b, load);
        Bus_ExchangeField(menu.samplePoint, fd.samplePoint, b, load);
        Bus_ExchangeField(menu.bitRateChoice, fd.nominalRateChoice, b, load);
        Bus_ExchangeField(menu.format, fd.format, b, load);
        Bus_ExchangeField(menu.bitRate, fd.nominalRate, b, load);
    } else {
        return;
    }
    Bus_ExchangeField(menu.thresholdSource, BusCanParams.thresholdSource, b, load);
}

}  // namespace

void Bus_LoadCanMenuParams(int bus) { Exchange(bus, true); }

void Bus_SaveCanMenuParams(int bus) {
    if (MenuState.side == SideMenu::Bus1Type || MenuState.side == SideMenu::Bus2Type) return;
    Exchange(bus, false);
}
