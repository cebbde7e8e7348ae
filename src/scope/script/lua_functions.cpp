// The rows of the plain wrappers, and the functions that wait for the acquisition or read its records.
#include "scope/script/lua_functions.h"

#include <array>
#include <cmath>
#include <lua.hpp>
#include <mutex>
#include <optional>
#include <string>

#include "platform/board/panel.h"
#include "platform/clock.h"
#include "scope/acq/display_record.h"
#include "scope/acq/held_run.h"
#include "scope/acq/raisers.h"
#include "scope/acq/requests.h"
#include "scope/core/model.h"
#include "scope/display/display_settings.h"
#include "scope/display/layout.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/horizontal/sampling_plan.h"
#include "scope/math/math_settings.h"
#include "scope/measure/measure.h"
#include "scope/remote/command_queue.h"
#include "scope/script/lua_acquisition.h"
#include "scope/script/lua_module.h"
#include "scope/script/lua_screen.h"
#include "scope/script/lua_thread.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/reference/ref_script.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/vertical/channel_settings.h"

namespace {

// The word lists of the rows below. A row holds a span over its list, not a copy, so these arrays
// must live as long as the table. A changed or added word changes what scripts may pass, since
// words are matched letter for letter.
constexpr const char* OnOff[] = {"ON", "OFF"};
constexpr const char* Full[] = {"FULL"};
constexpr const char* Couplings[] = {"AC", "DC", "GND"};
constexpr const char* Expansions[] = {"GND", "CENTER"};
constexpr const char* ProbeKinds[] = {"VOLTAGE", "CURRENT"};
constexpr const char* AcquireModes[] = {"SAMPLE", "PDETECT", "HIRES", "AVERAGE"};
constexpr const char* Graticules[] = {"FULL", "GRID", "CROSS", "FRAME"};
constexpr const char* Waveforms[] = {"VECTOR", "DOT"};
constexpr const char* Persistences[] = {"AUTO", "INFINITE", "OFF"};
constexpr const char* MathTypes[] = {"DUAL", "FFT", "ADV"};
constexpr const char* Operators[] = {"PLUS", "MINUS", "MUL", "DIV"};
// The three source lists differ in reach: the FFT and advanced sources take references and FUNC,
// the dual sources take references but not FUNC, and the advanced edit sources take channels
// alone. Their rows also set channelWords, which ties CH3 and CH4 to the four-channel models.
constexpr const char* FftSources[] = {"CH1", "CH2", "CH3", "CH4", "REF1", "REF2", "REF3", "REF4", "FUNC"};
constexpr const char* DualSources[] = {"CH1", "CH2", "CH3", "CH4", "REF1", "REF2", "REF3", "REF4"};
constexpr const char* ChannelSources[] = {"CH1", "CH2", "CH3", "CH4"};
constexpr const char* Magnitudes[] = {"LINEAR", "DB"};
constexpr const char* Windows[] = {"RECTANGULAR", "HAMMING", "HANNING", "BLACKMAN"};
constexpr const char* AdvancedOperators[] = {"DIFF", "INTG", "SQRT"};
constexpr const char* HardcopyModes[] = {"PRINT", "SAVE"};
constexpr const char* ImageFormats[] = {"PNG", "BMP"};
constexpr const char* Assignments[] = {"IMAGE", "WAVEFORM", "SETUP", "ALL"};
constexpr const char* TimebaseModes[] = {"MAIN", "WINDOW", "SPLIT", "XY"};
// A list of exact values, not a range: 60 is refused although it lies between 50 and 75.
constexpr double Impedances[] = {50, 75, 1000000};

// Both ends of each range below are themselves accepted values. They must be kept in step with
// what the command behind the row takes.
constexpr double FewestAverages = 2, MostAverages = 256;
// These limits bound the numeric form of channelbwlimit; the same row also accepts the word FULL,
// which no number in the range stands for.
constexpr double NarrowestLimit = 2e7, WidestLimit = 2e8;
// One magnitude serves both ends, as the row negates it for the lowest value: -5e-8 to 5e-8.
constexpr double LargestDeskew = 5e-8;
constexpr double SmallestRatio = 0.001, LargestRatio = 1000;

using enum SelectorShape;
using enum ValueShape;

// The sinc interpolation is the only one of the zoom, XY and split views and of alternate triggering.
const char* InterpolationRefusal() {
    // The order decides which state the script is told of when several hold: in the split layout
    // with alternate triggering on, the answer is SPLIT. A null result means that the
    // interpolation may be changed.
    if (Disp_IsSplitLayout()) return "SPLIT";
    if (DisplayModeState == DisplayMode::Zoom) return "ZOOM";
    if (DisplayModeState == DisplayMode::Xy) return "XY";
    if (Trigger.alternate) return "ALT";
    return nullptr;
}

// A position set from a script moves the trace without the pop-up of a knob turn.
void HidePositionPopup() { DialogOpenFlag = true; }

// The application's screen is laid out anew for the new view; the UI thread takes the request in its turn.
void RebuildAppScreen() {
    // A fixed pause of 50 microseconds, not a wait for the result: nothing here checks that the
    // screen has been laid out when the function returns.
    constexpr auto Settle = std::chrono::microseconds(50);
    LuaDso_RequestScreenOpen();
    platform::Sleep(Settle);
}

// clang-format off
constexpr LuaFunction Table[] = {
    {.lua = "acquiremode", .message = "dso.acquire.mode()", .path = "ACQuire<n>:MODe", .value = Keyword, .words = AcquireModes},
    {.lua = "acquireaverage", .message = "dso.acquire.average()", .path = "ACQuire<n>:AVERage", .value = Integer,
     .lowest = FewestAverages, .highest = MostAverages},
    {.lua = "acquirefilter", .message = "dso.acquire.filter()", .path = "ACQuire<n>:FILTer", .value = Keyword, .words = OnOff},
    {.lua = "channelbwlimit", .message = "dso.channel.bwlimit()", .path = "CHANnel<n>:BWLimit", .selector = Channel,
     .words = Full, .lowest = NarrowestLimit, .highest = WidestLimit, .otherTextNotDefined = true},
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
    {.lua = "channelposition", .message = "dso.channel.position()", .path = "CHANnel<n>:POSition", .selector = Channel,
     .before = HidePositionPopup},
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
    {.lua = "timebasemode", .message = "dso.timebase.mode()", .path = "TIMebase:MODe", .value = Keyword,
     .words = TimebaseModes, .afterSet = RebuildAppScreen},
    {.lua = "mathfunctiondisplay", .message = "dso.mathfunc.display()", .path = "MATH:DISPlay", .value = Keyword, .words = OnOff},
    {.lua = "mathfunctiontype", .message = "dso.mathfunc.type()", .path = "MATH:TYPe", .value = Keyword, .words = MathTypes},
    {.lua = "mathfunctiondualsource", .message = "dso.mathfunc.dual.source()", .path = "MATH:DUAL:SOURce<n>",
     .selector = Pair, .value = Keyword, .words = DualSources, .channelWords = true},
    {.lua = "mathfunctionoperator", .message = "dso.mathfunc.dual.operator()", .path = "MATH:DUAL:OPERator",
     .value = Keyword, .words = Operators},
    {.lua = "mathfunctiondualposition", .message = "dso.mathfunc.dual.position()", .path = "MATH:DUAL:POSition"},
    {.lua = "mathfunctiondualscale", .message = "dso.mathfunc.dual.scale()", .path = "MATH:DUAL:SCALe"},
    {.lua = "mathfunctionfftsource", .message = "dso.mathfunc.fft.source()", .path = "MATH:FFT:SOURce", .value = Keyword,
     .words = FftSources, .channelWords = true},
    {.lua = "mathfunctionmag", .message = "dso.mathfunc.fft.mag()", .path = "MATH:FFT:MAG", .value = Keyword,
     .words = Magnitudes},
    {.lua = "mathfunctionwindow", .message = "dso.mathfunc.fft.window()", .path = "MATH:FFT:WINDow", .value = Keyword,
     .words = Windows},
    {.lua = "mathfunctionfftposition", .message = "dso.mathfunc.fft.position()", .path = "MATH:FFT:POSition"},
    {.lua = "mathfunctionfftscale", .message = "dso.mathfunc.fft.scale()", .path = "MATH:FFT:SCALe"},
    {.lua = "mathfunctionfftzoomscale", .message = "dso.mathfunc.fft.zoom_scale()", .path = "MATH:FFT:HORizontal:SCALe"},
    {.lua = "mathfunctionfftzoomposition", .message = "dso.mathfunc.fft.zoom_position()",
     .path = "MATH:FFT:HORizontal:POSition"},
    {.lua = "mathfunctionadvancedsource", .message = "dso.mathfunc.advanced.source()", .path = "MATH:ADVanced:SOURce",
     .value = Keyword, .words = FftSources, .channelWords = true},
    {.lua = "mathfunctionadvancedoperator", .message = "dso.mathfunc.advanced.operator()",
     .path = "MATH:ADVanced:OPERator", .value = Keyword, .words = AdvancedOperators},
    {.lua = "mathfunctionadvancedposition", .message = "dso.mathfunc.advanced.position()",
     .path = "MATH:ADVanced:POSition"},
    {.lua = "mathfunctionadvancedscale", .message = "dso.mathfunc.advanced.scale()", .path = "MATH:ADVanced:SCALe"},
    {.lua = "mathfunctionadvancededitsource", .message = "dso.mathfunc.advanced.edit.source()",
     .path = "MATH:ADVanced:EDIT:SOURce<n>", .selector = Pair, .value = Keyword, .words = ChannelSources,
     .channelWords = true},
    {.lua = "mathfunctionadvancededitoperator", .message = "dso.mathfunc.advanced.edit.operator()",
     .path = "MATH:ADVanced:EDIT:OPERator", .value = Keyword, .words = Operators},
    {.lua = "saveimagefileformat", .message = "dso.save.imageformat()", .path = "SAVe:IMAGe:FILEFormat",
     .value = Keyword, .words = ImageFormats},
    {.lua = "saveimageinksaver", .message = "dso.save.imageinksaver()", .path = "SAVe:IMAGe:INKSaver",
     .value = Keyword, .words = OnOff},
    {.lua = "hardcopystart", .message = "dso.hardcopy.start()", .path = "HARDcopy:START", .value = Nil, .queryable = false},
    {.lua = "hardcopymode", .message = "dso.hardcopy.mode()", .path = "HARDcopy:MODe", .value = Keyword,
     .words = HardcopyModes},
    {.lua = "hardcopyprintinksaver", .message = "dso.hardcopy.printinksaver()", .path = "HARDcopy:PRINTINKSaver",
     .value = Keyword, .words = OnOff},
    {.lua = "hardcopysaveinksaver", .message = "dso.hardcopy.saveinksaver()", .path = "HARDcopy:SAVEINKSaver",
     .value = Keyword, .words = OnOff},
    {.lua = "hardcopysaveformat", .message = "dso.hardcopy.saveformat()", .path = "HARDcopy:SAVEFORMat", .value = Keyword,
     .words = ImageFormats},
    {.lua = "hardcopyassign", .message = "dso.hardcopy.assign()", .path = "HARDcopy:ASSIGN", .value = Keyword,
     .words = Assignments},
    {.lua = "channellabelname", .message = "dso.channel.label.name()", .path = "CHANnel<n>:LABel", .selector = Channel,
     .value = Text},
    {.lua = "channellabeldisplay", .message = "dso.channel.label.display()", .path = "CHANnel<n>:LABel:DISPlay",
     .selector = Channel, .value = Keyword, .words = OnOff},
    {.lua = "reflabelname", .message = "dso.ref.label.name()", .path = "REF<n>:LABel", .selector = Reference, .value = Text},
    {.lua = "reflabeldisplay", .message = "dso.ref.label.display()", .path = "REF<n>:LABel:DISPlay",
     .selector = Reference, .value = Keyword, .words = OnOff},
    {.lua = "setlabelename", .message = "dso.set.label.name()", .path = "SETup<n>:LABel", .selector = Setup, .value = Text},
    {.lua = "buzzer", .message = "dso.buzzer()", .path = "BUZZER", .value = Keyword, .words = OnOff},
    {.lua = "timebasewindowzoomposition", .message = "dso.timebase.windowzoom.position()", .path = "TIMebase:WINDow:POSition"},
    {.lua = "timebaseposition", .message = "dso.timebase.position()", .path = "TIMebase:POSition"},
    {.lua = "timebasewindowzoomscale", .message = "dso.timebase.windowzoom.scale()", .path = "TIMebase:WINDow:SCALe"},
    {.lua = "timebasescale", .message = "dso.timebase.scale()", .path = "TIMebase:SCALe"},
};
// clang-format on

constexpr int LongestWaitTicks = 32768;

// The type is tested first for two reasons. lua_tostring gives null for a table or nil, from which
// no string_view may be made, and it would turn a number on the stack into a string in place.
bool IsText(lua_State* state, int index, const char* text) {
    return lua_type(state, index) == LUA_TSTRING && std::string_view(lua_tostring(state, index)) == text;
}

// The refusal of a single acquisition in the present state, if any, the first that holds in this order.
const char* SingleRefusal() {
    // Null means that no state stands in the way. With the split layout on and the acquisition
    // stopped, the script reads SPLIT, as the later tests are not reached.
    if (Disp_IsSplitLayout()) return "SPLIT";
    if (Trigger.alternate) return "ALT";
    if (Hor_IsStopped()) return "STOP";
    if (Trigger.type == TriggerType::Bus) return "Trigger BUS";
    if (Bus_AnyOn()) return "BUS";
    if (SegmentStatSettings.on) return "segmented turn on";
    if (SegmentStatSettings.playing) return "play turn on";
    return nullptr;
}

// Messages are formed apart from the raise, so that nothing with a destructor is alive then. The Lua thread only.
std::array<char, 240> Fault;
// Fills Fault and returns; the error itself is raised by the LuaDso_RaiseError call that must
// follow. The std::string passed in is gone at the end of the caller's statement, so a jump out of
// the function skips no destructor. A message over 239 characters is cut.
void Raise(lua_State*, const std::string& message) { std::snprintf(Fault.data(), Fault.size(), "%s", message.c_str()); }

// Answers the query "?" with the instrument's identification. Any other string is reported as not
// defined, and a value that is no string as a type error.
int Name(lua_State* state) {
    if (!IsText(state, 1, "?")) {
        const bool text = lua_type(state, 1) == LUA_TSTRING;
        Raise(state, text ? LuaDso_NotDefined("dso.name()", "the") : LuaDso_TypeError("dso.name()", "the"));
        return LuaDso_RaiseError(state, Fault.data());
    }
    // A plain array outlives the block below without needing a destructor. An identification
    // longer than 99 characters is cut to fit.
    std::array<char, 100> reply{};
    {
        // The inner block destroys the command's words and reply before lua_pushstring runs,
        // because that call can itself raise a Lua error when memory runs out. The second
        // argument, true, makes this a query.
        const std::string words[] = {"*IDN"};
        std::snprintf(reply.data(), reply.size(), "%s", Scpi_ExecInternalPath(words, true).reply.c_str());
    }
    lua_pushstring(state, reply.data());
    return 1;
}

// Checks the argument's type, then its range, then the instrument's state, and blocks in the wait
// only when all three pass. The script gets 1 or 0 for the outcome of the wait.
int AcquireSingle(lua_State* state) {
    constexpr const char* Message = "dso.acquire.single()";
    // lua_type rather than lua_isnumber, so the string "5" is a type error here and is not
    // converted.
    if (lua_type(state, 1) != LUA_TNUMBER)
        return LuaDso_RaiseError(state, "[error]:dso.acquire.single() the parameter type error !");
    // The fraction is dropped before the range test: 32768.9 becomes 32768 and is accepted, -0.5
    // becomes zero and is accepted, 32769 is refused.
    const double ticks = std::trunc(lua_tonumber(state, 1));
    // Written as a negated "in range" so that NaN, for which both comparisons are false, is
    // refused too. The cast to int further down relies on this, as converting NaN or a number too
    // large for int is undefined.
    if (!(ticks >= 0 && ticks <= LongestWaitTicks))
        return LuaDso_RaiseError(state, "[error]:dso.acquire.single() the parameter not define !");
    if (const char* refusal = SingleRefusal()) {
        Raise(state, LuaDso_Refusal(Message, " ", refusal));
        return LuaDso_RaiseError(state, Fault.data());
    }
    lua_pushnumber(state, LuaDso_WaitSingleRun(static_cast<int>(ticks)) ? 1 : 0);
    return 1;
}

// Far shorter than the 32768 ticks that acquiresingle allows; the argument is truncated and tested
// in the same way.
constexpr int LongestChannelWaitTicks = 100;

// acquirech1single to acquirech4single: the channel is the closure's upvalue.
int AcquireChannelSingle(lua_State* state) {
    // The upvalue counts from 0 and the script's names from 1: upvalue 2 belongs to
    // acquirech3single and gives the message name "dso.acquire.ch3single()".
    const int channel = static_cast<int>(lua_tointeger(state, lua_upvalueindex(1)));
    std::array<char, 40> message{};
    // The name is kept in a plain array because it is still in scope when an error is raised; a
    // std::string here would have its destructor skipped by a jump.
    std::snprintf(message.data(), message.size(), "dso.acquire.ch%dsingle()", channel + 1);
    if (lua_type(state, 1) != LUA_TNUMBER) {
        Raise(state, LuaDso_TypeError(message.data(), "the"));
        return LuaDso_RaiseError(state, Fault.data());
    }
    const double ticks = std::trunc(lua_tonumber(state, 1));
    const char* refusal = nullptr;
    if (!(ticks >= 0 && ticks <= LongestChannelWaitTicks)) {
        Raise(state, LuaDso_NotDefined(message.data(), "the"));
        return LuaDso_RaiseError(state, Fault.data());
    }
    // Each channel takes its own single sequence only where the channels trigger apart.
    constexpr std::array<const char*, MaxChannels> Stopped{"CH1 STOP", "CH2 STOP", "CH3 STOP", "CH4 STOP"};
    // One refusal is reported, the first that applies. The channel's own stop is looked at only
    // when the split layout or alternate triggering is on.
    if (!Disp_IsSplitLayout() && !Trigger.alternate) {
        refusal = "SINGAL";
    } else if (Hor_IsWindowStopped(channel)) {
        refusal = Stopped[static_cast<std::size_t>(channel)];
    } else if (channel >= Sys_AnalogChannelCount) {
        // Reached on a two-channel model for the names that exist on every model: channel 2 gives
        // CH3 and channel 3 gives CH4.
        refusal = channel == 2 ? "CH3" : "CH4";
    }
    if (refusal) {
        Raise(state, LuaDso_Refusal(message.data(), " ", refusal));
        return LuaDso_RaiseError(state, Fault.data());
    }
    // The channel number serves directly as the acquisition slot, whereas acquiresingle waits on
    // slot 0.
    lua_pushnumber(state, LuaDso_WaitChannelSingleRun(static_cast<int>(ticks), channel) ? 1 : 0);
    return 1;
}

// Nil has to be written out: a call with empty parentheses has the type LUA_TNONE, not LUA_TNIL,
// and ends in the type error. Nothing is returned to the script.
int AutoMeasure(lua_State* state) {
    if (lua_type(state, 1) != LUA_TNIL) {
        Raise(state, LuaDso_TypeError("dso.automeasure()", "the"));
        return LuaDso_RaiseError(state, Fault.data());
    }
    // Holds the script until a fresh measurement pass arrives or a stop of the script is
    // requested; in both cases the function then returns without an error.
    LuaDso_WaitMeasurementPass();
    return 0;
}

// Unlike the single acquisitions, this looks at neither its arguments nor the instrument's state,
// and it returns no value.
int AcquireContinuous(lua_State*) {
    LuaDso_RequestContinuousRun();
    return 0;
}

int AcquireInterpolationMode(lua_State* state) {
    constexpr const char* Message = "dso.acquire.intpmode()";
    if (lua_type(state, 1) != LUA_TSTRING) {
        Raise(state, LuaDso_TypeError(Message, "the"));
        return LuaDso_RaiseError(state, Fault.data());
    }
    // A view into the string that Lua owns. It stays valid because the argument remains on the
    // stack until the function returns.
    const std::string_view text = lua_tostring(state, 1);
    if (text == "?") {
        // The query is answered before the refusals, so a script can still ask in the zoom, XY and
        // split views. Any setting other than Sinc reads as ET.
        lua_pushstring(state, Acquire.interpolation == Interpolation::Sinc ? "SIN" : "ET");
        return 1;
    }
    if (text != "SIN" && text != "ET") {
        Raise(state, LuaDso_NotDefined(Message, std::string(text)));
        return LuaDso_RaiseError(state, Fault.data());
    }
    // The refusal covers both words: in the zoom view even a request for SIN is turned down.
    if (const char* refusal = InterpolationRefusal()) {
        Raise(state, LuaDso_Refusal(Message, std::string(text), refusal));
        return LuaDso_RaiseError(state, Fault.data());
    }
    // The setting changes on the UI thread, as the remote command changes it, through the same steps.
    {
        // The header words are given in full, and false marks a set, so the new choice travels as
        // the value token. The block ends the life of the strings and the vector before the
        // function hands back to Lua.
        const std::string words[] = {"ACQUIRE", "INTERPOLATION"};
        const std::vector<ScpiToken> value{{.text = std::string(text)}};
        Scpi_ExecInternalPath(words, false, value);
    }
    // A set pushes nothing, so the single result is whatever is on top of the stack: for a call
    // with one argument, that same text.
    return 1;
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
    // Bounded by the model as well as by the array size, so on a two-channel model CH3 finds no
    // match, leaves -1 and is reported as not defined.
    for (int ch = 0; ch < Sys_AnalogChannelCount && ch < MaxChannels; ++ch) {
        if (name == std::array{"CH1", "CH2", "CH3", "CH4"}[static_cast<std::size_t>(ch)]) channel = ch;
    }
    if (channel < 0) {
        Raise(state, LuaDso_NotDefined(Message, std::string(name)));
        return LuaDso_RaiseError(state, Fault.data());
    }
    // A known channel that is switched off gets a message of its own, formed directly in Fault,
    // and no samples are read.
    if (!Channels[static_cast<std::size_t>(channel)].display) {
        std::snprintf(Fault.data(), Fault.size(),
                      channel < 2 ? "Please turn  on CH%d first" : "Please turn on CH%d first", channel + 1);
        return LuaDso_RaiseError(state, Fault.data());
    }
    const DisplayRecord& record = AcqDisplayRecords[static_cast<std::size_t>(channel)];
    const std::span<const Code> all = Acq_SamplesOf(record);
    // The length is held between zero and the number of samples there are. With 1000 samples, a
    // recordLength of 1200 yields all 1000, 600 yields the first 600, and a negative one yields an
    // empty array.
    const std::span<const Code> samples =
        all.first(std::min<std::size_t>(all.size(), static_cast<std::size_t>(std::max(record.recordLength, 0))));
    // The index is taken before the array is pushed: with one argument on the stack, the array
    // will be at 2. The loop needs this absolute index to address it.
    const int array = lua_gettop(state) + 1;
    LuaDso_NewArray(state, static_cast<int>(samples.size()));
    // Samples count from 0 and the script's elements from 1, so sample 0 is stored as element 1.
    for (std::size_t i = 0; i < samples.size(); ++i)
        LuaDso_SetArrayItem(state, array, static_cast<lua_Integer>(i + 1), samples[i]);
    return 1;
}

// Takes "?" alone. In contrast to dso.name(), a value that is no string is also reported as not
// defined, with "the" in place of the text.
int ChannelModels(lua_State* state) {
    if (!IsText(state, 1, "?")) {
        const bool text = lua_type(state, 1) == LUA_TSTRING;
        Raise(state, LuaDso_NotDefined("dso.channel.models()", text ? lua_tostring(state, 1) : "the"));
        return LuaDso_RaiseError(state, Fault.data());
    }
    lua_pushnumber(state, Sys_AnalogChannelCount);
    return 1;
}

// The script's own run state, which the instrument shows and the remote commands read.
int ScriptExecute(lua_State* state) {
    constexpr const char* Message = "dso.script.execute()";
    if (lua_type(state, 1) != LUA_TSTRING) {
        Raise(state, LuaDso_TypeError(Message, "the"));
        return LuaDso_RaiseError(state, Fault.data());
    }
    // ON and OFF must match in letter case. A wrong word does more than fail: LuaDso_RaiseError
    // also switches the script-execute state off.
    const std::string_view text = lua_tostring(state, 1);
    if (text == "?") {
        lua_pushstring(state, ScriptExecuteFlag ? "ON" : "OFF");
        return 1;
    }
    if (text != "ON" && text != "OFF") {
        Raise(state, LuaDso_NotDefined(Message, std::string(text)));
        return LuaDso_RaiseError(state, Fault.data());
    }
    ScriptExecuteFlag = text == "ON";
    // On a set nothing has been pushed, so a call with one argument gets its own word back.
    return 1;
}

// Carries a Lua value over to the storage code, which knows no Lua state. The string "5" stays a
// string, and a missing argument, nil, a boolean or a table all become the empty alternative.
ScriptArgument ArgumentAt(lua_State* state, int index) {
    switch (lua_type(state, index)) {
    case LUA_TNUMBER: return lua_tonumber(state, index);
    case LUA_TSTRING: return std::string(lua_tostring(state, index));
    default: return std::monostate{};
    }
}

// The reference functions check their arguments in the storage's own code.
template <RefScriptFunction Function>
int RefFunction(lua_State* state) {
    {
        // The outcome and its strings live only within this block, so they are destroyed before
        // the error is raised below.
        const ScriptOutcome outcome = Ref_RunScriptFunction(Function, ArgumentAt(state, 1), ArgumentAt(state, 2));
        // Copied even when there is no error: the empty text clears what an earlier failure left
        // in Fault, and the test after the block depends on that.
        std::snprintf(Fault.data(), Fault.size(), "%s", outcome.error.c_str());
        if (outcome.error.empty() && lua_type(state, 2) == LUA_TSTRING &&
            std::string_view(lua_tostring(state, 2)) == "?")
            lua_pushstring(state, outcome.reply.c_str());
    }
    // An empty Fault means success. The result is then the reply pushed for a "?" in second place,
    // or otherwise the value that was already on top of the stack.
    if (Fault[0] != 0) return LuaDso_RaiseError(state, Fault.data());
    return 1;
}

// There is no closing null row, so the list has to be walked by the length of its span. The
// per-channel single functions are absent because each needs an upvalue, which a plain row cannot
// carry.
constexpr luaL_Reg Own[] = {
    {"scriptexecute", ScriptExecute},
    {"refdisplay", RefFunction<RefScriptFunction::Display>},
    {"reftimebaseposition", RefFunction<RefScriptFunction::TimebasePosition>},
    {"reftimebasescale", RefFunction<RefScriptFunction::TimebaseScale>},
    {"refscale", RefFunction<RefScriptFunction::Scale>},
    {"refoffset", RefFunction<RefScriptFunction::Offset>},
    {"automeasure", AutoMeasure},
    {"name", Name},
    {"acquiresingle", AcquireSingle},
    {"acquirecontinuous", AcquireContinuous},
    {"acquirememory", AcquireMemory},
    {"acquireintpmode", AcquireInterpolationMode},
    {"channelmodels", ChannelModels},
};

}  // namespace

