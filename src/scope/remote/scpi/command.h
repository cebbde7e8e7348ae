// A remote command: the table row that declares it, and what the parser makes of a message that names it.
//
//     {.path = "CHANnel<1-4>:SCALe", .summary = "Volts per division", .takes = {RealParam},
//      .guard = RefuseAbsentChannel, .set = SetScale, .query = ReplyScale},
//
// commands/shapes.h makes the rows of the usual kinds of setting.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/flags.h"
#include "scope/remote/scpi/errors.h"

struct RemoteInterface;

enum class ScpiType : std::uint8_t { Integer = 0x1, Choice = 0x2, Text = 0x4, Real = 0x8, Block = 0x20 };

struct ScpiChoice {
    template <class Value>
    constexpr ScpiChoice(std::string_view keyword, Value value) : keyword(keyword), value(static_cast<int>(value)) {}

    std::string_view keyword;
    int value;
};
using ScpiChoices = std::vector<ScpiChoice>;

// What may stand in one place of a parameter list. A word is tried as a choice, then as a number, then as text.
struct ScpiParamDescriptor {
    Flags<ScpiType> types;
    ScpiChoices choices;
    bool optional = false;
    bool repeats = false;  // the last descriptor: it takes every further parameter too
    // A unit that may follow a number, as the query writes it ("-0.40 DIV"), so that its reply can be sent back.
    std::string_view unit = {};
};

inline const ScpiParamDescriptor IntegerParam{ScpiType::Integer};  // a real number is rounded
inline const ScpiParamDescriptor RealParam{ScpiType::Real};
// A number that is an integer when written as one (digits and a sign only), a real otherwise.
inline const ScpiParamDescriptor IntegerOrRealParam{ScpiType::Integer | ScpiType::Real};
inline const ScpiParamDescriptor TextParam{ScpiType::Text};  // quoted or bare
inline const ScpiParamDescriptor BlockParam{ScpiType::Block};
// OFF, ON or a number, which is on when it is above 0.
inline const ScpiParamDescriptor SwitchParam{ScpiType::Choice | ScpiType::Integer, {{"OFF", 0}, {"ON", 1}}};

inline ScpiParamDescriptor ChoiceParam(ScpiChoices choices) { return {ScpiType::Choice, std::move(choices)}; }
inline ScpiParamDescriptor RealOrChoiceParam(ScpiChoices choices) {
    return {ScpiType::Real | ScpiType::Choice, std::move(choices)};
}
inline ScpiParamDescriptor OptionalParam(ScpiParamDescriptor param) {
    param.optional = true;
    return param;
}

// The parameters of a set that counts its own: `first`, optional, and then any others, of any type, which its
// handler refuses.
inline std::vector<ScpiParamDescriptor> CountedParams(ScpiParamDescriptor first) {
    return {OptionalParam(std::move(first)),
            {.types = ScpiType::Integer | ScpiType::Real | ScpiType::Text | ScpiType::Block,
             .optional = true,
             .repeats = true}};
}

// Decides between two rows that both claim a path; either stays reachable by any path that is its alone.
enum class CommandFamily : std::uint8_t { Native, Alternative };

// When the reply repeats the command's header in front of the value.
enum class ReplyHeader : std::uint8_t {
    Never,
    WhenSwitchedOn,     // by HEADer in an alternative command set
    InAlternativeSets,  // the same, and only while such a set is in force
};

using ScpiHandler = std::function<void(RemoteInterface&)>;

struct ScpiCommandDef {
    // Keywords joined by ":". "<1-4>" after one is its numeric suffix, "[<1-4>]" one that may be left out.
    // "|" separates paths of the same command.
    std::string path;
    int id = 0;           // by which scripts and filters know it; 0 when nobody needs one
    std::string summary;  // its line in docs/remote.md
    CommandFamily family = CommandFamily::Native;
    ReplyHeader header = ReplyHeader::Never;
    // The text of the header where it is not the path by which the command came; none for the path.
    std::function<std::string(const RemoteInterface&)> headerText;
    std::vector<ScpiParamDescriptor> takes;       // of the set form
    std::vector<ScpiParamDescriptor> queryTakes;  // of the query form
    // Asked before either handler; an error refuses the command.
    std::function<ScpiError(const RemoteInterface&)> guard;
    // A form without a handler does not exist.
    ScpiHandler set;
    ScpiHandler query;
    // The query form is taken and does nothing at all: no reply, and no error for the missing one.
    bool silentQuery = false;
    // Runs on the interface's own thread, so it is answered while the UI thread is held. It must not touch settings.
    bool immediate = false;
    // Whether the value is now part of the setup that the learn string gives back; none for always. A value that the
    // set leaves alone in the present state (such as the row of a channel that is off) is not.
    std::function<bool(const RemoteInterface&)> learnt;
};

struct ScpiParam {
    ScpiType type = ScpiType::Text;
    double number = 0;  // an integer, a real, or the value of a choice
    std::string text;   // a text without its quotes, or the bytes of a block
};

inline constexpr int NoSuffix = -1;

struct ScpiCommand {
    const ScpiCommandDef* def = nullptr;
    bool isQuery = false;
    // Of the path by which it was reached: each keyword as declared, with the suffix that it was given.
    std::vector<std::string> keywords;
    std::vector<int> suffixes;  // one for each keyword that can carry one
    std::vector<ScpiParam> params;
};
