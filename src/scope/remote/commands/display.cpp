// The screen: intensities, persistence, graticule and the drawing of the traces, as the Display menu sets them.
#include <cmath>

#include "scope/display/display_menus.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/remote/commands/families.h"
#include "scope/ui/split_windows.h"

namespace {

// The decay times of the persistence choices before Infinite and Off, in seconds.
constexpr std::array<double, PersistenceInfinite> PersistenceSeconds{0.016, 0.03, 0.06, 0.12, 0.24, 0.5, 1, 2, 4};
// The table's first three times lie below this bound and cannot be chosen by number: 0.1 itself is
// nearest to 0.12. The query can still report them when they were chosen in another way.
constexpr double ShortestPersistence = 0.1;  // s
// Above the longest time in the table; anything from 4 to 10 seconds gives the choice of 4.
constexpr double LongestPersistence = 10;

// The choice whose time is nearest to `seconds`, on a logarithmic scale.
int PersistenceChoice(double seconds) {
    // Distance is measured by ratio, so being twice as long counts the same as being half as long.
    // For 0.35 s the ratio to 0.5 is 1.43 and to 0.24 it is 1.46, so 0.5 wins, though 0.24 is
    // closer by plain difference. `seconds` has to be above 0, which the caller's range check
    // ensures.
    const auto distance = [seconds](double time) { return std::abs(std::log(time / seconds)); };
    // The position in the table is itself the number of the choice, so the table has to keep the
    // order of the persistence choices.
    return static_cast<int>(std::ranges::min_element(PersistenceSeconds, {}, distance) - PersistenceSeconds.begin());
}

void ReplyPersistence(RemoteInterface& remote) {
    const int choice = Acquire.persistence;
    // Infinite is tested first because its number is the size of the table, one past the last
    // time.
    if (choice == PersistenceInfinite) return Scpi_Reply(remote, "INFINITE");
    // Whatever lies outside the known choices also reads as OFF, which keeps the index below
    // within the table. This relies on Off being the number right after Infinite.
    if (choice == PersistenceOff || choice < 0 || choice > PersistenceOff) return Scpi_Reply(remote, "OFF");
    Scpi_ReplyReal(remote, PersistenceSeconds[choice]);
}

void SetPersistence(RemoteInterface& remote) {
    if (Scpi_IsChoiceParam(remote)) {
        // The words were declared with the persistence choices as their values, so the value
        // passes on without translation.
        Disp_SetPersistence(Scpi_GetChoiceParam(remote));
        return ScpiCmd_Finish(remote);
    }
    const double seconds = Scpi_GetRealParam(remote);
    // The range is checked before the search, whose logarithm needs a positive number.
    if (seconds < ShortestPersistence || seconds > LongestPersistence)
        return Scpi_SetError(remote, ScpiError::DataOutOfRange);
    // What is stored is the choice, not the number, so after 0.35 the query replies with 0.5.
    Disp_SetPersistence(PersistenceChoice(seconds));
    ScpiCmd_Finish(remote);
}

// Picks a window of the split layout as its key does. The query answers NONE while a split layout has no window picked.
ScpiCommandDef WindowSourceCommand() {
    ScpiCommandDef row = ChoiceCommand(
        {.path = "WINDow:SOURce", .summary = "The picked window of the split layout; NONE while none is picked"},
        {{"WIN1", 0}, {"WIN2", 1}, {"WIN3", 2}, {"WIN4", 3}}, SelectedWaveWindow, [](int window) {
            // Without a split layout there is no window to pick, which is a conflict of settings;
            // a window that Menu_PickWaveWindow turns down is reported as out of range instead.
            if (!Disp_IsSplitLayout()) return ScpiError::SettingsConflict;
            return Menu_PickWaveWindow(window) ? ScpiError::None : ScpiError::DataOutOfRange;
        });
    // The query made by ChoiceCommand is copied into the new handler before the assignment
    // replaces it. Calling `row.query` from inside instead would refer to a local row that is gone
    // by the time the handler runs.
    row.query = [choice = row.query](RemoteInterface& remote) {
        // A negative number means that no window is picked, and none of the four words stands for
        // that, so it is answered before the usual query.
        if (SelectedWaveWindow() < 0) return Scpi_Reply(remote, "NONE");
        choice(remote);
    };
    return row;
}

}  // namespace

// PERSistence is written out in full because it takes a number or a word and answers with either.
// The other rows pair a stored setting with the setter that changes it, and the limits in braces
// have to agree with those named in the summaries.
ScpiCommands ScpiCmd_DisplayCommands() {
    return {
        IntegerCommand(
            {.path = "DISPlay:INTensity:WAVEform", .summary = "Trace intensity in percent, 0 to 100"}, {0, 100},
            [] { return DisplaySettings.waveIntensity; }, Disp_SetWaveIntensity),
        IntegerCommand(
            {.path = "DISPlay:INTensity:GRATicule", .summary = "Graticule intensity in percent, 10 to 100"}, {10, 100},
            [] { return DisplaySettings.graticuleIntensity; }, Disp_SetGraticuleIntensity),
        IntegerCommand(
            {.path = "DISPlay:INTensity:BACKlight", .summary = "Backlight in percent, 2 to 100"}, {2, 100},
            [] { return DisplaySettings.backlight; }, Disp_SetBacklight),
        {.path = "DISPlay:PERSistence",
         .summary = "Persistence in seconds, 0.1 to 10, or INFInite or OFF",
         .takes = {RealOrChoiceParam({{"INFInite", PersistenceInfinite}, {"OFF", PersistenceOff}})},
         .set = SetPersistence,
         .query = ReplyPersistence},
        ChoiceCommand(
            {.path = "DISPlay:GRATicule", .summary = "Graticule"},
            {{"FULL", GraticuleType::Full},
             {"GRID", GraticuleType::Grid},
             {"CROSs", GraticuleType::Cross},
             {"FRAMe", GraticuleType::Frame}},
            [] { return DisplaySettings.graticuleType; }, Disp_SetGraticuleType),
        WindowSourceCommand(),
        ChoiceCommand(
            {.path = "DISPlay:WAVEform", .summary = "Traces drawn as dots or vectors"},
            {{"DOT", WaveStyle::Dots}, {"VECTor", WaveStyle::Vectors}}, [] { return Acquire.waveStyle; },
            Disp_SetWaveStyle),
    };
}
