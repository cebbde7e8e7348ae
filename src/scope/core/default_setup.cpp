#include "scope/core/default_setup.h"

#include "scope/acq/engine.h"
#include "scope/acq/requests.h"
#include "scope/acq/segmented_state.h"
#include "scope/autoset/autoset.h"
#include "scope/core/model.h"
#include "scope/core/reapply.h"
#include "scope/core/search_request.h"
#include "scope/core/system_settings.h"
#include "scope/core/ui_thread.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/display_hardware.h"
#include "scope/display/display_settings.h"
#include "scope/display/label_tags.h"
#include "scope/display/overlay/zoom_marker.h"
#include "scope/display/redraw.h"
#include "scope/display/ref_substitution.h"
#include "scope/horizontal/run_control.h"
#include "scope/horizontal/sampling_plan.h"
#include "scope/math/formula/formula.h"
#include "scope/math/math_settings.h"
#include "scope/measure/measure.h"
#include "scope/measure/measure_menus.h"
#include "scope/measure/measure_settings.h"
#include "scope/seams/app_hooks.h"
#include "scope/seams/awg_hooks.h"
#include "scope/seams/bus_hooks.h"
#include "scope/seams/dlog_hooks.h"
#include "scope/seams/limit_hooks.h"
#include "scope/seams/option_hooks.h"
#include "scope/seams/script_hooks.h"
#include "scope/seams/timed_save_hooks.h"
#include "scope/search/search.h"
#include "scope/search/search_results.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/files/browser.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/reference/reference.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/awg_settings.h"
#include "scope/storage/setup/bus_conditions.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/storage/setup/limit_test_settings.h"
#include "scope/storage/setup/option_settings.h"
#include "scope/storage/setup_image.h"
#include "scope/storage/system_info.h"
#include "scope/trigger/trigger.h"
#include "scope/ui/menu.h"
#include "scope/ui/value_entry.h"
#include "scope/vertical/filter.h"
#include "scope/vertical/probe.h"

namespace {

constexpr int ExternalTriggerInput = MaxChannels;

// A remote client that resets the instrument must not lose its connection or its dialect.
SystemSettingsRecord DefaultSystemSettings(const SystemSettingsRecord& old) {
    const auto portOrDefault = [](std::uint16_t port) { return port != 0 ? port : DefaultSocketPort; };
    const bool knownCommandSet =
        old.commandSetMode >= CommandSet::Native && old.commandSetMode <= CommandSet::Alternative2;
    return {.usbPortMode = old.usbPortMode,
            .usbDeviceClass = old.usbDeviceClass,
            .language = old.language,
            .autosetDisabled = old.autosetDisabled,
            .reservedOptions = static_cast<std::uint8_t>(old.reservedOptions & 1),
            .reservedKept = old.reservedKept,
            .commandSetMode = knownCommandSet ? old.commandSetMode : CommandSet::Native,
            .altReplyHeaderFlag = old.altReplyHeaderFlag,
            .socketServerOn = old.socketServerOn,
            .socketPort = portOrDefault(old.socketPort),
            .socketPortEdit = portOrDefault(old.socketPortEdit),
            .statusBarOptions = StatusBarDate};
}

// A client that resets the instrument over GPIB or the serial line keeps its address and its line settings, so the
// reply to the reset reaches it. The saved flags of the setup and waveform slots say which slot files exist, which a
// default setup leaves alone.
void LoadBlocksKeepingInterfaces() {
    const auto kept = std::tuple(DefaultSystemSettings(SystemSettings), GpibSettings, SerialSettings);
    const auto slots = std::tuple(SaveRecallSettings.setupSlotSaved, SaveRecallSettings.waveformSlotSaved);
    const AwgSettingsRecord generator = AwgSettingsBlock;
    Setup_LoadDefaultBlocks();
    std::tie(SystemSettings, GpibSettings, SerialSettings) = kept;
    std::tie(SaveRecallSettings.setupSlotSaved, SaveRecallSettings.waveformSlotSaved) = slots;
    if (generator.outputs[0].presetAlone) AwgSettingsBlock = generator;
}

// Each split window triggers on its own channel. On the four-channel model the count runs on into the record behind
// them, as it does in the setups that other instruments have stored.
void NumberTriggerRecords() {
    for (int channel = 0; channel < MaxChannels && channel <= Sys_AnalogChannelCount; ++channel) {
        TriggerChannelRecords[channel].source = TriggerSourceOf(channel);
    }
    if (Sys_IsFourChannelModel()) TriggerFirstStage.source = TriggerSource::Ext;
}

// The I2C address of the bus being set up compares only the bits that an address of its width has.
void CutI2cAddressMask(BusConditionRecord& conditions) {
    constexpr std::uint32_t SevenBitAddress = 0x7F, TenBitAddress = 0x3FF;
    const std::size_t bus = conditions.sourceBus;
    if (bus >= conditions.i2cAddress.mask.size()) return;
    conditions.i2cAddress.mask[bus][0] &= conditions.i2cTenBitAddress[bus] ? TenBitAddress : SevenBitAddress;
}

FftViewLayout DefaultFftViewLayout() {
    if (InstalledModules[FunctionModule::FftSplitView]) return FftViewLayout::Split;
    return InstalledModules[FunctionModule::FftFullView] ? FftViewLayout::FullScreen : FftViewLayout::Unset;
}

void SwitchOnStandardMeasurements() {
    struct Standard {
        MeasItemId item;
        MeasItemGroup group;
        std::uint8_t indexInGroup;
    };
    constexpr std::array<Standard, 4> Standards{{
        {MeasItemId::PeakToPeak, MeasItemGroup::Amplitude, 0},
        {MeasItemId::Frequency, MeasItemGroup::Time, 0},
        {MeasItemId::CycleMean, MeasItemGroup::Amplitude, 7},
        {MeasItemId::Period, MeasItemGroup::Time, 1},
    }};
    for (std::size_t slot = 0; slot < Standards.size(); ++slot) {
        MeasListEntry& entry = MeasSlotSettings.list.entries[slot];
        entry.item = Standards[slot].item;
        entry.group = Standards[slot].group;
        entry.itemIndex = Standards[slot].indexInGroup;
        entry.slot = static_cast<std::int32_t>(slot);
        Menu_SetMeasurementItem(true, entry.item, entry.slot, entry.group, entry.source, entry.secondSource);
    }
}

// The applications' records of the last run go with the default setup: the data log's plot, then the frequency
// response's and the impedance's results.
void Sys_ResetApplications() {
    AppView_ResetPlotState();
    Fra_Reset();
    Imp_Reset();
}

void Sys_DefaultSetupRefresh() {
    PanelEraseFlags.raise(Panel::SegmentCounter);
    PanelPaintFlags.clear(Panel::SegmentCounter);
    Dlog_CloseAuxWindows();
    Sys_ResetApplications();
}

// The list, the side menu and the bottom menu go, the bottom menu forgetting its side menu. A running script keeps
// its application list, as the menu reset after it does.
void Sys_DefaultSetupCloseMenus() {
    if (!App_IsScriptRunning()) {
        Menu_RequestListClose();
        Menu_RequestSideMenuClose(OnReopen::Forget);
        Menu_RequestBottomMenuClose();
    }
    Sys_RestartUiCountdowns();
    Disp_RequestFullRepaint();
    LayoutRequestFlags.raise(LayoutRequest::Switch);
}

}  // namespace

