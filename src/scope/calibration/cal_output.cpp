#include "scope/calibration/cal_output.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/casts.h"
#include "base/text.h"
#include "platform/board/devices.h"
#include "platform/clock.h"
#include "scope/calibration/cal_files.h"
#include "scope/calibration/cal_steps.h"
#include "scope/calibration/cal_tables.h"
#include "scope/calibration/cal_window.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/serial_port.h"
#include "scope/remote/calibration_result.h"
#include "scope/storage/files/status_line.h"
#include "scope/ui/message_box.h"

const std::array<CalLevelDef, 19> CalLevelDefs{{
    {"2.0V", 2.0f, 0.00005f, 5.0f},     {"-2.0V", -2.0f, 0.00005f, 5.0f},  {"1.5V", 1.5f, 0.00005f, 5.0f},
    {"-1.5V", -1.5f, 0.00005f, 5.0f},   {"0.6V", 0.6f, 0.00005f, 5.0f},    {"-0.6V", -0.6f, 0.00005f, 5.0f},
    {"300mV", 0.3f, 0.00005f, 0.5f},    {"-300mV", -0.3f, 0.00005f, 0.5f}, {"150mV", 0.15f, 0.00005f, 0.5f},
    {"-150mV", -0.15f, 0.00005f, 0.5f}, {"60mV", 0.06f, 0.00001f, 0.5f},   {"-60mV", -0.06f, 0.00001f, 0.5f},
    {"30mV", 0.03f, 0.00001f, 0.5f},    {"-30mV", -0.03f, 0.00001f, 0.5f}, {"15mV", 0.015f, 0.00001f, 0.5f},
    {"-15mV", -0.015f, 0.00001f, 0.5f}, {"6mV", 0.006f, 0.00001f, 0.5f},   {"-6mV", -0.006f, 0.00001f, 0.5f},
    {"0V", 0.0f, 0.000009f, 0.5f},
}};

namespace {

// What a level step or a procedure gives back besides 0.
constexpr int NoMeter = -1;       // the meter does not answer, or cannot be reached
constexpr int NotConverged = -2;  // the level does not settle on its target

constexpr int LastHighRangeLevel = 9;
constexpr float HighRangeSlope = 10900;  // DAC codes per volt
constexpr float LowRangeSlope = 109000;
constexpr int ReadingsPerLevel = 80;
constexpr int Attempts = 5;
constexpr int SearchWindow = 2000;  // codes on either side of the stored one
constexpr int SecantWindow = 100;
constexpr int FirstLowRangeMeterLevel = 6;  // from here on the meter needs its 0.5 V range
constexpr auto Settle = 900ms;

constexpr std::array<std::string_view, 5> MeterModels{"T703", "T715", "T735", "T795", "ZML"};
constexpr int FamilyRow = 4;
constexpr std::array<std::string_view, 3> Directions{"Low", "Pass", "High"};
constexpr std::array<char, 4> Spinner{'|', '/', '-', '\\'};

constexpr const char* NoMeterText = "ZML-T703 is not exist on Com:9600,8,n,1";

// The run is a dialogue of minutes with the meter: its progress shows at every service level that starts it.
void ShowProgress(std::string_view text) { Fm_ShowStatusText(text); }

// Program-wide: once a meter of the family has been met, its reading query is used from then on.
std::string ReadingQuery = ":VAL?\n";
// The row of the meter last met, or NoMeterModel. Each run looks for it again.
constexpr std::int8_t NoMeterModel = -1;
std::int8_t MeterModelIndex = NoMeterModel;

// The CAL output shows the level's code as it stands, through the adjustment page's own item.
void ShowCalLevel(int level) {
    CalLevelIndex = level;
    Cal_StepServiceValue(Index(platform::io::StateControl::CalOutput), 0);
}

float Slope(int level) { return level > LastHighRangeLevel ? LowRangeSlope : HighRangeSlope; }

int Direction(int level, float reading) {
    const CalLevelDef& def = CalLevelDefs[level];
    if (reading < def.target - def.tolerance) return -1;
    return reading > def.target + def.tolerance ? 1 : 0;
}

// Sends `set` and `query` until the reply, cut after six characters, is `expected`.
bool Confirm(SerialPort& port, std::string_view set, std::string_view query, std::string_view expected) {
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        Cal_SerialFlush(port, attempt, attempt + 1);
        Cal_SerialSend(port, set);
        Cal_SerialSend(port, query);
        const std::string reply = Cal_SerialReadLine(port, 100ms);
        if (std::string_view(reply).substr(0, 6) == expected) return true;
    }
    return false;
}

