#include "scope/core/startup.h"

#include <utility>

#include "base/soft_timer.h"
#include "base/text.h"
#include "platform/board/board.h"
#include "platform/board/panel.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/threads.h"
#include "scope/acq/cal_capture.h"
#include "scope/acq/display_record.h"
#include "scope/acq/engine.h"
#include "scope/acq/held_run.h"
#include "scope/acq/sample_record.h"
#include "scope/autoset/autoset.h"
#include "scope/calibration/cal_files.h"
#include "scope/calibration/cal_tables.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/service_adjust.h"
#include "scope/calibration/temp_comp.h"
#include "scope/core/default_setup.h"
#include "scope/core/knob_acceleration.h"
#include "scope/core/leds.h"
#include "scope/core/model.h"
#include "scope/core/panel_reader.h"
#include "scope/core/physical_memory.h"
#include "scope/core/sample_snapshot.h"
#include "scope/core/search_request.h"
#include "scope/core/ui_thread.h"
#include "scope/core/usb_keyboard.h"
#include "scope/core/usb_port.h"
#include "scope/cursor/cursor.h"
#include "scope/display/display_hardware.h"
#include "scope/display/top_row.h"
#include "scope/hw/backup.h"
#include "scope/hw/fpga_setup.h"
#include "scope/hw/presence.h"
#include "scope/hw/readout.h"
#include "scope/hw/temperature.h"
#include "scope/hw/windows.h"
#include "scope/math/fft_engine.h"
#include "scope/math/formula/formula.h"
#include "scope/math/math_settings.h"
#include "scope/math/spectrum_fft.h"
#include "scope/math/spectrum_process.h"
#include "scope/measure/measure.h"
#include "scope/remote/command_queue.h"
#include "scope/remote/identification.h"
#include "scope/remote/lan_menus.h"
#include "scope/remote/lan_server.h"
#include "scope/remote/lan_settings.h"
#include "scope/remote/usb_interfaces.h"
#include "scope/seams/app_hooks.h"
#include "scope/seams/awg_hooks.h"
#include "scope/seams/bus_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/seams/limit_hooks.h"
#include "scope/seams/option_hooks.h"
#include "scope/seams/script_hooks.h"
#include "scope/search/segment_histogram.h"
#include "scope/search/segment_views.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/files/files_service.h"
#include "scope/storage/files/system_window.h"
#include "scope/storage/setup/la_trigger_settings.h"
#include "scope/storage/setup_apply.h"
#include "scope/storage/setup_blocks.h"
#include "scope/storage/system_info.h"

namespace {

constexpr auto MainLoopPeriod = 10ms;
// The acquisition is told to refresh the records after 25 turns of the main loop, and then every 21.
constexpr int PassesBeforeFirstRecordRefresh = 25;
constexpr int PassesBetweenRecordRefreshes = 20;

// ---- Start-up

// The soft timers are first ticked this long after start-up begins, so a timer started during the start-up keeps its
// count until then.
constexpr platform::Duration FirstTickDelay = 5s;

// The alarm of every tick period, which the main loop turns into the ticks of the soft timers.
void Timer_Init() {
    if (!platform::StartIntervalAlarm(FirstTickDelay, TimerTickPeriod, Timer_OnAlarm))
        platform::Fatal("no interval timer for the soft timers");
}

}  // namespace

void Sys_AllocStartupBuffers() {
    Sys_OpenPhysMem();
    Hw_CreateReadoutBuffers();
    Hw_CreateSegmentCursor();
    Sys_AllocSampleBuffers();
    Acq_AllocChannelBuffers();
    Math_AllocWorkBuffers();
    La_AllocBuffers();
    // The measurement thread's histogram is read by the UI thread, which starts first.
    Meas_InitSegmentHistogram();
}

void Sys_FreeStartupBuffers() {
    Sys_FreeSampleBuffers();
    Math_FreeWorkBuffers();
    Fft_FreeRealPlans();
    Fft_FreeEngineBuffers();
    Spec_FreeFftPlans();
    delete[] std::exchange(MathRecordBuffer, nullptr);
    La_FreeBuffers();
    Acq_FreeChannelBuffers();
    MathSourceSamples = {};  // math's view of the display records
    Sys_ClosePhysMem();
}

