// The FRA commands: run and stop a frequency-response sweep, its sources, frequencies, points and generator
// settings, save, recall, export and the measured data.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/casts.h"
#include "scope/apps/sweep/sweep_csv.h"
#include "scope/apps/sweep/sweep_files.h"
#include "scope/apps/sweep/sweep_menus.h"
#include "scope/apps/sweep/sweep_run.h"
#include "scope/core/model.h"
#include "scope/core/view_code.h"
#include "scope/remote/commands/command_table.h"
#include "scope/seams/sweep_hooks.h"
#include "scope/storage/app_records.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/setup/sweep_settings.h"
#include "scope/storage/storage_names.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_ids.h"
#include "scope/vertical/channel_settings.h"

namespace {

// Serves the remote FRA commands by changing FraSettings, FraAmplitudeProfile and FraRun and
// replying their values. Fra_Commands builds the table that ties each command path to its set and
// query handlers. Handlers that change a setting first pass through RefuseWhileRunning, so a
// running sweep keeps the settings it started with. Run only leaves a start request for the sweep,
// while Stop goes through the action of the menu key. Save, CSV export, recall and the data reply
// deal with whole results and are refused while a sweep runs.
constexpr int FraRunCommand = 690;
constexpr int FraInputCommand = 692;
constexpr int FraOutputCommand = 693;
constexpr int FraStartCommand = 694;
constexpr int FraStopFrequencyCommand = 695;
constexpr int FraLoadCommand = 696;
constexpr int FraAmplitudeCommand = 697;
constexpr int FraPointCommand = 698;
constexpr int FraSaveCommand = 699;
constexpr int FraRecallCommand = 700;
constexpr int FraDataCommand = 701;
constexpr int FraCsvCommand = 702;
constexpr int FraProfileCommand = 823;
constexpr int FraInterpolationCommand = 824;
// Channels count from 0, so 2 is CH3: CH3 and CH4 exist only on a four-channel model.
constexpr int FirstChannelOfFourChannelModel = 2;
constexpr float FiftyOhmLowest = 0.01f, FiftyOhmHighest = 2.5f;  // V, the remote limits
constexpr float HighZLowest = 0.02f, HighZHighest = 5.0f;
constexpr int FewestPoints = 10, MostPoints = 90;

const ScpiChoices ChannelChoices{{"CH1", 0}, {"CH2", 1}, {"CH3", 2}, {"CH4", 3}};
// The number of each choice is used directly as the index into the amplitude profile and as the
// bit number in its interpolation mask, so the order here must follow the order of the bins.
const ScpiChoices BinChoices{{"F20hz", 0},   {"F100hz", 1}, {"F1Khz", 2},  {"F10Khz", 3},
                             {"F100Khz", 4}, {"F1Mhz", 5},  {"F10Mhz", 6}, {"F25Mhz", 7}};

// Run and Stop both need the input and the output channel on display; with either one hidden they
// answer with a settings conflict.
bool SourcesShown() {
    return Channels[FraSettings.inputChannel].display && Channels[FraSettings.outputChannel].display;
}
bool HasResult() { return FraRun.record != SweepRecordState::None; }
// The views that show the plot beside the menus; from any other the remote start opens the application's menu.
bool InFraWindowView() {
    return ViewCode == View::BodeStrip || ViewCode == View::NyquistStrip || ViewCode == View::NicholsStrip;
}
bool Running() { return FraSettings.running != 0; }

// Menus already open are closed first, so that the application's menu does not open on top of
// them.
void OpenAppMenu(BottomMenu menu) {
    Menu_CloseAll();
    Menu_ShowAppMenu(menu);
}

// A set of a sweep setting: refused while the sweep runs.
bool RefuseWhileRunning(RemoteInterface& remote) {
    // A true result means the error has already been set, so the caller must return at once and
    // change nothing.
    if (!Running()) return false;
    Scpi_SetError(remote, ScpiError::SettingsConflict);
    return true;
}

// `n` is the place of the bin among the parameters: 1 in a set, where the value comes first, and 0
// in a query. A missing bin means bin 0, and the clamp keeps the result fit for an array index or
// a shift.
int OptionalBin(const RemoteInterface& remote, int n) {
    return Scpi_GetParamCount(remote) > n ? std::clamp(Scpi_GetChoiceParam(remote, n), 0, ProfileBins - 1) : 0;
}

// Five decimals in exponent form whatever the size: 1000 becomes "1.00000e+03" and 0.5 becomes
// "5.00000e-01".
std::string Exponent(double value) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.5e", value);
    return text.data();
}

