/*
 * Keeps the ready-made identification text behind a mutex, empty until the first update; readers
 * get their own copy.
 */
#include "scope/remote/identification.h"

#include <mutex>

#include "scope/storage/system_info.h"

namespace {

std::mutex Lock;
std::string Identification;

}  // namespace

std::string Scpi_Identification() {
    const std::scoped_lock lock(Lock);
    // The copy is made while the lock is held.
    return Identification;
}

void Rmt_UpdateIdentification() {
    const std::scoped_lock lock(Lock);
    Identification = SystemInfoRecord.manufacturer.str() + "," + std::string(SysUtil_ModelName()) + "," +
                     SystemInfoRecord.serialNumber.str() + "," + std::string(FirmwareVersionText);
}
