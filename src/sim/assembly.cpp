/*
 * Builds the simulated board by attaching its devices to one Board, in an order that follows their
 * needs. The capture FPGA comes early because most later devices take a reference to it, and the
 * meter, the supply and the generator are kept in variables for the devices that read them
 * afterwards. The returned Parts hold references only, so they are usable only as long as the
 * board keeps those objects.
 */
#include "sim/assembly.h"

#include "platform/clock.h"
#include "sim/bench/companions.h"
#include "sim/bench/meter_chip.h"
#include "sim/bench/serial_peers.h"
#include "sim/bench/supply.h"
#include "sim/bench/thermal.h"
#include "sim/capture/devices.h"
#include "sim/capture/input_commands.h"
#include "sim/capture/readout.h"
#include "sim/display/screen.h"
#include "sim/fram.h"
#include "sim/generator/function_module.h"
#include "sim/generator/generator.h"
#include "sim/logic/digital_display.h"
#include "sim/logic/logic_module.h"
#include "sim/operating_system.h"
#include "sim/physical_memory.h"
#include "sim/sound.h"
#include "sim/uart_port.h"

namespace sim {

Parts Assemble(Board& board) {
    auto& system = board.add<OperatingSystem>(board);
    board.add<Fram>(board);
    AttachPhysicalMemory(board);
    board.add<Sound>(board);
    board.add<UartPort>(board);
    Panel& panel = board.add<Panel>(board);

    // The FPGA, thermal model, meter, supply and generator all get this one clock, so their times
    // can be compared with each other.
    const CaptureFpga::Clock clock = [] { return std::chrono::duration<Time>(platform::Now()).count(); };
    auto& fpga = board.add<CaptureFpga>(board, clock);
    AttachCaptureDevices(board, fpga);
    AddInputCommands(board, fpga);
    AttachThermalModel(board, fpga, clock);
    MeterChip& meter = AttachMeterChip(board, fpga, clock);
    PowerSupply& supply = AttachPowerSupply(board, fpga, clock);
    AttachCompanions(board, fpga, system);
    board.add<MemoryWindow>(board, fpga);
    AddLogicCommands(board, board.add<LogicModule>(board, fpga));
    // The generator's registers lie inside the module's window, so they are attached after it, to cover it there.
    auto& generator = board.add<WaveformGenerator>(board, fpga, clock);
    AttachFunctionModule(board, fpga);
    AttachDeviceUnderTest(board, generator);
    // The lookup captures the generator by reference and may run long after this function returns.
    // A name other than these two gives no shape.
    AttachSerialPeers(board, fpga, supply, meter, [&generator](std::string_view point) -> std::optional<Shape> {
        if (point == "GEN1") return generator.openVolts(0);
        if (point == "GEN2") return generator.openVolts(1);
        return std::nullopt;
    });

    auto& display = board.add<DisplayController>(board, board.add<LiveFeed>(board, fpga));
    auto& digital = board.add<DigitalDisplay>(board);
    display.addLayer(
        [&digital](Frame& frame, std::uint32_t layers, std::uint32_t layout) { digital.paint(frame, layers, layout); });
    board.add<Screen>(board, display);
    board.add<CopyEngine>(board, fpga);
    return {panel, board.add<Keyboard>(board), display};
}

}  // namespace sim
