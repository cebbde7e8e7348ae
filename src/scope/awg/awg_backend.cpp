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

namespace {

using namespace std::chrono_literals;

constexpr auto LinePause = 20ms;  // that the companion needs after a line that changes its output

constexpr std::array<std::string_view, 10> SupportedModels{"Tolva-B4",  "Tolva-C0", "Tolva-M2X", "Tolva-M2",
                                                           "Tolva-M1X", "Tolva-M1", "Tolva-L2X", "Tolva-L2",
                                                           "Tolva-L1X", "Tolva-L1"};

AwgCompanionLink CompanionLink;

bool BuiltIn() { return AwgBackend == AwgBackendKind::BuiltIn; }

// Only to an attached companion, and only while it is the back-end.
void WriteLine(const std::string& line, bool pause) {
    if (BuiltIn() || !CompanionLink.write) return;
    CompanionLink.write(line);
    if (pause) platform::Sleep(LinePause);
}

// The output that a line addresses: 1 or 2.
int Current() { return Awg_CurrentChannel() + 1; }
int SetupOutput() { return Awg_Output(0).setupOutput + 1; }
const AwgChannelSettings& Settings() { return Awg_Output(Awg_CurrentChannel()); }

template <class... Args>
void Send(void (*builtIn)(), bool pause, const char* format, Args... args) {
    if (BuiltIn()) return builtIn ? builtIn() : void();
    WriteLine(Format(format, args...), pause);
}

constexpr bool Pause = true, NoPause = false;
constexpr void (*LinkOnly)() = nullptr;

void ApplyLevelsTwice() {
    Awg_ApplyLevels();
    Awg_ApplyLevels();
}

void EnablesThenWaveform() {
    Awg_WriteOutputEnables();
    Awg_ApplyWaveform();
}

constexpr std::array<const char*, AwgModTypeCount> ModulationNames{"AM", "FM", "FSK", "PM", "SUM"};

}  // namespace

void Awg_AttachCompanionLink(AwgCompanionLink link) { CompanionLink = std::move(link); }
void Awg_DetachCompanionLink() { CompanionLink = {}; }
bool Awg_IsCompanionAttached() { return static_cast<bool>(CompanionLink.write); }

