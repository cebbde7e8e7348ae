// The AWG<n>:ARBitrary commands: the arbitrary-waveform editor of each output, from outside. Each edit is sent to the
// output as soon as it is made.
#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include "base/text.h"
#include "scope/awg/awg_arb.h"
#include "scope/awg/awg_backend.h"
#include "scope/awg/awg_command_rows.h"
#include "scope/awg/awg_commands.h"
#include "scope/awg/awg_driver.h"
#include "scope/awg/awg_wave_files.h"
#include "scope/remote/commands/command_table.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/storage_names.h"
#include "scope/ui/menu.h"
#include "scope/ui/message_box.h"

namespace {

constexpr double FewestPoints = 2, MostPoints = AwgLargestTable;
constexpr double LeastScale = 0.1, MostScale = 10;  // times
constexpr int TenthsPerUnit = 10;

AwgEditorSettings& Editor(int output) { return Awg_Output(output).editor; }

// A point, a length or a count is taken only when it is written as an integer: a number with a point or an
// exponent leaves its field as it was, and so does a parameter left out. It is limited before it becomes an int, so
// that no number wraps.
std::optional<int> PointParam(const RemoteInterface& remote, int n) {
    if (n >= Scpi_GetParamCount(remote) || !Scpi_IsIntegerParam(remote, n)) return std::nullopt;
    return static_cast<int>(std::clamp(Scpi_GetRealParam(remote, n), -1.0, MostPoints + 1));
}

// A field of the editor that counts points from 1, given a new value when the parameter holds one.
void TakePoint(std::uint32_t& field, const RemoteInterface& remote, int n) {
    if (const auto point = PointParam(remote, n)) field = static_cast<std::uint32_t>(std::max(*point, 1));
}
int AsInt(std::uint32_t field) { return static_cast<int>(std::min<std::uint32_t>(field, AwgLargestTable + 1)); }

float VoltsParam(const RemoteInterface& remote, int n) {
    const double value = Scpi_GetRealParam(remote, n);
    return std::isfinite(value) ? static_cast<float>(std::clamp(value, -1e3, 1e3)) : 0.0f;
}

// A set-only row whose action edits the addressed output's table and sends it.
ScpiCommandDef EditRow(const char* path, int id, const char* summary, std::vector<ScpiParamDescriptor> takes,
                       bool (*edit)(int output, const RemoteInterface& remote)) {
    ScpiCommandDef row = Awg_Row(std::string("ARBitrary:") + path, id, summary);
    row.takes = std::move(takes);
    row.set = [edit](RemoteInterface& remote) {
        const int output = Awg_OutputOf(remote);
        Awg_SelectChannel(output);
        // A refused edit leaves its message on the screen.
        if (!edit(output, remote)) return;
        Awg_SendFunction();
        Menu_CloseAll();
    };
    row.query = DoNothing;
    return row;
}

ScpiParamDescriptor Optional(ScpiParamDescriptor param) { return OptionalParam(std::move(param)); }

constexpr std::size_t ShortestFileName = 4, LongestFileName = 239;
constexpr std::string_view WaveSuffix = ".UAW", TextSuffix = ".CSV";

bool EndsWith(std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() && EqualsIgnoringCase(name.substr(name.size() - suffix.size()), suffix);
}

// A saved waveform is named ".UAW" or ".uaw"; a load also takes ".CSV", in any case.
bool HasWaveSuffix(std::string_view name, bool load) {
    if (load) return EndsWith(name, WaveSuffix) || EndsWith(name, TextSuffix);
    return name.ends_with(WaveSuffix) || name.ends_with(".uaw");
}

// A file of a drive, its name checked as every remote file name is (its kind first, then its drive); an error when
// it is refused.
// A remote file: where it lies, and how the messages name it.
struct WaveFile {
    std::string path, shown;
};

std::variant<WaveFile, ScpiError> WaveFilePath(std::string_view argument, bool load) {
    if (argument.size() < ShortestFileName || argument.size() > LongestFileName) return ScpiError::FileName;
    if (!HasWaveSuffix(argument, load)) return ScpiError::FileNameNotFound;
    const RemoteFileName mapped = ScpiCmd_MapDrivePrefix(argument, false);
    if (!mapped.name) return mapped.error != ScpiError::None ? mapped.error : ScpiError::FileName;
    return WaveFile{std::string(Fm_DriveFolder(mapped.drive)) + "/" + *mapped.name,
                    FileLocation{mapped.drive}.shownPathOf(*mapped.name)};
}

const ScpiChoices SlotChoices{{"ARB1", 0}, {"ARB2", 1}, {"ARB3", 2}, {"ARB4", 3}};
const ScpiChoices SourceChoices{{"ARB1", 0}, {"ARB2", 1}, {"ARB3", 2}, {"ARB4", 3}, {"CH1", 4},   {"CH2", 5},
                                {"CH3", 6},  {"CH4", 7},  {"REF1", 8}, {"REF2", 9}, {"REF3", 10}, {"REF4", 11}};

ScpiParamDescriptor ChoiceOrText(ScpiChoices choices) {
    return {ScpiType::Choice | ScpiType::Text, std::move(choices)};
}

void SaveWave(RemoteInterface& remote) {
    const int output = Awg_OutputOf(remote);
    Awg_SelectChannel(output);
    if (Scpi_IsChoiceParam(remote)) {
        const int slot = Scpi_GetChoiceParam<int>(remote);
        Awg_Output(output).editor.saveSlot = static_cast<std::uint8_t>(slot);
        if (!Awg_SaveArbWave(output, Awg_SlotPath(slot), slot)) return Scpi_SetError(remote, ScpiError::MassStorage);
        return Menu_CloseAll();
    }
    const auto path = WaveFilePath(Scpi_GetStringParam(remote), false);
    if (const auto* error = std::get_if<ScpiError>(&path)) return Scpi_SetError(remote, *error);
    if (!Awg_SaveArbWave(output, std::get<WaveFile>(path).path)) {
        return Scpi_SetError(remote, ScpiError::SettingsConflict);
    }
    Menu_CloseAll();
}

// As the menu's recall: the editor starts over on the loaded waveform, which the output (the current one) then plays.
void PlayLoadedWave(int output) {
    Awg_ResetEditParams(output);
    Awg_SendFunction();
    Menu_CloseAll();
}

void LoadWave(RemoteInterface& remote) {
    const int output = Awg_OutputOf(remote);
    Awg_SelectChannel(output);
    std::string path, shown;
    if (Scpi_IsChoiceParam(remote)) {
        const int source = Scpi_GetChoiceParam<int>(remote);
        // A channel the model does not have is refused as it stands.
        if (!Awg_IsArbSourceAvailable(source)) return Scpi_SetError(remote, ScpiError::Parameter);
        if (source >= AwgSlotCount) {
            // A channel that is off or a reference not shown: the message says which.
            if (!Awg_LoadArbWave(output, source)) return Scpi_SetError(remote, ScpiError::SettingsConflict);
            return PlayLoadedWave(output);
        }
        path = Awg_SlotPath(source);
    } else {
        const auto file = WaveFilePath(Scpi_GetStringParam(remote), true);
        if (const auto* error = std::get_if<ScpiError>(&file)) return Scpi_SetError(remote, *error);
        path = std::get<WaveFile>(file).path;
        shown = std::get<WaveFile>(file).shown;
    }
    const bool csv = EndsWith(path, TextSuffix);
    if (!(csv ? Recall_ReadArbCsvFile(output, path) : Awg_LoadWaveFile(output, path)))
        return Scpi_SetError(remote, ScpiError::SettingsConflict);
    // A text file says where it came from, as the menu's load of it does.
    if (csv) Msg_Show(Message::WaveformRecalled, shown);
    PlayLoadedWave(output);
}

}  // namespace

