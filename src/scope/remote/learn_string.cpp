#include "scope/remote/learn_string.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ranges>

#include "base/text.h"
#include "scope/remote/commands/command_table.h"
#include "scope/remote/interface.h"
#include "scope/remote/scpi/keyword.h"

namespace {

// Commands that both set and ask, but whose value is no part of a setup: the links to the outside and their secrets,
// the clock, service steps, the key lock and what a client chooses for itself. Named without suffixes; each names
// its whole family.
constexpr std::array NotLearntFamilies{
    "ETHERNET", "REMOTEDISK", "FACDISK", "SOCKETSERVER", "ZCALIB", "SYSTEM:LOCK", "SYSTEM:MODE",
    "TIME",     "HEADER",     "VERBOSE", "KEYBOARD",     "*ESE",   "*SRE",
};
// Commands that act rather than set (saves, recalls, copies, runs, counts and drawing), the bus trigger's protocol,
// the search's bus thresholds, which are always the trigger's, the sweep generator's amplitude bands, which the query
// asks one by one, and the filter's cut-offs, of which the type refuses the one it does not use.
constexpr std::array NotLearntCommands{
    "SAVE:SETUP",
    "SAVE:WAVEFORM",
    "SEARCH:COPY",
    "UPYDFLAG",
    "GONOGO:SCRIPT",
    "GONOGO:EXECUTE",
    "SCRIPT:NAME",
    "SCRIPT:EXECUTE",
    "FRA:RUN",
    "FRA:SAVE",
    "FRA:RECALL",
    "FRA:SAVETOCSV",
    "DATALOG:STATE",
    "PYELLIPSE",
    "PYFILLELLIPSE",
    "AWG:ARBITRARY:EDIT:COPY",
    "AWG:ARBITRARY:ARB:DATE",
    "AWG:ARBITRARY:ARB:TIME",
    "AWG:LEVELPRESET",
    "POWERSUPPLY:CONFIGURE",
    "MASK:STATE",
    "MASK:RATIO",
    "SEARCH:TRIGGER:BUS:THRESHOLD:CH",
    "TRIGGER:BUS:TYPE",  // the protocol of the trigger's bus: asked only, its set is refused
    "FRA:AWG:AMPLITUDE:INTERPOLATION",
    "ACQUIRE:FILTER:FREQUENCY:UPPER",
    "ACQUIRE:FILTER:FREQUENCY:LOWER",
};

// Choices that the settings of their parameters change as they are set, such as the generator's waveform, which a
// duty cycle makes a pulse: they come after all the others.
constexpr std::array LearntLast{
    "D:POSITION",     // a row among the rows of the channels shown, at their height
    "CURSOR:SOURCE",  // a trace that is shown
    // the edge of a clock, which there is once the clock channel is set
    "SEARCH:TRIGGER:LOGIC:INPUT:CLOCK:EDGE",
    "TRIGGER:LOGIC:INPUT:CLOCK:EDGE",
    "AWG:FUNCTION",
    "AWG:MODULATION:AM:SHAPE",
    "AWG:MODULATION:FM:SHAPE",
};

struct Keyword {
    std::string word;              // its long form in capitals
    int lowest = 0, highest = -1;  // the suffix range; none when highest < lowest
};

std::optional<Keyword> ParseKeyword(std::string_view text) {
    Keyword keyword;
    const std::size_t open = text.find_first_of("[<");
    keyword.word = Scpi_Keyword(text.substr(0, open), KeywordForm::Long);
    if (open == std::string_view::npos) return keyword;
    std::string_view range = text.substr(open);
    while (!range.empty() && (range.front() == '[' || range.front() == '<')) range.remove_prefix(1);
    const std::size_t dash = range.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const auto number = [](std::string_view digits, int& value) {
        return std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc{};
    };
    const std::string_view upper = range.substr(dash + 1, range.find('>') - dash - 1);
    if (!number(range.substr(0, dash), keyword.lowest) || !number(upper, keyword.highest)) return std::nullopt;
    return keyword;
}

// The first path of a row, keyword by keyword.
std::optional<std::vector<Keyword>> ParsePath(std::string_view path) {
    path = path.substr(0, path.find('|'));
    std::vector<Keyword> keywords;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        const auto keyword = ParseKeyword(path.substr(start, end - start));
        if (!keyword) return std::nullopt;
        keywords.push_back(*keyword);
        start = end + 1;
    }
    return keywords;
}

// Every header of the path, each suffix through its range.
void Expand(const std::vector<Keyword>& keywords, std::vector<std::string>& words,
            std::vector<std::vector<std::string>>& headers) {
    if (words.size() == keywords.size()) return headers.push_back(words);
    const Keyword& keyword = keywords[words.size()];
    const bool numbered = keyword.highest >= keyword.lowest;
    for (int suffix = keyword.lowest; suffix <= (numbered ? keyword.highest : keyword.lowest); ++suffix) {
        words.push_back(numbered ? keyword.word + std::to_string(suffix) : keyword.word);
        Expand(keywords, words, headers);
        words.pop_back();
    }
}

