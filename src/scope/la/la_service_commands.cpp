// ZCALib:LACARD and ZCALib:LAPROBE: the identification texts of the module, which heads its deskew file, and of the
// probe, which its memory holds. Both act only while the service commands are open.
#include <algorithm>
#include <cstring>
#include <string>

#include "base/casts.h"
#include "scope/calibration/cal_files.h"
#include "scope/calibration/cal_tables.h"
#include "scope/calibration/calibration.h"
#include "scope/hw/presence.h"
#include "scope/la/la_deskew_file.h"
#include "scope/la/la_probe.h"
#include "scope/remote/commands/families.h"
#include "scope/remote/commands/shapes.h"
#include "scope/seams/la_hooks.h"

namespace {

constexpr std::size_t MostTextCharacters = 10;

// The text as it is stored: its characters, then zero bytes to the field's end.
template <std::size_t N>
void StoreText(std::array<std::uint8_t, N>& field, std::string_view text) {
    field.fill(0);
    std::memcpy(field.data(), text.data(), std::min(text.size(), N));
}

// Up to the first zero byte, and never past the field.
std::string TextOf(std::span<const std::uint8_t> field) {
    const auto end = std::ranges::find(field, std::uint8_t{0});
    return {field.begin(), end};
}

std::optional<std::string_view> TextArgument(RemoteInterface& remote) {
    const std::string_view text = Scpi_GetStringParam(remote);
    if (text.size() > MostTextCharacters) {
        Scpi_SetError(remote, ScpiError::DataOutOfRange);
        return std::nullopt;
    }
    return text;
}

void SetCardText(RemoteInterface& remote) {
    if (!Cal_ServiceCommandsUnlocked()) return;
    const auto text = TextArgument(remote);
    if (!text) return;
    std::array<std::uint8_t, DeskewTextBytes> field{};
    StoreText(field, *text);
    std::ranges::copy(field, LaDeskewData.begin());
    const std::uint16_t sum = La_DeskewChecksum(LaDeskewData);
    LaDeskewData[DeskewChecksumAt] = static_cast<std::uint8_t>(sum);
    LaDeskewData[DeskewChecksumAt + 1] = static_cast<std::uint8_t>(sum >> 8);
    if (!Cal_ReadWriteFile(CalFileId::LaDeskew, CalFileAccess::Write) ||
        !Cal_ReadWriteFile(CalFileId::LaDeskew, CalFileAccess::Read))
        Scpi_SetError(remote, ScpiError::Hardware);
}

void QueryCardText(RemoteInterface& remote) {
    if (!Cal_ServiceCommandsUnlocked()) return;
    Scpi_Reply(remote, TextOf(std::span(LaDeskewData).first(DeskewTextBytes)));
}

// The text goes into both memories of the probe; the checksums then cover it, and the calibration is read again.
void SetProbeText(RemoteInterface& remote) {
    if (!Cal_ServiceCommandsUnlocked()) return;
    const auto text = TextArgument(remote);
    if (!text) return;
    if (!HwPresence.laModule || LaChannelCount == 0) return Scpi_SetError(remote, ScpiError::Hardware);
    StoreText(LaProbeCalibration.serial, *text);
    const bool written = La_ProbeWriteSerial();
    La_ProbeReadSerial();
    La_ProbeReadPodCal();
    const bool summed = La_ProbeWriteChecksums();
    La_LoadProbeCalibration();
    // The threshold file that the load wrote anew is read back, as at every change of the probe's calibration.
    Cal_ReadWriteFile(CalFileId::LaThreshold, CalFileAccess::Read);
    La_ApplyPodThresholds();
    if (!written || !summed) Scpi_SetError(remote, ScpiError::Hardware);
}

void QueryProbeText(RemoteInterface& remote) {
    if (!Cal_ServiceCommandsUnlocked()) return;
    Scpi_Reply(remote, TextOf(LaProbeCalibration.serial));
}

}  // namespace

ScpiCommands ScpiCmd_LaServiceCommands() {
    return {
        {.path = "ZCALib:LACARD",
         .id = 425,
         .summary = "The logic-analyzer module's text, up to 10 characters, at the head of its deskew file",
         .takes = {TextParam},
         .set = SetCardText,
         .query = QueryCardText},
        {.path = "ZCALib:LAPROBE",
         .id = 426,
         .summary = "The logic probe's text, up to 10 characters, in its memory",
         .takes = {TextParam},
         .set = SetProbeText,
         .query = QueryProbeText},
        {.path = "ZCALib:LAPROBE:CHecksum",
         .id = 497,
         .summary = "Accepted; does nothing",
         .takes = {{.types = ScpiType::Text | ScpiType::Integer, .optional = true}},
         .set = [](RemoteInterface&) {}},
    };
}
