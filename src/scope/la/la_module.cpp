// The logic-analyzer module at start-up, its once-a-second poll, and the probe plugged and pulled while it runs.
#include <atomic>
#include <new>
#include <string>

#include "base/flags.h"
#include "base/text.h"
#include "platform/board/la_registers.h"
#include "platform/log.h"
#include "scope/bus/bus_decode.h"
#include "scope/bus/decode_windows.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/display_settings.h"
#include "scope/display/trace_order.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/presence.h"
#include "scope/hw/windows.h"
#include "scope/la/la_analog_view.h"
#include "scope/la/la_deskew_file.h"
#include "scope/la/la_layout.h"
#include "scope/la/la_probe.h"
#include "scope/la/la_record.h"
#include "scope/measure/measure.h"
#include "scope/measure/measure_menus.h"
#include "scope/measure/measure_settings.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/search_settings.h"
#include "scope/search/segment_save.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/storage/setup/la_trigger_settings.h"
#include "scope/storage/system_info.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/language.h"
#include "scope/ui/message_box.h"
#include "scope/vertical/draw_order.h"

namespace {

namespace la = platform::la;

// The maker whose instruments call the logic analyzer "the LA module".
constexpr std::string_view LaModuleMaker = "VQ";

// The bits of the module control image.
enum class ModuleControl : std::uint16_t {
    Reset = 0x0008,
    Clock = 0x0080,
    Capture = 0x0100,
    Readout = 0x0800,
    Probe = 0x2000,
    TestA = 0x4000,
    TestB = 0x8000,
};

void La_SetControlBits(Flags<ModuleControl> bits, bool on) {
    const std::scoped_lock lock(LaModuleLock);
    auto& image = LaModuleState.controlImage;
    const auto mask = static_cast<std::uint16_t>(bits.bits());
    image = static_cast<std::uint16_t>(on ? image | mask : image & ~mask);
}

// The probe's events, from the poll of the main loop to the service of the UI thread.
enum class ProbeEvent : std::uint8_t { Removed = 0, Inserted = 1, None = 2 };
std::atomic<ProbeEvent> PendingProbeEvent{ProbeEvent::None};
std::atomic<int> SeenProbeChannels{0};
std::atomic<int> HandledProbeChannels{0};
bool FirstTurn = true;

// The UI thread takes the probe as the poll last saw it. An event the poll raised before then describes the same
// plug: handled later it would pull and plug the probe again and switch off what was shown meanwhile.
void TakeProbeAsFound() {
    HandledProbeChannels = SeenProbeChannels.load();
    PendingProbeEvent = ProbeEvent::None;
    FirstTurn = false;
}

void HandleRemoval() {
    La_EnableProbe(false);
    Msg_Show(Message::LaProbeRemoved);
    // The buses may decode digital lines: they start again from their defaults.
    const bool busOn = Bus_IsOn(0);
    La_ResetDigitalSources();
    if (busOn) {
        Bus_AllBusesOff();
        Bus_LoadDefaults();
    }
    La_AllDigitalOff();
}

void HandleInsertion() {
    La_LoadProbeCalibration();
    if (!La_ProbeTagAccepted()) {
        Msg_Show(Message::LaProbeInstallError);
        return;
    }
    La_EnableProbe(true);
    La_ApplyPodThresholds();
    const bool wide = LaChannelCount == MaxDigitalChannels;
    const bool checksumsMatch = La_CalDataChecksum(2) == LaProbeCalibration.storedChecksum1 &&
                                (!wide || La_CalDataChecksum(3) == LaProbeCalibration.storedChecksum2);
    Msg_SetParam(1, wide ? "(16ch)" : "(8ch)");
    Msg_SetParam(2, checksumsMatch ? std::string(" ") : "(" + Translate("check sum error!") + ")");
    Msg_Show(Message::LaProbeDetected);
    La_ApplyDigitalDisplay();
}

bool IsDigitalMeasSource(MeasSource source) { return source >= MeasSource::D0 && source <= MeasSource::D15; }

}  // namespace

// Every setting that names a digital channel or the logic pattern goes back to the first analog choice.
void La_ResetDigitalSources() {
    const bool firstBusOn = Bus_IsOn(0);
    if (Trigger.type == TriggerType::Logic || (firstBusOn && Trigger.type == TriggerType::Bus))
        Trigger.type = TriggerType::Edge;
    if (firstBusOn && SearchSettings.type == SearchType::Bus) SearchSettings.type = SearchType::Edge;
    if (IsDigital(Trigger.source)) Trig_SetSource(TriggerSource::Ch1);
    if (SearchSettings.type == SearchType::Logic) SearchSettings.type = SearchType::Edge;
    if (SearchSettings.source >= SearchSource::D0) {
        SearchSettings.source = SearchSource::Ch1;
        SearchSettings.sourceListPosition = 0;
    }
    if (IsDigitalMeasSource(MeasSourceChoice.source)) {
        MeasSourceChoice.source = MeasSource::Ch1;
        MeasSourceChoice.sourceListPosition = 0;
    }
    if (IsDigitalMeasSource(MeasImmSettings.source)) MeasImmSettings.source = MeasSource::Ch1;
    if (SaveRecallSettings.segmentSaveSource >= SegmentSaveFirstDigital) SaveRecallSettings.segmentSaveSource = 0;
    if (IsDigitalMeasSource(MeasPipelineSettings.source)) MeasPipelineSettings.source = MeasSource::Ch1;
    Menu_DropDigitalMeasurements();
}

void La_ShowModuleNeeded() {
    const bool module = SystemInfoRecord.manufacturer == LaModuleMaker;
    Msg_Show(module ? Message::LogicModuleNeeded : Message::LogicCardNeeded);
}