// The remote start and stop work on the setup page, whose menu opens from any view but the window views.
void ShowSetupPage() {
    // The menu is opened before the page is set, and a window view keeps its menu as it is; the
    // page goes back to 0 in both cases.
    if (!InFraWindowView()) OpenAppMenu(BottomMenu::FraMain);
    FraSettings.analysisPage = 0;
}

// Fra_CheckStart is asked last, so it runs only when both sources are shown and no sweep is under
// way. On any refusal the menus, the other features and the start request stay untouched.
void Run(RemoteInterface& remote) {
    // The start checks the sweep would make are made here, so a start that cannot happen is not reported as done.
    if (!SourcesShown() || Running() || !Fra_CheckStart()) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    ShowSetupPage();
    Fra_DisableConflictingFeatures();
    // The sweep is not started here. The request is left for the sweep's own code to pick up, and
    // FRA:RUN? goes by FraSettings.running, which this handler does not set itself.
    FraRun.startRequested = true;
}

// The stop is carried out by the start/stop key action of the setup menu. That key serves both
// directions, so the Running check has to come before it.
void Stop(RemoteInterface& remote) {
    if (!SourcesShown() || !Running()) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    ShowSetupPage();
    Fra_DisableConflictingFeatures();
    Fra_BottomKeyAction(BottomMenu::FraMain, SweepStartStopKey);
    Menu_CloseAll();
}

// FRA:RUN? and FRA:STOP? share this reply, so both tell the state of the sweep and not whether the
// last command succeeded.
void ReplyRunState(RemoteInterface& remote) { Scpi_Reply(remote, Running() ? "RUN" : "STOP"); }

// Makes the set handler for one source field; the member pointer lets the input and the output
// share the code. On a two-channel model CH3 arrives as 2, gets a device-specific error and leaves
// the stored source unchanged.
ScpiHandler SetSource(std::uint8_t FraSettingsRecord::*field) {
    return [field](RemoteInterface& remote) {
        if (RefuseWhileRunning(remote)) return;
        const int channel = Scpi_GetChoiceParam(remote);
        if (channel >= FirstChannelOfFourChannelModel && !Sys_IsFourChannelModel())
            return Scpi_SetError(remote, ScpiError::DeviceSpecific);
        FraSettings.*field = static_cast<std::uint8_t>(channel);
        Menu_CloseAll();
    };
}

// Builds the handler for the start or the stop frequency. A value outside the limits is moved to
// the nearest one and stored without an error, so a client that needs the real value has to query
// it.
ScpiHandler SetFrequency(double FraSettingsRecord::*field) {
    return [field](RemoteInterface& remote) {
        if (RefuseWhileRunning(remote)) return;
        FraSettings.*field = std::clamp(Scpi_GetRealParam(remote), Fra_StartFreqMin(), Fra_StartFreqMax());
        Menu_CloseAll();
    };
}

// The load is changed as the Load key of the generator page changes it, and only when it differs.
void SetLoad(RemoteInterface& remote) {
    constexpr int LoadKey = 4;
    if (RefuseWhileRunning(remote)) return;
    // FIFty is 0 and HIGHZ is 1, the same values the setting holds, so the two compare directly.
    // HIGHZ sent while the setting is already 1 presses no key.
    if (Scpi_GetChoiceParam(remote) != FraSettings.highImpedance)
        Menu_SideKeyAction(SideMenu::FraGeneratorSetup, LoadKey);
    Menu_CloseAll();
}

void SetAmplitude(RemoteInterface& remote) {
    if (RefuseWhileRunning(remote)) return;
    // The load decides the limits: a request for 10 V is stored as 2.5 V at 50 ohm and as 5 V at
    // high impedance, and 0 V as 0.01 V or 0.02 V.
    const bool highZ = FraSettings.highImpedance != 0;
    const auto amplitude = std::clamp(static_cast<float>(Scpi_GetRealParam(remote, 0)),
                                      highZ ? HighZLowest : FiftyOhmLowest, highZ ? HighZHighest : FiftyOhmHighest);
    // With the profile on, only the named bin changes and the single amplitude is kept for when
    // the profile is off. With it off, a bin parameter is ignored.
    if (FraSettings.amplitudeProfileOn) {
        FraAmplitudeProfile.amplitude[static_cast<std::size_t>(OptionalBin(remote, 1))] = amplitude;
    } else {
        FraSettings.amplitude = amplitude;
    }
    Menu_CloseAll();
}