namespace {

void StartHardware() {
    Key_InitLeds();
    Timer_Init();
    // Nothing that follows could work without the registers.
    if (!Hw_MapWindows()) platform::Fatal("the board does not answer in its register windows");
    Disp_MapDisplayMemory();
    Hw_InitConverters();
    Sys_ReadHardwareStraps();
    Hw_DetectModules();
    Acq_InitAcquisitionMemory();
    Fft_EngineStartup();
    Cursor_InitLines();
    Key_FpgaRevisionCorrection(FpgaRegs.read(fpga::Revision));
    Acq_SetPassFailOutput(true);
}

}  // namespace

void Sys_ReadKernelRelease() {
    platform::System& system = platform::TheSystem();
    const std::optional<std::string> release = system.kernelRelease();
    if (!release) return platform::Trace("Unable to read output of 'uname -r'");
    KernelModuleFolder = Format("/lib/modules/%s/kernel/drivers", release->c_str());
    const std::optional<std::string> version = system.kernelVersion();
    if (!version) return platform::Trace("Unable to read output of 'uname -r -v'");
    KernelVersionText = *release + " " + *version;
}

namespace {

// Read before the factory defaults are written, since these switch on what an installed module brings (the default
// measurements, the FFT view); read after them, a fresh instrument would start without.
void ReadIdentity() {
    Sys_ReadKernelRelease();
    SysUtil_ReadSystemInfo();
    SysUtil_ReadModuleList();
    SysUtil_ReadInstalledModules();
}

void SysUtil_PrepareHomeFolders() {
    for (const char* folder : {"/home/dso/Disk", "/home/dso/log"}) {
        if (!platform::MakeFolders(folder)) platform::Trace("cannot create %s", folder);
    }
    platform::RemoveFile("/home/dso/RCMD.dat");
    // Saves that were cut short by a power cut left their files aside.
    for (const char* folder : {"/home/dso", "/var/tmp"}) platform::RemoveStaleSaves(folder);
}

// The key held at power-on, by the code that the backup's reload takes: Default (SpoilBackup) throws the stored
// settings away; the backup takes Force, and leaves them.
enum class PowerOnKey { None = 0, Default = SpoilBackup, Force = 2 };

PowerOnKey Sys_ReadPowerOnKey() {
    switch (Key_ReadKeyOnce()) {
    case Key::Default: return PowerOnKey::Default;
    case Key::Force: return PowerOnKey::Force;
    default: return PowerOnKey::None;
    }
}

// The key is read five times, 300 ms apart, and only the last reading counts: a key that is still down about 1.2 s
// after the first reading is the one held, a touch at power-on is not.
PowerOnKey ReadHeldPowerOnKey() {
    constexpr int Readings = 5;
    PowerOnKey key = PowerOnKey::None;
    for (int reading = 1; reading <= Readings; ++reading) {
        key = Sys_ReadPowerOnKey();
        platform::Sleep(300ms);
    }
    return key;
}

// Right after a firmware update, or while the logic analyzer's default word asks it, the backup, which another
// firmware may have laid out differently, is written anew from the settings in force, and those are applied.
// Otherwise the backup brings back the settings; without one the defaults are applied, since what a setup implies
// must hold for them too.
void RestoreSettings(bool justUpdated) {
    if (justUpdated || LaDefaultWord.test(LaDefault::KeepBackup)) {
        BackupStatus();
        Setup_ApplyAll(SetupOrigin::PowerOn);
    } else if (!Hw_RestoreBackupStatus()) {
        Setup_ApplyAll(SetupOrigin::PowerOn);
    }
    Sys_AfterSettingsRestore();
}

// The channel LEDs go out one by one as the start-up proceeds.
void LoadSettings() {
    Setup_RegisterAllBlocks();
    Sys_WriteFactoryDefaults();
    Key_SetLed(false, Led::Ch2);
    SysUtil_PrepareHomeFolders();
    Key_SetLed(false, Led::Ch3);
    const PowerOnKey heldKey = ReadHeldPowerOnKey();
    Key_SetLed(false, Led::Variable);
    // No channel switches it on the two-channel model; on the other the channel's own state does, shortly.
    if (!Sys_IsFourChannelModel()) Key_SetLed(false, Led::Ch4);

    const bool justUpdated = SysUtil_PostUpdateCleanup();
    if (heldKey != PowerOnKey::None) ReLoadDefaultSetup(static_cast<int>(heldKey));
    App_LoadList();
    Awg_CalLoad();
    Psu_LoadCalibration();
    for (const CalFileId file : {CalFileId::LaDeskew, CalFileId::LaDeskewOffset}) {
        Cal_ReadWriteFile(file, CalFileAccess::Read);
    }
    RestoreSettings(justUpdated);
}

// The compensation window counts from here, and the stored switch decides whether it compensates at all.
void StartTemperatureCompensation() {
    Cal_ReadWriteFile(CalFileId::TempCompensation, CalFileAccess::Read);
    TempCompActive = TempCompState.enabled == 1;
    Cal_TcInit();
    TcStartSeconds = platform::NowSeconds();
}

// The stored formula is compiled again, and the math box names the unit of its result.
void CompileStoredFormula() {
    Expr_CompileStoredFormula();
    if (MathSettings.type == MathType::Advanced) Expr_ResolveUnitText();
}

// Everything that a thread will use exists before the first of them starts.
void StartSubsystems() {
    Spec_TakeStartupSettings();
    StartTemperatureCompensation();
    Disp_InitDisplay();
    Fm_InitDefaultNames();
    Opt_Start();
    Awg_Start();
    App_Start();
    if (InstalledModules[FunctionModule::AdvancedMath]) CompileStoredFormula();
}

// ---- Threads

// The locks and semaphores are objects of the data they guard and exist before start-up. What is left before the
// threads start is that every hand-off starts empty: the acquisition's own wait for calibration measurements.
// 0 when all is in place, as it always is.
int Sys_CreateLocks() {
    Acq_InitCalMeasureSem();
    return 0;
}

constexpr platform::Duration RestingPause = 100ms, HurriedPause = 50ms;

// The measurement thread hurries while a calibration or the autoranging waits for its results.
platform::Duration MeasurementPause() { return CalRunning || AutorangeOn ? HurriedPause : RestingPause; }

[[noreturn]] void AutoThread() {
    Sys_AutoThreadInit();
    for (;;) {
        platform::Sleep(MeasurementPause());
        Meas_RunCycle();
        Bus_ServeStoppedDecode();
    }
}

// Highest priority first; the acquisition and the bus decoding run in the normal class below them all. The script
// threads, which start with their options, inherit the main thread's class: round robin at the highest priority.
int Sys_StartThreads(void (*onReady)()) {
    platform::ScheduleThisThread({.roundRobinPriority = platform::Scheduling::HighestPriority});
    constexpr std::size_t SmallStack = 40'960;
    constexpr std::size_t LargeStack = 65'536;
    const ThreadStart threads[] = {
        {"MenuThread", Key_MenuThread, {.roundRobinPriority = 8, .stackBytes = SmallStack}},
        {.name = "DmmThread", .startOption = Opt_StartThreads},
        {"UiThread", [=] { Sys_UiThread(onReady); }, {.roundRobinPriority = 6, .stackBytes = SmallStack}},
        {"AutoThread", AutoThread, {.roundRobinPriority = 5, .stackBytes = LargeStack}},
        {"AcqThread", AcqThread, {.stackBytes = LargeStack}},  // lowers its own priority
        {.name = "LuaThread", .startOption = Lua_StartThread},
        {"BusThread", BusThread, {.stackBytes = LargeStack}},
        {.name = "the script runner", .startOption = App_PyStartRunner},
    };
    return Sys_StartThreadTable(threads);
}

// ---- The main loop

void PollUsbDeviceState() {
    UsbDeviceStateWord = Read_USB_devstate();
    if (Sys_UsbTmcSelected()) {
        Tmc_CheckConnection();
        Tmc_RestartOnChange();
    }
}

}  // namespace