namespace {

// No digital channel without the probe: the settings that name one go back to analog ones, the display off, and the
// first shown trace becomes the selected source, with the cursors and the drawing order following it.
bool CheckDigitalChannels(bool show) {
    if (HwPresence.laModule && LaChannelCount > 0) return true;
    La_ResetDigitalSources();
    La_AllDigitalOff();
    DisplaySettings.selectedTrace = std::max(Chan_GetFirstShownTrace(), TraceSource::Ch1);
    Cursor_SetSource(CursorSourceOf(DisplaySettings.selectedTrace));
    Disp_RaiseSelectedSource();
    Chan_UpdateTraceOrder();
    if (show) La_ShowModuleNeeded();
    return false;
}

// Bus B1 on the probe's lines without a probe: the bus off, and its trigger and search back to edges.
void CheckDigitalBuses() {
    if (LaChannelCount > 0 || BusDecodeSettings.sourceKind[0] != BusSourceKind::Digital) return;
    if (Bus_IsOn(0)) Bus_TurnOff(0);
    if (Trigger.type == TriggerType::Bus) Trigger.type = TriggerType::Edge;
    if (SearchSettings.type == SearchType::Bus) SearchSettings.type = SearchType::Edge;
}

}  // namespace

bool La_HandleModuleEvent(LaModuleCheck check, bool show) {
    switch (check) {
    case LaModuleCheck::DigitalChannels: return CheckDigitalChannels(show);
    case LaModuleCheck::DigitalBuses: CheckDigitalBuses(); return true;
    case LaModuleCheck::Module: return false;
    }
    return false;
}

// Without the memory for the records the instrument stops with a message, as for its other tables.
void La_AllocBuffers() {
    try {
        LaMainRecord.samples.assign(DigitalSampleCapacity, 0);
        LaZoomRecord.samples.assign(DigitalSampleCapacity, 0);
    } catch (const std::bad_alloc&) {
        platform::Fatal("[La_AllocBuffers]Mem. Init Failed!");
    }
}

void La_FreeBuffers() {
    for (auto* record : {&LaMainRecord, &LaZoomRecord}) {
        record->samples.clear();
        record->samples.shrink_to_fit();
    }
}

void La_WriteParallelBitAssignment() {
    if (!HwPresence.laModule) return;
    const std::scoped_lock lock(LaModuleLock);
    for (int word = 0; word < 2; ++word) {
        std::uint32_t assignment = 0;
        for (int n = 0; n < 8; ++n)
            assignment |= (LaModuleState.parallelBitChannels[8 * word + n] & 0xF) << la::BitsPerAssignment * n;
        PeriphRegs.write(la::BitAssignment[word], assignment);
    }
}

void La_InitModule() {
    if (!HwPresence.laModule) return;
    La_SetControlBits(ModuleControl::Readout | ModuleControl::Clock | ModuleControl::Probe, true);
    La_SetControlBits(ModuleControl::TestA | ModuleControl::TestB, false);
    La_SetControlBits(ModuleControl::Capture, true);
    PeriphRegs.write(la::ModuleStart, 1);
    La_SetControlBits(ModuleControl::Reset, false);
    La_WriteParallelBitAssignment();
    Hw_SetChannelEnableImageBit(DigitalChannelsBit, La_AnyDigitalChannelOn() || La_AnyAnalogViewOn());
    Fpga_WriteAcqMode();
}

// The UI thread takes the probe as it finds it, once the restored settings are brought to what the module offers.
void La_ApplyModuleAtStart() {
    if (!HwPresence.laModule) return;
    La_LoadDisplayTable();
    La_UpdateDeskewChannelCount();
    SeenProbeChannels = LaChannelCount.load();
    TakeProbeAsFound();
    if (HandledProbeChannels == 0) return La_EnableProbe(false);
    La_LoadProbeCalibration();
    La_EnableProbe(La_ProbeTagAccepted());
    if (La_ProbeTagAccepted()) La_ApplyPodThresholds();
    La_ApplyDigitalDisplay();
}

void La_PollModule() {
    Hw_ProbeLaModule();
    const int channels = LaChannelCount;
    SeenProbeChannels = channels;
    if (channels != HandledProbeChannels && PendingProbeEvent == ProbeEvent::None) {
        PendingProbeEvent = channels ? ProbeEvent::Inserted : ProbeEvent::Removed;
    }
}

void La_HandleProbePlug() {
    if (!HwPresence.laModule) return;
    if (FirstTurn) {
        TakeProbeAsFound();
        La_EnableProbe(HandledProbeChannels != 0);
        return;
    }
    const ProbeEvent event = PendingProbeEvent.exchange(ProbeEvent::None);
    if (event == ProbeEvent::None) return;
    // A probe that is swapped for one of another size is pulled and plugged.
    if (event == ProbeEvent::Removed || HandledProbeChannels != 0) HandleRemoval();
    if (event == ProbeEvent::Inserted) HandleInsertion();
    HandledProbeChannels = SeenProbeChannels.load();
}

bool La_HasWideProbe() {
    return HwPresence.laModule && (PeriphRegs.read(platform::periph::ModuleChannels) & la::ProbeWide) != 0;
}

void La_RunStateChanged(bool stopped) { La_SetControlBits(ModuleControl::Capture, !stopped); }

// A recalled setup starts the module afresh, as power-on does. The probe's calibration is read again before its
// thresholds are applied, since they are set from it.
void La_ApplyAllSettings() {
    if (!HwPresence.laModule) return;
    La_InitModule();
    La_LoadProbeCalibration();
    La_ApplyPodThresholds();
    La_ApplyDigitalDisplay();
    La_ApplyAnalogViewLayers();
    La_ApplyDigitalTrigger();
}