ScpiCommands Awg_ArbCommands() {
    ScpiCommandDef points =
        EditRow("EDIT:NUMPoint", 579, "Fills the arbitrary waveform with its shape at this many points",
                {IntegerOrRealParam}, [](int output, const RemoteInterface& remote) {
                    if (const auto count = PointParam(remote, 0)) {
                        Editor(output).newPointCount = static_cast<std::uint32_t>(
                            std::clamp(*count, static_cast<int>(FewestPoints), static_cast<int>(MostPoints)));
                    }
                    Awg_GenerateShape(output);
                    return true;
                });
    points.query = [](RemoteInterface& remote) {
        Awg_SelectChannel(Awg_OutputOf(remote));
        Scpi_ReplyInteger(remote, Editor(Awg_OutputOf(remote)).pointCount);
    };
    ScpiCommandDef filter = Awg_ChoiceRow(
        "ARBitrary:FILTer", 616, "The output filter of the arbitrary waveform", {{"OFF", 0}, {"ON", 1}},
        [](int o) { return int{Awg_Output(o).arbFilterOn}; },
        [](int o, int on) {
            // The filter belongs to the arbitrary waveform; with another one the key changes nothing.
            if (Awg_Output(o).waveform != static_cast<std::uint8_t>(AwgWaveform::Arbitrary)) return;
            Awg_Output(o).arbFilterOn = on != 0;
            Awg_WriteFilterAndMode();
        });
    return {
        points,
        EditRow("EDIT:FUNCtion", 577, "The shape that fills the arbitrary waveform",
                {ChoiceParam({{"SINE", 0}, {"SQUAre", 1}, {"PULSe", 2}, {"RAMP", 3}, {"NOISe", 4}})},
                [](int output, const RemoteInterface& remote) {
                    Editor(output).newShape = static_cast<std::uint8_t>(Scpi_GetChoiceParam<int>(remote));
                    Awg_GenerateShape(output);
                    return true;
                }),
        EditRow("EDIT:COPY", 609, "Copies points: start, length and destination",
                {IntegerOrRealParam, IntegerOrRealParam, IntegerOrRealParam},
                [](int output, const RemoteInterface& remote) {
                    AwgEditorSettings& e = Editor(output);
                    TakePoint(e.copyStart, remote, 0);
                    TakePoint(e.copyLength, remote, 1);
                    TakePoint(e.pasteTo, remote, 2);
                    return Awg_CopyPoints(output, AsInt(e.copyStart), AsInt(e.copyLength), AsInt(e.pasteTo));
                }),
        EditRow("EDIT:CLEar", 610, "Sets points to the middle: ALL, or a start and a length",
                {ScpiParamDescriptor{ScpiType::Integer | ScpiType::Real | ScpiType::Choice, {{"ALL", -1}}},
                 Optional(IntegerOrRealParam)},
                [](int output, const RemoteInterface& remote) {
                    if (Scpi_IsChoiceParam(remote)) {
                        Awg_ClearAllPoints(output);
                        return true;
                    }
                    AwgEditorSettings& e = Editor(output);
                    TakePoint(e.clearStart, remote, 0);
                    TakePoint(e.clearLength, remote, 1);
                    Awg_ClearPoints(output, AsInt(e.clearStart), AsInt(e.clearLength));
                    return true;
                }),
        EditRow("EDIT:LINe", 611, "A straight line: start point, its volts, end point, its volts",
                {IntegerOrRealParam, RealParam, IntegerOrRealParam, RealParam},
                [](int output, const RemoteInterface& remote) {
                    AwgEditorSettings& e = Editor(output);
                    TakePoint(e.diagonalPoints[0], remote, 0);
                    TakePoint(e.diagonalPoints[1], remote, 2);
                    e.diagonalLevels = {VoltsParam(remote, 1), VoltsParam(remote, 3)};
                    Awg_DrawLine(output, AsInt(e.diagonalPoints[0]), e.diagonalLevels[0], AsInt(e.diagonalPoints[1]),
                                 e.diagonalLevels[1]);
                    return true;
                }),
        EditRow("EDIT:SCALe", 612, "Scales the waveform about its middle, 0.1 to 10 times", {RealParam},
                [](int output, const RemoteInterface& remote) {
                    const double factor = Scpi_GetRealParam(remote);
                    if (!std::isfinite(factor)) return false;
                    Awg_ScalePoints(output,
                                    static_cast<int>(std::clamp(factor, LeastScale, MostScale) * TenthsPerUnit));
                    return true;
                }),
        EditRow("EDIT:POINt", 613, "Sets one point: its number and its volts",
                {IntegerOrRealParam, Optional(RealParam)},
                [](int output, const RemoteInterface& remote) {
                    const int point = PointParam(remote, 0).value_or(AsInt(Editor(output).editPoint));
                    const float volts =
                        Scpi_GetParamCount(remote) > 1 ? VoltsParam(remote, 1) : Awg_PointToVolts(output, point);
                    Awg_SetPoint(output, point, volts);
                    return true;
                }),
        EditRow("EDIT:POINt:ADD", 614, "Adds a copy of a point behind it", {Optional(IntegerOrRealParam)},
                [](int output, const RemoteInterface& remote) {
                    const int point = PointParam(remote, 0).value_or(AsInt(Editor(output).editPoint));
                    Awg_InsertPoint(output, point);
                    return true;
                }),
        EditRow("EDIT:POINt:DELEte", 615, "Removes a point", {Optional(IntegerOrRealParam)},
                [](int output, const RemoteInterface& remote) {
                    const int point = PointParam(remote, 0).value_or(AsInt(Editor(output).editPoint));
                    Awg_DeletePoint(output, point);
                    return true;
                }),
        filter,
        ScpiCommandDef{.path = "AWG[<1-2>]:ARBitrary:SAVe:WAVEform",
                       .id = 582,
                       .summary = "Saves the arbitrary waveform to a slot, ARB1 to ARB4, or to a .UAW file",
                       .takes = {ChoiceOrText(SlotChoices)},
                       .guard = Awg_RefuseUnnamedOutput,
                       .set = SaveWave},
        ScpiCommandDef{.path = "AWG[<1-2>]:ARBitrary:LOAd:WAVEform",
                       .id = AwgLoadWaveCommand,
                       .summary = "Loads the arbitrary waveform from a slot, ARB1 to ARB4, a channel shown, CH1 to "
                                  "CH4, a reference shown, REF1 to REF4, or a .UAW or .CSV file",
                       .takes = {ChoiceOrText(SourceChoices)},
                       .guard = Awg_RefuseUnnamedOutput,
                       .set = LoadWave},
    };
}
