/*
 * Runs two procedures that hold the UI thread while they go through the channels one after the
 * other. The vertical calibration measures zeros, gain and position factors on every scale from 2
 * mV/div to 10 V/div; the signal path compensation measures only the zeros and keeps them in
 * tables of their own. Both back up the user's settings, switch the compensations off, work inside
 * a CalibrationRun and then restore the settings. A channel yields 0 or its failed step combined
 * with a bit for the procedure, and a channel that fails gets its former tables back.
 * CalTextBuffer, CalProgress and the message box are shared by both.
 */
#include "scope/calibration/vertical_cal.h"

#include <array>
#include <functional>

#include "base/text.h"
#include "platform/clock.h"
#include "scope/acq/requests.h"
#include "scope/calibration/cal_files.h"
#include "scope/calibration/cal_steps.h"
#include "scope/calibration/cal_tables.h"
#include "scope/calibration/calibration.h"
#include "scope/core/model.h"
#include "scope/core/panel_reader.h"
#include "scope/core/reapply.h"
#include "scope/display/redraw.h"
#include "scope/display/value_popup.h"
#include "scope/horizontal/run_control.h"
#include "scope/hw/backup.h"
#include "scope/hw/temperature.h"
#include "scope/hw/trigger_registers.h"
#include "scope/seams/bus_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/segments.h"
#include "scope/storage/files/system_window.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/position.h"
#include "scope/vertical/scale.h"

namespace {

constexpr int FirstCalScale = 2;  // 2 mV/div
constexpr int LastCalScale = 13;  // 10 V/div
// A quarter of the bar. The scales of a channel take 250 / 24 = 10 each, so twelve scales add 120;
// what is still missing at the end is filled by finish().
constexpr int ProgressStep = 250;
constexpr int ProgressDone = 1000;
constexpr std::uint16_t TempSamplesAfterCal = 2000;

constexpr std::array<const char*, MaxChannels> ChannelNames{N_("CH1"), N_("CH2"), N_("CH3"), N_("CH4")};
constexpr const char* ConnectPrompt = N_("Connect the CAL output to channel, then press the Vertical key.");
constexpr const char* ContinuePrompt = N_("Press the fifth icon in the right menu to continue.");
constexpr const char* NoSignalPrompt = N_("No CAL signal, press the Vertical key to continue.");
constexpr const char* FailedText = N_("Calibration failed.");
constexpr const char* SpcContinuePrompt = N_("Press \"Continue\" to continue.");

// Below the factory level somebody answers the message box. At the factory level and above, texts
// go to the status line and the status file instead.
bool Attended() { return CalServiceLevel < FactoryLevel; }

// The progress bar of the message box, which only the attended levels show.
struct Progress {
    int value = 0;
    int step = ProgressStep;