void PollOncePerSecond() {
    Fm_PollUsbDisk();
    if (!GoNoGo_IsRunning()) Cal_PassFailHeartbeat();  // a running test drives the output itself
    if (InstalledModules[FunctionModule::UsbKeyboard]) Key_UsbDetect();
    if (InstalledModules[FunctionModule::CompanionLink]) Comp_TickPoll();
    PollUsbDeviceState();
}

namespace {

// The logic probe's plug is looked at once a second, on a timer of its own, which exists where the logic module is
// fitted.
void PollLaModule(SoftTimer* moduleTimer) {
    if (moduleTimer && HwPresence.laModule && Timer_Start(*moduleTimer, TicksPerSecond)) La_PollModule();
}

// The timers of the once-a-second polls start with a second to run.
SoftTimer* NewPollTimer() {
    SoftTimer* const timer = Timer_New();
    if (!timer) platform::Fatal("no memory for the timers of the main loop");
    timer->count = TicksPerSecond;
    return timer;
}

[[noreturn]] void MainLoop(SoftTimer& pollTimer, SoftTimer* moduleTimer) {
    AcqDelayCount delay;
    for (int passesToRefresh = PassesBeforeFirstRecordRefresh;; platform::Sleep(MainLoopPeriod)) {
        Timer_TickAll();
        Sys_CountAcquisitionWords(delay);
        if (!CalRunning) {
            if (passesToRefresh > 0) {
                --passesToRefresh;
            } else {
                passesToRefresh = PassesBetweenRecordRefreshes;
                AcqNewData = true;
            }
            Sys_TickUiCountdowns();
            Key_TickKnobAcceleration();
        }
        if (Timer_Start(pollTimer, TicksPerSecond)) PollOncePerSecond();
        PollLaModule(moduleTimer);
    }
}

}  // namespace

