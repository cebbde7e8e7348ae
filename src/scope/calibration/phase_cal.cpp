// The converter phase of each sampling mode of the four-channel model: the middle of the window of phases in which a
// flat trace swept through the code range stays clean.
#include "scope/calibration/phase_cal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "base/text.h"
#include "platform/board/registers.h"
#include "platform/clock.h"
#include "scope/acq/cal_capture.h"
#include "scope/acq/code.h"
#include "scope/acq/requests.h"
#include "scope/calibration/cal_files.h"
#include "scope/calibration/cal_steps.h"
#include "scope/calibration/cal_tables.h"
#include "scope/calibration/calibration.h"
#include "scope/core/model.h"
#include "scope/core/panel_reader.h"
#include "scope/core/reapply.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_record.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/run_control.h"
#include "scope/horizontal/scale.h"
#include "scope/hw/backup.h"
#include "scope/hw/front_end.h"
#include "scope/hw/temperature.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/message_box.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/scale.h"

namespace {

// A sample more than this many codes off the centre has left the screen; the measurement of the frame then reads
// it as the clipped value, whichever code it had.
constexpr int OnScreenCodes = 120;
constexpr int ClippedReading = 127;

int PhaseReading(int code) {
    const int offset = code - CentreCode;
    if (offset > OnScreenCodes) return ClippedReading;
    if (offset < -OnScreenCodes) return -ClippedReading;
    return offset;
}

}  // namespace

PhasePair Cal_ReadPhasePair(int channel) {
    const int slot = Cal_GetMeasureSlot(channel);
    return {PhaseReading(CalChannelLowest[slot]), PhaseReading(CalChannelHighest[slot])};
}

namespace {

constexpr int SweepScale = 9;  // 500 mV/div
constexpr int BoundaryRounds = 50;
constexpr int LastPhase = 200;
constexpr int CoarseStep = 5;
constexpr int FineBefore = 4, FineAfter = 10;  // the fine search's phases around the first clean one
constexpr int CleanSpan = 6;                   // codes between the lowest and the highest sample of a clean frame
constexpr int WideEnough = 6;                  // an open window closes once it is this wide
constexpr int NarrowestWindow = 5;             // a window no wider than this is not taken
constexpr int DefaultPhase = 4;                // where the boundaries are looked for
constexpr int FourChannelTimebase = 6, TwoChannelTimebase = 10;
constexpr std::array<const char*, 6> ResultLetters{"P", "H", "L", "S", "s", "D"};

// The progress of a run, in the message box: in full at the factory level, as a short word at the others.
void ShowProgress(std::string_view factoryText, std::string_view shortText) {
    Msg_SetParam(1, CalServiceLevel == FactoryLevel ? factoryText : shortText);
    Msg_DrawBox();
}

struct Mode {
    SamplingMode number;
    const char* label;
    std::int32_t AdcPhaseRecord::*phase;
    int channelA;
    std::optional<int> channelB;
};

// The 5 GS/s mode is set by hand on the phase page; the run calibrates the other two. Channel B only on the
// four-channel model.
const Mode OneGiga{SamplingMode::OneGiga, "1G", &AdcPhaseRecord::phase1G, 0, 2};
const Mode TwoGiga{SamplingMode::TwoGiga, "2.5G", &AdcPhaseRecord::phase2G, 0, std::nullopt};
const Mode FiveGiga{SamplingMode::FiveGiga, "5G", &AdcPhaseRecord::phase5G, 1, std::nullopt};

const Mode& ModeOf(SamplingMode mode) {
    switch (mode) {
    case SamplingMode::OneGiga: return OneGiga;
    case SamplingMode::TwoGiga: return TwoGiga;
    case SamplingMode::FiveGiga: break;
    }
    return FiveGiga;
}

// The channels that have a fresh frame since the last one was asked for.
unsigned FreshFrames = 0;

struct Lane {
    int channel;
    int dac = 0;
    int upper = 0, lower = 0;
    bool placed = false;
    bool inRange() const { return dac >= lower && dac <= upper; }
};

unsigned ShownChannels() {
    unsigned mask = 0;
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel)
        if (Channels[channel].display) mask |= 1u << channel;
    return mask;
}

// Writes the position DAC of each lane that `writes` lets through, waits for the trace to settle and takes a frame of
// every channel of `shown`.
template <class Writes>
void TakeFrame(std::span<Lane> lanes, unsigned shown, Writes writes) {
    for (const Lane& lane : lanes)
        if (std::invoke(writes, lane)) Hw_SetStateControl(platform::io::PositionControl[lane.channel], lane.dac);
    platform::Sleep(16ms);
    FreshFrames = 0;
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel)
        if ((shown >> channel & 1) && Cal_AcquirePass(channel)) FreshFrames |= 1u << channel;
}

