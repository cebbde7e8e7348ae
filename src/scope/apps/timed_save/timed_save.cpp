/*
 * Saves the screen or waveforms to files at a fixed interval until a set duration is over.
 * TimedSave_Service, called every turn, moves a run on: the interval falls due, an acquisition is
 * found waiting, a run folder is made if needed, and the save is put off until the acquisition
 * thread reports a fresh record or a deadline passes. That thread and the service meet in an
 * atomic request flag and a semaphore; the remaining run state has no lock. TimedSave_SetActive
 * starts and ends a run, also when a save or folder fails.
 */
#include "scope/apps/timed_save/timed_save.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "base/flags.h"
#include "base/soft_timer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/threads.h"
#include "scope/acq/requests.h"
#include "scope/awg/awg_builtin_waves.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/windows.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/save_dispatch.h"
#include "scope/storage/save_messages.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

enum class RunBit : std::uint32_t {
    Active = 0x01,
    Triggered = 0x02,  // a triggered acquisition waits to be saved
    IntervalDue = 0x04,
    NewFolder = 0x08,     // the next save starts a run folder
    FreeRunning = 0x10,   // an acquisition without trigger waits to be saved
    AwaitsRecord = 0x20,  // a due save waits for the acquisition thread's next record
};

constexpr std::size_t LongestRunFolderPath = 237;
constexpr int ImageSettleMs = 33;  // lets the closed message box leave the screen
// How long a save waits for the acquisition thread's next record before it saves the screen as it is.
constexpr std::chrono::seconds FreshRecordWait{2};

// The state of the current run. The tick counts are worked out at the start, so a changed interval
// setting does not affect a run under way.
struct TimedSaveRun {
    Flags<RunBit> bits;
    std::uint32_t intervalTicks = 0;
    std::uint32_t durationTicks = 0;
    std::uint32_t saveCount = 0;
    // The folder that was current before the run folder was entered; it counts only while
    // `parentKept` is true.
    FileLocation parent;
    bool parentKept = false;
    bool shortMinimum = true;
    bool busy = false;
    platform::Duration recordDeadline{};
};

TimedSaveRun Run;
SoftTimer IntervalTimer;
SoftTimer DurationTimer;

// Raised by the UI turn when a save is due: the acquisition thread takes it when its next record is in and answers on
// DlogAcqSem.
std::atomic<bool> WaitsForRecord{false};
platform::Semaphore DlogAcqSem;

void RedrawMenuKeys() {
    for (const int key : {1, 2, 4, 7}) Menu_RequestBottomItemRedraw(key);
}

void LoadTimer(SoftTimer& timer, std::uint32_t ticks) { timer.count = static_cast<int>(ticks); }

// Does nothing unless a parent is kept, so it can be called at every stop, even before the first
// folder was made. The default names depend on the current folder and are renewed with it.
void ReturnToParent() {
    if (Run.parentKept) {
        FmCurrentFolder = Run.parent;
        Fm_UpdateDefaultFolderNames();
    }
    Run.parentKept = false;
}

bool EnterNewFolder() {
    // Noted before anything can fail, because the failure path ends the run and that returns to
    // this folder.
    Run.parent = FmCurrentFolder;
    Run.parentKept = true;
    Run.bits.clear(RunBit::NewFolder);
    Fm_UpdateDefaultFolderNames();
    const std::string name = Fm_SuggestedName(SaveName::LogFolder);
    const FileLocation folder = FmCurrentFolder.child(name);
    // Both lengths are added without a separator: a 220 character path takes a name of 17 (237)
    // but not one of 18. The length is tested first, so a path too long creates no folder.
    if (FmCurrentFolder.path().size() + name.size() > LongestRunFolderPath || !platform::MakeFolders(folder.path())) {
        FileErrorFlags.raise(FileError::Open);
        Fm_ShowFileErrorMessage();
        TimedSave_SetActive(false);
        return false;
    }
    FmCurrentFolder = folder;
    Fm_UpdateDefaultFolderNames();
    return true;
}

// The save is left to a later turn, so that keys and remote commands are served while the record comes in.
void AwaitFreshRecord() {
    Run.recordDeadline = platform::Now() + FreshRecordWait;
    Run.bits.raise(RunBit::AwaitsRecord);
    // An answer that came after the last wait had given up is none to this one.
    while (DlogAcqSem.waitFor(platform::Duration{})) {
    }
    // Raised last, after the old answers are drained; raised earlier, the answer to this very
    // request could be thrown away with them.
    WaitsForRecord = true;
}

// A zero wait polls the semaphore without blocking the turn, and takes the answer if there is one.
bool FreshRecordOrTimeUp() { return DlogAcqSem.waitFor(platform::Duration{}) || platform::Now() >= Run.recordDeadline; }

