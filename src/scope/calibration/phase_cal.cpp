// The converter phase of each sampling mode of the four-channel model: the middle of the window of phases in which a
// flat trace swept through the code range stays clean.
#include "scope/calibration/phase_cal.h"

#include <algorithm>
#include <array>
#include <cmath>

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
#include "scope/horizontal/horizontal_record.h"
#include "scope/horizontal/horizontal_settings.h"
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

PhasePair Cal_ReadPhasePair(int channel) {
    const int slot = Cal_GetMeasureSlot(channel);
    return {CalChannelLowest[slot] - CentreCode, CalChannelHighest[slot] - CentreCode};
}

namespace {

constexpr int SweepScale = 9;  // 500 mV/div
constexpr int BoundaryRounds = 50;
constexpr int LastPhase = 200;
constexpr int CoarseStep = 5;
constexpr int CleanSpan = 6;  // codes between the lowest and the highest sample of a clean frame
constexpr int WideEnough = 6;
constexpr int DefaultPhase = 4;  // where the boundaries are looked for
constexpr int FourChannelTimebase = 6, TwoChannelTimebase = 10;
constexpr std::array<const char*, 6> ResultLetters{"P", "H", "L", "S", "s", "D"};

// The progress of a run, in the message box: in full at the factory level, as a short word at the others.
void ShowProgress(std::string_view factoryText, std::string_view shortText) {
    Msg_SetParam(1, CalServiceLevel == FactoryLevel ? factoryText : shortText);
    Msg_DrawBox();
}

struct Mode {
    int number;
    const char* label;
    std::int32_t AdcPhaseRecord::*phase;
    int channelA;
    std::optional<int> channelB;
};

std::optional<PhasePair> TakeFrame(int channel) {
    if (!Cal_AcquirePass(channel)) return std::nullopt;
    return Cal_ReadPhasePair(channel);
}

struct Lane {
    int channel;
    int dac = 0;
    int upper = 0, lower = 0;
    bool placed = false;
};

void WriteDac(const Lane& lane) { Hw_SetStateControl(platform::io::PositionControl[lane.channel], lane.dac); }

// Moves each lane until the trace's lowest (or highest) sample lies in a small band beside the centre.
bool FindBoundary(std::span<Lane> lanes, bool upper) {
    for (Lane& lane : lanes) lane.placed = false;
    for (int round = 0; round < BoundaryRounds; ++round) {
        bool all = true;
        for (Lane& lane : lanes) {
            if (lane.placed) continue;
            WriteDac(lane);
            platform::Sleep(16ms);
            const auto frame = TakeFrame(lane.channel);
            if (!frame) return false;
            // The trace's edge is placed a few codes beside the centre: 2 to 8 above it, or 2 to 8 below.
            constexpr int Near = 2, Far = 8;
            const int edge = upper ? frame->lowest : frame->highest;
            const int aim = upper ? 4 : -4;
            if (std::abs(edge) >= Near && std::abs(edge) <= Far && (edge > 0) == upper) {
                lane.placed = true;
                (upper ? lane.upper : lane.lower) = lane.dac;
            } else {
                lane.dac -= (edge - aim) * 6;
                all = false;
            }
        }
        if (all) return true;
    }
    return std::ranges::all_of(lanes, &Lane::placed);
}

// Sweeps every lane from its upper to its lower code at phase `p`: true when every frame stays clean. `search` names
// the steps of the fine search in the progress texts.
bool Sweep(const Mode& mode, std::span<Lane> lanes, int phase, bool search = false) {
    static constexpr std::array<char, 4> Spinner{'/', '-', '\\', '|'};
    static int spin = 0;
    const char* step = search ? "search" : "STEP";
    ShowProgress(Format("phase(%s S,%d)", step, phase), "wait S");
    AdcPhase.*mode.phase = phase;
    ShowProgress(Format("phase(%s v,%d)", step, phase), "wait v");
    Chan_ApplyScale(mode.channelA);
    spin = (spin + 1) % std::ssize(Spinner);
    ShowProgress(Format("phase(%s %s,%d)", search ? "Search" : "STEP", mode.label, phase),
                 Format("wait %c ", Spinner[static_cast<std::size_t>(spin)]));
    int span = 0;
    for (Lane& lane : lanes) {
        lane.dac = lane.upper;
        span = std::max(span, lane.upper - lane.lower);
    }
    for (int n = 0; n <= span; ++n) {
        for (Lane& lane : lanes) {
            if (lane.dac < lane.lower || lane.dac > lane.upper) continue;
            WriteDac(lane);
            platform::Sleep(16ms);
            const auto frame = TakeFrame(lane.channel);
            if (!frame || frame->highest - frame->lowest > CleanSpan) return false;
            --lane.dac;
        }
    }
    return true;
}

// The phase result code, and the phase when it is 0.
int Cal_CalibrateAdcPhase(const Mode& mode) {
    std::vector<Lane> lanes{{mode.channelA}};
    if (mode.channelB) lanes.push_back({*mode.channelB});
    ShowProgress("wait VV", "wait VV");
    AdcPhase.*mode.phase = DefaultPhase;
    Chan_ApplyScale(mode.channelA);
    ShowProgress(Format("phase %s(boundary Hi)", mode.label), "wait H");
    if (!FindBoundary(lanes, true)) return -1;
    ShowProgress(Format("phase %s(boundary Lo)", mode.label), "wait L");
    if (!FindBoundary(lanes, false)) return -2;

    int start = 0;
    constexpr int NoWindow = -1;
    int window = NoWindow;  // where the clean phases begin
    for (;;) {
        std::optional<int> passing;
        for (int p = start; p <= LastPhase; p = p == LastPhase ? LastPhase + 1 : std::min(p + CoarseStep, LastPhase)) {
            if (Sweep(mode, lanes, p)) {
                passing = p;
                break;
            }
        }
        if (!passing) return -3;
        const int high = std::min(*passing + 10, LastPhase);
        bool closed = false;
        int end = high + 1;
        for (int p = std::max(*passing - 4, 0); p <= high; ++p) {
            const bool clean = p == *passing || Sweep(mode, lanes, p, true);
            if (clean && window == NoWindow) {
                window = p;
            } else if (window != NoWindow && (!clean || p - window > WideEnough)) {
                end = p;
                closed = true;
                break;
            }
        }
        if (window != NoWindow && (closed ? end - window > 5 : end - window + 1 > 5)) {
            if (*passing > LastPhase - 1) return -4;
            AdcPhase.*mode.phase = (end + window) / 2;
            ShowProgress(Format("phase Pass(%s,%d)", mode.label, AdcPhase.*mode.phase), "Pass");
            return 0;
        }
        if (closed) {
            start = end + CoarseStep;
            window = NoWindow;
        } else {
            start = end;
            if (window != NoWindow && end - 4 < window) window = NoWindow;
        }
        if (start > LastPhase) return -4;
    }
}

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
    Sys_ReapplyHorizontal();
    Acq_RestartAndWait();
    Hor_StartAndWait();
    platform::Sleep(100ms);
}

}  // namespace