bool SwitchLimitsOn(SerialPort& port) {
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        Cal_SerialFlush(port, attempt, attempt + 1);
        Cal_SerialSend(port, ":CALC:LIM:STAT 1\n");
        Cal_SerialSend(port, ":CALC:LIM:STAT?\n");
        if (ParseReal(Trim(Cal_SerialReadLine(port, 100ms))) == 1.0) return true;
    }
    return false;
}

void SetUpMeter(SerialPort& port, int model) {
    if (model < 1) return;
    Cal_SerialFlush(port, 0, 1);
    Cal_SerialSend(port, ":CONF:AUTO 1\n");
    Cal_SerialFlush(port, 0, 1);
    Cal_SerialSend(port, model <= 2 ? ":SENS:DET:RATE M\n" : ":SENS:DET:RATE F\n");
    if (model == FamilyRow) ReadingQuery = ":VAL1?\n";
}

std::optional<std::string> Read(SerialPort& port) {
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        Cal_SerialFlush(port, attempt, attempt + 1);
        Cal_SerialSend(port, ReadingQuery);
        std::string reply = Cal_SerialReadLine(port, 100ms);
        if (!reply.empty()) return reply;
    }
    return std::nullopt;
}

}  // namespace

// A level that comes within its tolerance on the last reading it is allowed counts as calibrated.
int Cal_DmmCalibrateLevel(SerialPort& port, int level) {
    LevelSearch search{.code = CalLevelTable[level]};
    search.high = search.code + SearchWindow;
    search.low = search.code - SearchWindow;
    float previous = 1000, reading = 0;
    bool repeated = false;
    int spin = 0;
    Cal_SerialSend(port, "*CLS\n");
    bool done = false;
    for (int left = ReadingsPerLevel; !done && left > 0;) {
        search.code = (search.high + search.low + 1) >> 1;
        CalLevelTable[level] = SaturateCast<std::int16_t>(search.code);
        ShowCalLevel(level);
        Cal_SerialSend(port, "*CLS\n");
        platform::Sleep(Settle);
        const auto reply = Read(port);
        const auto value = reply ? Cal_ParseMeterReading(*reply, CalLevelDefs[level].overRange) : std::nullopt;
        if (!value) {
            Rmt_StoreCalResult(NoMeter);
            return NoMeter;
        }
        reading = *value;
        // A reading equal to the one before may be stale: it is taken again once, without counting.
        if (reading == previous && !repeated) {
            repeated = true;
            ShowProgress("Read T703 again!!");
            continue;
        }
        previous = reading;
        repeated = false;
        --left;
        done = !Cal_NextLevelCode(search, level, reading);
        spin = (spin + 1) % std::ssize(Spinner);
        ShowProgress(Format("%s,%c%s", CalLevelDefs[level].name, Spinner[spin],
                            Directions[Direction(level, reading) + 1].data()));
    }
    Cal_SerialSend(port, "*CLS\n");
    if (done) {
        ShowProgress(Format("Cal. Succeed, %.5f", reading));
        return 0;
    }
    ShowProgress("*Cal. failed*");
    platform::Sleep(500ms);
    Rmt_StoreCalResult(NotConverged);
    return NotConverged;
}