// The digital codes lie in a row, so TimedSaveFirstDigital + 3 becomes D0 + 3. The code for all
// waveforms is taken out first, so it cannot be read as such an offset; lower codes are the
// source's own number.
SaveSource WaveformSource(int code) {
    if (code == TimedSaveSourceAll) return SaveSource::AllDisplayed;
    if (code >= TimedSaveFirstDigital)
        return static_cast<SaveSource>(code - TimedSaveFirstDigital + static_cast<int>(SaveSource::D0));
    return static_cast<SaveSource>(code);
}

// Writes one file, or one set of waveforms, through the ordinary save path. The result of
// Save_Execute is handed back, and false ends the run.
bool SaveOne() {
    if (TimedSaveSettings.saveKind == 0) {
        Msg_CloseBox();
        Fm_UpdateDefaultFileName(SaveRecallSettings.imageFormat == ImageFormat::Bmp ? SaveName::Bmp : SaveName::Png);
        // The box has to be gone from the screen before the image is taken, or it would be in the
        // picture.
        platform::Sleep(std::chrono::milliseconds(ImageSettleMs));
        return Save_Execute(SaveItem::Image);
    }
    // The ordinary save reads the user's settings, so the run puts its own in their place and
    // restores these three afterwards. A return added in between would leave the user's choices
    // changed.
    const SaveSource source = SaveRecallSettings.saveSource;
    const WaveformFileType format = SaveRecallSettings.waveformFileType;
    const StoragePlace place = SaveRecallSettings.saveWaveformTo;
    const int code = TimedSaveSettings.sourceCode;
    SaveRecallSettings.saveSource = WaveformSource(code);
    SaveRecallSettings.saveWaveformTo = StoragePlace::File;
    // A digital source is not saved as Lsf; it falls back to a detailed CSV for this save. The
    // file name below follows the changed format, so this must come first.
    if (code >= TimedSaveFirstDigital && code <= TimedSaveLastDigital && format == WaveformFileType::Lsf)
        SaveRecallSettings.waveformFileType = WaveformFileType::DetailCsv;
    if (code == TimedSaveSourceAll) Fm_UpdateDefaultFolderNames();
    Fm_UpdateDefaultFileName(SaveRecallSettings.waveformFileType == WaveformFileType::Lsf ? SaveName::Lsf
                                                                                          : SaveName::Csv);
    const bool ran = Save_Execute(SaveItem::Waveform);
    SaveRecallSettings.saveSource = source;
    SaveRecallSettings.waveformFileType = format;
    SaveRecallSettings.saveWaveformTo = place;
    return ran;
}

// Which acquisition waits to be saved, once the interval is due.
void NoteWaitingAcquisition() {
    // Worked out anew each turn, so an acquisition seen earlier does not count once the scope is
    // stopped or waiting again.
    Run.bits.clear(RunBit::Triggered | RunBit::FreeRunning);
    if (Hor_IsStopped()) return;
    if (Run.bits.test(RunBit::IntervalDue)) {
        const auto status = Hw_ReadAcqStatus();
        if (Hor_IsRolling()) {
            Run.bits.raise(RunBit::FreeRunning);
        } else if (!status.test(fpga::StatusBit::Waiting)) {
            if (status.test(fpga::StatusBit::Triggered)) {
                Run.bits.raise(RunBit::Triggered);
            } else if (status.test(fpga::StatusBit::Auto)) {
                Run.bits.raise(RunBit::FreeRunning);
            }
        }
    }
}

// Needs an active run, a due interval and exactly one of the two kinds of waiting acquisition.
bool IsSaveDue() {
    const bool triggered = Run.bits.test(RunBit::Triggered) && !Run.bits.test(RunBit::FreeRunning);
    const bool freeRunning = Run.bits.test(RunBit::FreeRunning) && !Run.bits.test(RunBit::Triggered);
    return Run.bits.test(RunBit::Active) && Run.bits.test(RunBit::IntervalDue) && (triggered || freeRunning);
}

void SaveAwaitedRecord() {
    // Withdraws the request when the deadline ended the wait, so that a late record is not
    // answered.
    WaitsForRecord = false;
    Run.bits.clear(RunBit::AwaitsRecord);
    const bool ran = SaveOne();
    // The save that fills a folder returns to the parent and asks for a new folder, so run folders
    // lie side by side and not inside one another. Counting starts again at 0.
    if (++Run.saveCount % TimedSaveFilesPerFolder == 0) {
        ReturnToParent();
        Run.bits.raise(RunBit::NewFolder);
        Run.saveCount = 0;
    }
    Run.bits.clear(RunBit::Triggered | RunBit::IntervalDue | RunBit::FreeRunning);
    if (!ran || Timer_Expired(DurationTimer)) TimedSave_SetActive(false);
}

}  // namespace