// Moves each lane until the trace's lowest (or highest) sample lies 2 to 8 codes above (or below) the centre.
bool FindBoundary(std::span<Lane> lanes, unsigned shown, bool upper) {
    constexpr int Near = 2, Far = 8, Aim = 4, CodesPerStep = 6;
    for (Lane& lane : lanes) lane.placed = false;
    for (int round = 0; round < BoundaryRounds; ++round) {
        TakeFrame(lanes, shown, [](const Lane&) { return true; });
        for (Lane& lane : lanes) {
            if (lane.placed) continue;
            const PhasePair frame = Cal_ReadPhasePair(lane.channel);
            const int edge = upper ? frame.lowest : -frame.highest;
            if (edge >= Near && edge <= Far) {
                lane.placed = true;
                (upper ? lane.upper : lane.lower) = lane.dac;
            } else {
                lane.dac -= (upper ? edge - Aim : Aim - edge) * CodesPerStep;
            }
        }
        if (std::ranges::all_of(lanes, &Lane::placed)) return true;
    }
    return false;
}

// Sweeps every lane from its upper to its lower code at phase `p`: true when every frame stays clean. `fine` names
// the steps of the fine search in the progress texts.
bool SweepAtPhase(const Mode& mode, std::span<Lane> lanes, unsigned shown, int phase, bool fine) {
    static constexpr std::array<char, 4> Spinner{'/', '-', '\\', '|'};
    static int spin = 0;
    const char* step = fine ? "search" : "STEP";
    ShowProgress(Format("phase(%s S,%d)", step, phase), "wait S");
    Acq_SetSamplingPhase(mode.number, phase);
    ShowProgress(Format("phase(%s v,%d)", step, phase), "wait v");
    Chan_ApplyScale(mode.channelA);
    ShowProgress(Format("phase(%s %s,%d)", fine ? "Search" : "STEP", mode.label, phase),
                 Format("wait %c ", Spinner[static_cast<std::size_t>(spin)]));
    spin = (spin + 1) % std::ssize(Spinner);
    int span = 0;
    for (Lane& lane : lanes) {
        lane.dac = lane.upper;
        span = std::max(span, lane.upper - lane.lower);
    }
    for (int n = 0; n <= span; ++n) {
        TakeFrame(lanes, shown, &Lane::inRange);
        if (Cal_PhaseStatusOk(shown) != 0) return false;
        for (Lane& lane : lanes) {
            if (!lane.inRange()) continue;
            const PhasePair frame = Cal_ReadPhasePair(lane.channel);
            if (frame.highest - frame.lowest > CleanSpan) return false;
            --lane.dac;
        }
    }
    return true;
}

// The 5 GS/s mode first has the converter cores of its channel brought level at its stored phase.
bool PrepareFiveGiga(const Mode& mode) {
    ShowProgress("wait VD", "wait VD");
    Acq_SetSamplingPhase(mode.number, CalExtendedService ? AdcPhase.phase5G : DefaultPhase);
    Chan_ApplyScale(mode.channelA);
    ShowProgress("wait D", "wait D");
    return Cal_MatchCoreOffsets(mode.channelA) == 0;
}

int NextCoarsePhase(int phase) { return phase == LastPhase ? LastPhase + 1 : std::min(phase + CoarseStep, LastPhase); }

}  // namespace

int Cal_PhaseStatusOk(unsigned mask) { return (FreshFrames & mask) == mask ? 0 : -1; }

PhaseSearch Cal_SearchPhaseWindow(const std::function<bool(int phase, bool fine)>& passes) {
    constexpr int NoWindow = -1;
    int start = 0;
    int window = NoWindow;  // where the clean phases begin, while the window is open
    for (;;) {
        std::optional<int> first;
        for (int p = start; p <= LastPhase; p = NextCoarsePhase(p)) {
            if (passes(p, false)) {
                first = p;
                break;
            }
        }
        if (!first) return {PhaseResult::NoCleanPhase};
        const int last = std::min(*first + FineAfter, LastPhase);
        bool closed = false;
        int end = last + 1;
        for (int p = std::max(*first - FineBefore, 0); p <= last && !closed; ++p) {
            // The first clean phase is known to pass: it opens the window unless one is open.
            const bool clean = p == *first || passes(p, true);
            if (window == NoWindow) {
                if (clean) window = p;
            } else if (p != *first && (!clean || p - window > WideEnough)) {
                end = p;
                closed = true;
            }
        }
        // The first clean phase is always in the window, which is open or closed now.
        const int width = closed ? end - window : end - window + 1;
        if (width > NarrowestWindow) {
            if (*first > LastPhase - 1) return {PhaseResult::WindowAtEnd};
            return {PhaseResult::Pass, (end + window) / 2};
        }
        if (closed) {
            start = end + CoarseStep;
            window = NoWindow;
        } else {
            start = end;
            if (end - FineBefore < window) window = NoWindow;
        }
        if (start > LastPhase) return {PhaseResult::WindowAtEnd};
    }
}

