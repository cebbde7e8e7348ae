/*
 * Decodes the FPGA's strap register into the model globals, then loads the bandwidth class from
 * its calibration file.
 */
#include "scope/core/model.h"

#include "base/flags.h"
#include "scope/calibration/cal_files.h"
#include "scope/calibration/cal_tables.h"
#include "scope/hw/windows.h"

void Sys_ReadHardwareStraps() {
    const auto straps = Flags<fpga::Strap>::fromBits(FpgaRegs.read(fpga::Straps));
    Sys_AnalogChannelCount = straps.test(fpga::Strap::FourChannels) ? 4 : 2;
    Sys_BoardVariantFlag = !straps.test(fpga::Strap::StandardBoard);
    Sys_HasPeripheralBlock = straps.test(fpga::Strap::PeripheralBlock);

    Cal_ReadWriteFile(CalFileId::Bandwidth, CalFileAccess::Read);
    // Checked after the read: a class beyond the 300 MHz one falls back to 70 MHz.
    if (BandwidthClass > Bandwidth::MHz300) BandwidthClass = Bandwidth::MHz70;
}
