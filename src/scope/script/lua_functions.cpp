// The rows of the plain wrappers, and the functions that wait for the acquisition or read its records.
#include "scope/script/lua_functions.h"

#include <array>
#include <cmath>
#include <lua.hpp>
#include <mutex>
#include <string>

#include "scope/acq/display_record.h"
#include "scope/acq/held_run.h"
#include "scope/core/model.h"
#include "scope/display/display_settings.h"
#include "scope/remote/command_queue.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/vertical/channel_settings.h"

namespace {

constexpr const char* OnOff[] = {"ON", "OFF"};
constexpr const char* Full[] = {"FULL"};
constexpr const char* Couplings[] = {"AC", "DC", "GND"};
constexpr const char* Expansions[] = {"GND", "CENTER"};
constexpr const char* ProbeKinds[] = {"VOLTAGE", "CURRENT"};
constexpr const char* AcquireModes[] = {"SAMPLE", "PDETECT", "HIRES", "AVERAGE"};
constexpr const char* Graticules[] = {"FULL", "GRID", "CROSS", "FRAME"};
constexpr const char* Waveforms[] = {"VECTOR", "DOT"};
constexpr const char* Persistences[] = {"AUTO", "INFINITE", "OFF"};
constexpr double Impedances[] = {50, 75, 1000000};

constexpr double FewestAverages = 2, MostAverages = 256;
constexpr double NarrowestLimit = 2e7, WidestLimit = 2e8;
constexpr double LargestDeskew = 5e-8;
constexpr double SmallestRatio = 0.001, LargestRatio = 1000;

using enum SelectorShape;
using enum ValueShape;

// clang-format off
constexpr LuaFunction Table[] = {
    {.lua = "acquiremode", .message = "dso.acquire.mode()", .path = "ACQuire<n>:MODe", .value = Keyword, .words = AcquireModes},
    {.lua = "acquireaverage", .message = "dso.acquire.average()", .path = "ACQuire<n>:AVERage", .value = Integer,
     .lowest = FewestAverages, .highest = MostAverages},
    {.lua = "acquirefilter", .message = "dso.acquire.filter()", .path = "ACQuire<n>:FILTer", .value = Keyword, .words = OnOff},
    {.lua = "channelbwlimit", .message = "dso.channel.bwlimit()", .path = "CHANnel<n>:BWLimit", .selector = Channel,
     .words = Full, .lowest = NarrowestLimit, .highest = WidestLimit},
    {.lua = "channelcoupling", .message = "dso.channel.coupling()", .path = "CHANnel<n>:COUPling", .selector = Channel,
     .value = Keyword, .words = Couplings},
    {.lua = "channeldeskew", .message = "dso.channel.deskew()", .path = "CHANnel<n>:DESKew", .selector = Channel,
     .lowest = -LargestDeskew, .highest = LargestDeskew},
    {.lua = "channeldisplay", .message = "dso.channel.display()", .path = "CHANnel<n>:DISPlay", .selector = Channel,
     .value = Keyword, .words = OnOff},
    {.lua = "channelexpand", .message = "dso.channel.expand()", .path = "CHANnel<n>:EXPand", .selector = Channel,
     .value = Keyword, .words = Expansions},
    {.lua = "channelimpedance", .message = "dso.channel.impedance()", .path = "CHANnel<n>:IMPedance", .selector = Channel,
     .exact = Impedances},
    {.lua = "channelinvert", .message = "dso.channel.invert()", .path = "CHANnel<n>:INVert", .selector = Channel,
     .value = Keyword, .words = OnOff},
    {.lua = "channelposition", .message = "dso.channel.position()", .path = "CHANnel<n>:POSition", .selector = Channel},
    {.lua = "channelproberatio", .message = "dso.channel.probe.ratio()", .path = "CHANnel<n>:PROBe:RATio",
     .selector = Channel, .lowest = SmallestRatio, .highest = LargestRatio},
    {.lua = "channelprobetype", .message = "dso.channel.probe.type()", .path = "CHANnel<n>:PROBe:TYPe", .selector = Channel,
     .value = Keyword, .words = ProbeKinds},
    {.lua = "channelscale", .message = "dso.channel.scale()", .path = "CHANnel<n>:SCALe", .selector = Channel},
    {.lua = "displayintensitywaveform", .message = "dso.display.intensity.waveform()", .path = "DISPlay:INTensity:WAVEform",
     .lowest = 0, .highest = 100},
    {.lua = "displayintensitygraticule", .message = "dso.display.intensity.graticule()",
     .path = "DISPlay:INTensity:GRATicule", .lowest = 10, .highest = 100},
    {.lua = "displaypersistence", .message = "dso.display.persistence()", .path = "DISPlay:PERSistence",
     .words = Persistences, .lowest = 0.1, .highest = 10},
    {.lua = "displaygraticule", .message = "dso.display.graticule()", .path = "DISPlay:GRATicule", .value = Keyword,
     .words = Graticules},
    {.lua = "displaywaveform", .message = "dso.display.waveform()", .path = "DISPlay:WAVEform", .value = Keyword,
     .words = Waveforms},
    {.lua = "timebasewindowzoomposition", .message = "dso.timebase.windowzoom.position()", .path = "TIMebase:WINDow:POSition"},
    {.lua = "timebaseposition", .message = "dso.timebase.position()", .path = "TIMebase:POSition"},
    {.lua = "timebasewindowzoomscale", .message = "dso.timebase.windowzoom.scale()", .path = "TIMebase:WINDow:SCALe"},
    {.lua = "timebasescale", .message = "dso.timebase.scale()", .path = "TIMebase:SCALe"},
};
// clang-format on

constexpr int LongestWaitTicks = 32768;

bool IsText(lua_State* state, int index, const char* text) {
    return lua_type(state, index) == LUA_TSTRING && std::string_view(lua_tostring(state, index)) == text;
}

// The refusal of a single acquisition in the present state, if any.
const char* SingleRefusal() {
    if (Disp_IsSplitLayout()) return "SPLIT";
    if (Trigger.alternate) return "ALT";
    return nullptr;
}

// Messages are formed apart from the raise, so that nothing with a destructor is alive then. The Lua thread only.
std::array<char, 240> Fault;
void Raise(lua_State*, const std::string& message) { std::snprintf(Fault.data(), Fault.size(), "%s", message.c_str()); }

int Name(lua_State* state) {
    if (!IsText(state, 1, "?")) {
        const bool text = lua_type(state, 1) == LUA_TSTRING;
        Raise(state, text ? LuaDso_NotDefined("dso.name()", "the") : LuaDso_TypeError("dso.name()", "the"));
        return LuaDso_RaiseError(state, Fault.data());
    }
    std::array<char, 100> reply{};
    {
        const std::string words[] = {"*IDN"};
        std::snprintf(reply.data(), reply.size(), "%s", Scpi_ExecInternalPath(words, true).reply.c_str());
    }
    lua_pushstring(state, reply.data());
    return 1;
}

int AcquireSingle(lua_State* state) {
    constexpr const char* Message = "dso.acquire.single()";
    if (lua_type(state, 1) != LUA_TNUMBER)
        return LuaDso_RaiseError(state, "[error]:dso.acquire.single() the parameter type error !");
    const double ticks = std::trunc(lua_tonumber(state, 1));
    if (ticks < 0 || ticks > LongestWaitTicks)
        return LuaDso_RaiseError(state, "[error]:dso.acquire.single() the parameter not define !");
    if (const char* refusal = SingleRefusal()) {
        Raise(state, LuaDso_Refusal(Message, " ", refusal));
        return LuaDso_RaiseError(state, Fault.data());
    }
    lua_pushnumber(state, Acq_AcquireSingleAndWait(0, static_cast<int>(ticks)) ? 1 : 0);
    return 1;
}

int AcquireContinuous(lua_State*) {
    Acq_RequestRunStateWait(RunControl::Continuous, true);
    return 0;
}

// The displayed samples of a channel, as codes.
int AcquireMemory(lua_State* state) {
    constexpr const char* Message = "dso.acquire.memory()";
    if (lua_type(state, 1) != LUA_TSTRING) {
        Raise(state, LuaDso_TypeError(Message, "the"));
        return LuaDso_RaiseError(state, Fault.data());
    }
    const std::string_view name = lua_tostring(state, 1);
    int channel = -1;
    for (int ch = 0; ch < Sys_AnalogChannelCount && ch < MaxChannels; ++ch) {
        if (name == std::array{"CH1", "CH2", "CH3", "CH4"}[static_cast<std::size_t>(ch)]) channel = ch;
    }
    if (channel < 0) {
        Raise(state, LuaDso_NotDefined(Message, std::string(name)));
        return LuaDso_RaiseError(state, Fault.data());
    }
    if (!Channels[static_cast<std::size_t>(channel)].display) {
        std::snprintf(Fault.data(), Fault.size(),
                      channel < 2 ? "Please turn  on CH%d first" : "Please turn on CH%d first", channel + 1);
        return LuaDso_RaiseError(state, Fault.data());
    }
    const DisplayRecord& record = AcqDisplayRecords[static_cast<std::size_t>(channel)];
    const std::span<const Code> samples = record.samples.first(
        std::min<std::size_t>(record.samples.size(), static_cast<std::size_t>(std::max(record.recordLength, 0))));
    double* items = LuaDso_NewArray(state, static_cast<int>(samples.size()));
    for (std::size_t i = 0; i < samples.size(); ++i) items[i] = samples[i];
    return 1;
}

int ChannelModels(lua_State* state) {
    if (!IsText(state, 1, "?")) {
        const bool text = lua_type(state, 1) == LUA_TSTRING;
        Raise(state, text ? LuaDso_NotDefined("dso.channel.models()", "the")
                          : LuaDso_TypeError("dso.channel.models()", "the"));
        return LuaDso_RaiseError(state, Fault.data());
    }
    lua_pushnumber(state, Sys_AnalogChannelCount);
    return 1;
}

constexpr luaL_Reg Own[] = {
    {"name", Name},
    {"acquiresingle", AcquireSingle},
    {"acquirecontinuous", AcquireContinuous},
    {"acquirememory", AcquireMemory},
    {"channelmodels", ChannelModels},
};

}  // namespace

std::span<const LuaFunction> LuaDso_CoreFunctions() { return Table; }
std::span<const luaL_Reg> LuaDso_OwnFunctions() { return Own; }
