// The senders of the generator. Each either runs the built-in generator's apply operation or writes its command line
// to the companion, as AwgBackend says; a sender never validates, the limits are checked before it is called.
#include "scope/awg/awg_backend.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/text.h"
#include "platform/clock.h"
#include "scope/awg/awg_companion_link.h"
#include "scope/awg/awg_driver.h"
#include "scope/awg/awg_model.h"
#include "scope/core/system_settings.h"
#include "scope/dmm/companion_link.h"

namespace {

using namespace std::chrono_literals;

constexpr auto LinePause = 20ms;  // that the companion needs after a line that changes its output

// The match is exact and case-sensitive, so a model read from a reply must already be free of the
// separator after it. The longest entries have nine characters and the shorter ones eight, which
// is why the parser tests both of those places.
constexpr std::array<std::string_view, 10> SupportedModels{"Tolva-B4",  "Tolva-C0", "Tolva-M2X", "Tolva-M2",
                                                           "Tolva-M1X", "Tolva-M1", "Tolva-L2X", "Tolva-L2",
                                                           "Tolva-L1X", "Tolva-L1"};

// The companion port of the USB host, which takes a line without its line feed and adds its own.
AwgCompanionLink PortLink() {
    return {.write =
                [](std::string_view line) {
                    // Only the view is shortened, by the last character alone, so "*RST\r\n"
                    // reaches the port as "*RST\r" and the caller's string is unchanged.
                    if (line.ends_with('\n')) line.remove_suffix(1);
                    Comp_GeneratorSend(line);
                },
            .read = Comp_GeneratorReadReply};
}

// Either function may be empty in an attached link, so each is tested before it is called.
AwgCompanionLink CompanionLink = PortLink();
// While it is set the companion counts as attached without the port being asked.
bool OwnLink = false;  // a link attached in place of the port
// Filled by the identity query and handed out by reference, so other code reads and can change
// this one copy.
AwgCompanionIdentity Identity;

bool BuiltIn() { return AwgBackend == AwgBackendKind::BuiltIn; }

// To the companion whatever the back-end: its greeting and identity come before it can be chosen.
void WriteToCompanion(const std::string& line) {
    if (CompanionLink.write && Awg_IsCompanionAttached()) CompanionLink.write(line);
}

// Only to an attached companion, and only while it is the back-end.
void WriteLine(const std::string& line, bool pause) {
    // The return comes before the pause, so the built-in generator never waits. With the companion
    // selected the pause blocks the caller even when nothing is attached to take the line.
    if (BuiltIn()) return;
    WriteToCompanion(line);
    if (pause) platform::Sleep(LinePause);
}

// The output that a line addresses: 1 or 2.
int Current() { return Awg_CurrentChannel() + 1; }
// The number is kept zero-based in the settings of output 0, whichever output it names. Callers
// that need the settings of that output take the 1 off again.
int SetupOutput() { return Awg_Output(0).setupOutput + 1; }
// Read afresh at each call, so a new value must be stored in the settings before its sender is
// called.
const AwgChannelSettings& Settings() { return Awg_Output(Awg_CurrentChannel()); }

// Carries out one setting on the back-end in use: the apply operation for the built-in generator,
// otherwise the formatted line. The arguments are evaluated before the back-end is looked at, so a
// table index in them must be in range even when no line will be written.
template <class... Args>
void Send(void (*builtIn)(), bool pause, const char* format, Args... args) {
    if (BuiltIn()) return builtIn ? builtIn() : void();
    WriteLine(Format(format, args...), pause);
}

constexpr bool Pause = true, NoPause = false;
// As the apply operation it makes a sender do nothing while the built-in generator is selected.
constexpr void (*LinkOnly)() = nullptr;

void ApplyLevelsTwice() {
    Awg_ApplyLevels();
    Awg_ApplyLevels();
}

void EnablesThenWaveform() {
    Awg_ApplyOutputEnables();
    Awg_ApplyAll();
}

// Indexed by the modulation type, so the order must follow the numbering of the types. A type
// added to the count without a name here would leave a null pointer at the end.
constexpr std::array<const char*, AwgModTypeCount> ModulationNames{"AM", "FM", "FSK", "PM", "SUM"};

const AwgModulationSettings& Mod() { return Settings().modulation; }
const AwgSweepSettings& Sweep() { return Settings().sweep; }
const AwgBurstSettings& Burst() { return Settings().burst; }
// Send takes an operation without arguments, so the channel is bound here. The sweep span, the FM
// deviation and the FSK hop frequency all reach the built-in generator this way.
void WriteCurrentDeviation() { Awg_WriteDeviation(Awg_CurrentChannel()); }
const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

}  // namespace

