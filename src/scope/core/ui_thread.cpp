#include "scope/core/ui_thread.h"

#include <thread>

#include "base/soft_timer.h"
#include "platform/board/display_registers.h"
#include "platform/board/panel.h"
#include "platform/log.h"
#include "platform/threads.h"
#include "scope/acq/engine.h"
#include "scope/acq/requests.h"
#include "scope/acq/status.h"
#include "scope/autoset/autoset.h"
#include "scope/calibration/cal_files.h"
#include "scope/calibration/cal_tables.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/service_adjust.h"
#include "scope/calibration/temp_comp.h"
#include "scope/calibration/vertical_cal.h"
#include "scope/core/auto_save.h"
#include "scope/core/deferred_action.h"
#include "scope/core/frequency_counter.h"
#include "scope/core/function_keys.h"
#include "scope/core/key_handler.h"
#include "scope/core/key_state.h"
#include "scope/core/key_test.h"
#include "scope/core/knob_actions.h"
#include "scope/core/panel_reader.h"
#include "scope/core/power_on_report.h"
#include "scope/core/reapply.h"
#include "scope/core/search_request.h"
#include "scope/core/system_devices.h"
#include "scope/core/system_settings.h"
#include "scope/core/ui_services.h"
#include "scope/core/ui_timers.h"
#include "scope/core/usb_keyboard.h"
#include "scope/core/usb_port.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/acq_badges.h"
#include "scope/display/display_hardware.h"
#include "scope/display/interface_colours.h"
#include "scope/display/label_names.h"
#include "scope/display/label_tags.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/overlay.h"
#include "scope/display/overlay/zoom_marker.h"
#include "scope/display/redraw.h"
#include "scope/display/screen_saver.h"
#include "scope/display/top_row.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/backup.h"
#include "scope/hw/fpga_setup.h"
#include "scope/hw/front_end.h"
#include "scope/hw/ps_tuning.h"
#include "scope/hw/rtc.h"
#include "scope/hw/temperature.h"
#include "scope/remote/command_queue.h"
#include "scope/remote/identification.h"
#include "scope/remote/lan_menus.h"
#include "scope/remote/lan_server.h"
#include "scope/remote/lan_settings.h"
#include "scope/remote/usb_interfaces.h"
#include "scope/seams/app_hooks.h"
#include "scope/seams/course_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/seams/option_hooks.h"
#include "scope/seams/script_hooks.h"
#include "scope/search/search.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/files_service.h"
#include "scope/storage/setup_apply.h"
#include "scope/storage/system_info.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/message_box.h"
#include "scope/ui/split_windows.h"
#include "scope/ui/value_entry.h"
#include "scope/vertical/probe.h"