int Cal_CalibrateAdcPhase(SamplingMode number) {
    const Mode& mode = ModeOf(number);
    Hor_StartAndWait();
    if (mode.number == SamplingMode::FiveGiga && CalServiceLevel > NormalLevel && !PrepareFiveGiga(mode))
        return PhaseResult::DcBalanceFailed;
    std::vector<Lane> lanes{{mode.channelA}};
    if (mode.channelB && Sys_IsFourChannelModel()) lanes.push_back({*mode.channelB});
    const unsigned shown = ShownChannels();
    ShowProgress("wait VV", "wait VV");
    Acq_SetSamplingPhase(mode.number, DefaultPhase);
    Chan_ApplyScale(mode.channelA);
    ShowProgress(Format("phase %s(boundary Hi)", mode.label), "wait H");
    if (!FindBoundary(lanes, shown, true)) return PhaseResult::NoUpperBoundary;
    ShowProgress(Format("phase %s(boundary Lo)", mode.label), "wait L");
    if (!FindBoundary(lanes, shown, false)) return PhaseResult::NoLowerBoundary;

    const PhaseSearch found =
        Cal_SearchPhaseWindow([&](int phase, bool fine) { return SweepAtPhase(mode, lanes, shown, phase, fine); });
    if (found.result != PhaseResult::Pass) return found.result;
    ShowProgress(Format("phase Pass(%s,%d)", mode.label, found.phase), "Pass");
    AdcPhase.*mode.phase = found.phase;
    return PhaseResult::Pass;
}

namespace {

void PresetChannels() {
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        Cal_SetChannelDefaults(channel, SweepScale);
        Chan_SetDisplay(channel, true);
    }
    Trigger.sweep = Sweep::Auto;
    Trig_SetSweepMode(Sweep::Auto);
}

void SetTimebase() {
    Hor_SetScale(DisplayMode::Normal, MainTimebase, MainHorizontal,
                 Sys_IsFourChannelModel() ? FourChannelTimebase : TwoChannelTimebase);
    Hor_ApplyPosition(DisplayMode::Normal);
    Acq_RestartAndWait();
    Hor_HaltAndWait();
    platform::Sleep(100ms);
}

}  // namespace

unsigned Cal_AdcPhaseRun() {
    BackupStatus();
    TempCompActive = false;
    std::optional<CalibrationRun> running{std::in_place};
    Cal_PresetTimebase();
    Cal_PresetTrigger();
    Cal_PresetAcquisition();
    PresetChannels();
    Msg_SetParam(1, " ");
    Msg_SetParam(2, " ");
    // The status box is shown briefly; each step of the run draws it again with its own text.
    Msg_Show(Message::CalibrationStatus, MessageTime::Brief);
    Msg_DrawBox();
    SetTimebase();

    std::array<int, 3> results{};
    // A mode that fails keeps the phase it had.
    const auto run = [](SamplingMode mode) {
        const int result = Cal_CalibrateAdcPhase(mode);
        if (result == PhaseResult::Pass) Cal_ReadWriteFile(CalFileId::AdcPhase, CalFileAccess::Write);
        return result;
    };
    results[0] = run(SamplingMode::OneGiga);
    if (Sys_IsFourChannelModel()) {
        Chan_SetDisplay(2, false);
        Chan_SetDisplay(1, false);
        SetTimebase();
        results[1] = run(SamplingMode::TwoGiga);
    }
    Cal_AcquirePass(NoCalChannel);

    unsigned failed = 0;
    std::string letters;
    for (int i = 0; i < std::ssize(results); ++i) {
        if (results[i] != 0) failed |= 1u << i;
        letters += ResultLetters[static_cast<std::size_t>(std::min(-results[i], 5))];
    }
    if (failed && CalServiceLevel == FactoryLevel) {
        Cal_WaitForKey({}, ContinueKey, [&] {
            Msg_SetParam(1, Format("fail(%s),press F5 continue.", letters.c_str()));
            Msg_DrawBox();
        });
        // The box goes with the next redraw, and what it covered comes back.
        PanelEraseFlags.raise(Panel::MessageBox);
        PanelPaintFlags.clear(Panel::MessageBox);
    }
    Msg_CloseBox();
    running.reset();
    TempCompActive = TempCompState.enabled == 1;
    Hw_RestoreBackupStatus(SetupOrigin::Calibration);
    Sys_ApplyAllSettings();
    Hor_HaltAndWait();
    return failed;
}

void Cal_AdcPhaseMenu() {
    if (!Sys_IsFourChannelModel()) {
        Msg_SetParam(1, "It's not need calibration in this model.");
        Msg_SetParam(2, " ");
        Msg_Show(Message::CalibrationStatus, MessageTime::Brief);
        return;
    }
    Cal_WaitForKey({}, Key::App, [] {
        Msg_SetBoxText(Message::CalibrationRemoveInputs);
        Msg_DrawBox();
    });
    if (Cal_AdcPhaseRun() != 0) return;
    const std::uint32_t identity = platform::FpgaRegs.read(platform::fpga::Revision);
    if (identity != AdcPhase.fpgaIdentity) {
        AdcPhase.fpgaIdentity = identity;
        Cal_ReadWriteFile(CalFileId::AdcPhase, CalFileAccess::Write);
    }
    Msg_Show(Message::Complete, MessageTime::UntilClosed);
    Msg_DrawBox();
    Key_FlushEvents();
}
