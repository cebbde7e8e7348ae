// The DATALOG commands: start, stop and the settings of timed saving. Each accepted set brings its menu up.
#include <cstdio>
#include <string>

#include "scope/apps/timed_save/timed_save.h"
#include "scope/core/model.h"
#include "scope/remote/commands/command_table.h"
#include "scope/remote/commands/families.h"
#include "scope/seams/timed_save_hooks.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_ids.h"

namespace {

constexpr int DatalogSourceCommand = 447;
constexpr int DatalogSaveCommand = 448;
constexpr int DatalogIntervalCommand = 449;
constexpr int DatalogDurationCommand = 450;
constexpr int FirstChannelOfFourChannelModel = 2;  // CH3
constexpr int LastAnalogSource = 3;

// The codes run without a gap, as the stored source code does: CH1 to CH4 are 0 to 3, D0 to D15
// are 4 to 19, ALL is 20.
ScpiChoices SourceChoices() {
    ScpiChoices choices{{"CH1", 0}, {"CH2", 1}, {"CH3", 2}, {"CH4", 3}};
    // Built on the first call and kept until the program ends, so the strings outlive the list
    // made from them.
    static const std::array<std::string, TimedSaveLastDigital - TimedSaveFirstDigital + 1> digital = [] {
        std::array<std::string, TimedSaveLastDigital - TimedSaveFirstDigital + 1> names;
        for (std::size_t bit = 0; bit < names.size(); ++bit) names[bit] = "D" + std::to_string(bit);
        return names;
    }();
    for (std::size_t bit = 0; bit < digital.size(); ++bit) {
        choices.emplace_back(digital[bit], TimedSaveFirstDigital + static_cast<int>(bit));
    }
    choices.emplace_back("ALL", TimedSaveSourceAll);
    return choices;
}

// The set handlers call this only once a value is accepted, so a refused command leaves the menus
// as they are.
void ScpiCmd_OpenDataLogMenu() {
    Menu_CloseAll();
    Menu_ShowAppMenu(BottomMenu::DataLogging);
}

void SetState(RemoteInterface& remote) {
    const bool on = Scpi_GetSwitchParam(remote);
    // A repeated ON does not restart a run, and a repeated OFF does nothing; neither brings the
    // menu up.
    if (on == (TimedSaveSettings.active != 0)) return;
    // Only a start needs a usable interval: a stop is always carried out.
    if (on && TimedSave_CheckInterval() != 0) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    ScpiCmd_OpenDataLogMenu();
    TimedSave_SetActive(on);
}

void SetSource(RemoteInterface& remote) {
    const int code = Scpi_GetChoiceParam(remote);
    // Codes 2 and 3 (CH3, CH4) are refused on a model without four channels, before anything is
    // stored.
    if (code >= FirstChannelOfFourChannelModel && code <= LastAnalogSource && !Sys_IsFourChannelModel())
        return Scpi_SetError(remote, ScpiError::DeviceSpecific);
    TimedSaveSettings.sourceCode = static_cast<std::uint8_t>(code);
    // Has to follow the store, because the shortest interval depends on what is saved. The
    // interval itself is not changed here; a later start tests it through TimedSave_CheckInterval.
    TimedSave_UpdateShortMinimum();
    ScpiCmd_OpenDataLogMenu();
}

void SetSaveKind(RemoteInterface& remote) {
    TimedSaveSettings.saveKind = static_cast<std::uint8_t>(Scpi_GetChoiceParam(remote));
    TimedSave_UpdateShortMinimum();
    ScpiCmd_OpenDataLogMenu();
}

// Builds the set handler for the interval or the duration; the captured member pointer picks the
// field, so both share the same checks.
ScpiHandler SetTime(float TimedSaveRecord::*field) {
    return [field](RemoteInterface& remote) {
        const double seconds = Scpi_GetRealParam(remote);
        // Written as a negation so that NaN is refused along with negative numbers.
        if (!(seconds >= 0)) return Scpi_SetError(remote, ScpiError::IllegalParameterValue);
        TimedSaveSettings.*field = static_cast<float>(seconds);
        // A time out of range is not refused but moved to the nearest limit: an interval of 100000
        // becomes 86399.5. The clamp comes before the split, which then rounds both stored times
        // to half seconds: a duration of 90.7 is 907 tenths, so 1 min 30 s 500 ms, stored as 90.5.
        Dlog_ClampTimeSettings();
        Dlog_SplitTimeSettings();
        ScpiCmd_OpenDataLogMenu();
    };
}

ScpiHandler ReplyTime(float TimedSaveRecord::*field) {
    return [field](RemoteInterface& remote) {
        std::array<char, 32> text{};
        // One decimal is enough for times that went through the split, as they are whole half
        // seconds.
        std::snprintf(text.data(), text.size(), "%.1f", static_cast<double>(TimedSaveSettings.*field));
        Scpi_Reply(remote, text.data());
    };
}

// A template, so that the record's fields need not share one type.
template <class Field>
ScpiHandler ReplyChoice(Field TimedSaveRecord::*field) {
    return [field](RemoteInterface& remote) { Scpi_ReplyChoice(remote, TimedSaveSettings.*field); };
}

}  // namespace

// Each entry sets and queries the same field of the record. The two times take a plain real
// number, with their limits applied in SetTime.
ScpiCommands ScpiCmd_DatalogCommands() {
    return {
        {.path = "DATALOG:STATe",
         .id = DatalogStateCommand,
         .summary = "Timed saving on or off",
         .takes = {SwitchParam},
         .set = SetState,
         .query = ReplyChoice(&TimedSaveRecord::active)},
        {.path = "DATALOG:SOURce",
         .id = DatalogSourceCommand,
         .summary = "What timed saving saves as waveforms: a channel, a digital channel or all",
         .takes = {ChoiceParam(SourceChoices())},
         .set = SetSource,
         .query = ReplyChoice(&TimedSaveRecord::sourceCode)},
        {.path = "DATALOG:SAVe",
         .id = DatalogSaveCommand,
         .summary = "Timed saving of screen images or of waveforms",
         .takes = {ChoiceParam({{"IMAGe", 0}, {"WAVEform", 1}})},
         .set = SetSaveKind,
         .query = ReplyChoice(&TimedSaveRecord::saveKind)},
        {.path = "DATALOG:INTerval",
         .id = DatalogIntervalCommand,
         .summary = "Seconds between two timed saves, to whole half seconds",
         .takes = {RealParam},
         .set = SetTime(&TimedSaveRecord::intervalSec),
         .query = ReplyTime(&TimedSaveRecord::intervalSec)},
        {.path = "DATALOG:DURation",
         .id = DatalogDurationCommand,
         .summary = "Seconds that a run of timed saving lasts",
         .takes = {RealParam},
         .set = SetTime(&TimedSaveRecord::durationSec),
         .query = ReplyTime(&TimedSaveRecord::durationSec)},
    };
}