namespace {

std::atomic<std::thread::id> UiThreadId{};

// The pause at the end of a turn. A key or a command ends it at once.
constexpr auto TurnPause = 500us;
// The exit status when the window kit cannot be opened, apart from the start-up's own failures (status 1).
constexpr int NoScreenExitStatus = -1;
constexpr int TemperatureSamplesPerReading = 2000;
constexpr GrColour TextBackground = Rgb(128, 0, 0);

// ---- Start-up

void OpenScreen() {
    if (!GrOpen()) platform::FatalExit(NoScreenExitStatus, "cannot open the screen");
    Gui_CreateGraphicsContexts();
    Gui_OpenTrueTypeFonts();
    Gui_CreateWindows();
    Ovl_AllocMarkerBuffers();
    Ovl_AllocZoomMarker();
    Course_Init();
    Menu_RegisterAll();
    Disp_ApplyLayout(static_cast<LayoutCode>(DisplaySettings.displayLayout));
}

// Cursors that the restored settings have switched on need their readouts; then the language's label pictures, and
// its font for the texts drawn beside them.
void Sys_PrepareUiThread() {
    Cursor_SelectActiveSet();
    if (CursorRecord.mode != CursorMode::Off) {
        WaveAreaRequestFlags.raise(WaveArea::PaintAllCursorBars);
        if (DisplayModeState == DisplayMode::Xy) {
            WaveAreaRequestFlags.raise(WaveArea::XyPanel | WaveArea::XyValues | WaveArea::XySourceTags);
        }
    }
    Menu_PrepareLanguage();
    Gui_SetLanguageFont(UiLanguage);
}

void LoadCalibration() {
    for (const CalFileId file :
         {CalFileId::FrontEnd, CalFileId::Trigger, CalFileId::CalLevels, CalFileId::VerticalTemps}) {
        Cal_ReadWriteFile(file, CalFileAccess::Read);
    }
    Cal_LoadSpc();
    Cal_LoadTriggerFactory();
    Cal_LoadTrigComp();
    Cal_TcSetReference();
    TemperatureSampleCount = TemperatureSamplesPerReading;
}

void ApplyRestoredSettings() {
    Hw_InitStateControls();
    // No probe has been sensed yet, so the attenuation is the one set by hand.
    for (ChannelSettings& channel : Channels) channel.probeIndex = channel.probeIndexCopy;
    Trigger.extProbeIndex = Trigger.extProbeIndex2;
    // The restored settings as the logic analyzer can offer them, without a message.
    for (const LaModuleCheck check :
         {LaModuleCheck::Module, LaModuleCheck::DigitalChannels, LaModuleCheck::DigitalBuses})
        La_HandleModuleEvent(check, false);
    La_ApplyModuleAtStart();
    Sys_ApplyAllSettings();
    Sys_SetAudioLevel();
}

// "Please wait" stays up from the settings' application to the end of the start-up. Whatever asked for the message box
// meanwhile is dropped with it; the power-on report, which waits for it to go, takes its place.
void Sys_ShowStartupBusy(bool busy) {
    if (busy) {
        Msg_SetBoxText(Message::PleaseWait);
        return Msg_DrawBox();
    }
    PanelPaintFlags.clear(Panel::MessageBox);
    Msg_RequestClose();
    Msg_CloseBox();
    Sys_ShowPendingStatusText();
}

void StartUi() {
    Timer_CreateUiTimers();
    Hw_InitPsTuning();
    OpenScreen();
    Sys_PrepareUiThread();
    Fpga_WriteStartupDefaults();
    // The display controller is started once more, now that the window set of the layout is shown.
    DispCtrlRegs.write(platform::display::Control, platform::display::ControlRun);
    Key_TestInit();
    SysUtil_ReadSerialAndBrand();
    LoadCalibration();
    Fm_UpdateStorageInfo();
    Label_ReadLabelNames();
    Comp_LoadVendorIds();
    Comp_LoadProductIds();
    ApplyRestoredSettings();

    Sys_ShowStartupBusy(true);
    Search_RefreshSettingTexts();
    Lan_Start();
    AcqStartGate = true;
    RecordBarFlags.raise(RecordBar::Refresh);
    Sys_SetupUsbDevicePort();
    Disp_RequestPersistenceUpdate();
    Acq_RestartAndWait();
    platform::Log("setAcquireStart");

    Label_ReadDigitalWaveLabels();
    Label_ReadDigitalLabels();
    Label_InitTags();
    Ref_ReloadFiles();
    Fm_MountRemoteDisk();
    Acq_SetPassFailOutput(false);
    Sys_ComposePowerOnReport();
    // The shared text context starts as white on maroon; drawers that want no background say so.
    GrSetGCForeground(Gui_GcText, Colour::White);
    GrSetGCUseBackground(Gui_GcText, true);
    GrSetGCBackground(Gui_GcText, TextBackground);
    App_PrepareUi();
    Menu_SyncValueEntryTable();
    Sys_ShowStartupBusy(false);
}

// ---- Timed jobs

void RefreshCounter() {
    Hor_ReadFrequencyCounter(CounterRead::WithText);
    PanelPaintFlags.raise(Panel::Counter);
    Cal_TcPeriodicApply();
}

void SenseProbes() {
    Chan_ScanProbeSense();
    Chan_ServiceProbeSense();
}

// The readouts of the options, each on a countdown of its own.
void RefreshVoltmeter() { PanelPaintFlags.raise(Panel::Voltmeter); }
void RefreshMultimeter() { AppPanelPaintFlags.raise(AppPanel::Multimeter); }
void RefreshGenerator() { PanelPaintFlags.raise(Panel::Generator); }

// What a default setup does to a job's countdown.
enum class AfterDefaultSetup {
    RunNow,      // a readout of settings that have just changed
    FullPeriod,  // the probes settle before they are sensed again
};

struct PeriodicJob {
    int period;  // passes of the main loop, 10 ms each
    void (*run)();
    AfterDefaultSetup afterDefaultSetup;
    std::atomic<int> passesLeft{0};
};

// The five countdowns that the main loop counts down.
PeriodicJob PeriodicJobs[] = {
    {20, SenseProbes, AfterDefaultSetup::FullPeriod},    // 0.2 s
    {35, RefreshCounter, AfterDefaultSetup::RunNow},     // 0.35 s, with the temperature compensation
    {35, RefreshVoltmeter, AfterDefaultSetup::RunNow},   // its readout in the top row
    {35, RefreshMultimeter, AfterDefaultSetup::RunNow},  // its panel, while the meter shows
    {35, RefreshGenerator, AfterDefaultSetup::RunNow},   // its information panel
};

void RunPeriodicJobs() {
    for (PeriodicJob& job : PeriodicJobs) {
        if (job.passesLeft > 0) continue;
        job.run();
        job.passesLeft = job.period;
    }
}

void TrackAutorange() {
    if (!AutorangeOn || AutosetStepBusy) return;
    AutorangeStepActive = true;
    if (PanelPaintFlags.test(Panel::Counter)) Autorange_TrackTimebase();
    Autorange_TrackVertical();
    AutorangeStepActive = false;
}

void SaveChangedSettings() {
    if (!CalRunning && SettingsChanged.exchange(false)) BackupStatus();
}

AutoSaveCountdown AutoSave;

// The temperature is looked at on a count of the thread's own turns, so that it never takes a turn from the keys.
constexpr int TurnsToFirstTemperatureTick = 50;
constexpr int TurnsPerTemperatureTick = 100;
constexpr int TemperatureTicksPerCheck = 16;
constexpr int TemperatureTicksPerClockTake = 2;
int TemperatureCountdown = TurnsToFirstTemperatureTick;
std::uint8_t TemperatureTicks = 0;

void ServiceAutoSave() {
    if (Sys_AutoSaveTurn(AutoSave, SettingsChanged, CalRunning)) SaveChangedSettings();
}

// Every second tick takes the calendar time for the screen; the clock's readout repaints on its own timer.
void Sys_ServiceTemperature() {
    if (--TemperatureCountdown > 0) return;
    TemperatureCountdown = TurnsPerTemperatureTick;
    ++TemperatureTicks;
    if (TemperatureTicks % TemperatureTicksPerClockTake == 0) {
        std::tm now{};
        Hw_GetLocalTime(now);
        StartTimeClock = std::mktime(&now);
    }
    if (TemperatureTicks % TemperatureTicksPerCheck == 0) Cal_TcSaveWarmTemp();
}

// ---- The turn

platform::Semaphore UiWork;
std::atomic<bool> PowerOffRequested{false};
platform::Semaphore ReadyForPowerOff;

}  // namespace