    void restart() {
        value = 0;
        step = ProgressStep;
        draw();
    }
    void add(int amount) {
        value += amount;
        draw();
    }
    void finish() {
        value = ProgressDone;
        draw();
    }
    // The value is counted at every level and only the drawing depends on it, so callers need not
    // ask who is watching.
    void draw() const {
        if (Attended()) Msg_ShowProgress(value);
    }
} CalProgress;

// The parameters are stored in any case; the box is drawn again only at the attended levels.
void SetInsertTexts(std::string_view first, std::string_view second) {
    Msg_SetParam(1, first);
    Msg_SetParam(2, second);
    if (Attended()) Msg_DrawBox();
}

// The message box asks for a key once the key can be taken.
void AskInBox(std::string_view first, std::string_view second, Key key) {
    Cal_WaitForKey({}, key, [&] { SetInsertTexts(first, second); });
}

// Runs one step; on failure the step's code, after the step has written its text.
std::optional<CalStep> Step(int channel, const char* title, CalStep code, const std::function<bool()>& step) {
    // Every title takes the channel number and three strings, and the same four arguments are
    // passed for all steps. Channels count from 0 here and from 1 in the text.
    Cal_ShowStatus(Format(title, channel + 1, "1M", "1G", Cal_ScaleName(Channels[channel].scaleIndex)));
    if (step()) return std::nullopt;
    // A text the step wrote itself wins; the general one is filled in only for an empty buffer.
    // The buffer must therefore be cleared before a channel starts, or the text of an earlier one
    // would be reported. Gain and both position factors share the last choice.
    if (CalTextBuffer.empty()) {
        const CalFailure failure = code == CalStep::DcZero   ? CalFailure::Position
                                   : code == CalStep::AcZero ? CalFailure::Divergence
                                                             : CalFailure::PosFactor;
        Cal_FormatFailure(channel, failure);
    }
    return code;
}

void SetCoupling(int channel, Coupling coupling) {
    Channels[channel].coupling = coupling;
    Chan_ApplyCoupling(channel);
}

bool NullZero(int channel, ZeroKind kind) {
    // Switches to AC coupling and leaves it there, so the caller has to go back to DC before the
    // next DC measurement. For the DC zero the coupling is taken as already set.
    if (kind == ZeroKind::Other) SetCoupling(channel, Coupling::Ac);
    return Cal_NullOffset(channel, kind, true);
}

void ResetPosition(int channel) {
    Channels[channel].position = 0;
    Chan_RefreshFrontEnd(channel);
}

void RestoreFrontEnd(int channel) {
    ChannelSettings& settings = Channels[channel];
    // Puts the channel into the neutral state of the calibration, not into the user's. The fields
    // are set first because the three calls below apply what they find in them. The user's values
    // come back in RestoreUsersSettings.
    settings.position = 0;
    settings.impedance = Impedance::OneMegohm;
    settings.coupling = Coupling::Dc;
    Chan_RefreshFrontEnd(channel);
    Chan_ApplyImpedance(channel);
    Chan_ApplyCoupling(channel);
}

void ShowOnlyChannel(int channel) {
    for (int other = 0; other < Sys_AnalogChannelCount; ++other) Chan_SetDisplay(other, other == channel);
}

void Cal_ResetChannelCalTables(int channel) {
    const int slot = Cal_GetMeasureSlot(channel);
    // Covers the whole table and not just the scales measured. Gain and offset are reset only in
    // the slot this channel is measured with; the other slots keep their values.
    for (int scale = 0; scale < ScaleIndexCount; ++scale) {
        Cal_GetZeroTable(channel)[scale].zero = {DefaultZeroCode, DefaultZeroCode};
        Cal_GetCoreTable(channel)[scale].gain[slot] = NominalAdcGain;
        Cal_GetCoreTable(channel)[scale].offset[slot] = 0;
    }
}

// ---- Vertical calibration

std::optional<CalStep> CalibrateScale(int channel) {
    using enum CalStep;
    const auto dcZero = [channel] { return NullZero(channel, ZeroKind::Dc); };
    // Goes back to DC coupling before the result is returned, so a failed AC zero leaves the
    // channel in the same state as a good one.
    const auto acZero = [channel] {
        const bool found = NullZero(channel, ZeroKind::Other);
        SetCoupling(channel, Coupling::Dc);
        return found;
    };
    if (auto failed = Step(channel, "CH%d DCoff cal<%s,%s,%s>", DcZero, dcZero)) return failed;
    if (auto failed = Step(channel, "CH%d ACoff cal<%s,%s,%s>", AcZero, acZero)) return failed;
    if (auto failed = Step(channel, "CH%d Gain cal<%s,%s,%s>", Gain, [channel] { return Cal_CalibrateGain(channel); }))
        return failed;
    // The zeros are to be measured again with the new gain in force. For that the calibration
    // level goes back to idle and gets 50 ms, as in the first round, which also began at the idle
    // level.
    Cal_SetCalLevel(CalIdleLevel);
    platform::Sleep(50ms);
    if (auto failed = Step(channel, "CH%d ACoff cal<%s,%s,%s>", AcZero, acZero)) return failed;
    if (auto failed = Step(channel, "CH%d DCoff cal<%s,%s,%s>", DcZero, dcZero)) return failed;
    for (const bool negative : {false, true}) {
        const auto factor = [channel, negative] { return Cal_CalibratePosFactor(channel, negative); };
        const char* title = negative ? "CH%d PosFact(N) cal<%s,%s,%s>" : "CH%d PosFact(P) cal<%s,%s,%s>";
        if (auto failed = Step(channel, title, negative ? PosFactorN : PosFactorP, factor)) {
            // A failed factor measurement can leave the trace moved. After a success no reset is
            // needed here, because the next scale and RestoreFrontEnd both set the position to 0.
            ResetPosition(channel);
            return failed;
        }
    }
    return std::nullopt;
}

CalStep Cal_VerticalCalScales(int channel) {
    const int increment = CalProgress.step / 24;
    Channels[channel].impedance = Impedance::OneMegohm;
    Chan_ApplyImpedance(channel);
    // The measurements build on nominal values and not on the previous calibration. From here on
    // the channel's old results exist only in the file and in the copies CalibrateChannel holds.
    Cal_ResetChannelCalTables(channel);
    for (int scale = FirstCalScale; scale <= LastCalScale; ++scale) {
        Cal_SetCalLevel(CalIdleLevel);
        ChannelSettings& settings = Channels[channel];
        settings.coupling = Coupling::Dc;
        settings.position = 0;
        Chan_ApplyCoupling(channel);
        Chan_RefreshFrontEnd(channel);
        settings.scaleIndex = static_cast<std::int8_t>(scale);
        // With no fine adjustment the channel stands exactly on the step whose table entry is
        // measured.
        settings.finePercent = 0;
        Chan_ApplyScale(channel);
        // The first scale that fails ends the channel. RestoreFrontEnd is skipped then, and
        // CalibrateChannel resets the position itself.
        if (const auto failed = CalibrateScale(channel)) return *failed;
        CalProgress.add(increment);
    }
    RestoreFrontEnd(channel);
    return CalStep::Pass;
}

std::uint16_t Cal_VerticalCalChannel(int channel) {
    Cal_SetChannelDefaults(channel, FirstCalScale);
    Trigger.sweep = Sweep::Auto;
    Trig_SetSweepMode(Sweep::Auto);
    platform::Sleep(10ms);
    AuxScaleWords[channel].fill(DefaultAuxScaleWord);
    ShowOnlyChannel(channel);
    Acq_RequestCalPassWait();
    const CalStep result = Cal_VerticalCalScales(channel);
    // The mean temperature of the run, taken whether or not the channel passed. A sum of 64000
    // over 2000 samples gives 32; the lower limit of 1 prevents a division by zero before the
    // first sample.
    VerticalCalTemps[channel].temperature =
        static_cast<std::uint16_t>(TemperatureNow / std::max<unsigned>(TemperatureSampleCount, 1));
    // The procedure's bit keeps the result apart from 0 for every failed step, and 0 alone means
    // passed.
    if (result != CalStep::Pass) return static_cast<std::uint16_t>(result) | VerticalCalBit;
    CalProgress.add(CalProgress.step);
    CalProgress.finish();
    return 0;
}

// False when an unattended factory run stops at this channel.
bool ReportChannelFailure(int channel) {
    if (!Attended()) {
        Cal_WriteVerticalStatus(CalTextBuffer, 0);
        // Without extended service nobody is there to press a key, so the run stops: false makes
        // the loop over the channels break. With it, the user confirms and the next channel
        // follows.
        if (!CalExtendedService) {
            Cal_ShowStatus(CalTextBuffer);
            return false;
        }
        Cal_WaitForKey(Format("%s, Press F5 to continue.", CalTextBuffer.c_str()), ContinueKey);
        return true;
    }
    AskInBox(Translate(ChannelNames[channel]),
             Format("%s, %s", CalTextBuffer.c_str(), Translate(ContinuePrompt).c_str()), ContinueKey);
    return true;
}

bool ReportNoSignal(int channel) {
    // Set before the branches because the status file and the status line both take their text
    // from the buffer.
    CalTextBuffer = "No CAL signal";
    if (!Attended()) {
        Cal_WriteVerticalStatus(CalTextBuffer, 0);
        if (!CalExtendedService) {
            Cal_ShowStatus(CalTextBuffer);
            return false;
        }
        Cal_WaitForKey(NoSignalPrompt, VerticalKey);
        return true;
    }
    AskInBox(Translate(ChannelNames[channel]), Translate(NoSignalPrompt), VerticalKey);
    return true;
}

// The channel's results stay only when it passed; otherwise its stored calibration comes back.
bool CalibrateChannel(int channel) {
    CalTextBuffer = Translate(ConnectPrompt);
    Msg_EndProgress();  // a prompt has no bar; the measurement that follows has
    if (Attended()) {
        AskInBox(Translate(ChannelNames[channel]), CalTextBuffer, VerticalKey);
    } else if (CalExtendedService) {
        Cal_WaitForKey(Format("Set CAL to channel %d, then press F1.", channel + 1), VerticalKey);
    }
    // The buffer still holds the connect prompt. Step would take it for a failure text and never
    // write the right one.
    CalTextBuffer.clear();
    // Checked before any table is touched, so a missing signal needs no restoring and leaves the
    // channel's calibration as it was.
    if (!calib_sigchk(channel)) {
        VerticalCalFailures |= NoCalSignalBit;
        return ReportNoSignal(channel);
    }
    // Restored on failure from the file; a missing or unsound file would leave the reset tables, so a copy stands in.
    const auto core = Cal_GetCoreTable(channel);
    // Plain auto makes a copy. With auto& this would be an alias of the live table, which the
    // reset in Cal_VerticalCalScales overwrites, and nothing would be left to go back to.
    const auto zero = Cal_GetZeroTable(channel);
    const auto aux = AuxScaleWords[channel];
    Msg_BeginProgress();
    if (Attended()) {
        CalProgress.restart();
        SetInsertTexts(Translate(ChannelNames[channel]), " ");
    }
    const std::uint16_t code = Cal_VerticalCalChannel(channel);
    Msg_EndProgress();
    // The codes of all channels are merged by OR, so one failure keeps the total from being 0 and
    // with it the final "Pass" from being written.
    VerticalCalFailures |= code;
    if (code == 0) {
        Cal_ReadWriteFile(CalFileId::FrontEnd, CalFileAccess::Write);
        Cal_ReadWriteFile(CalFileId::VerticalTemps, CalFileAccess::Write);
        // The compensation zeros of this channel were measured before the new calibration. Taking
        // its bit out and saving the mask lets the fresh factory zeros count until the
        // compensation is run again.
        SpcMask &= static_cast<std::uint8_t>(~ChannelBit(channel));
        Cal_ReadWriteSpc(CalFileAccess::Write);
        if (Attended()) {
            SetInsertTexts(Translate(ChannelNames[channel]), N_("Complete."));
            platform::Sleep(1s);
        } else {
            Cal_ShowStatus("Save parameter.");
        }
        return true;
    }
    // The copies go in first and the file is read over them. Where the read brings nothing, the
    // copies remain; in the other order they would replace what the file gave.
    Cal_GetCoreTable(channel) = core;
    Cal_GetZeroTable(channel) = zero;
    AuxScaleWords[channel] = aux;
    Cal_ReadWriteFile(CalFileId::FrontEnd, CalFileAccess::Read);
    ResetPosition(channel);
    return ReportChannelFailure(channel);
}

// The box is drawn at once while a procedure holds the UI thread; a repaint asked for meanwhile would draw it again
// over what the procedure shows next.
void DropBoxRedraw() { PanelPaintFlags.clear(Panel::MessageBox); }

// Ends when a look at the queue finds it empty. The pause after each event also catches keys that
// arrive shortly after one another.
void DropPendingKeys() {
    while (Key_TakeEvent()) platform::Sleep(30ms);
}

// The switches that a calibration turns off, and on again from their stored state. The vertical calibration also
// stops the temperature averaging, since it stores the temperature of each channel's run.
void PauseCompensation() {
    SpcActive = false;
    TempCompActive = false;
}

void ResumeTemperatureCompensation() {
    // Taken from the stored state and not switched on blindly, so a compensation the user had off
    // stays off.
    TempCompActive = TempCompState.enabled == 1;
    TemperatureSampleCount = TempSamplesAfterCal;
    TemperatureAveraging = true;
}

bool AnySpcChannel() { return (SpcMask & AllChannelsMask) != 0; }

void RestoreUsersSettings() {
    // The stored settings must be back before the layout is refreshed and everything is applied to
    // the hardware; the acquisition starts last, when all of it is in place.
    Hw_RestoreBackupStatus(SetupOrigin::Calibration);
    Bus_RefreshDecodeLayout();
    Sys_ApplyAllSettings();
    Hor_StartAndWait();
}

}  // namespace