void Sys_CountAcquisitionWords(AcqDelayCount& delay) {
    // The short delay is 3 turns, the long one 21, counted from the turn that takes the request.
    constexpr std::uint16_t ShortDelayTurns = 2, LongDelayTurns = 20;
    switch (AcqDelayWord.load()) {
    case AcqDelay::Short:
    case AcqDelay::Long:
        delay = {.step = 0, .limit = AcqDelayWord == AcqDelay::Short ? ShortDelayTurns : LongDelayTurns};
        AcqDelayWord = AcqDelay::Counting;
        break;
    case AcqDelay::Counting:
        if (delay.step < delay.limit) {
            ++delay.step;
        } else if (delay.step == delay.limit) {
            AcqDelayWord = AcqDelay::Passed;
            ++delay.step;
        }
        break;
    case AcqDelay::Passed: break;
    }
    if (AcqRestartRequest.exchange(0) != 0) AcqTimeoutCounter = AcqTimeoutTurns;
    if (AcqTimeoutCounter >= 0) --AcqTimeoutCounter;
}

int Sys_StartThreadTable(std::span<const ThreadStart> threads) {
    for (const auto& [name, body, scheduling, startOption] : threads) {
        if (!startOption && !platform::SchedulingAccepted(scheduling)) {
            platform::Trace("%s pthread_attr_setschedparam failed", name);
            return -1;
        }
        if (!(startOption ? startOption() : platform::StartThread(name, body, scheduling)))
            platform::Fatal("cannot start %s", name);
    }
    return 0;
}

void Sys_Run(void (*onReady)()) {
    platform::Log("[%s] Start", "main");
    platform::TheSystem().allowMemoryOvercommit();  // a refusal leaves the buffers to the memory that is free
    Sys_AllocStartupBuffers();
    StartHardware();
    ReadIdentity();
    LoadSettings();
    StartSubsystems();
    if (Sys_CreateLocks() != 0) platform::Fatal("the locks of the instrument could not be created");
    if (Sys_StartThreads(onReady) != 0) platform::Fatal("the threads of the instrument could not all be started");
    SoftTimer* const pollTimer = NewPollTimer();
    SoftTimer* const moduleTimer = HwPresence.laModule ? NewPollTimer() : nullptr;
    MainLoop(*pollTimer, moduleTimer);
}