void Sys_WriteFactoryDefaults() {
    Mask_PrepareDefaultSetup();
    LoadBlocksKeepingInterfaces();
    Acq_SetDefaultRecordLength();
    NumberTriggerRecords();
    Trig_RebuildDerived();
    FilterEditSlot = 0;
    Ovl_InitZoomMarker();

    CursorSets = DefaultCursorSets();
    CursorRecord = {};
    for (int reference = 0; reference < MaxReferences; ++reference) Ref_ClearRecord(reference);
    Save_SyncPlaceKeys();
    Meas_ResetMeasLists();
    Hor_ResetRateTexts();
    if (InstalledModules[FunctionModule::DefaultMeasurements] || EducationLocks.fixedMeasurements) {
        SwitchOnStandardMeasurements();
    }
    MathSettings.fftViewLayout = DefaultFftViewLayout();
    Expr_ResetEditor();
    Search_RefreshSettingTexts();
    Menu_SyncValueEntryTable();

    MenuState.optionKeyMenu = BottomMenu::Options;
    MenuState.acquireKeyMenu = BottomMenu::Acquire;
    MenuState.applicationKeyMenu = BottomMenu::Applications;

    ParallelBusEdit = ParallelBusSettings;
    Bus_LoadDefaults();
    CutI2cAddressMask(BusTriggerSettings);
    CutI2cAddressMask(BusSearchSettings);
    App_WriteFactoryDefaults();
    // The meters: the multimeter's display closed, the voltmeter off at its defaults.
    Dmm_Close();
    Dvm_Off();
    DvmSettings = {};
    // The supply: its defaults, with both outputs off.
    PsuSettings = {};
    Psu_OutputsOff();
    Label_InvalidateOverlay();
    GngSecondSet = DefaultSecondGngSet;
}

void Sys_LoadDefaultSetup() {
    Autorange_Cancel(ManualChange::Any);
    Sys_WriteFactoryDefaults();
    Sys_DefaultSetupRefresh();
    Menu_SyncRecalledMenuState();
    Sys_ApplyAllSettings();
    Chan_ResetProbeSense(0);
    Chan_ResetProbeSense(ExternalTriggerInput);
    Disp_ApplyAllSettings();
    Disp_ResetRefSubstitution();
    Fm_InitDefaultNames();
    Fm_RequestListRefresh();
    App_ClearRunState();
    Sys_DefaultSetupCloseMenus();
    Menu_ResetAllMenuStates();
    Bus_RefreshDecodeLayout();
    Menu_CloseAll();

    QuietStopFlag = true;
    Hor_RunStop(RunRequest::Run);
    QuietStopFlag = false;
    // The search results and a message of the old settings go with them.
    PanelEraseFlags.raise(Panel::SearchResult | Panel::MessageBox);
    SegRestartPending = true;
    RollHandOver.search = false;
    AcqSegState.viewFlag = SegmentStatSettings.on != 0;

    SearchRefreshFlags.raise(SearchRefresh::NewResults);
    Sys_RequestSearchUpdate(SearchUpdate::Both);
    SearchDecodeState.store(DecodeState::Redraw | DecodeState::Restart);
    SearchDecodeRequest.clear();
    Acq_RestartAndWait();
}

void Sys_AfterSettingsRestore() {
    ParallelBusEdit = ParallelBusSettings;
    // A timed save never survives a power cycle, and its times come back within their limits.
    TimedSaveSettings.active = 0;
    Dlog_ClampTimeSettings();
    Dlog_SplitTimeSettings();
    Dlog_NormaliseRestoredView();
    AppView_RestoreMenuOfView();
    Fra_NormaliseRestored();
    Awg_ResetOutputState();
    Bus_RestoreBusesAtStart();
}