void Ovl_SetCalStatusItems(CalStatusRow row) {
    using enum CalStatusItem;
    // The value of `row` is the index, so the order here has to follow CalStatusRow. A value past
    // the last row makes at() throw instead of reading beyond the table.
    static constexpr std::array<std::array<CalStatusItem, 5>, 3> CalStatusRows{{
        {None, None, None, None, None},
        {Start, None, None, None, Cancel},
        {Running, None, None, None, Cancel},
    }};
    CalStatusItemStates = CalStatusRows.at(static_cast<std::size_t>(row));
}

int Ovl_IgnoreSoftKey(int menu, int /*key*/) { return menu; }

void Cal_LoadSpc() {
    SpcFileLoaded = Cal_ReadWriteSpc(CalFileAccess::Read);
    // Both conditions count: the file was read, and at least one channel in its mask has been
    // compensated.
    SpcActive = SpcFileLoaded && AnySpcChannel();
}

int Cal_VerticalCalibration(SideMenu /*menu*/, int /*key*/) {
    CalTextBuffer.clear();
    // Refused before anything is backed up or changed, so there is nothing to undo on this path.
    if (Hor_IsStopped()) return -1;
    Seg_LeaveDisplayAll();
    BackupStatus();
    // The FPGA keeps its autoset flag up for the whole run, as it does during an autoset.
    Trig_SetAutosetFlag(0, true);
    PauseCompensation();
    La_AllDigitalOff();
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        Channels[channel].invert = 0;
        Chan_ApplyInvert(channel);
        Chan_SetDisplay(channel, true);
    }
    TemperatureAveraging = false;
    Hor_StartAndWait();
    VerticalCalFailures = 0;
    {
        // The braces end the run's lifetime before the autoset flag is lowered and the user's
        // settings return; these steps are not meant to happen within the run.
        const CalibrationRun run;
        // Written first, so that a run which breaks off does not leave an earlier "Pass" behind.
        if (!Attended()) Cal_WriteVerticalStatus("UnCalibration.", 0);
        Msg_SetParam(1, " ");
        Msg_SetParam(2, " ");
        // The box says what runs at every level; only the attended levels fill its bar.
        Msg_SetBoxText(Message::VerticalCalRunning, BoxMode::Progress);
        Msg_DrawBox();
        for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
            // Only an unattended run without extended service breaks off here. Otherwise a failed
            // channel is reported and the following ones are still calibrated.
            if (!CalibrateChannel(channel)) break;
        }
        if (VerticalCalFailures == 0) Cal_WriteVerticalStatus("Pass", 1);
        DropBoxRedraw();
        if (Attended()) {
            Msg_ShowProgress(0, ProgressDraw::Close);
        } else if (CalExtendedService) {
            Msg_RequestClose();
        } else {
            Msg_EndProgress();
            Msg_Show(Message::Complete, MessageTime::UntilClosed);
        }
        Cal_AcquirePass(NoCalChannel);
        ResumeTemperatureCompensation();
        // Each channel that passed has lost its bit, so the compensation comes back only if a
        // channel without a new calibration still has one.
        if (SpcFileLoaded && AnySpcChannel()) SpcActive = true;
    }
    Trig_SetAutosetFlag(0, false);
    RestoreUsersSettings();
    DropPendingKeys();
    return 0;
}

