// Remote commands of the serial buses: their set-up, and the bus-trigger conditions and patterns. They reach bus B1.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "base/casts.h"
#include "base/text.h"
#include "scope/acq/requests.h"
#include "scope/bus/bus_condition_steps.h"
#include "scope/bus/bus_decode.h"
#include "scope/bus/bus_menus.h"
#include "scope/bus/bus_patterns.h"
#include "scope/bus/bus_rate_steps.h"
#include "scope/bus/bus_trigger.h"
#include "scope/bus/can_fd_settings.h"
#include "scope/bus/event_table.h"
#include "scope/core/model.h"
#include "scope/core/search_request.h"
#include "scope/core/view_code.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/display_settings.h"
#include "scope/display/label_names.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/presence.h"
#include "scope/hw/trigger_registers.h"
#include "scope/remote/commands/families.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segments.h"
#include "scope/storage/setup/bus_identifiers.h"
#include "scope/storage/setup/la_settings.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_level.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/scale.h"
#include "scope/vertical/scale_tables.h"

namespace {

constexpr int UartLeastRate = 50, UartMostRate = 10'000'000;
// The UART and LIN bounds are handed to IntegerCommand with OutOfRange::Clamp. The CAN bounds are
// applied by the set of BUS:CAN:BITRate itself with std::clamp, because that command takes
// keywords as well as numbers.
constexpr int CanLeastRate = 800, CanMostRate = 1'000'000;
constexpr int LinLeastRate = 800, LinMostRate = 100'000;
constexpr int LinLeastSamplePoint = 10, LinMostSamplePoint = 90;
// Follows from how the data bits are stored, as 9 less the number of bits: 9 bits give code 0, 8
// bits give 1 and 5 bits give 4.
constexpr int NineDataBits = 0;  // the data-bits code, which has no room for a parity bit
// The most units that a data pattern compares: MostFrameBytes holds for CAN and LIN alike. The I2C
// and UART size commands refuse a larger size, while the CAN and LIN ones cut it down to this
// limit.
constexpr int MostI2cBytes = 5, MostUartBytes = 10, MostFrameBytes = 8;
// Has two uses that belong together: it is the longest text that a pattern command takes, and the
// room that the words of an SPI pattern share, so that the number of words times the bits of a
// word may not exceed 128.
constexpr int PatternBits = 128;
// Converts volts to trigger level counts in SetThreshold: 1.4 V at 0.5 V per division is 1.4 * 25
// / 0.5 = 70 counts.
constexpr int LevelCountsPerDivision = 25;
// Indexed by the codes of the keywords RATE10K to RATE1M in BUS:CAN:BITRate, so RATE125K, code 3,
// gives 125000. A rate added here needs its keyword there at the same position, and the other way
// round.
constexpr std::array<std::int32_t, 8> CanRates{10000, 20000, 50000, 125000, 250000, 500000, 800000, 1000000};

// Passes a change on to the trigger, which takes it only while it watches this bus.
ScpiError Applied(int bus) {
    // The calls here get at most the bus number and no settings, so they work from the stored
    // records. A setter must therefore have stored its new value before it calls Applied.
    Bus_ExchangeSourceSettings(bus, false);
    // A stopped record is decoded again under the new settings.
    Bus_WaitSearchLock();
    Fpga_ApplyBusTrigger(bus);
    PanelPaintFlags.raise(Panel::Trigger);
    // There is no failure to report from here, which is why the setters can end with Applied as
    // their result. Whatever may be refused has to be refused before the value is stored, since
    // nothing here takes a stored value back.
    return ScpiError::None;
}
bool IsTriggerBus(int bus) { return BusTriggerSettings.sourceBus == bus; }

// A setting that only the trigger's bus may change.
template <class Store>
ScpiError ForTriggerBus(int bus, Store store) {
    if (!IsTriggerBus(bus)) return ScpiError::SettingsConflict;
    store();
    return Applied(bus);
}

// After a type change the trigger needs the bitstream of the new protocol.
void ReloadTrigger() {
    // With another trigger type in use the protocol of the bus does not matter to the trigger, and
    // nothing is reloaded.
    if (Trigger.type == TriggerType::Bus) {
        Trig_ApplyType(SharedTriggerSlot, Trigger);
        Acq_PlainPassAndWait();
    }
}

// The lines of a bus: the analog channels and the logic probe's, after OFF where a line may be off.
constexpr int AnalogLines = 4, DigitalLines = 16;
// The position of a keyword is the code of its line, and CheckLine does arithmetic on it:
// positions 0 to 3 are the analog channels, 4 to 19 the lines D0 to D15. Reordering the list, or
// putting a name in the middle, would make the commands store another line than the one named.
constexpr std::array<std::string_view, AnalogLines + DigitalLines> LineKeywords{
    "CH1", "CH2", "CH3", "CH4", "D0",  "D1",  "D2",  "D3",  "D4",  "D5",
    "D6",  "D7",  "D8",  "D9",  "D10", "D11", "D12", "D13", "D14", "D15"};
// Numbers the keywords in the order of LineKeywords. With OFF in front each line moves up by one:
// CH1 is 0 in the plain list and 1 in the optional one, D0 is 4 and 5. Code that handles both
// lists has to know the shift, which CheckLine gets as its parameter `first`.
ScpiChoices LineChoices(bool optional) {
    ScpiChoices choices;
    int code = 0;
    if (optional) choices.push_back({"OFF", code++});
    for (std::string_view keyword : LineKeywords) choices.push_back({keyword, code++});
    return choices;
}
// Both lists are filled when the program initialises its static objects, in no set order relative
// to those of other source files. The command table, which copies them, must therefore not be
// built from another file's static initialiser.
const ScpiChoices OptionalLines = LineChoices(true);
const ScpiChoices Lines = LineChoices(false);

// Whether a bus may take a line: one of the model's analog channels while it decodes analog channels, one of the
// logic probe's while it decodes those. `first` is the code of CH1.
ScpiError CheckLine(int bus, int code, int first) {
    // The input kind of the bus is not changed to suit the line: a line of the other kind is
    // refused. A client that wants D3 on a bus decoding analog channels has to send BUS:INPut
    // DIGital first.
    const bool digital = BusDecodeSettings.sourceKind[Bus_At(bus)] == BusSourceKind::Digital;
    // Takes the code back to a position in LineKeywords. In the optional list, with `first` 1, OFF
    // is 0 - 1 = -1, CH1 is 1 - 1 = 0 and D3 is 8 - 1 = 7. In the plain list `first` is 0 and no
    // code comes out negative.
    const int line = code - first;
    if (line < 0) return ScpiError::None;  // off
    if (line < AnalogLines) {
        // A channel that the model does not have is reported as such whatever the input kind is,
        // so this test comes before the one for the kind.
        if (line >= Sys_AnalogChannelCount) return ScpiError::DeviceSpecific;
        return digital ? ScpiError::DataOutOfRange : ScpiError::None;
    }
    if (!HwPresence.laModule) return ScpiError::Hardware;
    // The probe may have fewer lines than there are keywords. With 8 lines D7 is position 11, and
    // 11 - 4 = 7 passes; D8 is position 12, and 12 - 4 = 8 is refused.
    if (line - AnalogLines >= LaChannelCount) return ScpiError::SuffixOutOfRange;
    return digital ? ScpiError::None : ScpiError::DataOutOfRange;
}
// Shared by UART and LIN. The codes are what the `inverted` fields hold, but the level at rest
// that they stand for differs: NORMal rests low for UART and high for LIN.
const ScpiChoices Polarities{{"NORMal", 0}, {"INVerted", 1}};
const ScpiChoices Directions{
    {"WRITE", BusDirection::Write}, {"READ", BusDirection::Read}, {"NOCARE", BusDirection::Either}};
// Shared by the CAN and LIN data conditions, for the trigger and for the search. MOREthan and THAN
// are two keywords for the same qualifier.
const ScpiChoices Qualifiers{{"EQual", DataQualifier::Equal},
                             {"UNEQual", DataQualifier::Unequal},
                             {"LESSthan", DataQualifier::Less},
                             {"MOREthan", DataQualifier::Greater},
                             {"THAN", DataQualifier::Greater},
                             {"LESSEQual", DataQualifier::LessOrEqual},
                             {"MOREEQual", DataQualifier::GreaterOrEqual}};

// A line of the analog channels; the logic probe's lines come with the logic analyzer.
template <class Line>
ScpiError SetLine(int bus, PerBus<Line>& lines, Line line) {
    // The type of the line tells which list its code comes from: only OptionalBusLine has OFF at
    // code 0, which puts CH1 at 1.
    const int first = std::is_same_v<Line, OptionalBusLine> ? 1 : 0;
    if (const ScpiError refused = CheckLine(bus, Index(line), first); refused != ScpiError::None) return refused;
    // Naming the line already in use ends here, so the trigger is not programmed again for
    // nothing. The check above comes first, so a line that the bus may no longer take is refused
    // even if it is the stored one.
    if (lines[Bus_At(bus)] == line) return ScpiError::None;
    lines[Bus_At(bus)] = line;
    return Applied(bus);
}

// The CAN remote setters step the CAN menus' working copy of the bus, as the knob does in the bus's CAN menu.
// A bus of another type keeps its CAN parameters for later: they are stepped in the CAN record itself.
template <class Steps>
void InCanMenu(int bus, Steps steps) {
    // The step functions work on the menu that MenuState names, so the CAN menus of this bus are
    // put there for the length of the steps and the user's own menus are put back at the end. No
    // destructor does the putting back: `steps` must return normally, or the menus stay changed.
    const BottomMenu shownBottom = MenuState.bottom;
    const SideMenu shownSide = MenuState.side;
    MenuState.bottom = BottomMenu::Bus1Can + bus;
    MenuState.side = SideMenu::Bus1CanSignal + bus;
    const BusType type = BusDecodeSettings.protocol[Bus_At(bus)].type;
    const bool canType = type == BusType::Can || type == BusType::CanFd;
    // A copy of the whole record, not of one bus's entries. It is put back only for a bus of
    // another type, where the working copy was borrowed; for a CAN bus the working copy keeps what
    // the steps left in it.
    const BusCanRecord shownCopy = BusCanMenuParams;
    if (canType) {
        Bus_LoadCanMenuParams(bus);
    } else {
        // For a bus of another type the working copy starts as the CAN record itself, so the steps
        // begin from the stored values and leave the remaining entries as they are.
        BusCanMenuParams = BusCanParams;
    }
    steps();
    if (!canType) {
        // The order matters: the stepped values must reach the CAN record before the menu's own
        // copy is restored over them, or the steps would be lost.
        BusCanParams = BusCanMenuParams;
        BusCanMenuParams = shownCopy;
    }
    MenuState.bottom = shownBottom;
    MenuState.side = shownSide;
}

// There is no shortcut for the type already in use: setting it again runs the whole reload, and it
// is refused while stopped just like a real change.
ScpiError SetType(int bus, BusType type) {
    // A type change while stopped would decode a record taken under another protocol.
    if (Hor_IsStopped()) return ScpiError::SettingsConflict;
    // Must be stored before the calls that follow. Neither the layout refresh nor the trigger
    // reload is told the new type, so they can take it only from the record.
    BusDecodeSettings.protocol[Bus_At(bus)].type = type;
    Bus_RefreshDecodeLayout();
    ReloadTrigger();
    return Applied(bus);
}

ScpiError SetInput(int bus, BusSourceKind kind) {
    // Digital input needs both the logic probe's module and at least one line on it. The refusal
    // comes before the change, so the bus keeps its present input; going to the analog channels is
    // not refused.
    if (kind == BusSourceKind::Digital && (!HwPresence.laModule || LaChannelCount == 0)) return ScpiError::Hardware;
    Bus_SelectInputKind(bus, kind);
    return ScpiError::None;
}

ScpiError SetOn(int bus, bool on) {
    // Decoding works on the normal record: segmented memory ends first.
    if (on && SegmentStatSettings.on) Seg_LeaveSegmentedMode();
    // Comes after segmented memory has been left, so that the bus starts to decode with the normal
    // record in place. Switching a bus off does not touch segmented memory.
    Bus_SetBusOn(bus, on);
    return Applied(bus);
}

// The display format of the record of the bus's type; a CAN FD bus keeps its own elsewhere.
BusDisplayFormat* FormatOf(int bus) {
    // Gives a pointer into the record rather than a value, so the same choice by type serves both
    // the query and SetFormat. Callers must expect null, which a CAN FD bus gives: the query then
    // replies HEXadecimal, and SetFormat stores nothing.
    const std::size_t b = Bus_At(bus);
    switch (BusDecodeSettings.protocol[b].type) {
    case BusType::Uart: return &BusUartParams.format[b];
    case BusType::I2c: return &BusI2cParams.format[b];
    case BusType::Spi: return &BusSpiParams.format[b];
    case BusType::Parallel: return &ParallelBusSettings.format[b];
    case BusType::Can: return &BusCanParams.format[b];
    case BusType::Lin: return &BusLinParams.format[b];
    case BusType::CanFd: return nullptr;
    }
    return nullptr;
}

ScpiError SetFormat(int bus, BusDisplayFormat format) {
    // Only characters have a form as text.
    if (format == BusDisplayFormat::Ascii && BusDecodeSettings.protocol[Bus_At(bus)].type != BusType::Uart)
        return ScpiError::SettingsConflict;
    if (BusDisplayFormat* stored = FormatOf(bus)) *stored = format;
    // A format changes how decoded values are drawn and not what is decoded, so a redraw of the
    // rows and of the table is asked for, and Applied with its programming of the trigger is left
    // out.
    SearchDecodeState.raise(DecodeState::Redraw);
    Bus_RequestTableRedraw();
    return ScpiError::None;
}

// B1's label is the last of the digital channels' table; the file of that table keeps it.
constexpr std::size_t LongestBusLabel = 8;
// The index of the bus's label in the table of the digital channels, with bus 0 for B1. SetLabel
// and the label query both go through it, so they reach the same entry.
int LabelOf(int bus) { return BusLabel + bus; }

ScpiError SetLabel(int bus, std::string_view text) {
    // The result is kept until the end: the label is drawn anew and the menus are closed even when
    // the write fails, and only then is the failure reported as a mass-storage error.
    const bool written = Label_WriteDigital(LabelOf(bus), text);
    OverlayRefreshBits.raise(OverlayRefresh::BusLabel);
    Menu_CloseAll();
    return written ? ScpiError::None : ScpiError::MassStorage;
}

ScpiError ShowLabel(int bus, bool on) {
    // B1's flag; the label editor reads it for its key when it edits the bus's label.
    if (bus == 0) LabelShownFlags(ShownLabel::Bus) = on ? 1 : 0;
    OverlayRefreshBits.raise(OverlayRefresh::BusLabel);
    return ScpiError::None;
}

// A bus switched on becomes what the cursors read; one switched off gives them back to the selected trace.
ScpiError SetOnWithCursors(int bus, bool on) {
    // The bus is switched before the cursors, so they are given a bus that already decodes. The
    // cursor source is set without looking at the error, which costs nothing as long as SetOn ends
    // in Applied and so reports none.
    const ScpiError error = SetOn(bus, on);
    Cursor_SetSource(on ? CursorSource::Bus1 : CursorSourceOf(DisplaySettings.selectedTrace));
    return error;
}

// An application's view beside the traces leaves no room for decode rows; its full-screen view hides them.
ScpiError RefuseBesideApplicationStrip(const RemoteInterface&) {
    // True only for a view other than the plain scope view that is not full screen either. It
    // guards both ways to switch the bus, SELect:BUS and BUS:STATe, so the two refuse under the
    // same condition.
    const bool strip = ViewCode != View::Scope && !AppView_IsFullScreen();
    return strip ? ScpiError::SettingsConflict : ScpiError::None;
}

// As the bus key: ON asks for the bus's menu, with the key it was left with, and OFF for no menu; the bus decodes
// while its menu is asked for. Decoding reads the channels of one capture, so ON also ends triggering each on its own.
void SelectBus(RemoteInterface& remote) {
    const int bus = ScpiCmd_Index(remote);
    // One switch and no more; the menus close on a refusal too.
    if (Scpi_GetParamCount(remote) != 1) {
        // This path ends without ScpiCmd_Finish, and with neither the bus nor the requested menu
        // changed; the error is set directly.
        Scpi_SetError(remote, ScpiError::Parameter);
        return Menu_CloseAll();
    }
    if (Scpi_GetSwitchParam(remote)) {
        MenuState.pendingBottom = Bus_MenuOf(bus);
        // Looks up the key by the menu just stored in pendingBottom, so the line above has to come
        // first.
        MenuState.keyToHighlight = MenuKeyState[MenuState.pendingBottom].selectedKey;
        if (Trigger.alternate) Trig_SetAlternate(false);
    } else {
        // Both levels are cleared, so that no side menu stays requested once its bottom menu is
        // gone.
        MenuState.pendingBottom = BottomMenu::None;
        MenuState.pendingSide = SideMenu::None;
    }
    // Takes no arguments: the pending fields must be complete before this call.
    Menu_RequestBottomMenuSwitch();
    // The state of the bus is taken from the menu asked for and not from the parameter again, so
    // the two cannot disagree: Bus_MenuOf after ON switches the bus on, BottomMenu::None switches
    // it off.
    const ScpiError error = SetOnWithCursors(bus, MenuState.pendingBottom != BottomMenu::None);
    // NthFlag picks the refresh flag of this bus, counted from that of B1: bus 0 gives
    // OverlayRefresh::Bus1 itself. The label is drawn beside the rows and so is refreshed with
    // them.
    OverlayRefreshBits.raise(NthFlag(OverlayRefresh::Bus1, bus) | OverlayRefresh::BusLabel);
    ScpiCmd_Finish(remote, error);
}

// The alternative sets' switch of the bus.
ScpiCommandDef SelectBusCommand() {
    ScpiCommandDef row = AlternativeCommand(
        {.path = "SELect:BUS<1-1>",
         .id = 785,
         .summary = "Decodes the bus; the query replies 1 or 0. One switch: any other count is an error",
         .takes = CountedParams(SwitchParam),
         .guard = RefuseBesideApplicationStrip});
    // Set directly instead of through a wrapper for switches, because SelectBus counts its
    // parameters itself and has to close the menus when the count is wrong.
    row.set = SelectBus;
    row.query = [](RemoteInterface& remote) { Scpi_ReplyInteger(remote, Bus_IsOn(ScpiCmd_Index(remote)) ? 1 : 0); };
    return row;
}

// The rows share one pattern: the number in the path counts from 1, while the handlers get the bus
// counted from 0, so BUS1 arrives as bus 0. A getter returns the code that the row's keywords or
// range are given in, and a setter stores it and ends in Applied where the trigger has to follow.
// A row whose reply or parameters differ from its helper's is built in a lambda that replaces
// them.
ScpiCommands SetupCommands() {
    return {
        SelectBusCommand(),
        {.path = "BUS<1-1>",
         .id = 216,
         .summary = "The protocols that a bus decodes",
         .header = ReplyHeader::Never,
         .set = [](RemoteInterface& remote) { Scpi_SetError(remote, ScpiError::Command); },
         .query = [](RemoteInterface& remote) { Scpi_Reply(remote, "I2C,SPI,UART,Parallel,CAN,LIN"); }},
        SwitchCommand(
            {.path = "BUS<1-1>:STATe", .id = 217, .summary = "Decodes the bus", .guard = RefuseBesideApplicationStrip},
            [](int bus) { return Bus_IsOn(bus); }, SetOnWithCursors),
        ChoiceCommand(
            {.path = "BUS<1-1>:TYPe", .id = 385, .summary = "The bus's protocol"},
            {{"UART", BusType::Uart},
             {"I2C", BusType::I2c},
             {"SPI", BusType::Spi},
             {"PARallel", BusType::Parallel},
             {"CAN", BusType::Can},
             {"LIN", BusType::Lin}},
            [](int bus) { return BusDecodeSettings.protocol[Bus_At(bus)].type; }, SetType),
        ChoiceCommand(
            {.path = "BUS<1-1>:DISPlay:FORMAt", .id = 361, .summary = "How the rows and the table show values"},
            {{"HEXadecimal", BusDisplayFormat::Hex},
             {"BINary", BusDisplayFormat::Binary},
             {"ASCII", BusDisplayFormat::Ascii}},
            [](int bus) {
                const BusDisplayFormat* format = FormatOf(bus);
                // Reached for a CAN FD bus, whose format is not in any of the records that
                // FormatOf knows.
                return format ? *format : BusDisplayFormat::Hex;
            },
            SetFormat),
        TextCommand(
            {.path = "BUS<1-1>:LABel", .id = 348, .summary = "The bus's label"}, LongestBusLabel,
            [](int bus) { return std::string(DigitalLabelTable[Bus_At(LabelOf(bus))].text()); }, SetLabel),
        SwitchCommand(
            {.path = "BUS<1-1>:LABel:DISPlay", .id = 349, .summary = "Shows the bus's label beside its rows"},
            [](int bus) { return bus == 0 && LabelShownFlags(ShownLabel::Bus) == 1; }, ShowLabel),
        [] {
            ScpiCommandDef include = SwitchCommand(
                {.path = "BUS<1-1>:I2C:ADDRess:RWINClude", .id = 218, .summary = "The R/W bit in the address"},
                [](int bus) { return BusI2cParams.addressExcludesRw[Bus_At(bus)] == 0; },
                [](int bus, bool on) {
                    // The stored flag says the opposite of the command: it is 1 when the R/W bit
                    // is left out. ON therefore stores 0 and OFF stores 1, and the getter and the
                    // query below turn it round again.
                    BusI2cParams.addressExcludesRw[Bus_At(bus)] = static_cast<std::uint8_t>(!on);
                    // Only the way addresses are shown changes, so the table is redrawn and the
                    // trigger is left alone.
                    Bus_RequestTableRedraw();
                    return ScpiError::None;
                });
            // Replied as 1 or 0, which the set takes back.
            include.query = [](RemoteInterface& remote) {
                Scpi_Reply(remote, BusI2cParams.addressExcludesRw[Bus_At(ScpiCmd_Index(remote))] == 0 ? "1" : "0");
            };
            return include;
        }(),
        ChoiceCommand(
            {.path = "BUS<1-1>:INPut", .id = 502, .summary = "Analog channels or the logic probe's lines"},
            {{"ANAlog", BusSourceKind::Analog}, {"DIGital", BusSourceKind::Digital}},
            [](int bus) { return BusDecodeSettings.sourceKind[Bus_At(bus)]; }, SetInput),

        ChoiceCommand(
            {.path = "BUS<1-1>:UART:TX:SOURce", .id = 226, .summary = "UART Tx line"}, OptionalLines,
            [](int bus) { return BusUartParams.tx[Bus_At(bus)]; },
            [](int bus, OptionalBusLine line) { return SetLine(bus, BusUartParams.tx, line); }),
        ChoiceCommand(
            {.path = "BUS<1-1>:UART:RX:SOURce", .id = 227, .summary = "UART Rx line"}, OptionalLines,
            [](int bus) { return BusUartParams.rx[Bus_At(bus)]; },
            [](int bus, OptionalBusLine line) { return SetLine(bus, BusUartParams.rx, line); }),
        IntegerCommand(
            {.path = "BUS<1-1>:UART:BITRate", .id = 222, .summary = "UART bit rate, bit/s"},
            {UartLeastRate, UartMostRate, OutOfRange::Clamp},
            [](int bus) { return BusUartParams.bitRate[Bus_At(bus)]; },
            [](int bus, int rate) {
                // The choice goes to 0 together with the rate, even for a rate that the menu's
                // list has too. A choice left standing could name another rate than the one
                // stored. The CAN and LIN bit rates below do the same.
                BusUartParams.bitRateChoice[Bus_At(bus)] = 0;
                BusUartParams.bitRate[Bus_At(bus)] = rate;
                return Applied(bus);
            }),
        IntegerCommand(
            {.path = "BUS<1-1>:UART:DATABits", .id = 510, .summary = "UART data bits, 5 to 9"}, {5, 9},
            [](int bus) { return 9 - BusUartParams.dataBitsCode[Bus_At(bus)]; },
            [](int bus, int bits) {
                // The range 5 to 9 of the row keeps the code between 4 and 0, so the cast loses
                // nothing: 8 bits store 1, and 9 bits store 0, which is NineDataBits.
                BusUartParams.dataBitsCode[Bus_At(bus)] = static_cast<std::uint8_t>(9 - bits);
                return Applied(bus);
            }),
        IntegerCommand(
            {.path = "BUS<1-1>:UART:PARIty", .id = 223, .summary = "UART parity: 0 none, 1 odd, 2 even"}, {0, 2},
            [](int bus) { return BusUartParams.parity[Bus_At(bus)]; },
            [](int bus, int parity) {
                // With nine data bits the command is taken without an error and changes nothing,
                // so a query afterwards still gives the earlier parity. A client that wants both
                // has to send the data bits first.
                if (BusUartParams.dataBitsCode[Bus_At(bus)] == NineDataBits) return ScpiError::None;
                // The copy is written with the parity itself, so the two agree after each parity
                // command.
                BusUartParams.parity[Bus_At(bus)] = BusUartParams.parityCopy[Bus_At(bus)] =
                    static_cast<std::uint8_t>(parity);
                return Applied(bus);
            }),
        IntegerCommand(
            {.path = "BUS<1-1>:UART:PACKEt", .id = 224, .summary = "Shows UART characters as packets"}, {0, 1},
            [](int bus) { return BusUartParams.packetView[Bus_At(bus)]; },
            [](int bus, int on) {
                BusUartParams.packetView[Bus_At(bus)] = static_cast<std::uint8_t>(on);
                return Applied(bus);
            }),
        IntegerCommand(
            {.path = "BUS<1-1>:UART:EOFPAcket",
             .id = 225,
             .summary = "End of a UART packet: 0 NUL, 1 LF, 2 CR, 3 space, 4 FF"},
            {0, 4}, [](int bus) { return BusUartParams.endCharacterChoice[Bus_At(bus)]; },
            [](int bus, int choice) {
                BusUartParams.endCharacterChoice[Bus_At(bus)] = static_cast<std::uint8_t>(choice);
                return Applied(bus);
            }),
        ChoiceCommand(
            {.path = "BUS<1-1>:UART:POLARity", .id = 707, .summary = "UART polarity: NORMal rests low"}, Polarities,
            [](int bus) { return BusUartParams.inverted[Bus_At(bus)]; },
            [](int bus, int inverted) {
                BusUartParams.inverted[Bus_At(bus)] = static_cast<std::uint8_t>(inverted);
                return Applied(bus);
            }),

        ChoiceCommand(
            {.path = "BUS<1-1>:I2C:SCLK:SOURce", .id = 220, .summary = "I2C clock line"}, Lines,
            [](int bus) { return BusI2cParams.scl[Bus_At(bus)]; },
            [](int bus, BusLine line) { return SetLine(bus, BusI2cParams.scl, line); }),
        ChoiceCommand(
            {.path = "BUS<1-1>:I2C:SDA:SOURce", .id = 221, .summary = "I2C data line"}, Lines,
            [](int bus) { return BusI2cParams.sda[Bus_At(bus)]; },
            [](int bus, BusLine line) { return SetLine(bus, BusI2cParams.sda, line); }),

        ChoiceCommand(
            {.path = "BUS<1-1>:SPI:SCLK:SOURce", .id = 229, .summary = "SPI clock line"}, Lines,
            [](int bus) { return BusSpiParams.sclk[Bus_At(bus)]; },
            [](int bus, BusLine line) { return SetLine(bus, BusSpiParams.sclk, line); }),
        ChoiceCommand(
            {.path = "BUS<1-1>:SPI:SS:SOURce", .id = 231, .summary = "SPI select line"}, Lines,
            [](int bus) { return BusSpiParams.ss[Bus_At(bus)]; },
            [](int bus, BusLine line) { return SetLine(bus, BusSpiParams.ss, line); }),
        ChoiceCommand(
            {.path = "BUS<1-1>:SPI:MOSI:SOURce", .id = 234, .summary = "SPI MOSI line"}, OptionalLines,
            [](int bus) { return BusSpiParams.mosi[Bus_At(bus)]; },
            [](int bus, OptionalBusLine line) { return SetLine(bus, BusSpiParams.mosi, line); }),
        ChoiceCommand(
            {.path = "BUS<1-1>:SPI:MISO:SOURce", .id = 235, .summary = "SPI MISO line"}, OptionalLines,
            [](int bus) { return BusSpiParams.miso[Bus_At(bus)]; },
            [](int bus, OptionalBusLine line) { return SetLine(bus, BusSpiParams.miso, line); }),
        ChoiceCommand(
            {.path = "BUS<1-1>:SPI:SCLK:POLARity", .id = 228, .summary = "The clock edge that takes the data"},
            {{"FALL", 0}, {"RISe", 1}}, [](int bus) { return BusSpiParams.risingClock[Bus_At(bus)]; },
            [](int bus, int rising) {
                BusSpiParams.risingClock[Bus_At(bus)] = static_cast<std::uint8_t>(rising);
                return Applied(bus);
            }),
        ChoiceCommand(
            {.path = "BUS<1-1>:SPI:SS:POLARity", .id = 230, .summary = "The select line's active level"},
            {{"LOW", 0}, {"HIGH", 1}}, [](int bus) { return BusSpiParams.ssActiveHigh[Bus_At(bus)]; },
            [](int bus, int high) {
                BusSpiParams.ssActiveHigh[Bus_At(bus)] = static_cast<std::uint8_t>(high);
                return Applied(bus);
            }),
        IntegerCommand(
            {.path = "BUS<1-1>:SPI:WORDSize", .id = 232, .summary = "SPI bits a word, 4 to 32"}, {4, 32},
            [](int bus) { return BusSpiParams.wordSizeCode[Bus_At(bus)] + 1; },
            [](int bus, int bits) {
                // Stored less one: 8 bits are code 7 and 32 bits are code 31. Readers of the code,
                // such as the getter above and SpiMostWords, add the one again.
                BusSpiParams.wordSizeCode[Bus_At(bus)] = static_cast<std::uint8_t>(bits - 1);
                // The trigger's words must still fit its pattern.
                std::uint8_t& size = BusTriggerSettings.spiDataSize[Bus_At(bus)];
                // The size is also stored less one, hence the + 1 and - 1. With 16 words of 8
                // bits, stored as 15, a change to 32 bits gives min(16, 128 / 32) - 1 = 3, that is
                // 4 words. The size is only ever lowered here: going back to 8 bits leaves 4
                // words. The division rounds down, so 12-bit words allow 10.
                size = static_cast<std::uint8_t>(std::min(size + 1, PatternBits / bits) - 1);
                return Applied(bus);
            }),
        IntegerCommand(
            {.path = "BUS<1-1>:SPI:BITORder", .id = 233, .summary = "0 MSB first, 1 LSB first"}, {0, 1},
            [](int bus) { return BusSpiParams.lsbFirst[Bus_At(bus)]; },
            [](int bus, int lsb) {
                BusSpiParams.lsbFirst[Bus_At(bus)] = static_cast<std::uint8_t>(lsb);
                return Applied(bus);
            }),

        ChoiceCommand(
            {.path = "BUS<1-1>:CAN:SOURce", .id = 451, .summary = "CAN line"}, Lines,
            [](int bus) { return BusCanParams.source[Bus_At(bus)]; },
            [](int bus, BusLine line) {
                // Has to come before the steps: the walk below goes through the list of lines that
                // this bus offers, and a line that the bus may not take has no place in it to walk
                // to.
                if (const ScpiError refused = CheckLine(bus, Index(line), 0); refused != ScpiError::None)
                    return refused;
                if (BusCanParams.source[Bus_At(bus)] == line) return ScpiError::None;
                // The menu's step, one entry of the bus's list of lines at a time.
                InCanMenu(bus, [bus, line] {
                    // The steps move by position in this list and not by line code, and the two
                    // differ when the list leaves lines out. So both the target and the present
                    // line are mapped from code to position before they are compared.
                    const SourceList lines = Bus_LineSourceList(bus, false);
                    const int target = Menu_MapSourceListIndex(lines, Index(line), SourceListMap::PositionOfCode);
                    // At most 20 steps, one for each line there is, so the walk ends even if it
                    // does not arrive.
                    for (int guard = 0; guard < AnalogLines + DigitalLines; ++guard) {
                        const BusLine before = BusCanMenuParams.source[Bus_At(bus)];
                        const int at = Menu_MapSourceListIndex(lines, Index(before), SourceListMap::PositionOfCode);
                        if (at == target) break;
                        // The last argument picks the setting to step: 1 the line here, 2 the
                        // probe type and 4 the sample point in the commands below. The direction
                        // is worked out anew on each pass from the position just reached.
                        Bus_CanSettingStep(target < at ? -1 : 1, 1);
                        // A step that leaves the line as it was means that the walk cannot go on
                        // in this direction, so further passes would only repeat it.
                        if (BusCanMenuParams.source[Bus_At(bus)] == before) break;
                    }
                });
                return Applied(bus);
            }),
        ChoiceCommand(
            {.path = "BUS<1-1>:CAN:PROBe", .id = 452, .summary = "What the CAN line is"},
            {{"CANH", 0}, {"CANL", 1}, {"TX", 2}, {"RX", 3}},
            [](int bus) { return BusCanParams.probeType[Bus_At(bus)]; },
            [](int bus, int probe) {
                InCanMenu(bus, [bus, probe] {
                    // Counted once before the loop, because each step changes the probe type it is
                    // measured from. From CANH, 0, to RX, 3, it makes three steps of 1; from RX to
                    // CANL, 1, two steps of -1; for the present type none.
                    const int steps = probe - BusCanMenuParams.probeType[Bus_At(bus)];
                    for (int n = 0; n < std::abs(steps); ++n) Bus_CanSettingStep(steps < 0 ? -1 : 1, 2);
                });
                return Applied(bus);
            }),
        IntegerCommand(
            {.path = "BUS<1-1>:CAN:SAMPLEpoint", .id = 453, .summary = "CAN sample point, percent"}, AnyNumber,
            [](int bus) { return BusCanParams.samplePoint[Bus_At(bus)]; },
            [](int bus, int percent) {
                // The step is cut to the whole range, which the setter then clamps.
                InCanMenu(bus, [bus, percent] {
                    // The difference is the present value less the wanted one, the reverse of the
                    // probe's: going from 50 to 75 percent is a step of -25. It is formed in 64
                    // bits because the row takes any number, and a value near the end of the int
                    // range would overflow in int before std::clamp could cut it.
                    const std::int64_t step = std::int64_t{BusCanMenuParams.samplePoint[Bus_At(bus)]} - percent;
                    Bus_CanSettingStep(static_cast<int>(std::clamp<std::int64_t>(step, -100, 100)), 4);
                });
                return Applied(bus);
            }),
        {.path = "BUS<1-1>:CAN:BITRate",
         .id = 454,
         .summary = "CAN bit rate, bit/s, or RATE10K ... RATE1M",
         .takes = {RealOrChoiceParam({{"RATE10K", 0},
                                      {"RATE20K", 1},
                                      {"RATE50K", 2},
                                      {"RATE125K", 3},
                                      {"RATE250K", 4},
                                      {"RATE500K", 5},
                                      {"RATE800K", 6},
                                      {"RATE1M", 7}})},
         .set =
             [](RemoteInterface& remote) {
                 const int bus = ScpiCmd_Index(remote);
                 // A keyword gives an index into CanRates, and a number is rounded to whole bits
                 // per second: RATE500K is code 5 and gives 500000, and 250000.4 gives 250000.
                 const double rate = Scpi_IsChoiceParam(remote) ? CanRates[Bus_At(Scpi_GetChoiceParam(remote))]
                                                                : std::round(Scpi_GetRealParam(remote));
                 BusCanParams.bitRateChoice[Bus_At(bus)] = 0;
                 // Clamped while still a double: converting a double that does not fit into 32
                 // bits is undefined, so the cast has to come last. A rate of 5e9 becomes 1000000
                 // and a rate of 0 becomes 800, both without an error.
                 BusCanParams.bitRate[Bus_At(bus)] =
                     static_cast<std::int32_t>(std::clamp<double>(rate, CanLeastRate, CanMostRate));
                 // The result can be dropped, as Applied reports no error.
                 Applied(bus);
                 ScpiCmd_Finish(remote);
             },
         .query =
             [](RemoteInterface& remote) {
                 Scpi_Reply(remote,
                            Format("%ld", static_cast<long>(BusCanParams.bitRate[Bus_At(ScpiCmd_Index(remote))])));
             }},
        ChoiceCommand(
            {.path = "BUS<1-1>:LIN:SOURce", .id = 459, .summary = "LIN line"}, Lines,
            [](int bus) { return BusLinParams.source[Bus_At(bus)]; },
            [](int bus, BusLine line) {
                // SetLine makes the same check, but too late for this command: the threshold
                // source is written before it is called, and a refused line must not leave that
                // changed.
                if (const ScpiError refused = CheckLine(bus, Index(line), 0); refused != ScpiError::None)
                    return refused;
                // Comes before SetLine because SetLine passes the settings on through Applied, and
                // the threshold source has to be right by then.
                BusLinParams.thresholdSource[Bus_At(bus)] = line;
                return SetLine(bus, BusLinParams.source, line);
            }),
        IntegerCommand(
            {.path = "BUS<1-1>:LIN:BITRate", .id = 455, .summary = "LIN bit rate, bit/s"},
            {LinLeastRate, LinMostRate, OutOfRange::Clamp}, [](int bus) { return BusLinParams.bitRate[Bus_At(bus)]; },
            [](int bus, int rate) {
                BusLinParams.bitRateChoice[Bus_At(bus)] = 0;
                BusLinParams.bitRate[Bus_At(bus)] = rate;
                return Applied(bus);
            }),
        ChoiceCommand(
            {.path = "BUS<1-1>:LIN:POLARity", .id = 457, .summary = "LIN polarity: NORMal rests high"}, Polarities,
            [](int bus) { return BusLinParams.inverted[Bus_At(bus)]; },
            [](int bus, int inverted) {
                // Compared before anything is written, so repeating the present polarity does not
                // program the trigger again. The identifier format and the checksum standard below
                // do the same.
                if (BusLinParams.inverted[Bus_At(bus)] == inverted) return ScpiError::None;
                BusLinParams.inverted[Bus_At(bus)] = static_cast<std::uint8_t>(inverted);
                // The opposite flag is stored as well, 0 for inverted and 1 for normal. The two
                // must be changed together, or readers of one and of the other would see different
                // polarities.
                BusLinParams.notInverted[Bus_At(bus)] = static_cast<std::uint8_t>(1 - inverted);
                return Applied(bus);
            }),
        IntegerCommand(
            {.path = "BUS<1-1>:LIN:SAMPLEpoint", .id = 458, .summary = "LIN sample point, percent"},
            {LinLeastSamplePoint, LinMostSamplePoint, OutOfRange::Clamp},
            [](int bus) { return BusLinParams.samplePoint[Bus_At(bus)]; },
            [](int bus, int percent) {
                BusLinParams.samplePoint[Bus_At(bus)] = static_cast<std::uint8_t>(percent);
                return Applied(bus);
            }),
        ChoiceCommand(
            {.path = "BUS<1-1>:LIN:IDFORmat",
             .id = 456,
             .summary = "LIN identifier: NOPARity 6 bits, PARIty with them"},
            {{"NOPARity", 0}, {"PARIty", 1}}, [](int bus) { return BusLinParams.idWithParity[Bus_At(bus)]; },
            [](int bus, int withParity) {
                if (BusLinParams.idWithParity[Bus_At(bus)] == withParity) return ScpiError::None;
                // The identifier pattern changes its width; the trigger's programming does not depend on it.
                BusLinParams.idWithParity[Bus_At(bus)] = static_cast<std::uint8_t>(withParity);
                // The decode is redone in either case. The search is run again with it only when
                // the bus it examines is being decoded, as otherwise there are no events to
                // search.
                Sys_RequestSearchUpdate(Bus_IsSearchBusDecoding() ? SearchUpdate::Both : SearchUpdate::Decode);
                return ScpiError::None;
            }),
        ChoiceCommand(
            {.path = "BUS<1-1>:LIN:STANDard", .id = 460, .summary = "LIN checksum: V1X classic, V2X enhanced"},
            {{"V1X", 0}, {"V2X", 1}, {"BOTH", 2}}, [](int bus) { return BusLinParams.standard[Bus_At(bus)]; },
            [](int bus, int standard) {
                if (BusLinParams.standard[Bus_At(bus)] == standard) return ScpiError::None;
                BusLinParams.standard[Bus_At(bus)] = static_cast<std::uint8_t>(standard);
                return Applied(bus);
            }),
    };
}

// ---- The bus trigger

// The trigger's conditions and the search's: the same commands on their own records.
struct TriggerConditions {
    // The command templates below get one of these two types as R and reach the condition records
    // through its functions alone. A function added here for a new record is therefore needed in
    // SearchConditions too.
    static BusConditionRecord& common() { return BusTriggerSettings; }
    static CanConditionRecord& can() { return BusCanTriggerSettings; }
    static LinConditionRecord& lin() { return BusLinTriggerSettings; }
    static const BusConditionRecords& records() { return BusTriggerRecords; }
    static constexpr bool Search = false;
    static ScpiError apply(int bus) { return Applied(bus); }
};
// Has the same members as TriggerConditions, so that it fits the same templates. A change is
// applied by asking for a new search: the hardware is not involved and the bus number is not
// needed, so apply ignores it and reports no error.
struct SearchConditions {
    static BusConditionRecord& common() { return BusSearchSettings; }
    static CanConditionRecord& can() { return BusCanSearchSettings; }
    static LinConditionRecord& lin() { return BusLinSearchSettings; }
    static const BusConditionRecords& records() { return BusSearchRecords; }
    static constexpr bool Search = true;
    static ScpiError apply(int) {
        Sys_RequestSearchUpdate(SearchUpdate::Search);
        return ScpiError::None;
    }
};

// Whether a condition of bus `bus` is one that the trigger or search examines.
template <class R>
bool IsSourceBus(int bus) {
    return R::common().sourceBus == bus;
}
template <class R, class Store>
ScpiError ForSourceBus(int bus, Store store) {
    // Refused before `store` runs, so the record of a bus that is not examined stays as it was.
    // Patterns are treated differently: PatternCommand stores them for such a bus too and only
    // leaves out the applying.
    if (!IsSourceBus<R>(bus)) return ScpiError::SettingsConflict;
    store();
    return R::apply(bus);
}

// A pattern command: the query writes the field as text, a set reads it.
template <class R>
ScpiCommandDef PatternCommand(ScpiCommandDef row, BusPatternKind kind, void (*after)(int bus) = nullptr) {
    // The field is chosen by `kind` at run time and the record by R at compile time, so one
    // function serves every pattern of both the trigger and the search.
    return TextCommand(
        std::move(row), PatternBits, [kind](int bus) { return Bus_PatternToText(R::records(), kind, bus); },
        [kind, after](int bus, std::string_view text) {
            // The text goes straight into the bus's pattern, before it is known whether that bus
            // is examined. Text that does not fit the kind of pattern ends here with a parameter
            // error and is not applied.
            if (!Bus_TextToPattern(R::records(), text, kind, bus)) return ScpiError::Parameter;
            if (!IsSourceBus<R>(bus)) return ScpiError::None;
            // Trims the mask that the text has just set to the width that the field really has. It
            // must run before apply, which passes the mask on.
            if (after) after(bus);
            return R::apply(bus);
        });
}

// A size of 1 to `most` units, stored less one.
template <class R>
ScpiCommandDef SizeCommand(ScpiCommandDef row, int (*most)(int bus), std::uint8_t& (*stored)(int bus)) {
    // The row takes any number, so the check in the setter decides on a bad size and answers with
    // a parameter error, without clamping.
    return IntegerCommand(
        std::move(row), AnyNumber, [stored](int bus) { return stored(bus) + 1; },
        [most, stored](int bus, int size) {
            // The limit is a function because that of SPI depends on the word size of the moment.
            // The test comes before the one for the examined bus, so a size of 0 is a parameter
            // error on whichever bus it is sent to.
            if (size < 1 || size > most(bus)) return ScpiError::Parameter;
            // `stored` gives a reference into the record, which is why one function serves both
            // the query and the set. The check above keeps the value in range for the cast: a size
            // of 1 is stored as 0, and the largest possible one, 32 SPI words of 4 bits, as 31.
            return ForSourceBus<R>(bus, [&] { stored(bus) = static_cast<std::uint8_t>(size - 1); });
        });
}

template <class R>
std::uint8_t& I2cSize(int bus) {
    return R::common().i2cDataSize[Bus_At(bus)];
}
template <class R>
std::uint8_t& UartTxSize(int bus) {
    return R::common().uartTxDataSize[Bus_At(bus)];
}
template <class R>
std::uint8_t& UartRxSize(int bus) {
    return R::common().uartRxDataSize[Bus_At(bus)];
}
template <class R>
std::uint8_t& SpiSize(int bus) {
    return R::common().spiDataSize[Bus_At(bus)];
}
// The code is the word size less one: code 7, 8-bit words, allows 128 / 8 = 16 words, and code 11,
// 12-bit words, allows 10, rounded down. BUS:SPI:WORDSize cuts the trigger's size by the same
// rule, so the two must change together.
int SpiMostWords(int bus) { return PatternBits / (BusSpiParams.wordSizeCode[Bus_At(bus)] + 1); }

template <class R>
ScpiError SetAddressType(int bus, int type) {
    // Sending the type already set changes nothing: its preset is not written a second time, so an
    // address pattern edited since then survives.
    if (R::common().i2cAddressType[Bus_At(bus)] == type) return ScpiError::None;
    R::common().i2cAddressType[Bus_At(bus)] = static_cast<std::uint8_t>(type);
    // The order of the tests matters. For a bus that is not examined the type alone is stored and
    // the preset function is not even called; for the examined bus its result decides whether
    // there is something to apply.
    if (!IsSourceBus<R>(bus) || !Bus_ApplyI2cAddressPreset(R::common(), bus, type)) return ScpiError::None;
    return R::apply(bus);
}

// Switching the address width carries the don't-care state of the low three bits to the top three.
template <class R>
ScpiError SetAddressMode(int bus, int tenBit) {
    Bus_SetI2cAddressMode(R::common(), bus, tenBit != 0);
    return R::apply(bus);
}

// Set by keyword, or by the 1 or 0 that the query replies for 10-bit and 7-bit addresses, as the learn string sends it.
template <class R>
ScpiCommandDef AddressModeCommand(ScpiCommandDef row) {
    // Takes both forms because the query replies with a digit while clients may send a keyword. A
    // reply sent back as a set has to be understood.
    row.takes = {RealOrChoiceParam({{"ADDR7", 0}, {"ADDR10", 1}})};
    row.set = [](RemoteInterface& remote) {
        const int bus = ScpiCmd_Index(remote);
        const double mode = Scpi_IsChoiceParam(remote) ? Scpi_GetChoiceParam(remote) : Scpi_GetRealParam(remote);
        // Both forms arrive here as a double, and 0 and 1 are exact in it, so comparing for
        // equality is sound. Anything else, such as 7, 10 or 0.5, is refused instead of being read
        // as a truth value.
        if (mode != 0 && mode != 1) return ScpiCmd_Finish(remote, ScpiError::DataOutOfRange);
        ScpiCmd_Finish(remote, SetAddressMode<R>(bus, mode == 1 ? 1 : 0));
    };
    row.query = [](RemoteInterface& remote) {
        Scpi_Reply(remote, R::common().i2cTenBitAddress[Bus_At(ScpiCmd_Index(remote))] ? "1" : "0");
    };
    return row;
}

// The decoder's own address-mode command sets the trigger's mode, by its number alone.
ScpiCommandDef DecodeAddressModeCommand() {
    ScpiCommandDef row = AddressModeCommand<TriggerConditions>(
        {.path = "BUS<1-1>:I2C:ADDRess:MODe", .id = 219, .summary = "7-bit (0) or 10-bit (1) addresses"});
    // Replaces the choice of keyword or number that the template gave the row. The set of the
    // template still fits, since an integer takes its branch for numbers. The query is the
    // template's too and replies with the trigger's mode.
    row.takes = {IntegerParam};
    return row;
}

// A choice that only the examined bus may change.
template <class R, class Value, class Field>
auto SourceChoice(Field field) {
    // The outer lambda keeps `field` by value, because it stays in the command table long after
    // this call has returned. The inner one may capture by reference, because ForSourceBus runs it
    // before it returns. Value has to be named by the caller, as it cannot be deduced from the
    // field.
    return [field](int bus, Value value) { return ForSourceBus<R>(bus, [&] { field(bus) = value; }); };
}

ScpiError SetThreshold(int channel, double volts) {
    const float perDivision = Chan_GetVoltsPerDiv(static_cast<TraceSource>(channel));
    // The scale is the divisor below, so a scale of zero, or a negative one, is refused before
    // anything is stored.
    if (perDivision <= 0) return ScpiError::Parameter;
    const float limit = 2 * std::round(static_cast<float>(Chan_PositionLimit(Channels[Bus_At(channel)])));
    // Volts to counts: -1.3 V at 0.1 V per division is -1.3 * 25 / 0.1 = -325. A level past the
    // limit is moved to the limit and the command still succeeds, so a query may give back another
    // voltage than the one sent.
    const float level = std::clamp(static_cast<float>(volts) * LevelCountsPerDivision / perDivision, -limit, limit);
    const TriggerSource source = TriggerSourceOf(channel);
    Trig_StoreLevel(source, LevelKind::Main, level);
    BusEditedThreshold = static_cast<std::uint8_t>(channel);
    // A step of 0 does not move the level, which is already stored; the call is made for what a
    // level step brings with it. The threshold is written to the hardware after that, and the
    // acquisition is restarted last, so that it runs with the new threshold.
    Trig_StepLevel(0, source);
    Trig_WriteBusThreshold(channel);
    Acq_RestartAndWait();
    return ScpiError::None;
}

// Indexed by the code of BusType, so the order has to follow that enumeration. Two of the
// positions reply CAN, so a client cannot tell these types apart by the reply.
constexpr std::array<const char*, 8> TypeNames{"UART", "I2C", "SPI", "PARALLEL", "CAN", "LIN", "", "CAN"};
const char* TypeName(int bus) {
    // Both indexes are kept in range: the bus, which the callers take from a stored setting, by
    // the remainder, and the type by ClampedAt. A bad stored value then gives some name and not a
    // read past the table.
    return ClampedAt(TypeNames, Index(BusDecodeSettings.protocol[Bus_At(bus % BusCount)].type));
}

// Builds the same rows twice, once for each set of records: the prefix makes the path, and R picks
// the record, the way a change is applied and the id. The search's rows have id 0, except for the
// parallel pattern, which has an id of its own in both sets.
template <class R>
ScpiCommands ConditionCommands(std::string_view prefix) {
    // Joins the prefix and a tail into an owned string, so that the path does not depend on the
    // views after this function has returned: "TRIGger:BUS:" and "B<1-1>:I2C:CONDition" give
    // "TRIGger:BUS:B<1-1>:I2C:CONDition".
    const auto at = [prefix](std::string_view tail) { return std::string(prefix) + std::string(tail); };
    return {
        AddressModeCommand<R>(
            {.path = at("B<1-1>:I2C:ADDRess:MODe"), .id = R::Search ? 0 : 238, .summary = "7- or 10-bit address"}),
        ChoiceCommand(
            {.path = at("B<1-1>:I2C:ADDRess:TYPe"), .id = R::Search ? 0 : 239, .summary = "Address presets"},
            {{"GENeralcall", 0}, {"STARtbyte", 1}, {"HSmode", 2}, {"EEPROM", 3}, {"CBUS", 4}, {"USER", 5}},
            [](int bus) { return R::common().i2cAddressType[Bus_At(bus)]; }, SetAddressType<R>),
        PatternCommand<R>(
            {.path = at("B<1-1>:I2C:ADDRess:VALue"), .id = R::Search ? 0 : 240, .summary = "I2C address pattern"},
            BusPatternKind::I2cAddress, [](int) { Bus_TrimI2cAddressMask(R::common()); }),
        ChoiceCommand(
            {.path = at("B<1-1>:I2C:CONDition"),
             .id = R::Search ? 0 : 241,
             .summary = "What the I2C condition looks for"},
            {{"STARt", I2cCondition::Start},
             {"REPEATstart", I2cCondition::RepeatedStart},
             {"STOP", I2cCondition::Stop},
             {"ACKMISS", I2cCondition::MissingAck},
             {"ADDRess", I2cCondition::Address},
             {"DATa", I2cCondition::Data},
             {"ADDRANDDATA", I2cCondition::AddressAndData}},
            [](int bus) { return R::common().i2c[Bus_At(bus)]; },
            SourceChoice<R, I2cCondition>([](int bus) -> I2cCondition& { return R::common().i2c[Bus_At(bus)]; })),
        ChoiceCommand(
            {.path = at("B<1-1>:I2C:ADDRess:DIRection"), .id = R::Search ? 0 : 242, .summary = "Read, write or either"},
            Directions, [](int bus) { return R::common().i2cDirection[Bus_At(bus)]; },
            SourceChoice<R, BusDirection>(
                [](int bus) -> BusDirection& { return R::common().i2cDirection[Bus_At(bus)]; })),
        SizeCommand<R>(
            {.path = at("B<1-1>:I2C:DATa:SIZe"), .id = R::Search ? 0 : 243, .summary = "I2C bytes compared"},
            [](int) { return MostI2cBytes; }, I2cSize<R>),
        PatternCommand<R>(
            {.path = at("B<1-1>:I2C:DATa:VALue"), .id = R::Search ? 0 : 244, .summary = "I2C data pattern"},
            BusPatternKind::I2cData),
        ChoiceCommand(
            {.path = at("B<1-1>:UART:CONDition"),
             .id = R::Search ? 0 : 245,
             .summary = "What the UART condition looks for"},
            {{"TXSTArt", UartCondition::TxStart},
             {"RXSTArt", UartCondition::RxStart},
             {"TXENDPacket", UartCondition::TxEndOfPacket},
             {"RXENDPacket", UartCondition::RxEndOfPacket},
             {"TXDATA", UartCondition::TxData},
             {"RXDATA", UartCondition::RxData},
             {"TXPARItyerr", UartCondition::TxParityError},
             {"RXPARItyerr", UartCondition::RxParityError}},
            [](int bus) { return R::common().uart[Bus_At(bus)]; },
            SourceChoice<R, UartCondition>([](int bus) -> UartCondition& { return R::common().uart[Bus_At(bus)]; })),
        SizeCommand<R>(
            {.path = at("B<1-1>:UART:RX:DATa:SIZe"), .id = R::Search ? 0 : 246, .summary = "UART Rx bytes compared"},
            [](int) { return MostUartBytes; }, UartRxSize<R>),
        PatternCommand<R>(
            {.path = at("B<1-1>:UART:RX:DATa:VALue"), .id = R::Search ? 0 : 247, .summary = "UART Rx pattern"},
            BusPatternKind::UartRx),
        SizeCommand<R>(
            {.path = at("B<1-1>:UART:TX:DATa:SIZe"), .id = R::Search ? 0 : 248, .summary = "UART Tx bytes compared"},
            [](int) { return MostUartBytes; }, UartTxSize<R>),
        PatternCommand<R>(
            {.path = at("B<1-1>:UART:TX:DATa:VALue"), .id = R::Search ? 0 : 249, .summary = "UART Tx pattern"},
            BusPatternKind::UartTx),
        ChoiceCommand(
            {.path = at("B<1-1>:SPI:CONDition"),
             .id = R::Search ? 0 : 250,
             .summary = "What the SPI condition looks for"},
            {{"SS", SpiCondition::SelectActive},
             {"MOSI", SpiCondition::Mosi},
             {"MISO", SpiCondition::Miso},
             {"MISOMOSI", SpiCondition::MosiAndMiso}},
            [](int bus) { return R::common().spi[Bus_At(bus)]; },
            SourceChoice<R, SpiCondition>([](int bus) -> SpiCondition& { return R::common().spi[Bus_At(bus)]; })),
        PatternCommand<R>(
            {.path = at("B<1-1>:SPI:DATa:MISO:VALue"), .id = R::Search ? 0 : 251, .summary = "SPI MISO pattern"},
            BusPatternKind::SpiMiso),
        PatternCommand<R>(
            {.path = at("B<1-1>:SPI:DATa:MOSI:VALue"), .id = R::Search ? 0 : 252, .summary = "SPI MOSI pattern"},
            BusPatternKind::SpiMosi),
        SizeCommand<R>({.path = at("B<1-1>:SPI:DATa:SIZe"), .id = R::Search ? 0 : 253, .summary = "SPI words compared"},
                       SpiMostWords, SpiSize<R>),

        ChoiceCommand(
            {.path = at("B<1-1>:CAN:CONDition"),
             .id = R::Search ? 0 : 461,
             .summary = "What the CAN condition looks for"},
            {{"SOF", CanCondition::StartOfFrame},
             {"FRAMEtype", CanCondition::FrameType},
             {"IDentifier", CanCondition::Identifier},
             {"DATA", CanCondition::Data},
             {"IDANDDATA", CanCondition::IdentifierAndData},
             {"EOF", CanCondition::EndOfFrame},
             {"ACKMISS", CanCondition::MissingAck},
             {"STUFFERR", CanCondition::StuffingError}},
            [](int bus) { return R::can().condition[Bus_At(bus)]; },
            SourceChoice<R, CanCondition>([](int bus) -> CanCondition& { return R::can().condition[Bus_At(bus)]; })),
        ChoiceCommand(
            {.path = at("B<1-1>:CAN:FRAMEtype"), .id = R::Search ? 0 : 462, .summary = "CAN frame type"},
            {{"DATA", 0}, {"REMote", 1}, {"ERRor", 2}, {"OVERLoad", 3}},
            [](int bus) { return R::can().frameType[Bus_At(bus)]; },
            SourceChoice<R, std::uint8_t>([](int bus) -> std::uint8_t& { return R::can().frameType[Bus_At(bus)]; })),
        ChoiceCommand(
            {.path = at("B<1-1>:CAN:IDentifier:MODe"), .id = R::Search ? 0 : 463, .summary = "Standard or extended"},
            {{"STANDard", 0}, {"EXTended", 1}}, [](int bus) { return R::can().extendedIdentifier[Bus_At(bus)]; },
            SourceChoice<R, std::uint8_t>(
                [](int bus) -> std::uint8_t& { return R::can().extendedIdentifier[Bus_At(bus)]; })),
        PatternCommand<R>(
            {.path = at("B<1-1>:CAN:IDentifier:VALue"), .id = R::Search ? 0 : 464, .summary = "CAN identifier pattern"},
            BusPatternKind::CanIdentifier,
            [](int bus) {
                // A standard CAN identifier has 11 bits and an extended one 29. The mask is cut to
                // the width in force when the pattern is sent, and bits cleared here do not come
                // back when the mode changes later, so a client should send the identifier mode
                // before the identifier.
                R::can().identifier.mask[Bus_At(bus)][0] &=
                    R::can().extendedIdentifier[Bus_At(bus)] ? CanExtendedIdMask : CanStandardIdMask;
            }),
        ChoiceCommand(
            {.path = at("B<1-1>:CAN:IDentifier:DIRection"),
             .id = R::Search ? 0 : 465,
             .summary = "Data frames (WRITE), remote frames (READ) or either"},
            Directions, [](int bus) { return R::can().direction[Bus_At(bus)]; },
            SourceChoice<R, BusDirection>([](int bus) -> BusDirection& { return R::can().direction[Bus_At(bus)]; })),
        ChoiceCommand(
            {.path = at("B<1-1>:CAN:DATa:QUALifier"), .id = R::Search ? 0 : 466, .summary = "How CAN data compares"},
            Qualifiers, [](int bus) { return R::can().qualifier[Bus_At(bus)]; },
            [](int bus, DataQualifier qualifier) {
                // Stored for the bus named in the command without the test for the examined bus
                // that the choices made with SourceChoice go through.
                R::can().qualifier[Bus_At(bus)] = qualifier;
                return R::apply(bus);
            }),
        IntegerCommand(
            {.path = at("B<1-1>:CAN:DATa:SIZe"), .id = R::Search ? 0 : 467, .summary = "CAN bytes compared"}, AnyNumber,
            [](int bus) { return R::can().dataSize[Bus_At(bus)]; },
            [](int bus, int size) {
                if (size < 1) return ScpiError::Parameter;
                // Stored as the size itself and not less one, unlike the I2C, UART and SPI sizes.
                // Too large a size is cut and not refused: 12 becomes 8. The cut comes before the
                // cast, as 300 would otherwise wrap to 44.
                R::can().dataSize[Bus_At(bus)] = static_cast<std::uint8_t>(std::min(size, MostFrameBytes));
                return R::apply(bus);
            }),
        PatternCommand<R>(
            {.path = at("B<1-1>:CAN:DATa:VALue"), .id = R::Search ? 0 : 468, .summary = "CAN data pattern"},
            BusPatternKind::CanData),
        ChoiceCommand(
            {.path = at("B<1-1>:LIN:CONDition"),
             .id = R::Search ? 0 : 469,
             .summary = "What the LIN condition looks for"},
            {{"SYNCField", LinCondition::Sync},
             {"IDentifier", LinCondition::Identifier},
             {"DATA", LinCondition::Data},
             {"IDANDDATA", LinCondition::IdentifierAndData},
             {"WAKEup", LinCondition::WakeUp},
             {"SLEEP", LinCondition::Sleep},
             {"ERRor", LinCondition::Error}},
            [](int bus) { return R::lin().condition[Bus_At(bus)]; },
            SourceChoice<R, LinCondition>([](int bus) -> LinCondition& { return R::lin().condition[Bus_At(bus)]; })),
        ChoiceCommand(
            {.path = at("B<1-1>:LIN:DATa:QUALifier"), .id = R::Search ? 0 : 471, .summary = "How LIN data compares"},
            Qualifiers, [](int bus) { return R::lin().qualifier[Bus_At(bus)]; },
            [](int bus, DataQualifier qualifier) {
                R::lin().qualifier[Bus_At(bus)] = qualifier;
                return R::apply(bus);
            }),
        IntegerCommand(
            {.path = at("B<1-1>:LIN:DATa:SIZe"), .id = R::Search ? 0 : 472, .summary = "LIN bytes compared"}, AnyNumber,
            [](int bus) { return R::lin().dataSize[Bus_At(bus)]; },
            [](int bus, int size) {
                if (size < 1) return ScpiError::Parameter;
                // The same rule as for CAN: the size itself is stored, at least 1 and at most 8,
                // and a larger one is cut without an error.
                R::lin().dataSize[Bus_At(bus)] = static_cast<std::uint8_t>(std::min(size, MostFrameBytes));
                return R::apply(bus);
            }),
        // A second LIN data value, which no condition compares: taken and answered with nothing.
        {.path = at("B<1-1>:LIN:DATa:HIVALue"),
         .id = R::Search ? 0 : 470,
         .summary = "Accepted and ignored",
         .takes = {TextParam},
         .set = DoNothing,
         .query = DoNothing},
        PatternCommand<R>(
            {.path = at("B<1-1>:LIN:DATa:VALue"), .id = R::Search ? 0 : 473, .summary = "LIN data pattern"},
            BusPatternKind::LinData),
        ChoiceCommand(
            {.path = at("B<1-1>:LIN:ERRTYPE"),
             .id = R::Search ? 0 : 474,
             .summary = "LIN error: sync, parity, checksum"},
            {{"SYNC", 0}, {"PARIty", 1}, {"CHecksum", 2}}, [](int bus) { return R::lin().errorType[Bus_At(bus)]; },
            SourceChoice<R, std::uint8_t>([](int bus) -> std::uint8_t& { return R::lin().errorType[Bus_At(bus)]; })),
        PatternCommand<R>(
            {.path = at("B<1-1>:LIN:IDentifier:VALue"), .id = R::Search ? 0 : 475, .summary = "LIN identifier pattern"},
            BusPatternKind::LinIdentifier,
            [](int bus) {
                // A LIN identifier has 6 bits, and 8 with its two parity bits. The width comes
                // from the decoder's setting, which the trigger and the search share, as it stands
                // when the pattern is sent. BUS:LIN:IDFORmat should therefore be sent before the
                // identifier, because changing it does not bring back mask bits cleared here.
                R::lin().identifier.mask[Bus_At(bus)][0] &=
                    BusLinParams.idWithParity[Bus_At(bus)] ? LinProtectedIdMask : LinIdMask;
            }),
        // The parallel bus's lines are the logic probe's.
        PatternCommand<R>(
            {.path = at("B<1-1>:PARallel:VALue"),
             .id = R::Search ? 363 : 362,
             .summary = "Parallel bus pattern, one character a bit of the bus's width",
             .guard =
                 [](const RemoteInterface&) { return HwPresence.laModule ? ScpiError::None : ScpiError::Hardware; }},
            BusPatternKind::Parallel),
    };
}

// The logic families that a bus threshold may be named by.
const ScpiChoices ThresholdFamilies{{"ECL", 0}, {"TTL", 1}};
// Indexed by the codes of ThresholdFamilies: ECL, 0, is -1.3 V and TTL, 1, is 1.4 V. The two lists
// must keep the same order.
constexpr std::array<double, 2> ThresholdFamilyVolts{-1.3, 1.4};

// Serves as both the set and the query of the search's threshold command, so reading the threshold
// there is refused as well. The value itself is read and set through TRIGger:BUS:THReshold.
void RefuseThreshold(RemoteInterface& remote) { Scpi_SetError(remote, ScpiError::SettingsConflict); }

// What only the trigger has, and the search's answers in its place.
ScpiCommands SourceCommands() {
    return {
        ChoiceCommand(
            {.path = "TRIGger:BUS:SOUrce", .id = 236, .summary = "The bus that the trigger watches"},
            {{"B1", 0}, {"B2", 1}}, [] { return BusTriggerSettings.sourceBus; },
            [](int) { return ScpiError::SettingsConflict; }),
        [] {
            ScpiCommandDef type =
                RawQueryCommand({.path = "TRIGger:BUS:TYPe", .id = 237, .summary = "The protocol of the trigger's bus"},
                                [] { return std::optional<std::string>(TypeName(BusTriggerSettings.sourceBus)); });
            // The helper makes a row for a query. The parameter and the set are added so that a
            // client that tries to set the type gets a parameter error; the protocol is changed
            // with BUS:TYPe.
            type.takes = {TextParam};
            type.set = [](RemoteInterface& remote) { Scpi_SetError(remote, ScpiError::Parameter); };
            return type;
        }(),
        [] {
            ScpiCommandDef level = RealCommand(
                {.path = "TRIGger:BUS:THReshold:CH<1-4>", .id = 254, .summary = "Bus-trigger threshold, V, ECL or TTL"},
                AnyNumber, [](int channel) { return Trig_GetLevelValue(TriggerSourceOf(channel)); }, SetThreshold);
            // Widens the plain number of RealCommand to a number or a family name. The set has to
            // be replaced with it, because the helper's own setter is given a number of volts. The
            // query stays the helper's, so a threshold set as TTL is read back in volts.
            level.takes = {RealOrChoiceParam(ThresholdFamilies)};
            level.set = [](RemoteInterface& remote) {
                // Both forms become volts before SetThreshold, so a family is scaled and limited
                // like a number: TTL at 0.5 V per division becomes 1.4 V and then 70 counts.
                const double volts = Scpi_IsChoiceParam(remote)
                                         ? ClampedAt(ThresholdFamilyVolts, Scpi_GetChoiceParam(remote))
                                         : Scpi_GetRealParam(remote);
                ScpiCmd_Finish(remote, SetThreshold(ScpiCmd_Index(remote), volts));
            };
            return level;
        }(),
        {.path = "SEARCH:TRIGger:BUS:SOUrce",
         .id = 364,
         .summary = "Takes B1 or B2 and keeps the search's bus",
         .takes = {ChoiceParam({{"B1", 0}, {"B2", 1}})},
         .set = [](RemoteInterface&) {}},
        RawQueryCommand({.path = "SEARCH:TRIGger:BUS:TYPe", .id = 365, .summary = "The protocol of the searched bus"},
                        [] { return std::optional<std::string>(TypeName(BusSearchSettings.sourceBus)); }),
        {.path = "SEARCH:TRIGger:BUS:THReshold:CH<1-4>",
         .id = 382,
         .summary = "Refused: the search uses the trigger's thresholds",
         .takes = {RealOrChoiceParam(ThresholdFamilies)},
         .set = RefuseThreshold,
         .query = RefuseThreshold},
    };
}

}  // namespace

// The only function here that other files can call. It gathers the whole table: the set-up rows,
// the decoder's address mode, the rows for the trigger's and the search's source, and then the
// condition rows, once for each of the two record sets.
ScpiCommands ScpiCmd_BusCommands() {
    ScpiCommands rows = SetupCommands();
    rows.push_back(DecodeAddressModeCommand());
    for (ScpiCommands more : {SourceCommands(), ConditionCommands<TriggerConditions>("TRIGger:BUS:"),
                              ConditionCommands<SearchConditions>("SEARCH:TRIGger:BUS:")}) {
        // `more` is the loop's own copy of each list, since the elements of a braced list are
        // const and cannot be moved from. Its rows can then be moved into the table without a
        // second copy of their strings and handlers.
        for (ScpiCommandDef& row : more) rows.push_back(std::move(row));
    }
    return rows;
}