// Mirrors SetAmplitude: the profile switch selects the source of the reply. A query carries no
// value, so its optional bin is parameter 0.
void ReplyAmplitude(RemoteInterface& remote) {
    const float amplitude = FraSettings.amplitudeProfileOn
                                ? FraAmplitudeProfile.amplitude[static_cast<std::size_t>(OptionalBin(remote, 0))]
                                : FraSettings.amplitude;
    Scpi_Reply(remote, Exponent(amplitude));
}

// Rounds down to a step of the table. The value is saturated to an int and held between 10 and 90
// first, so a huge number cannot overflow the conversion.
void SetPoints(RemoteInterface& remote) {
    if (RefuseWhileRunning(remote)) return;
    const int value = std::clamp(SaturateCast<int>(Scpi_GetRealParam(remote)), FewestPoints, MostPoints);
    int index = 0;
    // The last entry not above the value wins, which needs the table in rising order. With steps
    // of 10, 15, 30, 45 and 90, a request for 40 passes 10, 15 and 30 and ends at index 2, which
    // is 30 points.
    for (std::size_t i = 0; i < PointsPerDecade.size(); ++i) {
        if (value >= PointsPerDecade[i]) index = static_cast<int>(i);
    }
    FraSettings.pointsPerDecadeIndex = static_cast<std::uint8_t>(index);
    Menu_CloseAll();
}

void SetProfile(RemoteInterface& remote) {
    if (RefuseWhileRunning(remote)) return;
    const auto on = static_cast<std::uint8_t>(Scpi_GetSwitchParam(remote) ? 1 : 0);
    // The two side items are redrawn only on a real change; sending the same state again just
    // closes the menus.
    if (on != FraSettings.amplitudeProfileOn) {
        FraSettings.amplitudeProfileOn = on;
        Menu_RequestSideItemRedraw(1);
        Menu_RequestSideItemRedraw(2);
    }
    Menu_CloseAll();
}

// Interpolation belongs to the profile, so a set with the profile off is a settings conflict. The
// switch is parameter 0 and the bin parameter 1.
void SetInterpolation(RemoteInterface& remote) {
    if (RefuseWhileRunning(remote)) return;
    if (!FraSettings.amplitudeProfileOn) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    const auto bit = static_cast<std::uint16_t>(1u << OptionalBin(remote, 1));
    const bool on = Scpi_GetSwitchParam(remote, 0);
    // The bit is flipped below, so a request that matches the present state must leave here or it
    // would be reversed. For bin 3 the bit is 8: with a mask of 5, ON gives 13, and a second ON
    // changes nothing.
    if (((FraAmplitudeProfile.interpolationMask & bit) != 0) == on) return;
    FraAmplitudeProfile.interpolationMask ^= bit;
    Menu_CloseAll();
}

// The mask is read even while the profile is off, so the stored choice can be queried at a time
// when setting it is refused.
void ReplyInterpolation(RemoteInterface& remote) {
    const auto bit = 1u << OptionalBin(remote, 0);
    Scpi_Reply(remote, FraAmplitudeProfile.interpolationMask & bit ? "ON" : "OFF");
}

// Needs a result and no running sweep. The menus close whether or not the save works, and a
// nonzero return from Fra_SaveRecord is reported as a conflict in place of the folder.
void Save(RemoteInterface& remote) {
    if (!HasResult() || Running()) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    const int failed = Fra_SaveRecord();
    Menu_CloseAll();
    if (failed) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    Scpi_Reply(remote, FmCurrentFolder.shown());
}

void SaveCsv(RemoteInterface& remote) {
    if (!HasResult() || Running()) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    // The frequency-response result is exported, whatever view is open.
    const bool written = Save_AppRecordCsv(AppRecord::FrequencyResponse);
    Menu_CloseAll();
    if (!written) Scpi_SetError(remote, ScpiError::SettingsConflict);
}

// Looks at the last three characters only, in all capitals or all small letters, so "Frd" is
// refused. The length test must come first: on a shorter name size() - 3 would wrap round and
// substr would throw.
bool HasRecordExtension(std::string_view name) {
    if (name.size() < 3) return false;
    const std::string_view end = name.substr(name.size() - 3);
    return end == "FRD" || end == "frd";
}