// ---- Signal path compensation

namespace {

enum class SpcAnswer { Start, Cancel };

SpcAnswer WaitForSpcAnswer(Key remoteAnswer) {
    // A remote call brings the answer along in its key: ContinueKey cancels and any other key
    // starts. It never waits, whereas at the panel the loop runs until one of the two keys comes
    // and drops the others.
    if (CalRemoteFlag) return remoteAnswer == ContinueKey ? SpcAnswer::Cancel : SpcAnswer::Start;
    for (;;) {
        if (const auto event = Key_TakeEvent()) {
            if (event->key == VerticalKey) return SpcAnswer::Start;
            if (event->key == ContinueKey) return SpcAnswer::Cancel;
        }
        platform::Sleep(100ms);
    }
}

bool CancelPressed() {
    // Takes one event from the queue at each call, even under remote control, where it can never
    // cancel. Other keys are lost.
    const auto event = Key_TakeEvent();
    return event && event->key == ContinueKey && !CalRemoteFlag;
}

CalStep Cal_SpcScales(int channel) {
    const int increment = CalProgress.step / 24;
    Channels[channel].impedance = Impedance::OneMegohm;
    Chan_ApplyImpedance(channel);
    ResetPosition(channel);
    platform::Sleep(40ms);
    bool cancelled = false;
    for (int scale = FirstCalScale; scale <= LastCalScale && !cancelled; ++scale) {
        ChannelSettings& settings = Channels[channel];
        // The AC zero of the scale before has left the channel AC coupled, and the DC zero comes
        // first on each scale.
        if (settings.coupling != Coupling::Dc) SetCoupling(channel, Coupling::Dc);
        settings.scaleIndex = static_cast<std::int8_t>(scale);
        settings.finePercent = 0;
        Chan_ApplyScale(channel);
        if (Step(channel, "CH%d DCoff cal<%s,%s,%s>", CalStep::DcZero,
                 [channel] { return NullZero(channel, ZeroKind::Dc); }))
            return CalStep::DcZero;
        if (Step(channel, "CH%d ACoff cal<%s,%s,%s>", CalStep::AcZero,
                 [channel] { return NullZero(channel, ZeroKind::Other); }))
            return CalStep::AcZero;
        CalProgress.add(increment);
        // Looked at once after each scale, so a cancel takes effect when the scale is finished.
        // After the last scale it still counts, and the channel's new zeros are then not kept.
        cancelled = CancelPressed();
    }
    RestoreFrontEnd(channel);
    return cancelled ? CalStep::Cancelled : CalStep::Pass;
}

std::uint16_t Cal_SpcChannel(int channel) {
    Cal_SetChannelDefaults(channel, FirstCalScale);
    platform::Sleep(10ms);
    // The bar moves 250 here, 120 over the scales and 500 after them, which makes 870; finish()
    // then fills it to 1000.
    CalProgress.add(CalProgress.step);
    ShowOnlyChannel(channel);
    Acq_RequestCalPassWait();
    const CalStep result = Cal_SpcScales(channel);
    // A cancel comes back this way too, as a step code with the bit set; CompensateChannel takes
    // the bit off again to tell it from a failure.
    if (result != CalStep::Pass) return static_cast<std::uint16_t>(result) | SpcBit;
    CalProgress.add(CalProgress.step);
    CalProgress.add(CalProgress.step);
    CalProgress.finish();
    platform::Sleep(500ms);
    return 0;
}

void Cal_CopyZerosToSpc(int channel) {
    // Each channel has two tables, MaxChannels apart. With four channels, CH2 at index 1 copies
    // tables 1 and 5.
    for (const int table : {channel, channel + MaxChannels}) {
        for (int scale = 0; scale < ScaleIndexCount; ++scale)
            SpcTables[table][scale] = ZeroCalTables[table][scale].zero;
    }
}

void BackToSystemPage() {
    MenuState.previousSide = MenuState.side;
    MenuState.pendingSide = SideMenu::SystemPage1;
    Menu_RequestSideMenuOpen();
}

// Shows the confirmation menu with its keys as they are now.
void ShowSpcMenu() {
    if (MenuState.side == SideMenu::SignalPathCompensation) {
        // The menu is already open, so drawing its items again is enough to show new states.
        // Opening it again would also set previousSide to this very menu.
        for (int key = 0; key <= SideKeyCount; ++key) Menu_RequestSideItemRedraw(key);
    } else {
        MenuState.previousSide = MenuState.side;
        Menu_GoToSideMenu(SideMenu::SignalPathCompensation);
    }
    Menu_Update();
}

// Every channel on and not inverted, as the compensation measures them.
void ShowAllChannelsUpright() {
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        Channels[channel].invert = 0;
        Chan_ApplyInvert(channel);
        Chan_SetDisplay(channel, true);
    }
}