// A setting: a set that takes a value and a query that needs none, both run on the UI thread.
bool IsSetting(const ScpiCommandDef& def) {
    const bool queryNeedsNothing = std::ranges::all_of(def.queryTakes, &ScpiParamDescriptor::optional);
    const bool takesABlock = std::ranges::any_of(
        def.takes, [](const ScpiParamDescriptor& param) { return param.types.test(ScpiType::Block); });
    return def.family == CommandFamily::Native && def.set && def.query && !def.immediate && !def.takes.empty() &&
           queryNeedsNothing && !takesABlock;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string header;
    for (const std::string& word : words) header += (header.empty() ? "" : ":") + word;
    return header;
}

// The path's keywords without their suffixes: "AWG:ARBITRARY:ARB:DATE".
std::string BarePath(const std::vector<Keyword>& keywords) {
    std::string path;
    for (const Keyword& keyword : keywords) path += (path.empty() ? "" : ":") + keyword.word;
    return path;
}

bool IsLearnt(const std::string& path) {
    const auto inFamily = [&](std::string_view family) {
        return path == family || (path.starts_with(family) && path[family.size()] == ':');
    };
    return std::ranges::none_of(NotLearntFamilies, inFamily) &&
           std::ranges::find(NotLearntCommands, path) == NotLearntCommands.end();
}

bool RefusesSet(RemoteInterface& remote) {
    remote.command.isQuery = false;
    const bool refused = remote.command.def->guard(remote) != ScpiError::None;
    remote.command.isQuery = true;
    return refused;
}

}  // namespace

std::vector<std::vector<std::string>> Scpi_LearnHeaders() {
    std::vector<std::vector<std::string>> headers, last;
    for (const ScpiCommandDef& def : Scpi_CommandTree().commands()) {
        if (!IsSetting(def)) continue;
        const auto keywords = ParsePath(def.path);
        if (!keywords) continue;
        const std::string path = BarePath(*keywords);
        if (!IsLearnt(path)) continue;
        std::vector<std::string> words;
        Expand(*keywords, words, std::ranges::find(LearntLast, path) == LearntLast.end() ? headers : last);
    }
    std::ranges::move(last, std::back_inserter(headers));
    return headers;
}

namespace {

// Each digital channel is moved to its row as the knob moves it, past the channels in between, which step aside by a
// row. Set from the top row down, no channel passes one set before on its way up, and those that went down push the
// ones set before only upward; set again from the bottom row up, each of those goes down to its row past none.
constexpr std::string_view StackedRows = "D:POSITION";

struct StackedRow {
    double divisions = 0;
    std::string command;
};

void Append(std::string& learnt, const std::string& command) { learnt += (learnt.empty() ? ":" : ";:") + command; }

void AppendStackedRows(std::vector<StackedRow>& rows, std::string& learnt) {
    std::ranges::stable_sort(rows, std::ranges::greater{}, &StackedRow::divisions);
    for (const StackedRow& row : rows) Append(learnt, row.command);
    if (rows.size() > 1)
        for (const StackedRow& row : rows | std::views::reverse) Append(learnt, row.command);
    rows.clear();
}

}  // namespace

std::string Scpi_BuildLearnString() {
    std::string learnt;
    std::vector<StackedRow> rows;
    for (const auto& words : Scpi_LearnHeaders()) {
        RemoteInterface remote{InterfaceId::Internal, {.isQuery = true}};
        if (Scpi_CommandTree().find(words, CommandFamily::Native, remote.command) != ScpiError::None) continue;
        const ScpiCommandDef& def = *remote.command.def;
        // A setting that the set would refuse now (a channel that is off or absent, an option that is not there) is
        // left out, as is one that cannot be asked.
        if (def.guard && (def.guard(remote) != ScpiError::None || RefusesSet(remote))) continue;
        if (def.learnt && !def.learnt(remote)) continue;
        def.query(remote);
        // A reply that holds more than one command could not be taken back by the set.
        if (remote.error != ScpiError::None || !remote.reply || remote.reply->empty()) continue;
        if (remote.reply->find_first_of(";\n") != std::string::npos) continue;
        const auto keywords = ParsePath(def.path);
        if (keywords && BarePath(*keywords) == StackedRows) {
            rows.push_back({std::strtod(remote.reply->c_str(), nullptr), Joined(words) + " " + *remote.reply});
            continue;
        }
        AppendStackedRows(rows, learnt);
        Append(learnt, Joined(words) + " " + *remote.reply);
    }
    AppendStackedRows(rows, learnt);
    return learnt;
}