void ServeOneKey() {
    if (const std::optional<KeyEvent> event = Key_TakeEvent()) {
        KeySeenFlag = true;
        if (App_IsScriptRunning()) {
            Key_ProcessScriptAppKey(event->key, event->value, KeyOrigin::Panel);
            return;
        }
        return Key_Process(event->key, event->value, KeyOrigin::Panel);
    }
    // An injected key (a USB keyboard's, a deferred key) is taken as a panel event, so it too stops a running script.
    if (const std::optional<KeyEvent> event = Key_TakeInjectedEvent()) {
        KeySeenFlag = true;
        return Key_Process(event->key, event->value, KeyOrigin::Panel);
    }
    Key_UsbServeStroke();
}

namespace {

// What the acquisition reports, as the panels and the LEDs of this turn follow it: the badges a changed trigger
// state, and in a split layout whose picked window's own single shot has ended (the others run on) the LEDs, which
// then show that window stopped and its SINGLE out.
void FollowAcquisitionState() {
    Menu_SnapshotAcqStatus();
    Panel_FollowTriggerState();
    if (AcqStopBadgeRequest.any() && Disp_IsSplitLayout() && !SystemSettings.splitRunAll) Menu_ShowWindowRunState();
}

void RunTurn() {
    const bool poweringOff = PowerOffRequested.exchange(false);
    ServeOneKey();
    Hor_RunDeferredAction();
    FollowAcquisitionState();
    Scpi_ServeQueue();
    if (poweringOff) {
        SaveChangedSettings();
        ReadyForPowerOff.post();
    }

    Sys_RunUiServices();

    ServiceAutoSave();
    if (!Sys_UsbPollHeldOff()) Sys_SwitchUsbDevicePort();
    Sys_ServicePrintStatus();
    RunPeriodicJobs();
    TrackAutorange();
    Key_ServiceZoomPlay();
    Key_ServiceSegmentPlay();
    if (Sys_ServiceSearchRequest()) return;

    Sys_ServiceTemperature();
    Cal_TcService();
    Disp_ServiceScreenSaver();
    UiWork.waitFor(TurnPause);
}

}  // namespace

void Sys_UiThread(void (*onReady)()) {
    UiThreadId = std::this_thread::get_id();
    StartUi();
    onReady();
    for (;;) RunTurn();
}

bool Sys_OnUiThread() { return std::this_thread::get_id() == UiThreadId.load(); }

void Sys_WakeUiThread() { UiWork.post(); }

void Sys_TickUiCountdowns() {
    for (PeriodicJob& job : PeriodicJobs) {
        if (job.passesLeft > 0) --job.passesLeft;
    }
}

void Sys_RestartUiCountdowns() {
    for (PeriodicJob& job : PeriodicJobs) {
        switch (job.afterDefaultSetup) {
        case AfterDefaultSetup::RunNow: job.passesLeft = 0; break;
        case AfterDefaultSetup::FullPeriod: job.passesLeft = job.period; break;
        }
    }
}

void Sys_SaveBeforePowerOff() {
    constexpr auto LongestWait = 3s;
    if (!AcqStartGate) return;
    PowerOffRequested = true;
    ReadyForPowerOff.waitFor(LongestWait);
}