unsigned Cal_AdcPhaseRun() {
    static const Mode OneGiga{1, "1G", &AdcPhaseRecord::phase1G, 0, 2};
    static const Mode TwoGiga{2, "2.5G", &AdcPhaseRecord::phase2G, 0, std::nullopt};
    BackupStatus();
    TempCompActive = false;
    std::optional<CalibrationRun> running{std::in_place};
    Cal_PresetTimebase();
    Cal_PresetTrigger();
    Cal_PresetAcquisition();
    PresetChannels();
    Msg_SetParam(1, " ");
    Msg_SetParam(2, " ");
    Msg_SetBoxText(Message::CalibrationStatus);
    Msg_DrawBox();
    SetTimebase();

    std::array<int, 3> results{};
    const auto run = [&](const Mode& mode, int& result) {
        const auto stored = AdcPhase;
        result = Cal_CalibrateAdcPhase(mode);
        if (result == 0)
            Cal_ReadWriteFile(CalFileId::AdcPhase, CalFileAccess::Write);
        else
            AdcPhase = stored;
    };
    run(OneGiga, results[0]);
    Chan_SetDisplay(2, false);
    Chan_SetDisplay(1, false);
    SetTimebase();
    run(TwoGiga, results[1]);
    Cal_EndMeasurement();

    unsigned failed = 0;
    std::string letters;
    for (int i = 0; i < std::ssize(results); ++i) {
        if (results[i] != 0) failed |= 1u << i;
        letters += ResultLetters[std::min(-results[i], 5)];
    }
    if (failed && CalServiceLevel == FactoryLevel) {
        Cal_WaitForKey({}, ContinueKey, [&] {
            Msg_SetParam(1, Format("fail(%s),press F5 continue.", letters.c_str()));
            Msg_DrawBox();
        });
    }
    Msg_CloseBox();
    running.reset();
    TempCompActive = TempCompState.enabled == 1;
    Hw_RestoreBackupStatus(SetupOrigin::Calibration);
    Sys_ApplyAllSettings();
    Hor_StartAndWait();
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
