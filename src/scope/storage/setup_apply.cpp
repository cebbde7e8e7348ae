#include "scope/storage/setup_apply.h"

#include <algorithm>
#include <utility>

#include "platform/board/panel.h"
#include "scope/acq/segmented_state.h"
#include "scope/acq/status.h"
#include "scope/calibration/temp_comp.h"
#include "scope/core/default_setup.h"
#include "scope/core/search_request.h"
#include "scope/core/system_settings.h"
#include "scope/cursor/cursor.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/display/trace_order.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/display_images.h"
#include "scope/hw/presence.h"
#include "scope/math/formula/formula.h"
#include "scope/math/spectrum_settings.h"
#include "scope/measure/measure.h"
#include "scope/seams/awg_hooks.h"
#include "scope/seams/bus_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/seams/option_hooks.h"
#include "scope/seams/sweep_hooks.h"
#include "scope/seams/timed_save_hooks.h"
#include "scope/search/search_results.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/awg_settings.h"
#include "scope/storage/setup/fgen_settings.h"
#include "scope/storage/setup/la_settings.h"
#include "scope/storage/setup/limit_test_settings.h"
#include "scope/storage/setup/option_settings.h"
#include "scope/storage/setup_blocks.h"
#include "scope/storage/setup_validate.h"
#include "scope/storage/waveform_actions.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/vertical/draw_order.h"

namespace {

SystemSettingsRecord KeptSystem;
std::int16_t KeptOffsetTrim = 0;
std::uint32_t KeptTempCalMark = 0;  // a recalled setup never brings a service procedure with it
bool RecallRefused = false;

void RestoreInstrumentSettings() {
    SystemSettings.language = KeptSystem.language;
    SystemSettings.usbDeviceClass = KeptSystem.usbDeviceClass;
    SystemSettings.usbPortMode = KeptSystem.usbPortMode;
    SystemSettings.commandSetMode = KeptSystem.commandSetMode;
    SystemSettings.altReplyHeaderFlag = KeptSystem.altReplyHeaderFlag;
    SystemSettings.socketServerOn = KeptSystem.socketServerOn;
    SystemSettings.socketPort = KeptSystem.socketPort;
    SystemSettings.socketPortEdit = KeptSystem.socketPortEdit;
    SystemSettings.reservedTransient = 0;
    FgenOutputs[0].offsetTrim = KeptOffsetTrim;
    TempCalPending() = KeptTempCalMark;
}

int AttachedDigitalChannels() { return HwPresence.laModule ? LaChannelCount.load() : 0; }

bool NeedsAnotherProbe() {
    const int saved = LaSettingsBlock.savedProbeChannels;
    const bool anyOn = std::ranges::any_of(LaSettingsBlock.channels, &DigitalChannelSettings::on);
    return anyOn && saved != 0 && saved != AttachedDigitalChannels();
}

// A level of 0 that is also switched off is what a beeper that was never set holds.
void GiveBeeperALevel() {
    if (BeeperSettings.beeperOn || BeeperSettings.beeperLevel != 0) return;
    BeeperSettings.beeperLevel = 2;
    BeeperSettings.beeperOn = 1;
    BeeperSettings.beeperPrevLevel = 0;
}

// No segment is left in memory, whatever the settings say. Only a recall leaves segmented memory switched on.
void ResetSegments(SetupOrigin origin) {
    if (origin != SetupOrigin::Recall) {
        SegmentStatSettings.on = 0;
        SegmentStatSettings.statisticsOn = 0;
        SegmentStatSettings.shownView = SegmentView::None;
        SegmentStatSettings.plotRow = 0;
        SegmentStatSettings.tableRow = 0;
        SegmentStatSettings.playing = 0;
        SegmentStatSettings.capturing = Hor_IsRunning();
    }
    AcqSegState.viewFlag = SegmentStatSettings.on != 0;
    SegmentStatSettings.captured = 0;
    SegmentStatSettings.displayAll = 0;
}

// The decoding and the search start over on the settings now in force: they redraw and restart, and no result of the
// settings before is left to be shown.
void ResetSearchRefresh() {
    SearchDecodeState.store(DecodeState::Redraw | DecodeState::Restart);
    SearchRefreshFlags.clear();
}

void StopMaskTest() {
    MaskSettings.running = 0;
    MaskSettings.toleranceMaskShown = 0;
    MaskSettings.limitsInReferences = 0;
    MaskSettings.userMaskShown = 0;
    MaskSettings.ratioShown = 0;
}

// A setup must not bring back what the teacher has locked.
void EnforceEducationLocks() {
    if (!EducationLocks.cursor && !EducationLocks.measurement) return;
    CursorSets = DefaultCursorSets();
    Meas_ResetMeasLists();
}

// A sine amplitude above the full-scale mark asks for full scale, whose levels the generator takes from its
// calibration: such an output starts again from the default amplitudes of its three waveforms.
void ResetFullScaleAmplitudes() {
    static constexpr FgenOutputSettings Default{};
    for (FgenOutputSettings& output : FgenOutputs) {
        if (output.waves[static_cast<int>(FgenWaveform::Sine)].amplitude <= FgenFullScaleMark) continue;
        for (std::size_t wave = 0; wave < output.waves.size(); ++wave)
            output.waves[wave].amplitude = Default.waves[wave].amplitude;
    }
}

void ResetOptionsAndApplications(SetupOrigin origin) {
    Awg_ResetOutputState();
    Setup_ClearRetiredWord();
    ResetFullScaleAmplitudes();
    Awg_LimitBuiltInAmplitudes();
    Psu_OutputsOff();
    if (!DvmSettings.on) PanelEraseFlags.raise(Panel::Voltmeter);
    StopMaskTest();
    Dlog_ClampTimeSettings();
    Dlog_SplitTimeSettings();
    // A recall lays the decode windows out once the setup is in force (Setup_LoadAndApply).
    if (origin != SetupOrigin::Recall) Bus_RefreshDecodeLayout();
    // The frequency axis of the response plot starts anew at power-on; a recalled setup brings its own.
    if (origin == SetupOrigin::PowerOn) Fra_ClearFrequencyAxis();
}

}  // namespace