void TimedSave_Init() {
    Run = {};
    Run.shortMinimum = true;
}

bool TimedSave_AllowsShortInterval() { return Run.shortMinimum; }

// Saving all waveforms needs the longer minimum interval. The answer is kept, and
// TimedSave_CheckInterval uses it as it stands, so this has to run after the kind or source
// changes.
void TimedSave_UpdateShortMinimum() {
    Run.shortMinimum = !(TimedSaveSettings.saveKind == 1 && TimedSaveSettings.sourceCode == TimedSaveSourceAll);
}

bool TimedSave_IsBusy() { return Run.busy; }

// Returns 0 when a run may start, or -1 after showing the reason. An interval equal to the minimum
// or to the duration is accepted.
int TimedSave_CheckInterval() {
    const float shortest = Run.shortMinimum ? ShortestInterval : ShortestAllWaveformsInterval;
    if (TimedSaveSettings.intervalSec < shortest) {
        Msg_Show(Message::IntervalTooShort, Run.shortMinimum ? "2sec" : "5sec");
        return -1;
    }
    if (TimedSaveSettings.intervalSec > TimedSaveSettings.durationSec) {
        Msg_Show(Message::IntervalAboveDuration);
        return -1;
    }
    return 0;
}

void TimedSave_SetActive(bool active) {
    if (active) {
        // Seconds become timer ticks, with any fraction of a tick dropped.
        Run.intervalTicks =
            static_cast<std::uint32_t>(static_cast<double>(TimedSaveSettings.intervalSec) / TimerTickSeconds);
        Run.durationTicks =
            static_cast<std::uint32_t>(static_cast<double>(TimedSaveSettings.durationSec) / TimerTickSeconds);
        LoadTimer(IntervalTimer, Run.intervalTicks);
        LoadTimer(DurationTimer, Run.durationTicks);
        Run.saveCount = 0;
        // The first save makes the first folder. IntervalDue is not raised, so that save comes one
        // interval after the start.
        Run.bits.raise(RunBit::Active | RunBit::NewFolder);
        DlogRunning = true;
    } else {
        // Also drops a save that was still waiting for its record.
        Run.bits = {};
        WaitsForRecord = false;
        Run.busy = false;
        DlogRunning = false;
        ReturnToParent();
    }
    TimedSaveSettings.active = active ? 1 : 0;
    RedrawMenuKeys();
    Acq_RestartAndWait();
}

void TimedSave_KeyAction() {
    if (TimedSaveSettings.active) {
        Run.busy = false;
        TimedSave_SetActive(false);
    } else {
        // The generator's own waves are kept apart: a run would be refused at its first save.
        if (Awg_InBuiltinWaveFolder()) return Msg_Show(Message::SelectFilePath);
        if (TimedSave_CheckInterval() != 0) return;
        // Set here and not in TimedSave_SetActive, so a run started by calling that directly does
        // not count as busy.
        Run.busy = true;
        TimedSave_SetActive(true);
    }
    Menu_SelectBottomKey(BottomMenu::DataLogging, 1);
}

void TimedSave_Service() {
    if (!Run.bits.test(RunBit::Active)) return;
    // Tested every turn, so that a stopped or untriggered acquisition does not keep a run alive.
    if (Timer_Expired(DurationTimer)) return TimedSave_SetActive(false);
    // While a record is awaited, nothing else is considered, so a second save cannot be started on
    // top.
    if (Run.bits.test(RunBit::AwaitsRecord)) {
        if (FreshRecordOrTimeUp()) SaveAwaitedRecord();
        return;
    }
    if (Run.bits.test(RunBit::IntervalDue)) {
        // Held at zero while a due save finds nothing to store, so missed intervals do not pile
        // up: one save follows when an acquisition arrives.
        IntervalTimer.count = 0;
    } else if (Timer_Expired(IntervalTimer)) {
        Run.bits.raise(RunBit::IntervalDue);
    }
    NoteWaitingAcquisition();
    if (!IsSaveDue()) return;

    // The next interval counts from the moment the save is due, so the wait for the record and the
    // writing do not lengthen the rhythm.
    LoadTimer(IntervalTimer, Run.intervalTicks);
    if (Run.bits.test(RunBit::NewFolder) && !EnterNewFolder()) return;
    AwaitFreshRecord();
}

void TimedSave_NoteAcquisition() {
    // Testing and lowering the flag in one step gives each request at most one answer; records
    // nobody asked for post nothing.
    if (WaitsForRecord.exchange(false)) DlogAcqSem.post();
}
