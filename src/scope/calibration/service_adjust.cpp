#include "scope/calibration/service_adjust.h"

#include <algorithm>
#include <cstring>

#include "base/casts.h"
#include "base/numeric.h"
#include "platform/board/registers.h"
#include "platform/files.h"
#include "scope/acq/engine.h"
#include "scope/acq/requests.h"
#include "scope/calibration/cal_tables.h"
#include "scope/calibration/calibration.h"
#include "scope/core/model.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/position.h"
#include "scope/hw/fpga_setup.h"
#include "scope/hw/trigger_registers.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/message_box.h"

namespace fpga = platform::fpga;

TrigCompTable TrigComp = [] {
    TrigCompTable tables;
    for (auto& channel : tables.dc) channel.fill(1.0f);
    tables.ac = tables.dc;
    return tables;
}();

namespace {

constexpr std::string_view DcFile = "/home/dso/TRIGCOMP", AcFile = "/home/dso/TRIGACCOMP";
constexpr std::string_view FactoryFile = "/home/dso/TRIGFACT";
constexpr std::string_view InterpFile = "/home/dso/intpconf", PhaseFile = "/home/dso/PHASESHIFT";
constexpr int CopiedScale = 7;  // 100 mV/div
constexpr int OwnScales = 12;   // 5 V and 10 V/div keep their own factors
constexpr float FactorStep = 0.001f;
constexpr int MostInterpOffset = 500, MostPhaseShift = 16;
constexpr int InterpOffsetKey = 3, PhaseShiftKey = 1;  // the side keys that show them

bool HeartbeatHigh = false;

// The table from the start of the file, as far as the file goes: a short file fills only the start of it, and with
// `whole` leaves all of it as it was. True when the file held the whole table.
template <class Table>
bool Load(std::string_view path, Table& table, bool whole) {
    auto file = platform::InputFile::open(path);
    if (!file) return false;
    std::array<std::uint8_t, sizeof table> bytes{};
    const std::size_t read = file->read(bytes).value_or(0);
    if (read == bytes.size() || !whole) std::memcpy(&table, bytes.data(), read);
    return read == bytes.size();
}

// The DC table serves ground coupling too.
TrigCompFactors& TableFor(Coupling coupling) { return coupling == Coupling::Ac ? TrigComp.ac : TrigComp.dc; }

void Saved(bool written) {
    if (written) Msg_Show(Message::Complete, MessageTime::Brief);
}

std::optional<int> SourceChannel() {
    const int source = Index(Trigger.source);
    if (source < 0 || source >= MaxChannels || Disp_IsSplitLayout()) return std::nullopt;
    return source;
}

}  // namespace

float Cal_TrigCompFactor(int channel) {
    const ChannelSettings& settings = ClampedAt(Channels, channel);
    return ClampedAt(ClampedAt(TableFor(settings.coupling), channel), settings.scaleIndex);
}

void Cal_LoadTriggerFactory() { Load(FactoryFile, ExtTrigCalTable, true); }

// The AC table is read only after a whole DC table.
void Cal_LoadTrigComp() {
    if (Load(DcFile, TrigComp.dc, false)) Load(AcFile, TrigComp.ac, false);
}

void Cal_SaveTrigComp(SideMenu /*menu*/, int /*key*/) {
    const auto channel = SourceChannel();
    if (!channel) return;
    const Coupling coupling = Channels[*channel].coupling;
    if (coupling == Coupling::Ground) return Msg_Show(Message::Complete, MessageTime::Brief);
    TrigCompFactors& table = TableFor(coupling);
    for (int c = 0; c < Sys_AnalogChannelCount; ++c) {
        auto& factors = ClampedAt(table, c);
        std::fill_n(factors.begin(), OwnScales, factors[CopiedScale]);
    }
    Saved(platform::WriteFile(coupling == Coupling::Dc ? DcFile : AcFile, BytesOf(table)));
}

void Cal_StepTrigComp(int steps) {
    const auto channel = SourceChannel();
    if (!channel || CalServiceLevel < ServiceLevel || Disp_IsSplitLayout()) return;
    const ChannelSettings& settings = Channels[*channel];
    ClampedAt(TableFor(settings.coupling)[*channel], settings.scaleIndex) += static_cast<float>(steps) * FactorStep;
    Trig_WriteLevel(LevelKind::Main, *channel);
    Acq_RestartAndWait();
    Menu_RequestSideItemRedraw(1);
}

int Cal_InterpOffsetKnob(int steps) {
    if (CalServiceLevel < ServiceLevel) return steps;
    InterpOffset = std::clamp(InterpOffset + steps, -MostInterpOffset, MostInterpOffset);
    Hor_ApplyPosition(DisplayMode::Normal);
    Acq_RestartAndWait();
    Menu_RequestSideItemRedraw(InterpOffsetKey);
    return InterpOffsetKey;
}

void Cal_SaveInterpOffset() {
    const std::array<std::int32_t, 3> record{1, InterpOffset, ~InterpOffset};
    Saved(platform::WriteFile(InterpFile, BytesOf(record)));
}

int Cal_PhaseShiftKnob(int steps) {
    if (CalServiceLevel < ServiceLevel) return steps;
    PhaseShiftCount = std::clamp(PhaseShiftCount + Sys_Sign(steps), -MostPhaseShift, MostPhaseShift);
    Cal_ApplyPhaseShift();
    Menu_RequestSideItemRedraw(PhaseShiftKey);
    return PhaseShiftKey;
}

// The stepper starts again from the clock's own phase, and the whole count is replayed: the base value names the
// direction, and each strobe on it is one step. At 0 the last shift stays.
void Cal_ApplyPhaseShift() {
    if (PhaseShiftCount == 0) return;
    std::uint32_t base = 0;
    fpga::StepCode.set(base, fpga::StepClockPhase);
    fpga::StepDirection.set(base, PhaseShiftCount > 0);

    platform::FpgaRegs.write(fpga::StepCommand, fpga::StepRestart);
    platform::FpgaRegs.write(fpga::StepCommand, 0);
    Hw_WaitStepReady();
    platform::FpgaRegs.write(fpga::StepCommand, base);
    for (int step = 0; step < std::abs(PhaseShiftCount); ++step) {
        platform::FpgaRegs.write(fpga::StepCommand, base | fpga::StepStrobe);
        platform::FpgaRegs.write(fpga::StepCommand, base);
    }
    Hw_WaitStepReady();
}

void Cal_SavePhaseShift(SideMenu /*menu*/, int /*key*/) {
    const auto count = static_cast<std::int16_t>(PhaseShiftCount);
    Saved(platform::WriteFile(PhaseFile, BytesOf(count)));
}

int Cal_PassFailHeartbeat() {
    if (CalServiceLevel != FactoryLevel) return HeartbeatHigh;
    HeartbeatHigh = !HeartbeatHigh;
    Acq_SetPassFailOutput(HeartbeatHigh);
    return HeartbeatHigh;
}
