// Rows for the usual kinds of command. Each function completes a row that has its path, id, summary and guard:
//
//     ChoiceCommand({.path = "CHANnel<1-4>:COUPling", .summary = "Input coupling", .guard = RefuseAbsentChannel},
//                   {{"DC", Coupling::Dc}, {"AC", Coupling::Ac}},
//                   [](int ch) { return Channels[ch].coupling; }, [](int ch, Coupling to) { SetCoupling(ch, to); }),
//
// A getter takes nothing, or the first suffix less one. A setter takes the value, after that index if it wants it, and
// may return a ScpiError. A set that is carried out closes the menus.
#pragma once

#include <array>
#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/board/panel.h"
#include "scope/remote/interface.h"

using ScpiCommands = std::vector<ScpiCommandDef>;

template <class Value>
using ScpiGetter = std::function<Value(int index)>;
template <class Value>
using ScpiSetter = std::function<ScpiError(int index, Value)>;

// What a number outside its range gets.
enum class OutOfRange { Refuse, Clamp };

struct ScpiRange {
    double lowest, highest;
    OutOfRange rule = OutOfRange::Refuse;
};
inline constexpr ScpiRange AnyNumber{-1e300, 1e300};

namespace shape {

ScpiCommandDef Choice(ScpiCommandDef row, ScpiParamDescriptor param, ScpiGetter<int> get, ScpiSetter<int> set);
ScpiCommandDef Number(ScpiCommandDef row, bool whole, ScpiRange range, ScpiGetter<double> get, ScpiSetter<double> set);
ScpiCommandDef Text(ScpiCommandDef row, std::size_t longest, ScpiGetter<std::string> get,
                    ScpiSetter<std::string_view> set);

template <class Function, class... Value>
auto CallWithIndex(const Function& function, int index, Value... value) {
    if constexpr (std::invocable<const Function&, int, Value...>) {
        return function(index, value...);
    } else {
        return function(value...);
    }
}

template <class Get>
using ValueOf = decltype(CallWithIndex(std::declval<Get>(), 0));

template <class Plain, class Get>
ScpiGetter<Plain> Getter(Get get) {
    return [get](int index) { return static_cast<Plain>(CallWithIndex(get, index)); };
}

template <class Plain, class Value, class Set>
ScpiSetter<Plain> Setter(Set set) {
    return [set](int index, Plain plain) {
        const auto value = static_cast<Value>(plain);
        if constexpr (std::same_as<decltype(CallWithIndex(set, index, value)), ScpiError>) {
            return CallWithIndex(set, index, value);
        } else {
            CallWithIndex(set, index, value);
            return ScpiError::None;
        }
    };
}

}  // namespace shape

// One of several keywords; the query replies the long one. Setting the value that is in force does nothing.
template <class Get, class Set>
ScpiCommandDef ChoiceCommand(ScpiCommandDef row, ScpiChoices choices, Get get, Set set) {
    return shape::Choice(std::move(row), ChoiceParam(std::move(choices)), shape::Getter<int>(get),
                         shape::Setter<int, shape::ValueOf<Get>>(set));
}

// The same for OFF and ON.
template <class Get, class Set>
ScpiCommandDef SwitchCommand(ScpiCommandDef row, Get get, Set set) {
    return shape::Choice(std::move(row), SwitchParam, shape::Getter<int>(get), shape::Setter<int, bool>(set));
}

// A count; the query replies "%d".
template <class Get, class Set>
ScpiCommandDef IntegerCommand(ScpiCommandDef row, ScpiRange range, Get get, Set set) {
    return shape::Number(std::move(row), true, range, shape::Getter<double>(get), shape::Setter<double, int>(set));
}

// A physical value; the query replies "5.000E-01".
template <class Get, class Set>
ScpiCommandDef RealCommand(ScpiCommandDef row, ScpiRange range, Get get, Set set) {
    return shape::Number(std::move(row), false, range, shape::Getter<double>(get), shape::Setter<double, double>(set));
}

// A text, refused when it is too long or has control characters.
template <class Get, class Set>
ScpiCommandDef TextCommand(ScpiCommandDef row, std::size_t longest, Get get, Set set) {
    return shape::Text(std::move(row), longest, shape::Getter<std::string>(get),
                       shape::Setter<std::string_view, std::string_view>(set));
}

// Presses a front-panel key.
ScpiCommandDef KeyCommand(ScpiCommandDef row, Key key);

// A query whose reply is bytes as they are, with no header and no change of case; nothing is sent when the getter
// has none.
ScpiCommandDef RawQueryCommand(ScpiCommandDef row, std::function<std::optional<std::string>()> get);

// A row of the alternative command sets, whose replies carry a header as `header` says.
inline ScpiCommandDef AlternativeCommand(ScpiCommandDef row, ReplyHeader header = ReplyHeader::InAlternativeSets) {
    row.family = CommandFamily::Alternative;
    row.header = header;
    return row;
}

// The handler of a form that is accepted, for the sake of other instruments' programs, and does nothing.
inline void DoNothing(RemoteInterface&) {}

// The first suffix less one: the channel of CHANnel<n>, the slot of REF<n>.
inline int ScpiCmd_Index(const RemoteInterface& remote) { return Scpi_GetSuffix(remote) - 1; }

// Ends a set: records its error, or closes the menus when there is none.
void ScpiCmd_Finish(RemoteInterface& remote, ScpiError error = ScpiError::None);

// A key or knob event on the user's behalf, which the panel lock does not hold back.
void ScpiCmd_EmulateKey(Key key, int value = 0);

// The keys that switch the channels, CH1 first.
inline constexpr std::array ChannelKeys{Key::Ch1, Key::Ch2, Key::Ch3, Key::Ch4};

// By the channel key, which switches a channel off only while its own menu is the current one.
void ScpiCmd_SwitchChannel(int channel, bool on);

// Guard of the commands whose first suffix is a channel: CH3 and CH4 on a two-channel model.
ScpiError RefuseAbsentChannel(const RemoteInterface& remote);
