// The deskew calibration: CH1 triggers on an edge that reaches the digital channels at the same moment; at each of
// the twelve fastest timebases the coarse delay of each group of eight is stepped until the edge of its first channel
// lands on the trigger sample, then the fine delay of each channel until its own edge does.
#include "scope/la/la_deskew_cal.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "platform/board/la_registers.h"
#include "platform/clock.h"
#include "scope/acq/requests.h"
#include "scope/calibration/cal_files.h"
#include "scope/calibration/cal_tables.h"
#include "scope/calibration/calibration.h"
#include "scope/core/default_setup.h"
#include "scope/core/key_actions.h"
#include "scope/core/model.h"
#include "scope/core/panel_reader.h"
#include "scope/core/reapply.h"
#include "scope/horizontal/horizontal_record.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/backup.h"
#include "scope/hw/presence.h"
#include "scope/hw/trigger_registers.h"
#include "scope/hw/windows.h"
#include "scope/la/la_layout.h"
#include "scope/la/la_record.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/files/status_line.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/message_box.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/channel_settings.h"

namespace {

namespace la = platform::la;

constexpr int FastTimebases = 6;  // below this index the record is a thousand samples
constexpr std::array<int, FastTimebases> FastTolerances{200, 100, 40, 20, 10, 4};
constexpr int SlowTolerance = 2;
constexpr int FirstEdgeSample = 10;
constexpr std::size_t CalCopySamples = 20'000;  // of each record, as the calibration copy takes them
constexpr int LeastCoarse = -256, MostCoarse = 255;
constexpr int MostFine = 31;
// A search that never reaches its target fails after this many acquisitions.
constexpr int MostSearchAcquisitions = 300;

// The timebase walk: to the fastest, back twelve, then a step faster before each measurement.
constexpr int WalkToFastest = 35, WalkBack = 12, MeasuredTimebases = 12;
constexpr platform::Duration WalkPause = 1500us, SettlePause = 500ms, SpinnerPause = 10ms, SearchRest = 1s;
constexpr platform::Duration StartPause = 1s, EndPause = 3s;
constexpr platform::Duration RecordLimit = 2s;

// CH1's set-up: 1x probe, 50 mV/div, the ground three divisions below the centre, the trigger at the centre.
constexpr std::uint8_t CalProbeIndex = 9;
constexpr std::int8_t CalScaleIndex = 6;
constexpr std::int32_t CalPosition = -75;
constexpr std::int32_t CalTriggerLevel = 75;
constexpr std::int8_t CalTimebase = 12;
constexpr float CalThresholdVolts = 1.65f;

constexpr std::uint16_t NarrowFormat = 0x000C, WideFormat = 0x800C;
constexpr std::array<char, 3> Spinner{'/', '\\', '|'};
constexpr const char* ProgressText = "Mivra module calibration will take 3 minutes to run. %c";
constexpr const char* FailText = "Mivra module calibration fail.";
constexpr const char* SuccessText = "Mivra module calibration success.";

int SpinnerState = 0;
DeskewMeasured Measured;

std::size_t CoarseIndex(int group, int t) { return static_cast<std::size_t>(group * DeskewTimebases + t); }
std::size_t FineIndex(int channel, int t) { return static_cast<std::size_t>(channel * DeskewTimebases + t); }

void PutWord(std::span<std::uint8_t, DeskewFileBytes> file, std::size_t at, int value) {
    file[at] = static_cast<std::uint8_t>(value);
    file[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// ---- One acquisition

// The first samples of the next digital record, and the sample before the trigger; none when no record came.
struct CalCopy {
    std::vector<std::uint16_t> samples;
    int target = 0;
};
std::optional<CalCopy> TakeCalCopy() {
    if (!La_RestartAndWaitForRecord(RecordLimit)) return std::nullopt;
    const std::scoped_lock lock(LaRecordLock);
    const DigitalRecord& r = LaMainRecord;
    const auto length =
        std::min<std::size_t>({static_cast<std::size_t>(std::max(r.length, 0)), r.samples.size(), CalCopySamples});
    return CalCopy{.samples = {r.samples.begin(), r.samples.begin() + static_cast<std::ptrdiff_t>(length)},
                   .target = r.triggerSample - 1};
}

// The edge of `channel` with these delays in the registers, and the sample it should be at.
struct EdgeReading {
    int edge = NoEdgeIndex;
    int target = 0;
};
std::optional<EdgeReading> ReadEdge(int channel, bool falling) {
    const std::optional<CalCopy> copy = TakeCalCopy();
    if (!copy) return std::nullopt;
    return EdgeReading{La_FindEdgeIndex(copy->samples, La_BitOfChannel(channel), falling), copy->target};
}

// The trial delays, which every settings pass of the calibration programs. The fine register of a pair takes the
// value in both halves.
void WriteCoarse(int value) {
    LaDeskewTrial.coarse = value;
    PeriphRegs.write(la::CoarseDelay, static_cast<std::uint32_t>(value));
}
void WriteFine(int channel, int value) {
    const int pair = channel / 2;
    LaDeskewTrial.fine[static_cast<std::size_t>(2 * pair)] = value;
    LaDeskewTrial.fine[static_cast<std::size_t>(2 * pair + 1)] = value;
    const auto both = static_cast<std::uint32_t>(value) & 0xFFFF;
    PeriphRegs.write(la::FineDelay(pair), both << 16 | both);
}

// ---- The searches of one timebase

std::optional<int> CoarseOf(int channel, int t, bool falling) {
    const int start = Measured.coarse[CoarseIndex(0, std::min(t + 1, DeskewTimebases - 1))];
    int target = 0;
    // One acquisition after the first write is not used.
    WriteCoarse(start);
    if (!TakeCalCopy()) return std::nullopt;
    const auto edgeAt = [&](int delay) -> std::optional<int> {
        WriteCoarse(delay);
        const std::optional<EdgeReading> reading = ReadEdge(channel, falling);
        if (!reading || reading->edge == NoEdgeIndex) return std::nullopt;
        target = reading->target;
        return reading->edge - target;
    };
    const std::optional<int> result =
        La_DeskewCoarseSearch(start, 0, La_DeskewTolerance(t), MostSearchAcquisitions, edgeAt);
    platform::Sleep(SearchRest);
    return result;
}

std::optional<int> FineOf(int channel, int t, bool falling) {
    const auto edgeAt = [&](int delay) -> std::optional<int> {
        WriteCoarse(Measured.coarse[CoarseIndex(0, t)]);
        WriteFine(channel, delay);
        const std::optional<EdgeReading> reading = ReadEdge(channel, falling);
        if (!reading || reading->edge == NoEdgeIndex) return std::nullopt;
        return reading->edge - reading->target;
    };
    const std::optional<int> result = La_DeskewFineSearch(0, MostSearchAcquisitions, edgeAt);
    WriteFine(channel, 0);
    platform::Sleep(SearchRest);
    return result;
}

void ShowProgress() {
    const char c = Spinner[static_cast<std::size_t>(SpinnerState)];
    SpinnerState = (SpinnerState + 1) % static_cast<int>(Spinner.size());
    char line[80];
    std::snprintf(line, sizeof line, ProgressText, c);
    Fm_ShowStatusText(line);
    platform::Sleep(SpinnerPause);
}

bool Wide() { return LaChannelCount == MaxDigitalChannels; }

// One coarse step: the first group with D0, the second with D8 on a sixteen-channel probe.
bool CoarseStep(int t, bool falling) {
    ShowProgress();
    for (int group = 0; group < (Wide() ? DeskewGroups : 1); ++group) {
        const std::optional<int> r = CoarseOf(8 * group, t, falling);
        if (!r) return false;
        Measured.coarse[CoarseIndex(group, t)] = static_cast<std::int16_t>(*r);
    }
    return true;
}

bool FineStep(int t, bool falling) {
    ShowProgress();
    for (int channel = 0; channel < LaChannelCount; ++channel) {
        const std::optional<int> v = FineOf(channel, t, falling);
        if (!v) return false;
        Measured.fine[FineIndex(channel, t)] = static_cast<std::int8_t>(*v);
    }
    return true;
}

void La_ShowDeskewResult(bool passed) { Fm_ShowStatusText(passed ? SuccessText : FailText); }

// The walk over the timebases, one step of the pass at each of the twelve fastest. False when a step failed.
bool Pass(bool coarse) {
    if (coarse) Measured.coarse.fill(0);
    Measured.fine.fill(0);
    for (int i = 0; i < WalkToFastest; ++i) Key_TimebaseStep(1);
    for (int i = 0; i < WalkBack; ++i) {
        Key_TimebaseStep(-1);
        platform::Sleep(WalkPause);
    }
    const bool falling = false;  // the edge trigger's delays are measured on a rising edge, for both kinds
    for (int i = 0; i < MeasuredTimebases; ++i) {
        Key_TimebaseStep(1);
        platform::Sleep(WalkPause);
        platform::Sleep(SettlePause);
        const int t = std::clamp<int>(MainTimebase.index, 0, DeskewTimebases - 1);
        if (!(coarse ? CoarseStep(t, falling) : FineStep(t, falling))) {
            La_ShowDeskewResult(false);
            return false;
        }
    }
    if (coarse) La_DeskewFinishCoarse(Measured, LaChannelCount);
    return true;
}

bool La_DeskewCoarsePass() { return Pass(true); }
bool La_DeskewFinePass() { return Pass(false); }

void La_DeskewSetupAcquisition() {
    ChannelSettings& ch1 = Channels[0];
    ch1.coupling = Coupling::Dc;
    ch1.scaleMode = ScaleMode::Coarse;
    ch1.invert = 0;
    ch1.bandwidthLimit = 0;
    ch1.probeIndex = CalProbeIndex;
    ch1.scaleIndex = CalScaleIndex;
    ch1.expandCenter = 0;
    ch1.position = CalPosition;
    MainTimebase.index = CalTimebase;
    MainTimebase.position = 0;
    Chan_ApplyToHardware(0);
    Sys_ReapplyHorizontal();
    Hor_SetPosition(MainTimebase, MainHorizontal, 0);
}

void La_DeskewSetupTrigger(int kind) {
    Trigger = TriggerSettings{};
    Trigger.sweep = Sweep::Normal;
    if (kind == 1) Trigger.type = TriggerType::PulseWidth;
    Trigger.source = TriggerSource::Ch1;
    Trigger.level[0] = CalTriggerLevel;
    Trig_WriteLevel(LevelKind::Main, 0);
    Trig_ApplyType(SharedTriggerSlot, Trigger);
    Acq_RestartAndWait();
}

// Both files' heads: the module's version, the serial text, the analog channels and the probe.
void PrepareHeads() {
    const int version = HwPresence.laVersion;
    PutWord(LaDeskewData, DeskewVersionAt, version);
    PutWord(LaDeskewOffsetData, DeskewVersionAt, version);
    std::copy_n(LaDeskewData.begin(), DeskewTextBytes, LaDeskewOffsetData.begin());
    const int notTwo = Sys_AnalogChannelCount == 2 ? 0 : 1;
    PutWord(LaDeskewData, DeskewFlagAt, notTwo);
    PutWord(LaDeskewOffsetData, DeskewFlagAt, notTwo);
    for (int word = 0; word < 4; ++word) {
        PutWord(LaDeskewData, DeskewFormatAt + 2 * word, word == 0 ? (Wide() ? WideFormat : NarrowFormat) : 0);
        PutWord(LaDeskewOffsetData, DeskewFormatAt + 2 * word, 0);
    }
}

bool WriteFiles() {
    PutWord(LaDeskewData, DeskewChecksumAt, La_DeskewChecksum(LaDeskewData));
    PutWord(LaDeskewOffsetData, DeskewChecksumAt, La_DeskewChecksum(LaDeskewOffsetData));
    const bool tables = Cal_ReadWriteFile(CalFileId::LaDeskew, CalFileAccess::Write);
    const bool offsets = Cal_ReadWriteFile(CalFileId::LaDeskewOffset, CalFileAccess::Write);
    La_UpdateDeskewChannelCount();
    return tables && offsets;
}

// Every channel of the probe on, each pod at 1.65 V; CH1 alone among the analog channels.
void SetupInputs() {
    La_SwitchOnAllPods();
    for (int pod = 0; pod < LaChannelCount / 4; ++pod) La_SetPodThreshold(pod, 0, CalThresholdVolts);
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) Chan_SetDisplay(channel, channel == 0);
}

bool Measure() {
    La_DeskewSetupTrigger(0);
    const bool coarse = La_DeskewCoarsePass();
    // The fine pass runs whatever the coarse one gave.
    const bool fine = La_DeskewFinePass();
    if (!coarse || !fine) return false;
    La_DeskewStoreResult(Measured, DeskewKind::Edge, LaDeskewData, LaDeskewOffsetData);
    La_ShowDeskewResult(true);
    // The pulse-width trigger takes the edge trigger's delays.
    La_DeskewSetupTrigger(1);
    La_DeskewStoreResult(Measured, DeskewKind::PulseWidth, LaDeskewData, LaDeskewOffsetData);
    La_ShowDeskewResult(true);
    PrepareHeads();
    return WriteFiles();
}

}  // namespace

int La_FindEdgeIndex(std::span<const std::uint16_t> samples, int bit, bool falling) {
    const auto level = [&](std::size_t i) { return (samples[i] >> bit & 1) != 0; };
    const bool before = falling, after = !falling;
    for (std::size_t i = FirstEdgeSample; i + 2 < samples.size(); ++i) {
        if (level(i - 1) == before && level(i) == before && level(i + 1) == after && level(i + 2) == after)
            return static_cast<int>(i);
    }
    return NoEdgeIndex;
}

int La_DeskewTolerance(int timebase) {
    return timebase >= 0 && timebase < FastTimebases ? FastTolerances[static_cast<std::size_t>(timebase)]
                                                     : SlowTolerance;
}

std::optional<int> La_DeskewCoarseSearch(int start, int target, int tolerance, int limit,
                                         const std::function<std::optional<int>(int delay)>& edgeAt) {
    int r = start;
    for (int tries = 0; tries < limit; ++tries) {
        const std::optional<int> e = edgeAt(r);
        if (!e) return std::nullopt;
        if (*e >= target - tolerance && *e <= target + tolerance) return r;
        r += *e <= target ? 1 : -1;
        if (r > MostCoarse || r < LeastCoarse) r = 0;
    }
    return std::nullopt;
}

std::optional<int> La_DeskewFineSearch(int target, int limit,
                                       const std::function<std::optional<int>(int delay)>& edgeAt) {
    int v = 0;
    for (int tries = 0; tries < limit; ++tries) {
        const std::optional<int> e = edgeAt(v);
        if (!e) return std::nullopt;
        if (*e >= target) return v;
        v = std::min(v + 1, MostFine);
    }
    return std::nullopt;
}

void La_DeskewFinishCoarse(DeskewMeasured& measured, int channels) {
    for (int group = 0; group < DeskewGroups; ++group) {
        for (int t = 1; t < DeskewTimebases; ++t) {
            auto& value = measured.coarse[CoarseIndex(group, t)];
            if (group == 1 && channels != MaxDigitalChannels)
                value = static_cast<std::int16_t>(measured.coarse[CoarseIndex(0, t)] - 1);
            else
                value = static_cast<std::int16_t>(value - 1);
        }
    }
}

void La_DeskewStoreResult(const DeskewMeasured& measured, DeskewKind kind,
                          std::span<std::uint8_t, DeskewFileBytes> tables,
                          std::span<std::uint8_t, DeskewFileBytes> offsets) {
    const auto k = static_cast<std::size_t>(kind);
    for (std::size_t i = 0; i < measured.coarse.size(); ++i) {
        const std::size_t at = DeskewCoarseAt + 2 * (k * measured.coarse.size() + i);
        PutWord(tables, at, measured.coarse[i]);
        PutWord(offsets, at, 0);
    }
    for (std::size_t i = 0; i < measured.fine.size(); ++i) {
        const std::size_t at = DeskewFineAt + k * measured.fine.size() + i;
        tables[at] = static_cast<std::uint8_t>(measured.fine[i]);
        offsets[at] = 0;
    }
}

void La_DeskewCalibration() {
    // Nothing is changed before the checks.
    if (CalServiceLevel < ServiceLevel || !Hor_IsRunning()) return;
    if (!HwPresence.laModule) return Msg_Show(Message::NoLaCard);
    if (LaChannelCount == 0) return Msg_Show(Message::NoLaProbe);
    const auto filedTables = LaDeskewData;
    const auto filedOffsets = LaDeskewOffsetData;

    Sys_LoadDefaultSetup();
    platform::Sleep(StartPause);
    BackupStatus();
    Msg_Show(Message::LaCalibrating);
    Msg_DrawBox();
    LaDeskewTrial = {};
    LaDeskewRunning = true;
    SetupInputs();
    Acq_RestartAndWait();
    La_DeskewSetupAcquisition();
    platform::Sleep(StartPause);

    const bool passed = Measure();
    // A failed calibration leaves the delays as they were filed.
    if (!passed) {
        LaDeskewData = filedTables;
        LaDeskewOffsetData = filedOffsets;
    }
    LaDeskewRunning = false;
    Hw_RestoreBackupStatus(SetupOrigin::Calibration);
    Sys_ApplyAllSettings();
    Key_FlushEvents();
    platform::Sleep(EndPause);
    Msg_Show(passed ? Message::LaDeskewPassed : Message::LaDeskewFailed);
}