namespace {

// -1 when the meter is not the right one or does not answer, else the result of the last level.
int CalibrateLevels(SerialPort& port) {
    Cal_SerialSend(port, "*CLS\n");
    platform::Sleep(200ms);
    Cal_SerialFlush(port, 0, 1);
    Cal_SerialSend(port, "*IDN?\n");
    MeterModelIndex = static_cast<std::int8_t>(Cal_MeterModel(Cal_SerialReadLine(port, 100ms)).value_or(NoMeterModel));
    const int model = MeterModelIndex;
    ShowProgress(Format("ZML MODEL: %d", model));
    if (model == NoMeterModel) return -1;
    SetUpMeter(port, model);
    if (model == 0 && !SwitchLimitsOn(port)) return -1;
    CalLevelTable = DefaultCalLevelTable;
    if (model == 0 && !Confirm(port, ":CONF:VOLT:DC 2\n", ":CONF:RANG?\n", "5.0000")) return -1;
    for (int level = 0; level < std::ssize(CalLevelDefs); ++level) {
        ShowCalLevel(level);
        if (level == FirstLowRangeMeterLevel && model == 0 &&
            !Confirm(port, ":CONF:VOLT:DC 0.4\n", ":CONF:RANG?\n", ".50000")) {
            return -1;
        }
        platform::Sleep(Settle);
        if (const int result = Cal_DmmCalibrateLevel(port, level); result != 0) return result;
    }
    return 0;
}

// The dialogue with the meter, from the prompt to the stored table. 0, or the failure of the last level.
int CalibrateCalOutput() {
    Cal_WaitForKey("AutoCAL:Set DMM on CAL output,press F5 ", ContinueKey);
    auto port = Cal_SerialOpen(platform::BenchSerialDevice);
    if (!port) {
        Cal_WaitForKey("Can't open device.press F5", ContinueKey);
        return NoMeter;
    }
    ShowProgress("Start...");
    if (!Cal_SerialApply(*port, Cal_SerialMakeTermios(B9600, 8, 0, 1))) {
        Cal_SerialClose(*port);
        Cal_WaitForKey("Can't modify device.press F5", ContinueKey);
        return NoMeter;
    }
    const auto stored = CalLevelTable;
    const int result = CalibrateLevels(*port);
    Cal_SerialClose(*port);
    if (result == 0) {
        StateControlPresets[Index(platform::io::StateControl::CalOutput)] = CalLevelTable[CalIdleLevel];
        ShowCalLevel(CalIdleLevel);
        if (Cal_ReadWriteFile(CalFileId::CalLevels, CalFileAccess::Write)) {
            ShowProgress("Cal: Data Saved");
            platform::Sleep(1s);
        }
        Msg_EndProgress();
        Msg_Show(Message::Complete, MessageTime::UntilClosed);
        Msg_DrawBox();
        return 0;
    }
    // No level of a failed run is kept: the table comes back from its file, or as it was where there is none.
    CalLevelTable = stored;
    Cal_ReadWriteFile(CalFileId::CalLevels, CalFileAccess::Read);
    StateControlPresets[Index(platform::io::StateControl::CalOutput)] = CalLevelTable[CalIdleLevel];
    ShowCalLevel(CalIdleLevel);
    Cal_WaitForKey(result == NotConverged ? "ZMLT703 reading error.press F5" : Format("%s. press F5", NoMeterText),
                   ContinueKey);
    return result;
}

}  // namespace

std::optional<int> Cal_MeterModel(std::string_view identity) {
    for (int row = 0; row < std::ssize(MeterModels); ++row) {
        if (identity.find(MeterModels[row]) != std::string_view::npos) return row;
    }
    return std::nullopt;
}

// A reply that is no number counts as no reply: read as 0 V it would steer the level towards a wrong code, which the
// run would then store.
std::optional<float> Cal_ParseMeterReading(std::string_view reply, float overRange) {
    if (reply == "+ -OL- \n") return overRange;
    if (reply == "- -OL- \n") return -overRange;
    const auto value = ParseReal(Trim(reply));
    if (!value) return std::nullopt;
    return static_cast<float>(*value);
}

namespace {

// The first reading halves the window towards the target.
void BisectTowardsTarget(LevelSearch& search, int direction, float reading) {
    search.firstCode = search.code;
    search.firstReading = reading;
    (direction < 0 ? search.low : search.high) = search.code;
}

// Centres a window of its own on the code that the next reading takes.
void CentreOn(LevelSearch& search, int code) {
    search.code = code;
    search.high = code + SecantWindow;
    search.low = code - SecantWindow;
}

// The second reading: the code where the line through both readings meets the target.
void TakeSecant(LevelSearch& search, int level, float reading) {
    const float code = (CalLevelDefs[level].target - search.firstReading) *
                           static_cast<float>(search.code - search.firstCode) / (reading - search.firstReading) +
                       static_cast<float>(search.firstCode);
    CentreOn(search, SaturateCast<int>(std::trunc(code)));
}

// Later readings: the error through the slope of the DAC, or a single code where that is under five codes.
void StepBySlope(LevelSearch& search, int level, int direction, float reading) {
    const float error = (reading - CalLevelDefs[level].target) * Slope(level);
    if (std::abs(error) < 5) {
        (direction < 0 ? search.high : search.low) += direction < 0 ? 2 : -2;
        return;
    }
    CentreOn(search, SaturateCast<int>(std::trunc(static_cast<float>(search.code) - error)));
}

}  // namespace

bool Cal_NextLevelCode(LevelSearch& search, int level, float reading) {
    const int direction = Direction(level, reading);
    if (direction == 0) return false;
    ++search.readings;
    if (search.readings == 1) {
        BisectTowardsTarget(search, direction, reading);
    } else if (search.readings == 2 && reading != search.firstReading) {
        TakeSecant(search, level, reading);
    } else {
        // Equal readings give no secant, so the slope of the DAC stands in.
        StepBySlope(search, level, direction, reading);
    }
    return true;
}

int AutoCAL(SideMenu /*menu*/, int /*key*/) {
    const CalibrationRun running;
    const int result = CalibrateCalOutput();
    Rmt_StoreCalResult(result == 0 ? RemoteCalPassed : NoMeter);
    return result;
}
