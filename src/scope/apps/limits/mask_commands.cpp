// The MASK commands: the test's switch and settings, the two masks, the user points, the mask files and the counts.
// A mask is in force only while the mask menu is up, so the commands that act on it bring the menu up first.
#include <cmath>
#include <cstdio>
#include <string>

#include "base/text.h"
#include "base/time_format.h"
#include "scope/apps/limits/mask_test.h"
#include "scope/core/model.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/volts_per_div.h"
#include "scope/remote/commands/command_table.h"
#include "scope/remote/commands/families.h"
#include "scope/storage/storage_names.h"
#include "scope/ui/menu.h"
#include "scope/vertical/channel_settings.h"

namespace {

constexpr int StateCommand = 675, SourceCommand = 676, ViolationCommand = 677, ViolationSaveCommand = 678;
constexpr int AutoCommand = 679, AutoSourceCommand = 680, AutoUnitsCommand = 681, UserUnitsCommand = 682;
constexpr int PointCommand = 683, PointStateCommand = 684, SaveCommand = 685, LoadCommand = 686;
constexpr int RatioCommand = 687, CreateCommand = 688;

// Tolerances and points are stored in screen units: columns of a hundredth of a division across,
// codes up and down. A horizontal tolerance of 1 to 400 is thus 0.01 to 4 divisions.
constexpr int MostHorizontalTolerance = 400, LeastHorizontalTolerance = 1;
constexpr int MostVerticalTolerance = 100, LeastVerticalTolerance = 2;
constexpr int HalfWidth = 500, HalfHeight = 100;
constexpr double HundredthsPerDivision = 100;
constexpr std::size_t ShortestFileName = 4, LongestFileName = 239;

// The values are zero-based channel numbers, used as they stand to index Channels.
const ScpiChoices ChannelChoices{{"CH1", 0}, {"CH2", 1}, {"CH3", 2}, {"CH4", 3}};
// CURRent must stay 1: the handlers compare the stored unit fields with 1 to choose seconds and
// volts.
const ScpiChoices UnitChoices{{"DIVIsions", 0}, {"CURRent", 1}};

// Read afresh on each call, so a stored width in columns stands for a different time once the main
// timebase changes.
double SecondsPerDivision() { return Hor_IndexToSecPerDiv(MainTimebase.index); }

// The vertical unit's volts per division: of the auto-mask source, whose scale the user points use too.
double VoltsPerDivision() {
    // Tolerances and points are kept in codes, so a new scale or probe on this channel changes the
    // volts they are read back as, not the stored numbers.
    const ChannelSettings& source = Channels[MaskSettings.toleranceSource];
    return Hw_ApplyProbeFactor(Hw_VoltsPerDivFine(source.scaleIndex, 0), source.probeIndex);
}

int HorizontalUnits(double value, bool current, int least, int most) {
    const double divisions = current ? value / SecondsPerDivision() : value;
    // The wide limit of a million only keeps the conversion to int in range; the caller's range is
    // applied after it.
    return std::clamp(Mask_TruncateToUnits(divisions, DivisionsPerColumn, 1'000'000), least, most);
}

// Divisions go through the shared truncation, volts through a reckoning in tenths of a code. The
// half tenth added before truncating keeps a value that lies a hair under a whole code: 0.28 V at
// 1 V per division gives 70.5 tenths, then 7.05, stored as 7.
int VerticalUnits(double value, bool current, int least, int most) {
    if (!current) return std::clamp(Mask_TruncateToUnits(value, DivisionsPerCode, 1'000'000), least, most);
    constexpr double TenthsOfCodesPerDivision = 250, Half = 0.5, Tenths = 10;
    const double codes = (value / VoltsPerDivision() * TenthsOfCodesPerDivision + Half) / Tenths;
    // The inner clamp comes before the cast because converting a double too large for int is
    // undefined.
    return std::clamp(static_cast<int>(std::clamp(std::trunc(codes), -1e6, 1e6)), least, most);
}

// The inverse of the two conversions above, shared by the tolerance and point queries. The caller
// passes the same unit switch that the matching set command reads, so a reply can be sent back as
// it is.
std::string PairText(int horizontal, int vertical, bool current) {
    std::array<char, 64> text{};
    if (current) {
        // 50 columns at 1 ms per division give 50 * 0.001 / 100, sent as 5.000e-04.
        std::snprintf(text.data(), text.size(), "%.3e,%.3e", horizontal * SecondsPerDivision() / HundredthsPerDivision,
                      vertical * VoltsPerDivision() / CodesPerDivision);
    } else {
        std::snprintf(text.data(), text.size(), "%.2f,%.2f", horizontal * DivisionsPerColumn,
                      vertical * DivisionsPerCode);
    }
    return text.data();
}

// Channels count from 0, so 2 and 3 are CH3 and CH4, which a two-channel model refuses.
ScpiError RefuseTwoChannelSource(int channel) {
    return channel >= 2 && !Sys_IsFourChannelModel() ? ScpiError::DeviceSpecific : ScpiError::None;
}

// A stored choice: a change closes the menus, and with them the mask in force.
template <class Field>
ScpiCommandDef StoredChoice(ScpiCommandDef row, ScpiChoices choices, Field& field, bool checkChannel = false) {
    // Both lambdas keep a reference to the field and are called after this function has returned,
    // so the field must outlive the command table. The callers pass members of MaskSettings.
    return ChoiceCommand(
        std::move(row), std::move(choices), [&field] { return static_cast<int>(field); },
        [&field, checkChannel](int value) {
            // Tested before the assignment, so a refused channel leaves the earlier choice in
            // place.
            if (checkChannel && RefuseTwoChannelSource(value) != ScpiError::None) return ScpiError::DeviceSpecific;
            field = static_cast<std::remove_reference_t<Field>>(value);
            return ScpiError::None;
        });
}

// The conditions are tested before the switch is compared, so OFF is also answered with a conflict
// when the source channel is hidden or there is no mask. The menu is opened only after the test
// for a mask, so the command does not bring one into force by itself.
void SetState(RemoteInterface& remote) {
    const bool on = Scpi_GetSwitchParam(remote);
    if (Mask_IsRefusedView() || !Mask_IsChannelShown(MaskSettings.source) || !Mask_HasMask()) {
        return Scpi_SetError(remote, ScpiError::SettingsConflict);
    }
    // The only action below is a toggle, so a request for the state already held must end here or
    // it would reverse the test.
    if (on == (MaskSettings.running == 1)) return;
    Mask_OpenMenu();
    Mask_ToggleTest();
}

// Stores both tolerances, then opens the menu and builds the mask. The builder takes no arguments,
// so the settings must be written before it is called. The channel that must be shown is the one
// the mask is made of, not the one the test judges.
void SetAuto(RemoteInterface& remote) {
    if (Mask_IsRefusedView() || Hor_IsRolling() || !Mask_IsChannelShown(MaskSettings.toleranceSource)) {
        return Scpi_SetError(remote, ScpiError::SettingsConflict);
    }
    const bool current = MaskSettings.toleranceInSourceUnits == 1;
    // The lower bound of 1 keeps the value positive and the upper one of 400 fits the 16-bit
    // field; 10 divisions are stored as 400.
    MaskSettings.horizontalTolerance = static_cast<std::uint16_t>(
        HorizontalUnits(Scpi_GetRealParam(remote, 0), current, LeastHorizontalTolerance, MostHorizontalTolerance));
    MaskSettings.verticalTolerance = static_cast<std::uint16_t>(
        VerticalUnits(Scpi_GetRealParam(remote, 1), current, LeastVerticalTolerance, MostVerticalTolerance));
    Mask_OpenMenu();
    Mask_CreateToleranceMask();
}

// Replies from the stored whole units, so the answer can differ from what was sent: at 25 codes to
// a division, 0.5 divisions of height are kept as 12 codes and read back as 0.48.
void ReplyAuto(RemoteInterface& remote) {
    Scpi_Reply(remote, PairText(MaskSettings.horizontalTolerance, MaskSettings.verticalTolerance,
                                MaskSettings.toleranceInSourceUnits == 1));
}

// Every point command first makes its suffixes the selected area and point.
MaskPoint& AddressedPoint(const RemoteInterface& remote) {
    // The selection is written for queries and refused commands too, so merely reading a point
    // moves it.
    MaskSettings.selectedArea = static_cast<std::uint8_t>(Scpi_GetSuffix(remote, 0));
    MaskSettings.selectedPoint = static_cast<std::uint8_t>(Scpi_GetSuffix(remote, 1));
    // Suffixes count from 1 and the arrays from 0. The index relies on the ranges 1-8 and 1-10 in
    // the command paths.
    return MaskSettings.areas[MaskSettings.selectedArea - 1].points[MaskSettings.selectedPoint - 1];
}

// Stores the position and asks for the vertices to be drawn again. It does not build the mask;
// MASK:USEr:CREATE does that from the points.
void SetPoint(RemoteInterface& remote) {
    MaskPoint& point = AddressedPoint(remote);
    if (Mask_IsRefusedView() || Hor_IsRolling()) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    const bool current = MaskSettings.userMaskInSourceUnits == 1;
    // The limits are signed here: positions run 500 columns and 100 codes either way from zero,
    // and anything beyond lands on the edge.
    point.x = static_cast<std::int16_t>(HorizontalUnits(Scpi_GetRealParam(remote, 0), current, -HalfWidth, HalfWidth));
    point.y = static_cast<std::int16_t>(VerticalUnits(Scpi_GetRealParam(remote, 1), current, -HalfHeight, HalfHeight));
    point.used = 1;
    Mask_OpenMenu();
    MaskRequests.raise(MaskRequest::EraseAreas | MaskRequest::DrawVertices);
}

// Replies the stored position whether or not the point is switched on.
void ReplyPoint(RemoteInterface& remote) {
    const MaskPoint& point = AddressedPoint(remote);
    Scpi_Reply(remote, PairText(point.x, point.y, MaskSettings.userMaskInSourceUnits == 1));
}

void SetPointState(RemoteInterface& remote) {
    const MaskPoint& point = AddressedPoint(remote);
    // Mask_ToggleSelectedPoint flips the point that AddressedPoint has just selected, so an
    // unchanged state returns before it.
    if (Scpi_GetSwitchParam(remote) == (point.used == 1)) return;
    Mask_OpenMenu();
    Mask_ToggleSelectedPoint();
}

void ReplyPointState(RemoteInterface& remote) { Scpi_ReplyChoice(remote, AddressedPoint(remote).used == 1 ? 1 : 0); }

// The name of a mask file within its drive, which becomes the current folder; an error when it is refused.
std::optional<std::string> MaskFileName(RemoteInterface& remote) {
    const std::string_view argument = Scpi_GetStringParam(remote);
    constexpr std::string_view Suffix = ".MSK";
    // The length test must come first: on a shorter name the subtraction in substr would wrap
    // round. The last test admits only all-small or all-capital endings, so "a.Msk" is refused.
    const bool suffixed = argument.size() >= ShortestFileName &&
                          (EqualsIgnoringCase(argument.substr(argument.size() - Suffix.size()), Suffix)) &&
                          (argument.ends_with(".msk") || argument.ends_with(".MSK"));
    if (!suffixed || argument.size() > LongestFileName) {
        Scpi_SetError(remote, ScpiError::FileNameNotFound);
        return std::nullopt;
    }
    const RemoteFileName mapped = ScpiCmd_MapDrivePrefix(argument, false);
    if (!mapped.name) {
        // When the mapping gives no name and no error of its own, a general file name error is
        // sent, so the client still gets one.
        Scpi_SetError(remote, mapped.error != ScpiError::None ? mapped.error : ScpiError::FileName);
        return std::nullopt;
    }
    return mapped.name;
}

void SaveFile(RemoteInterface& remote) {
    const auto name = MaskFileName(remote);
    // An empty name means MaskFileName has already set the error, which must not be overwritten.
    if (name && !Mask_SaveFile(*name)) Scpi_SetError(remote, ScpiError::SettingsConflict);
}

// The view is tested before the name, since mapping the name can change the current folder. The
// menu opens only for an accepted name, and stays open if the load then fails.
void LoadFile(RemoteInterface& remote) {
    if (Mask_IsRefusedView()) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    const auto name = MaskFileName(remote);
    if (!name) return;
    Mask_OpenMenu();
    if (!Mask_LoadFile(*name)) Scpi_SetError(remote, ScpiError::SettingsConflict);
}

// RESET is the only choice the row accepts, so there is no parameter to read.
void SetRatio(RemoteInterface&) {
    Mask_OpenMenu();
    Mask_ResetRatio();
}

// The count function fills in both texts; they are sent as failures, then total, such as "3,120".
void ReplyRatio(RemoteInterface& remote) {
    std::string fails, total;
    Mask_CountResult(TestResult::None, fails, total);
    Scpi_Reply(remote, fails + "," + total);
}

void SetCreate(RemoteInterface& remote) {
    if (Mask_IsRefusedView()) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    // OFF closes all menus, not just the mask menu, which takes the mask out of force; the points
    // are not touched here.
    if (!Scpi_GetSwitchParam(remote)) return Menu_CloseAll();
    Mask_OpenMenu();
    Mask_CreateUserMask();
}

}  // namespace