// The acquisition call takes the slot first and the ticks second. Both are int, so the compiler
// would not notice a swap.
bool LuaDso_WaitSingleRun(int timeoutTicks) { return Acq_AcquireSingleAndWait(0, timeoutTicks); }

// The parameters here run in the opposite order to those of the call: ticks first, then the slot,
// counted from 0.
bool LuaDso_WaitChannelSingleRun(int timeoutTicks, int slot) { return Acq_AcquireSingleAndWait(slot, timeoutTicks); }

void LuaDso_RequestContinuousRun() { Acq_RequestRunStateWait(RunControl::Continuous, true); }

void LuaDso_WaitMeasurementPass() {
    constexpr double Look = 0.1;  // s between two looks at a stop of the script
    // The wait is cut into short spells so that a stop of the script is noticed between them.
    // There is no overall time limit: without a fresh pass or a stop, the loop goes on. The pass
    // is tested first, so one that has arrived ends the loop without a look at the stop.
    while (!Meas_WaitForFreshPass(Look, FreshPassWaiter::Script) && !Lua_IsAbortRequested()) {
    }
}

// The new choice must already be in Acquire.interpolation, as the function takes no argument and
// reads it there. The timebase update and the sampling plan come before the restart, so that the
// acquisition starts again with both in hand.
void LuaDso_ApplyInterpolation() {
    Hw_RequestTimebaseUpdate(0, Acquire.interpolation);
    Hor_PlanSampling(DisplayMode::Normal);
    Acq_RestartAndWait();
    // The math panel is marked for repainting only while math is shown and its type is FFT or
    // advanced; a dual function leaves the flag alone.
    if (MathSettings.shown && MathSettings.type != MathType::Dual) PanelPaintFlags.raise(Panel::Math);
}

// Both spans refer to constant tables of this unit, so a caller may keep them for the whole run
// and has nothing to free.
std::span<const LuaFunction> LuaDso_CoreFunctions() { return Table; }
std::span<const luaL_Reg> LuaDso_OwnFunctions() { return Own; }

// All the names are registered whatever the model has. A channel beyond the model's count is
// turned down when the function is called, not by a missing name.
void LuaDso_OpenChannelSingles(lua_State* state) {
    for (int channel = 0; channel < MaxChannels; ++channel) {
        std::array<char, 32> name{};
        std::snprintf(name.data(), name.size(), "acquirech%dsingle", channel + 1);
        // Becomes the closure's one upvalue, from which the shared function learns its channel: 0
        // goes with acquirech1single.
        lua_pushinteger(state, channel);
        lua_pushcclosure(state, AcquireChannelSingle, 1);
        // The closure lies on top and the module table just below it, hence -2. The call pops the
        // closure, which leaves the table on top again for the next turn and for the caller.
        lua_setfield(state, -2, name.data());
    }
}