void Setup_StampDigitalChannelCount() {
    LaSettingsBlock.savedProbeChannels = static_cast<std::uint8_t>(AttachedDigitalChannels());
}

void Setup_KeepInstrumentSettings() {
    KeptSystem = SystemSettings;
    KeptOffsetTrim = FgenOutputs[0].offsetTrim;
    KeptTempCalMark = TempCalPending();
}

bool Setup_ApplyAll(SetupOrigin origin) {
    const bool powerOn = origin == SetupOrigin::PowerOn;

    // These two come before the refusal, since the records stay in force until the default setup follows.
    if (!powerOn) RestoreInstrumentSettings();
    // Out-of-range values are replaced without a word.
    Setup_ValidateRecords();
    if (origin == SetupOrigin::Recall && NeedsAnotherProbe()) {
        RecallRefused = true;
        return false;
    }

    Expr_ParkFormula();
    MathSettings.fftViewLayout = FftViewLayout::Split;
    SpectrumSettings.splitView = 0;
    Save_SyncPlaceKeys();
    Meas_RestoreMeasLists();
    Menu_SyncRecalledMenuState();
    GiveBeeperALevel();
    ResetSegments(origin);
    if (!powerOn) La_HandleModuleEvent(LaModuleCheck::DigitalChannels, false);
    Key_UpdateLongRecordFlags(DriveModeLongRecord);
    ResetSearchRefresh();
    ResetOptionsAndApplications(origin);
    if (!powerOn) EnforceEducationLocks();
    PanelEraseFlags.raise(Panel::MeasBars);
    PanelPaintFlags.raise(Panel::MeasBars);
    return true;
}

void Setup_ServiceRefusedRecall() {
    if (!std::exchange(RecallRefused, false)) return;
    Sys_LoadDefaultSetup();
    Msg_Show(Message::RecallFailedDefaultsSet);
}

void Ref_ReloadFiles() {
    GngSettings.running = 0;
    for (int reference = 0; reference < MaxReferences; ++reference) {
        Ovl_RequestRefMarker(reference);
        if (!RefShown(reference)) continue;
        const bool loaded =
            RefSaved(reference) && Recall_ReadWaveformFile(Ref_OwnFilePath(reference), reference, RefStore::Keep);
        SaveRecallSettings.refShown[static_cast<std::size_t>(reference)] = loaded;
        Hw_SetLayerEnableBit(reference, loaded);
        AcqRefRedisplay.raise(RefRedisplay::Requested);
    }
    MenuKeyState[BottomMenu::Reference] = {};
}