// The two channel rows pass true to StoredChoice to have CH3 and CH4 checked against the model;
// the other stored choices need no such check.
ScpiCommands ScpiCmd_MaskCommands() {
    return {
        {.path = "MASK:STATe",
         .id = StateCommand,
         .summary = "Mask test on or off; needs a mask in force, which is so only while the mask menu is up",
         .takes = {SwitchParam},
         .set = SetState,
         .query = [](RemoteInterface& remote) { Scpi_ReplyChoice(remote, MaskSettings.running == 1 ? 1 : 0); }},
        StoredChoice({.path = "MASK:SOURce", .id = SourceCommand, .summary = "Channel that the mask test judges"},
                     ChannelChoices, MaskSettings.source, true),
        StoredChoice({.path = "MASK:VIOLation", .id = ViolationCommand, .summary = "Stop or go on after a violation"},
                     {{"STOP", 0}, {"CONTinue", 1}}, MaskSettings.continueOnViolation),
        StoredChoice(
            {.path = "MASK:VIOLation:SAVe", .id = ViolationSaveCommand, .summary = "Quick save after each violation"},
            {{"OFF", 0}, {"ON", 1}}, MaskSettings.saveOnViolation),
        {.path = "MASK:AUTo",
         .id = AutoCommand,
         .summary = "Horizontal and vertical tolerance of the auto mask, which it builds and puts in force",
         .takes = {RealParam, RealParam},
         .set = SetAuto,
         .query = ReplyAuto},
        StoredChoice(
            {.path = "MASK:AUTo:SOURce", .id = AutoSourceCommand, .summary = "Channel the auto mask is made of"},
            ChannelChoices, MaskSettings.toleranceSource, true),
        StoredChoice(
            {.path = "MASK:AUTo:UNITs", .id = AutoUnitsCommand, .summary = "Tolerances in divisions or s and V"},
            UnitChoices, MaskSettings.toleranceInSourceUnits),
        StoredChoice(
            {.path = "MASK:USEr:UNITs", .id = UserUnitsCommand, .summary = "User points in divisions or s and V"},
            UnitChoices, MaskSettings.userMaskInSourceUnits),
        {.path = "MASK:USEr:AREa<1-8>:POINt<1-10>",
         .id = PointCommand,
         .summary = "A point of a user mask area, x and y; it is switched on",
         .takes = {RealParam, RealParam},
         .set = SetPoint,
         .query = ReplyPoint},
        {.path = "MASK:USEr:AREa<1-8>:POINt<1-10>:STATe",
         .id = PointStateCommand,
         .summary = "Whether the point belongs to its area",
         .takes = {SwitchParam},
         .set = SetPointState,
         .query = ReplyPointState},
        {.path = "MASK:USEr:SAVe",
         .id = SaveCommand,
         .summary = "Saves the user mask as a .MSK file, with a drive prefix",
         .takes = {TextParam},
         .set = SaveFile},
        {.path = "MASK:USEr:LOAd",
         .id = LoadCommand,
         .summary = "Loads a .MSK file, with a drive prefix, as the user mask",
         .takes = {TextParam},
         .set = LoadFile},
        {.path = "MASK:RATio",
         .id = RatioCommand,
         .summary = "Failed and tested acquisitions; RESET clears them",
         .takes = {ChoiceParam({{"RESET", 0}})},
         .set = SetRatio,
         .query = ReplyRatio},
        {.path = "MASK:USEr:CREATE",
         .id = CreateCommand,
         .summary = "ON builds the user mask and puts it in force",
         .takes = {SwitchParam},
         .set = SetCreate},
    };
}
