// The remote commands with which the external CAN FD decoder reads and sets the CAN FD parameters of bus B2.
#include "scope/bus/script_decoder_commands.h"

#include <algorithm>
#include <cstdint>

#include "base/casts.h"
#include "scope/bus/can_fd_settings.h"
#include "scope/core/model.h"
#include "scope/hw/presence.h"
#include "scope/remote/interface.h"
#include "scope/ui/menu.h"

namespace {

// Builds the table of remote commands that write and read the parameters in BusCanFdParams, at the
// single index Bus. The queries read the same fields that the setters write, so no second copy is
// kept here. A source passes through SetSource, which may refuse it; a rate is pulled into its
// range instead, and the sample point is only narrowed to a byte.
constexpr std::size_t Bus = ScriptDecoderBus;
constexpr std::uint8_t AnalogSources = 4;
constexpr std::uint8_t FirstFourChannelSource = 2;  // CH3

// Pairs each word with the number kept in BusCanFdParams.source. The digital lines run on without
// gaps from CanFdFirstDigitalSource, which lets SetSource get the line number back by subtraction.
ScpiChoices SourceChoices() {
    ScpiChoices choices{{"CH1", 0}, {"CH2", 1}, {"CH3", 2}, {"CH4", 3}};
    static constexpr const char* Digital[] = {"D0", "D1", "D2",  "D3",  "D4",  "D5",  "D6",  "D7",
                                              "D8", "D9", "D10", "D11", "D12", "D13", "D14", "D15"};
    for (int line = 0; line < 16; ++line) choices.emplace_back(Digital[line], CanFdFirstDigitalSource + line);
    return choices;
}

// The checks come before the store, so a refused source leaves the former one in force.
ScpiError SetSource(int source) {
    if (source >= CanFdFirstDigitalSource) {
        // Tested first, so that a missing module or a count of zero is reported as a hardware
        // error and not as a line out of range.
        if (!HwPresence.laModule.load() || LaChannelCount.load() == 0) return ScpiError::Hardware;
        // With 8 channels, D7 gives 7 and passes, while D8 gives 8 and is refused.
        if (source - CanFdFirstDigitalSource >= LaChannelCount.load()) return ScpiError::SuffixOutOfRange;
    } else if (source >= FirstFourChannelSource && source < AnalogSources && !Sys_IsFourChannelModel()) {
        return ScpiError::DeviceSpecific;
    }
    BusCanFdParams.source[Bus] = static_cast<std::uint8_t>(source);
    return ScpiError::None;
}

// A rate set by its number: it becomes the custom rate, kept within its bounds.
void SetRate(std::int32_t& rate, std::uint8_t& choice, double asked, std::int32_t most) {
    choice = 0;
    // Clamped while still a double, because converting a number outside the 32-bit range to an
    // integer is undefined. Asked for 3e9 with a most of 1000000, it stores 1000000; a fraction is
    // cut off.
    rate = static_cast<std::int32_t>(std::clamp<double>(asked, CanFdLeastRate, most));
}

void SendType(RemoteInterface& remote) {
    // The decoder speaks CAN FD only; for any other type of the bus there is nothing to name.
    if (BusDecodeSettings.protocol[Bus].type == BusType::CanFd) Scpi_Reply(remote, "CANFD");
}

void SetSamplePoint(RemoteInterface& remote) {
    // Stored as the signed byte of the record, unchecked, as the decoder gives it; a number beyond the integers stops
    // at their end first.
    const auto point = static_cast<std::int8_t>(SaturateCast<std::int32_t>(Scpi_GetRealParam(remote)));
    // Sending the same point again leaves an open menu alone.
    if (point == BusCanFdParams.samplePoint[Bus]) return;
    BusCanFdParams.samplePoint[Bus] = point;
    Menu_CloseAll();
}

// The handlers keep references to rate and choice and run after this returns, so both must outlive
// the command, as the fields of BusCanFdParams do; most is copied.
ScpiCommandDef RateCommand(const char* path, int id, const char* summary, std::int32_t& rate, std::uint8_t& choice,
                           std::int32_t most) {
    return {.path = path,
            .id = id,
            .summary = summary,
            .takes = {IntegerParam},
            .set =
                [&rate, &choice, most](RemoteInterface& remote) {
                    SetRate(rate, choice, Scpi_GetRealParam(remote), most);
                    Menu_CloseAll();
                },
            .query = [&rate](RemoteInterface& remote) { Scpi_ReplyInteger(remote, rate); }};
}

}  // namespace

ScpiCommands ScpiCmd_ScriptDecoderCommands() {
    return {
        {.path = "PYDEcode:TYPe",
         .id = 826,
         .summary = "The protocol of the external decoder: CANFD",
         .takes = {ChoiceParam({{"CANFD", 0}})},
         .set = DoNothing,
         .query = SendType},
        ChoiceCommand(
            {.path = "PYDEcode:CANFD:SOURce", .id = 827, .summary = "The line of bus B2's CAN FD decoding"},
            SourceChoices(), [] { return BusCanFdParams.source[Bus]; }, SetSource),
        ChoiceCommand(
            {.path = "PYDEcode:CANFD:PROBe", .id = 828, .summary = "What the line carries"},
            {{"CANH", CanProbe::CanH}, {"CANL", CanProbe::CanL}, {"TX", CanProbe::Tx}, {"RX", CanProbe::Rx}},
            [] { return BusCanFdParams.probe[Bus]; }, [](CanProbe probe) { BusCanFdParams.probe[Bus] = probe; }),
        {.path = "PYDEcode:CANFD:SAMPLEpoint",
         .id = 829,
         .summary = "The sample point in percent of the bit time",
         .takes = {IntegerParam},
         .set = SetSamplePoint,
         .query = [](RemoteInterface& remote) { Scpi_ReplyInteger(remote, BusCanFdParams.samplePoint[Bus]); }},
        RateCommand("PYDEcode:CANFD:BITRate", 830, "The arbitration rate in bit/s, 800 to 1000000",
                    BusCanFdParams.nominalRate[Bus], BusCanFdParams.nominalRateChoice[Bus], CanFdMostNominalRate),
        RateCommand("PYDEcode:CANFD:FASTBITRate", 831, "The data-phase rate in bit/s, 800 to 10000000",
                    BusCanFdParams.dataRate[Bus], BusCanFdParams.dataRateChoice[Bus], CanFdMostDataRate),
    };
}