void Recall(RemoteInterface& remote) {
    if (Running()) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    const std::string_view argument = Scpi_GetStringParam(remote);
    if (!HasRecordExtension(argument)) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    // The drive prefix may move the current folder, so it is kept here before the mapping and put
    // back on every way out that follows. A new early return below has to restore it too.
    const FileLocation folder = FmCurrentFolder;
    const RemoteFileName target = ScpiCmd_MapDrivePrefix(argument, false);
    const bool onDrive = target.name && (target.drive == Drive::Disk || target.drive == Drive::Usb);
    // Two failures end here: a prefix that gave no name reports its own error, and a name on a
    // drive other than disk or USB reports a file-name error.
    if (!onDrive) {
        FmCurrentFolder = folder;
        return Scpi_SetError(remote, target.name ? ScpiError::FileName : target.error);
    }
    FmCurrentFileName = *target.name;
    // The load must run before the folder is restored, while the current folder is still the one
    // the prefix selected.
    const bool loaded = Recall_FraResult();
    FmCurrentFolder = folder;
    if (!loaded) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    // Reached only after a successful load: the plots are asked to fit the recalled data, and the
    // analysis menu opens on it.
    FraRun.autoscaleRequested = true;
    OpenAppMenu(BottomMenu::FraAnalyze);
}

// Each piece is handed to the interface as it is made, so a long reply leaves while the rest is written and a device
// clear can end it between pieces.
void ReplyPiece(RemoteInterface& remote, std::string_view piece) {
    Scpi_Reply(remote, piece);
    Scpi_ReleaseReplySoFar(remote);
}

// Rows here end in a bare line feed, unlike the rows of the CSV file, which end in "\r\n".
std::vector<std::string> DataRows(int count) {
    std::vector<std::string> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int point = 0; point < count; ++point) rows.push_back(Fra_DataRow(FraResults, point) + "\n");
    return rows;
}

void ReplyData(RemoteInterface& remote) {
    if (remote.id == InterfaceId::WebBridge) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    if (Running() || !HasResult()) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    // The clamp keeps a bad count from reading past the result arrays; a count of 0 still gives a
    // valid reply with an empty block.
    const int count = std::clamp(FraResults.block.count, 0, SweepCapacity);
    // The header goes into the reply before the block reserves its room: released earlier, it would move.
    if (WaveformHeaderFlag) {
        for (const auto& [label, value] : Fra_HeaderFields(FraFileHeader, count)) {
            // The two section titles are written as "AWG Setup;" and "Record Data;". Any other
            // field keeps its comma even when its value is empty.
            Scpi_Reply(remote, value.empty() && (label == "AWG Setup" || label == "Record Data")
                                   ? label + ";"
                                   : label + "," + value + ";");
        }
        for (const std::string_view column : {"Frequency,", "Amplitude,", "Gain,", "Phase;\n"}) {
            Scpi_Reply(remote, column);
        }
    }
    // All rows are formatted before the first is sent, because the block must announce its length
    // in advance. The same strings are measured and then sent, so length and content agree even if
    // the results change while the pieces go out.
    const std::vector<std::string> rows = DataRows(count);
    std::size_t length = 0;
    for (const std::string& row : rows) length += row.size();
    Scpi_BeginBlock(remote, length);
    Scpi_ReleaseReplySoFar(remote);
    // The line end that closes every reply is the final line feed after the rows.
    for (const std::string& row : rows) ReplyPiece(remote, row);
}

}  // namespace