namespace {

constexpr std::size_t LongestReply = 100;
constexpr std::string_view Family = "Tolva";
constexpr std::size_t ModelLength = 9, SerialLength = 9, VersionLength = 6;

bool IsAlphanumeric(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Up to `count` characters from `at`, as far as the reply goes.
std::string Piece(std::string_view reply, std::size_t at, std::size_t count) {
    return std::string(reply.substr(std::min(at, reply.size()), count));
}

// Cuts the text at `place` (1-based) when the character there fails the test.
void CutAt(std::string& text, std::size_t place, bool (*keeps)(char)) {
    if (text.size() >= place && !keeps(text[place - 1])) text.resize(place - 1);
}

}  // namespace

void Awg_ParseCompanionIdentity(std::string_view reply, AwgCompanionIdentity& identity) {
    reply = reply.substr(0, LongestReply);
    if (!reply.empty()) identity.reply = reply;
    const std::string_view text = identity.reply;
    if (const auto at = text.find(Family); at != text.npos) identity.model = Piece(text, at, ModelLength);
    CutAt(identity.model, 8, IsAlphanumeric);
    CutAt(identity.model, 9, IsAlphanumeric);
    if (const auto at = text.find("SN:"); at != text.npos) {
        std::string serial = Piece(text, at + 3, SerialLength);
        if (serial.size() == SerialLength && !IsAlphanumeric(serial.back())) serial.pop_back();
        identity.serial = serial;
    }
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != 'V') continue;
        const bool dotted =
            (at + 2 < text.size() && text[at + 2] == '.') || (at + 3 < text.size() && text[at + 3] == '.');
        if (!dotted) continue;
        identity.version = Piece(text, at, VersionLength);
        break;
    }
    CutAt(identity.version, 6, [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
    identity.mode = -1;
    const auto fixed = text.find("MODE:F"), programmable = text.find("MODE:P");
    if (fixed != text.npos || programmable != text.npos) identity.mode = fixed < programmable ? 0 : 1;
}

bool Awg_IsSupportedCompanionModel(std::string_view model) {
    return std::ranges::find(SupportedModels, model) != SupportedModels.end();
}

void Awg_SendFrequency() { Send(Awg_ApplyWaveform, Pause, "SOUR%d:FREQ %.6f\r\n", Current(), Settings().frequency); }
void Awg_SendAmplitude() {
    Send(ApplyLevelsTwice, Pause, "SOUR%d:AMP %.3f\r\n", Current(), double{Settings().amplitude});
}
void Awg_SendOffset() { Send(Awg_ApplyLevels, Pause, "SOUR%d:DCO %.2f\r\n", Current(), double{Settings().offset}); }
void Awg_SendDuty() { Send(Awg_ApplyPulse, Pause, "SOUR%d:SQU:DCYC %.2f\r\n", Current(), double{Settings().duty}); }
void Awg_SendSymmetry() {
    Send(Awg_ApplySymmetry, Pause, "SOUR%d:RAMP:SYMM %.2f\r\n", Current(), double{Settings().symmetry});
}
void Awg_SendWaveform() {
    // The companion's own waveform names; its arbitrary and built-in shapes come with their points.
    constexpr std::array<const char*, 7> Names{"USER", "SIN", "SQU", "PULS", "RAMP", "DC", "NOIS"};
    const int code = std::min<int>(Settings().waveform, Names.size() - 1);
    Send(Awg_ApplyWaveform, Pause, "SOUR%d:FUNC %s\r\n", Current(), Names[code]);
}
void Awg_SendOutputState() {
    const bool on = Awg_Output(SetupOutput() - 1).on == 1;
    Send(EnablesThenWaveform, NoPause, "OUTP%d %s\r\n", SetupOutput(), on ? "ON" : "OFF");
}
void Awg_SendLoad() {
    if (BuiltIn()) return Awg_ApplyLevels();
    const bool fifty = Awg_IsFiftyOhms(SetupOutput() - 1);
    WriteLine(Format("OUTP%d:LOAD %s\r\n", SetupOutput(), fifty ? "DEF" : "INF"), NoPause);
}
void Awg_SendPhase() {
    Send(Awg_ApplyPhases, NoPause, "SOURce%d:PHASe %.1f\r\n", SetupOutput(),
         double{Awg_Output(SetupOutput() - 1).phase});
}
void Awg_SendPhaseSync() { Send(Awg_ApplyPhaseSync, NoPause, "SOURce%d:PHASe:SYNChronize\r\n", SetupOutput()); }

void Awg_SendModulation() {
    if (BuiltIn()) return Awg_ApplyModulation();
    const AwgModulationSettings& m = Settings().modulation;
    const int type = std::min<int>(m.type, AwgModTypeCount - 1);
    WriteLine(Format("SOURce%d:%s:STATe %s\r\n", Current(), ModulationNames[type], m.on ? "ON" : "OFF"), Pause);
    const AwgSweepSettings& sweep = Settings().sweep;
    WriteLine(Format("SOURce%d:SWEep:STATe %s\r\n", Current(), sweep.on ? "ON" : "OFF"), NoPause);
}

void Awg_SendAmDepth() {
    Send(Awg_ApplyAmDepth, NoPause, "SOURce%d:AM:DEPTh %.1f\r\n", Current(), double{Settings().modulation.amDepth});
}

void Awg_SendCouplingMode() {
    constexpr std::array<const char*, 3> Modes{"Off", "Offset", "Ratio"};
    const int mode = std::min<int>(AwgSettingsBlock.coupling.frequencyCoupling, Modes.size() - 1);
    Send(Awg_ApplyWaveform, NoPause, "SOURce%d:FREQuency:COUPle:MODE %s\r\n", Current(), Modes[mode]);
}

void Awg_SendAmplitudeCoupling() {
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
    Awg_RestoreSettings(true);
    Awg_ProgramAll();
}
