// The working copy of the CAN menus, loaded from and stored back into the CAN or the CAN FD record of a bus.
#include "scope/bus/can_fd_settings.h"
#include "scope/ui/menu_state.h"

namespace {

// Any bus but B1 is taken as B2.
std::size_t B1OrB2(int bus) { return bus == 0 ? 0 : 1; }

BusType TypeOf(int bus) { return BusDecodeSettings.protocol[B1OrB2(bus)].type; }

// One field of a bus between the menu's copy and a record, converted to the type of the side it goes to.
template <typename Menu, typename Record>
void Move(PerBus<Menu>& menu, PerBus<Record>& record, std::size_t b, bool load) {
    if (load)
        menu[b] = static_cast<Menu>(record[b]);
    else
        record[b] = static_cast<Record>(menu[b]);
}

// The exchange with the record of the bus's type. Both kinds of bus keep the threshold's source in the CAN record.
void Exchange(int bus, bool load) {
    const std::size_t b = B1OrB2(bus);
    BusCanRecord& menu = BusCanMenuParams;
    if (TypeOf(bus) == BusType::Can) {
        BusCanRecord& can = BusCanParams;
        Move(menu.source, can.source, b, load);
        Move(menu.sourceListPosition, can.sourceListPosition, b, load);
        Move(menu.probeType, can.probeType, b, load);
        Move(menu.samplePoint, can.samplePoint, b, load);
        Move(menu.bitRateChoice, can.bitRateChoice, b, load);
        Move(menu.format, can.format, b, load);
        Move(menu.bitRate, can.bitRate, b, load);
    } else if (TypeOf(bus) == BusType::CanFd) {
        BusCanFdRecord& fd = BusCanFdParams;
        Move(menu.source, fd.source, b, load);
        Move(menu.sourceListPosition, fd.sourceListPosition, b, load);
        Move(menu.probeType, fd.probe, b, load);
        Move(menu.samplePoint, fd.samplePoint, b, load);
        Move(menu.bitRateChoice, fd.nominalRateChoice, b, load);
        Move(menu.format, fd.format, b, load);
        Move(menu.bitRate, fd.nominalRate, b, load);
    } else {
        return;
    }
    Move(menu.thresholdSource, BusCanParams.thresholdSource, b, load);
}

}  // namespace

void Bus_LoadCanMenuParams(int bus) { Exchange(bus, true); }

void Bus_SaveCanMenuParams(int bus) {
    if (MenuState.side == SideMenu::Bus1Type || MenuState.side == SideMenu::Bus2Type) return;
    Exchange(bus, false);
}
