#include "scope/remote/usb_interfaces.h"

#include <atomic>
#include <memory>

#include "platform/board/board.h"
#include "platform/log.h"
#include "platform/threads.h"
#include "scope/remote/session.h"

namespace {

// A thread serves while this has the value that it had at its start. It is not waited for, because it may itself be
// waiting for the UI thread.
std::atomic<unsigned> Generation = 0;

bool Start(platform::RemotePort port, InterfaceId id) {
    const unsigned generation = ++Generation;
    auto opened = platform::TheSystem().openRemotePort(port);
    if (!opened) return false;
    return platform::StartThread("USB commands", [=, stream = std::make_shared<platform::Stream>(std::move(*opened))] {
        const auto isCurrent = [generation] { return generation == Generation; };
        while (isCurrent()) {
            Rmt_ServeStream(*stream, id, isCurrent);
            platform::Sleep(100ms);
        }
    });
}

}  // namespace

bool Rmt_StartUsbCdcThread() { return Start(platform::RemotePort::UsbSerial, InterfaceId::UsbSerial); }

bool Rmt_StartUsbTmcThread() { return Start(platform::RemotePort::UsbTmc, InterfaceId::UsbTmc); }

bool Rmt_StartUsbAcmThread() { return Start(platform::RemotePort::Gpib, InterfaceId::Gpib); }

void Rmt_StopUsbThreads() { ++Generation; }

void Rmt_SetGpibAddress(int address) {
    if (!platform::TheSystem().setGpibAddress(address)) platform::Trace("the GPIB adapter did not take its address");
}