// Compensates one channel and stores the result. A channel that fails keeps the tables it had, and the user is told;
// false when the user cancelled.
bool CompensateChannel(int channel) {
    const auto spcTables = SpcTables;
    const std::uint8_t spcMask = SpcMask;
    if (Attended()) {
        Msg_BeginProgress();
        CalProgress.restart();
        SetInsertTexts(Translate(ChannelNames[channel]), " ");
    }
    CalTextBuffer.clear();
    const std::uint16_t code = Cal_SpcChannel(channel);
    if (code == 0) {
        // Mask and codes are both updated before the write, so the file never names a channel as
        // compensated without its new zeros.
        SpcMask |= static_cast<std::uint8_t>(ChannelBit(channel));
        Cal_CopyZerosToSpc(channel);
        Cal_ReadWriteSpc(CalFileAccess::Write);
        return true;
    }
    // The file's codes stay in force; without a sound file, those the channel had.
    SpcTables = spcTables;
    SpcMask = spcMask;
    // Read over the copies just put back, so they count only where the read does not replace them.
    Cal_ReadWriteSpc(CalFileAccess::Read);
    if (static_cast<CalStep>(code & ~SpcBit) == CalStep::Cancelled) return false;
    if (Attended()) {
        Msg_EndProgress();
        // Discards keys pressed during the measurement; one of them could otherwise answer the
        // question before the user has seen it.
        Key_FlushEvents();
        AskInBox(Translate(ChannelNames[channel]),
                 Format("%s, %s", Translate(FailedText).c_str(), Translate(SpcContinuePrompt).c_str()), VerticalKey);
    }
    return true;
}

}  // namespace