// The link takes the place of the port until it is detached. It does not select the companion:
// setting lines still go out only while AwgBackend says so.
void Awg_AttachCompanionLink(AwgCompanionLink link) {
    CompanionLink = std::move(link);
    OwnLink = true;
}
void Awg_DetachCompanionLink() {
    CompanionLink = PortLink();
    OwnLink = false;
}
bool Awg_IsCompanionAttached() { return OwnLink || Comp_GeneratorAttached(); }
AwgCompanionIdentity& Awg_CompanionIdentity() { return Identity; }

namespace {

constexpr std::size_t LongestReply = 100;
constexpr std::string_view Family = "Tolva";
constexpr std::size_t ModelLength = 9, SerialLength = 9, VersionLength = 6;

// The cast is needed because isalnum is undefined for a negative char, which a byte above 127 can
// be.
bool IsAlphanumeric(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Up to `count` characters from `at`, as far as the reply goes.
std::string Piece(std::string_view reply, std::size_t at, std::size_t count) {
    // substr throws when its start lies past the end; the clamp turns that case into an empty
    // string.
    return std::string(reply.substr(std::min(at, reply.size()), count));
}

// Cuts the text at `place` (1-based) when the character there fails the test.
void CutAt(std::string& text, std::size_t place, bool (*keeps)(char)) {
    // Everything after the place goes too, and a text shorter than the place is left as it is.
    if (text.size() >= place && !keeps(text[place - 1])) text.resize(place - 1);
}

}  // namespace

// Fills the identity from the reply by looking for markers, in whatever order they stand. A marker
// that is not found leaves its field at the earlier value, except the mode, which is worked out
// anew each time.
void Awg_ParseCompanionIdentity(std::string_view reply, AwgCompanionIdentity& identity) {
    reply = reply.substr(0, LongestReply);
    // An empty reply keeps the stored one, which is then parsed again.
    if (!reply.empty()) identity.reply = reply;
    // A view into the stored reply, so nothing below may assign to that field.
    const std::string_view text = identity.reply;
    if (const auto at = text.find(Family); at != text.npos) identity.model = Piece(text, at, ModelLength);
    // With "Tolva-M2,SN:" the nine characters taken are "Tolva-M2,"; the eighth is kept and the
    // comma at the ninth is cut, which leaves "Tolva-M2". A separator at the eighth place cuts the
    // text to seven, and the second test then finds nothing to do.
    CutAt(identity.model, 8, IsAlphanumeric);
    CutAt(identity.model, 9, IsAlphanumeric);
    if (const auto at = text.find("SN:"); at != text.npos) {
        std::string serial = Piece(text, at + 3, SerialLength);
        // A serial of eight characters brings its separator along: "SN:12345678,V1.2" gives
        // "12345678,", and the comma is dropped. A piece shorter than nine ends with the reply and
        // is kept whole.
        if (serial.size() == SerialLength && !IsAlphanumeric(serial.back())) serial.pop_back();
        identity.serial = serial;
    }
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != 'V') continue;
        // A version is a capital V with a dot two or three places on, as in "V1.04" or "V12.3";
        // any other V is passed over, and the first match ends the search. The size tests keep the
        // look-ahead inside the text.
        const bool dotted =
            (at + 2 < text.size() && text[at + 2] == '.') || (at + 3 < text.size() && text[at + 3] == '.');
        if (!dotted) continue;
        identity.version = Piece(text, at, VersionLength);
        break;
    }
    // Six characters hold "V12.34" in full, while "V1.04," loses its comma here.
    CutAt(identity.version, 6, [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
    identity.mode = -1;
    const auto fixed = text.find("MODE:F"), programmable = text.find("MODE:P");
    // A marker that is missing has the position npos, the largest value, so the one present wins
    // the comparison; with both present the earlier one wins. MODE:F gives 0, MODE:P gives 1, and
    // neither leaves -1.
    if (fixed != text.npos || programmable != text.npos) identity.mode = fixed < programmable ? 0 : 1;
}

bool Awg_IsSupportedCompanionModel(std::string_view model) {
    return std::ranges::find(SupportedModels, model) != SupportedModels.end();
}

void Awg_SendFrequency() { Send(Awg_ApplyAll, Pause, "SOUR%d:FREQ %.6f\r\n", Current(), Settings().frequency); }
void Awg_SendAmplitude() {
    Send(ApplyLevelsTwice, Pause, "SOUR%d:AMP %.3f\r\n", Current(), double{Settings().amplitude});
}
void Awg_SendOffset() { Send(Awg_ApplyLevels, Pause, "SOUR%d:DCO %.2f\r\n", Current(), double{Settings().offset}); }
void Awg_SendDuty() { Send(Awg_ApplyDuty, Pause, "SOUR%d:SQU:DCYC %.2f\r\n", Current(), double{Settings().duty}); }
void Awg_SendSymmetry() {
    Send(Awg_ApplySymmetry, Pause, "SOUR%d:RAMP:SYMM %.2f\r\n", Current(), double{Settings().symmetry});
}
void Awg_SendFunction() {
    // The companion's own waveform names; its arbitrary and built-in shapes come with their points.
    constexpr std::array<const char*, 7> Names{"USER", "SIN", "SQU", "PULS", "RAMP", "DC", "NOIS"};
    const AwgChannelSettings& s = Settings();
    const auto waveform = AwgWaveform{s.waveform};
    // The clamp keeps the index inside the table: a waveform value above 6 takes the last name.
    const int code = std::min<int>(s.waveform, Names.size() - 1);
    Send(Awg_ApplyAll, Pause, "SOUR%d:FUNC %s\r\n", Current(), Names[code]);
    // The shape's parameter follows the function line and its pause: a square of 25 % on output 1
    // gives "SOUR1:FUNC SQU", then "SOUR1:SQU:DCYC 25.0". WriteLine drops these lines for the
    // built-in generator, which has already applied everything above.
    if (waveform == AwgWaveform::Square)
        WriteLine(Format("SOUR%d:SQU:DCYC %.1f\r\n", Current(), double{s.duty}), NoPause);
    if (waveform == AwgWaveform::Pulse)
        WriteLine(Format("SOUR%d:PULS:WIDT %.9f\r\n", Current(), s.pulseWidth), NoPause);
    if (waveform == AwgWaveform::Ramp)
        WriteLine(Format("SOUR%d:RAMP:SYMM %.1f\r\n", Current(), double{s.symmetry}), NoPause);
}
// Like the load and the phase, this acts on the output whose setup is chosen, which need not be
// the current channel.
void Awg_SendOutputState() {
    const bool on = Awg_Output(SetupOutput() - 1).on == 1;
    Send(EnablesThenWaveform, NoPause, "OUTP%d %s\r\n", SetupOutput(), on ? "ON" : "OFF");
}
void Awg_SendLoad() {
    // The built-in generator gets no load command of its own; its levels are applied again
    // instead.
    if (BuiltIn()) return Awg_ApplyLevels();
    const bool fifty = Awg_IsFiftyOhms(SetupOutput() - 1);
    WriteLine(Format("OUTP%d:LOAD %s\r\n", SetupOutput(), fifty ? "DEF" : "INF"), NoPause);
}
void Awg_SendPhase() {
    Send(Awg_ApplyPhase, NoPause, "SOURce%d:PHASe %.1f\r\n", SetupOutput(),
         double{Awg_Output(SetupOutput() - 1).phase});
}
void Awg_SendPhaseSync() { Send(Awg_ApplyPhaseSync, NoPause, "SOURce%d:PHASe:SYNChronize\r\n", SetupOutput()); }

void Awg_SendModulation() {
    if (BuiltIn()) return Awg_ApplyModulation();
    // Off names the type that was on, whatever the type field holds now.
    const AwgModulationSettings& m = Settings().modulation;
    // If FM was the last type on and the field has since moved to AM, switching off sends
    // "FM:STATe OFF".
    const auto type =
        static_cast<std::size_t>(m.on ? m.type : static_cast<std::uint8_t>(Awg_LastModType(Current() - 1)));
    // A last type outside the table, a negative one included since the casts make it large, has no
    // name to send, so no line is written.
    if (type >= AwgModTypeCount) return;
    WriteLine(Format("SOURce%d:%s:STATe %s\r\n", Current(), ModulationNames[type], m.on ? "ON" : "OFF"), Pause);
}

void Awg_SendAmDepth() {
    Send(Awg_ApplyAmDepth, NoPause, "SOURce%d:AM:DEPTh %.1f\r\n", Current(), double{Settings().modulation.amDepth});
}

void Awg_SendCouplingMode() {
    constexpr std::array<const char*, 3> Modes{"Off", "Offset", "Ratio"};
    const int mode = std::min<int>(AwgSettingsBlock.coupling.frequencyCoupling, Modes.size() - 1);
    Send(Awg_ApplyAll, NoPause, "SOURce%d:FREQuency:COUPle:MODE %s\r\n", Current(), Modes[mode]);
}

void Awg_SendAmplitudeCoupling() {
    // The stored flag is inverted: 0 means coupled and is sent as ON.
    const bool on = AwgSettingsBlock.coupling.amplitudeUncoupled == 0;
    Send(LinkOnly, NoPause, "SOURce%d:AMPlitude:COUPle:STATe %s\r\n", Current(), on ? "ON" : "OFF");
}

void Awg_SendTracking() {
    constexpr std::array<const char*, 3> States{"OFF", "ON", "INV"};
    const int state = std::min<int>(AwgSettingsBlock.coupling.tracking, States.size() - 1);
    Send(LinkOnly, NoPause, "SOURce%d:TRACk %s\r\n", Current(), States[state]);
}

void Awg_ResetBackend() {
    if (!BuiltIn()) return WriteLine("*RST\r\n", NoPause);
    Awg_ApplyReset();
}

namespace {

constexpr int IdentityAttempts = 3;
constexpr std::chrono::milliseconds IdentityReplyPause = 100ms, IdentityRetryPause = 1s;

}  // namespace

void Awg_SendRemoteMode() { WriteToCompanion("SYST:REM\r\n"); }

// The question is written once and only the reading is repeated. A companion that stays silent
// costs three seconds of sleep besides the time of the reads, all of it blocking the caller.
void Awg_QueryCompanionIdentity() {
    WriteToCompanion("*idn?\r\n");
    std::string reply;
    for (int attempt = 0; attempt < IdentityAttempts && reply.empty(); ++attempt) {
        if (CompanionLink.read) reply = CompanionLink.read(IdentityReplyPause);
        if (reply.empty()) platform::Sleep(IdentityRetryPause);
    }
    // Also called with an empty reply, so a failed query keeps the identity of the last one that
    // was answered.
    Awg_ParseCompanionIdentity(reply, Identity);
}

void Awg_SendUsbPower() {
    const bool power = SystemSettings.usbPortMode == UsbPortMode::UsbPower;
    WriteToCompanion(power ? "usbpower on\r\n" : "usbpower off\r\n");
}

// The output is zero-based here and numbered from 1 in the line. It goes straight to WriteLine, so
// nothing happens on the built-in generator.
void Awg_SendOutputAmplitude(int output) {
    WriteLine(Format("SOUR%d:AMP %.3f\r\n", output + 1, double{Awg_Output(output).amplitude}), Pause);
}
void Awg_SendOutputOffset(int output) {
    WriteLine(Format("SOUR%d:DCO %.2f\r\n", output + 1, double{Awg_Output(output).offset}), Pause);
}
// The built-in generator takes the pulse width through the same operation as the duty.
void Awg_SendPulseWidth() { Send(Awg_ApplyDuty, Pause, "SOUR%d:PULS:WIDT %.9f\r\n", Current(), Settings().pulseWidth); }
// The arbitrary waveform has a frequency of its own, apart from the one that Awg_SendFrequency
// sends; the amplitude and offset are shared.
void Awg_SendArbApply() {
    const AwgChannelSettings& s = Settings();
    Send(Awg_ApplyAll, Pause, "SOURce%d:APPLy:USER %.6f,%.3f,%.3f\r\n", Current(), s.arbFrequency, double{s.amplitude},
         double{s.offset});
}
void Awg_SendOutput1State() { WriteLine(Format("OUTP1 %s\r\n", OnOff(Awg_Output(0).on == 1)), NoPause); }
void Awg_SendOutput2State() { WriteLine(Format("OUTP2 %s\r\n", OnOff(Awg_Output(1).on == 1)), NoPause); }
void Awg_SendCouplingOffset() {
    Send(Awg_ApplyAll, NoPause, "SOURce%d:FREQuency:COUPle:OFFSet %.6f\r\n", Current(),
         AwgSettingsBlock.coupling.frequencyOffset);
}
void Awg_SendCouplingRatio() {
    Send(Awg_ApplyAll, NoPause, "SOURce%d:FREQuency:COUPle:RATio %.3f\r\n", Current(),
         AwgSettingsBlock.coupling.frequencyRatio);
}

void Awg_SendBurstState() { Send(LinkOnly, NoPause, "SOURce%d:BURS:STAT %s\r\n", Current(), OnOff(Burst().on == 1)); }
void Awg_SendBurstMode() {
    Send(LinkOnly, NoPause, "SOURce%d:BURS:MODE %s\r\n", Current(), Burst().gated == 0 ? "TRIGgered" : "GATed");
}
void Awg_SendBurstCycles() {
    // The infinite flag takes precedence over the count, which stays stored and is sent again once
    // the flag is cleared and this sender called.
    if (Burst().infinite == 1) return Send(LinkOnly, NoPause, "SOURce%d:BURS:NCYCles INFinity\r\n", Current());
    Send(LinkOnly, NoPause, "SOURce%d:BURS:NCYCles %.0f\r\n", Current(), Burst().cycles);
}
void Awg_SendBurstPeriod() {
    Send(LinkOnly, NoPause, "SOURce%d:BURS:INTernal:PERiod %.3f\r\n", Current(), Burst().period);
}
void Awg_SendBurstPhase() { Send(LinkOnly, NoPause, "SOURce%d:BURS:PHASe %.1f\r\n", Current(), double{Burst().phase}); }
// The source goes first, with a pause so that the companion has taken it before the trigger line
// arrives. Trigger values of 2 and above are sent as external.
void Awg_SendBurstTrigger() {
    constexpr std::array<const char*, 3> Sources{"MANual", "IMMediate", "EXTernal"};
    Send(LinkOnly, Pause, "SOURce%d:BURS:TRIG:SOUR %s\r\n", Current(), Sources[std::min<int>(Burst().trigger, 2)]);
    Send(LinkOnly, NoPause, "SOURce%d:BURS:TRIG:MANual\r\n", Current());
}
void Awg_SendBurstDelay() { Send(LinkOnly, NoPause, "SOURce%d:BURS:TRIGger:DELay %.9f\r\n", Current(), Burst().delay); }
void Awg_SendGatePolarity() {
    Send(LinkOnly, NoPause, "SOURce%d:BURS:GATE:POLarity %s\r\n", Current(),
         Burst().gatePositive == 1 ? "NORM" : "INV");
}

// On the built-in generator the sweep has no operation of its own: it is applied through the
// modulation, as are its start, stop, centre, spacing and time.
void Awg_SendSweepState() {
    Send(Awg_ApplyModulation, NoPause, "SOURce%d:SWEep:STATe %s\r\n", Current(), OnOff(Sweep().on == 1));
}
void Awg_SendSweepStart() {
    Send(Awg_ApplyModulation, NoPause, "SOURce%d:FREQuency:STARt %.6f\r\n", Current(), Sweep().start);
}
void Awg_SendSweepStop() {
    Send(Awg_ApplyModulation, NoPause, "SOURce%d:FREQuency:STOP %.6f\r\n", Current(), Sweep().stop);
}
void Awg_SendSweepCentre() {
    Send(Awg_ApplyModulation, NoPause, "SOURce%d:FREQuency:CENTer %.6f\r\n", Current(), Sweep().centre);
}
void Awg_SendSweepSpan() {
    Send(WriteCurrentDeviation, NoPause, "SOURce%d:FREQuency:SPAN %.6f\r\n", Current(), Sweep().span);
}
void Awg_SendSweepSpacing() {
    Send(Awg_ApplyModulation, NoPause, "SOURce%d:SWEep:SPACing %s\r\n", Current(),
         Sweep().logarithmic == 0 ? "LINear" : "LOGarithmic");
}
void Awg_SendSweepTime() {
    Send(Awg_ApplyModulation, NoPause, "SOURce%d:SWEep:TIME %.3f\r\n", Current(), Sweep().time);
}
void Awg_SendMarkerFrequency() {
    Send(LinkOnly, NoPause, "SOURce%d:MARKer:FREQuency %.6f\r\n", Current(), Sweep().markerFrequency);
}
void Awg_SendMarkerState() {
    Send(LinkOnly, NoPause, "SOURce%d:MARKer %s\r\n", Current(), OnOff(Sweep().markerOn == 1));
}

void Awg_SendAmFrequency() {
    Send(Awg_ApplyModulation, NoPause, "SOURce%d:AM:INTernal:FREQuency %.3f\r\n", Current(), Mod().amFrequency);
}
void Awg_SendFmFrequency() {
    Send(Awg_ApplyModulation, NoPause, "SOURce%d:FM:INTernal:FREQuency %.6f\r\n", Current(), Mod().fmFrequency);
}
void Awg_SendFmDeviation() {
    Send(WriteCurrentDeviation, NoPause, "SOURce%d:FM:DEViation %.6f\r\n", Current(), Mod().fmDeviation);
}
void Awg_SendFskHop() {
    Send(WriteCurrentDeviation, NoPause, "SOURce%d:FSKey:FREQuency %.3f\r\n", Current(), Mod().fskHopFrequency);
}
void Awg_SendFskRate() {
    Send(Awg_ApplyModulation, NoPause, "SOURce%d:FSKey:INTernal:RATE %.3f\r\n", Current(), Mod().fskRate);
}
void Awg_SendPmFrequency() {
    Send(LinkOnly, NoPause, "SOURce%d:PM:INTernal:FREQuency %.3f\r\n", Current(), Mod().pmFrequency);
}
void Awg_SendPmDeviation() {
    Send(LinkOnly, NoPause, "SOURce%d:PM:DEViation %.1f\r\n", Current(), double{Mod().pmDeviation});
}
void Awg_SendSumFrequency() {
    Send(LinkOnly, NoPause, "SOURce%d:SUM:INTernal:FREQuency %.3f\r\n", Current(), Mod().sumFrequency);
}
void Awg_SendSumAmplitude() {
    Send(LinkOnly, NoPause, "SOURce%d:SUM:AMPL %.1f\r\n", Current(), double{Mod().sumAmplitude});
}

// There is one saved copy, so a second save replaces the first and nested uses would not unwind.
// Restoring does not use the copy up, and only the selection changes: nothing is sent or applied
// to either generator.
void Awg_SaveRestoreBackend(AwgBackendCopy mode) {
    static AwgBackendKind saved = AwgBackendKind::BuiltIn;
    if (mode == AwgBackendCopy::Save) {
        saved = AwgBackend;
    } else {
        AwgBackend = saved;
    }
}
