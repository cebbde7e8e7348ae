// The working copy of the CAN menus, loaded from and stored back into the CAN or the CAN FD record of a bus.
#include "scope/bus/can_fd_settings.h"
#include "scope/ui/menu_state.h"

namespace {

std::size_t At(int bus) { return static_cast<std::size_t>(bus == 0 ? 0 : 1); }

BusType TypeOf(int bus) { return BusDecodeSettings.protocol[At(bus)].type; }

}  // namespace

void Bus_LoadCanMenuParams(int bus) {
    const std::size_t b = At(bus);
    BusCanRecord& menu = BusCanMenuParams;
    if (TypeOf(bus) == BusType::Can) {
        menu.source[b] = BusCanParams.source[b];
        menu.sourceListPosition[b] = BusCanParams.sourceListPosition[b];
        menu.probeType[b] = BusCanParams.probeType[b];
        menu.samplePoint[b] = BusCanParams.samplePoint[b];
        menu.bitRateChoice[b] = BusCanParams.bitRateChoice[b];
        menu.format[b] = BusCanParams.format[b];
        menu.thresholdSource[b] = BusCanParams.thresholdSource[b];
        menu.bitRate[b] = BusCanParams.bitRate[b];
    } else if (TypeOf(bus) == BusType::CanFd) {
        menu.source[b] = static_cast<BusLine>(BusCanFdParams.source[b]);
        menu.sourceListPosition[b] = BusCanFdParams.sourceListPosition[b];
        menu.probeType[b] = static_cast<std::uint8_t>(BusCanFdParams.probe[b]);
        menu.samplePoint[b] = static_cast<std::uint8_t>(BusCanFdParams.samplePoint[b]);
        menu.bitRateChoice[b] = BusCanFdParams.nominalRateChoice[b];
        menu.format[b] = BusCanFdParams.format[b];
        menu.bitRate[b] = BusCanFdParams.nominalRate[b];
        menu.thresholdSource[b] = BusCanParams.thresholdSource[b];
    }
}

void Bus_SaveCanMenuParams(int bus) {
    if (MenuState.side == SideMenu::Bus1Type || MenuState.side == SideMenu::Bus2Type) return;
    const std::size_t b = At(bus);
    const BusCanRecord& menu = BusCanMenuParams;
    if (TypeOf(bus) == BusType::Can) {
        BusCanParams.source[b] = menu.source[b];
        BusCanParams.sourceListPosition[b] = menu.sourceListPosition[b];
        BusCanParams.probeType[b] = menu.probeType[b];
        BusCanParams.samplePoint[b] = menu.samplePoint[b];
        BusCanParams.bitRateChoice[b] = menu.bitRateChoice[b];
        BusCanParams.format[b] = menu.format[b];
        BusCanParams.thresholdSource[b] = menu.thresholdSource[b];
        BusCanParams.bitRate[b] = menu.bitRate[b];
    } else if (TypeOf(bus) == BusType::CanFd) {
        BusCanFdParams.source[b] = static_cast<std::uint8_t>(menu.source[b]);
        BusCanFdParams.sourceListPosition[b] = menu.sourceListPosition[b];
        BusCanFdParams.probe[b] = static_cast<CanProbe>(menu.probeType[b]);
        BusCanFdParams.samplePoint[b] = static_cast<std::int8_t>(menu.samplePoint[b]);
        BusCanFdParams.nominalRateChoice[b] = menu.bitRateChoice[b];
        BusCanFdParams.format[b] = menu.format[b];
        BusCanFdParams.nominalRate[b] = menu.bitRate[b];
        // Both kinds of bus keep the threshold's source in the CAN record.
        BusCanParams.thresholdSource[b] = menu.thresholdSource[b];
    }
}