int Cal_SpcCalibration(SideMenu /*menu*/, Key key) {
    CalTextBuffer.clear();
    Disp_CloseValuePopup();
    SysUtil_HideSysInfo();
    Msg_SetBoxText(Message::SpcPrepare);
    Msg_DrawBox();
    DropBoxRedraw();
    Key_FlushEvents();
    // The states are set before the menu is shown, since the menu draws its keys from them.
    Ovl_SetCalStatusItems(CalStatusRow::Ask);
    ShowSpcMenu();
    // A cancel at this point comes before the backup, so only the menu and the box are put away
    // and no settings need restoring.
    if (WaitForSpcAnswer(key) == SpcAnswer::Cancel) {
        BackToSystemPage();
        Menu_RequestListClose();
        Msg_RequestClose();
        return 0;
    }
    Ovl_SetCalStatusItems(CalStatusRow::Running);
    BackupStatus();
    PauseCompensation();
    ShowAllChannelsUpright();
    bool cancelled = false;
    {
        const CalibrationRun run;
        Cal_PresetTimebase();
        Cal_PresetAcquisition();
        Trigger.sweep = Sweep::Auto;
        Trig_SetSweepMode(Sweep::Auto);
        Hor_StartAndWait();
        // The presets redraw the screen, so the menu is shown again over it.
        ShowSpcMenu();
        Msg_SetParam(1, " ");
        Msg_SetParam(2, " ");
        if (Attended()) {
            Msg_SetBoxText(Message::SpcRunning, BoxMode::Progress);
            Msg_DrawBox();
        } else {
            Msg_CloseBox();
        }

        // The factory zero codes are measured over; the file brings them back afterwards, or the copy where it is
        // missing.
        const auto factoryZeros = ZeroCalTables;
        for (int channel = 0; channel < Sys_AnalogChannelCount && !cancelled; ++channel)
            cancelled = !CompensateChannel(channel);
        ZeroCalTables = factoryZeros;
        Cal_ReadWriteFile(CalFileId::FrontEnd, CalFileAccess::Read);
        // A channel that failed keeps its earlier bit in the mask, so its older compensation
        // counts here as well as those measured in this run.
        if (!cancelled) SpcActive = AnySpcChannel();
        Cal_AcquirePass(NoCalChannel);
        TempCompActive = TempCompState.enabled == 1;
    }
    // Stands outside the braces for the same reason as in the vertical calibration: the run has
    // ended before the user's settings are applied.
    RestoreUsersSettings();
    Key_FlushEvents();
    DropBoxRedraw();
    if (Attended()) Msg_RequestClose();
    Ovl_SetCalStatusItems(CalStatusRow::Blank);
    BackToSystemPage();
    return 0;
}