// Save, recall and CSV export have a query that does nothing, since Save gives its reply from the
// set itself. FRA:DATA is the reverse and has only a query.
ScpiCommands Fra_Commands() {
    // The inner lambda copies the member pointer, so the handler stays valid after this function
    // has returned; frequencyOf relies on the same.
    const auto choiceOf = [](std::uint8_t FraSettingsRecord::*field) {
        return [field](RemoteInterface& remote) { Scpi_ReplyChoice(remote, FraSettings.*field); };
    };
    const auto frequencyOf = [](double FraSettingsRecord::*field) {
        return [field](RemoteInterface& remote) { Scpi_Reply(remote, Exponent(FraSettings.*field)); };
    };
    return {
        {.path = "FRA:RUN",
         .id = FraRunCommand,
         .summary = "Starts a frequency-response sweep",
         .set = Run,
         .query = ReplyRunState},
        {.path = "FRA:STOP",
         .id = FraStopCommand,
         .summary = "Stops the sweep; the query replies RUN or STOP",
         .set = Stop,
         .query = ReplyRunState},
        {.path = "FRA:SOURce:INPut",
         .id = FraInputCommand,
         .summary = "The channel at the input of the device",
         .takes = {ChoiceParam(ChannelChoices)},
         .set = SetSource(&FraSettingsRecord::inputChannel),
         .query = choiceOf(&FraSettingsRecord::inputChannel)},
        {.path = "FRA:SOURce:OUTPut",
         .id = FraOutputCommand,
         .summary = "The channel at the output of the device",
         .takes = {ChoiceParam(ChannelChoices)},
         .set = SetSource(&FraSettingsRecord::outputChannel),
         .query = choiceOf(&FraSettingsRecord::outputChannel)},
        {.path = "FRA:FREQuency:STARt",
         .id = FraStartCommand,
         .summary = "First frequency of the sweep, Hz",
         .takes = {RealParam},
         .set = SetFrequency(&FraSettingsRecord::startFrequency),
         .query = frequencyOf(&FraSettingsRecord::startFrequency)},
        {.path = "FRA:FREQuency:STOP",
         .id = FraStopFrequencyCommand,
         .summary = "Last frequency of the sweep, Hz",
         .takes = {RealParam},
         .set = SetFrequency(&FraSettingsRecord::stopFrequency),
         .query = frequencyOf(&FraSettingsRecord::stopFrequency)},
        {.path = "FRA:AWG:LOAd",
         .id = FraLoadCommand,
         .summary = "The generator's load: 50 ohm or high impedance",
         .takes = {ChoiceParam({{"FIFty", 0}, {"HIGHZ", 1}})},
         .set = SetLoad,
         .query = choiceOf(&FraSettingsRecord::highImpedance)},
        {.path = "FRA:AWG:AMPlitude",
         .id = FraAmplitudeCommand,
         .summary = "Generator amplitude, V; with the profile on, of one profile point",
         .takes = {RealParam, OptionalParam(ChoiceParam(BinChoices))},
         .queryTakes = {OptionalParam(ChoiceParam(BinChoices))},
         .set = SetAmplitude,
         .query = ReplyAmplitude},
        {.path = "FRA:POINt",
         .id = FraPointCommand,
         .summary = "Points per decade: 10, 15, 30, 45 or 90",
         .takes = {RealParam},
         .set = SetPoints,
         .query =
             [](RemoteInterface& remote) {
                 // The remainder keeps a stored index beyond the table from reading outside it.
                 Scpi_Reply(remote,
                            std::to_string(PointsPerDecade[FraSettings.pointsPerDecadeIndex % PointsPerDecade.size()]));
             }},
        {.path = "FRA:SAVe",
         .id = FraSaveCommand,
         .summary = "Saves the result as the next FRA record file, and replies the folder it went into",
         .set = Save,
         .query = DoNothing},
        {.path = "FRA:RECAll",
         .id = FraRecallCommand,
         .summary = "Recalls an FRA record file: Disk:/ or USB:/ name",
         .takes = {TextParam},
         .set = Recall,
         .query = DoNothing},
        {.path = "FRA:DATA",
         .id = FraDataCommand,
         .summary = "The measured points: frequency, amplitude, gain, phase",
         .query = ReplyData},
        {.path = "FRA:SAVETOCsv",
         .id = FraCsvCommand,
         .summary = "Exports the result as the next FRA CSV file",
         .set = SaveCsv,
         .query = DoNothing},
        {.path = "FRA:AWG:AMPlitude:PROFile",
         .id = FraProfileCommand,
         .summary = "A generator amplitude for each frequency band",
         .takes = {SwitchParam},
         .set = SetProfile,
         .query = choiceOf(&FraSettingsRecord::amplitudeProfileOn)},
        {.path = "FRA:AWG:AMPlitude:INTERPolation",
         .id = FraInterpolationCommand,
         .summary = "Interpolates the amplitude inside a profile band",
         .takes = {SwitchParam, OptionalParam(ChoiceParam(BinChoices))},
         .queryTakes = {OptionalParam(ChoiceParam(BinChoices))},
         .set = SetInterpolation,
         .query = ReplyInterpolation},
    };
}
