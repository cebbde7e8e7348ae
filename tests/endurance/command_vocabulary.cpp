/*
 * Turns the tables of a Markdown command reference into command forms, and draws random command
 * lines from them. Reading splits a row into cells, and the cells into paths, access and
 * parameters; drawing picks one path of a form, spells its keywords and appends values for its
 * parameters. The caller's generator is the one state the drawing functions share, so a seed
 * repeats its lines as long as the number and order of draws stay the same. The flag `wellFormed`
 * is handed down to the steps that may spoil a suffix, a header or a parameter. Garbage lines are
 * built without any form.
 */
#include "endurance/command_vocabulary.h"

#include <array>
#include <cctype>

#include "base/text.h"

namespace {

// `items` must not be empty: size() - 1 would wrap round to the largest index. The result refers
// into `items`, which has to outlive it.
template <typename T>
const T& PickOf(const std::vector<T>& items, std::mt19937& random) {
    return items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(random)];
}

bool Chance(std::mt19937& random, double probability) { return std::bernoulli_distribution(probability)(random); }

// Both ends can be drawn, and `low` must not exceed `high`.
int Between(std::mt19937& random, int low, int high) { return std::uniform_int_distribution(low, high)(random); }

// The cells of a table row, with "\|" inside a cell taken as a plain bar.
std::vector<std::string> Cells(std::string_view row) {
    std::vector<std::string> cells;
    std::string cell;
    // Starts behind the row's leading bar. A cell is stored when its closing bar comes, so "| a |
    // b |" gives "a" and "b", and text after the last bar is dropped.
    for (std::size_t at = 1; at < row.size(); ++at) {
        // Must be tested before the plain bar, or "ON\|OFF" would end its cell at the bar. A
        // backslash before any other character is kept.
        if (row[at] == '\\' && at + 1 < row.size() && row[at + 1] == '|') {
            cell += '|';
            ++at;
        } else if (row[at] == '|') {
            cells.emplace_back(Trim(cell));
            cell.clear();
        } else {
            cell += row[at];
        }
    }
    return cells;
}

// Takes what stands between each pair of backquotes, so "`A`, `B`" gives A and B. The text around
// them is ignored, and a backquote without a partner ends the search.
std::vector<std::string> Paths(std::string_view cell) {
    std::vector<std::string> paths;
    std::size_t start = 0;
    while ((start = cell.find('`', start)) != cell.npos) {
        const std::size_t end = cell.find('`', start + 1);
        if (end == cell.npos) break;
        paths.emplace_back(cell.substr(start + 1, end - start - 1));
        // Past the closing backquote, which would otherwise open the next path.
        start = end + 1;
    }
    return paths;
}

// Commas part the parameters and bars their alternatives: "[ON|OFF], *real*" gives an optional
// parameter with two alternatives, then a required one. The commas are split first, so brackets
// have to enclose a single parameter.
std::vector<CommandParam> Params(std::string_view cell) {
    std::vector<CommandParam> params;
    for (std::string_view text : Split(cell, ',')) {
        text = Trim(text);
        if (text.empty()) continue;
        CommandParam param;
        if (text.starts_with('[') && text.ends_with(']')) {
            param.optional = true;
            // One character cannot be both brackets, so there are at least two to take off.
            text = text.substr(1, text.size() - 2);
        }
        for (const std::string_view alternative : Split(text, '|')) param.alternatives.emplace_back(Trim(alternative));
        params.push_back(std::move(param));
    }
    return params;
}

// "CHANnel" as "CHAN", "channel" or "ChAnNeL".
std::string Spelling(std::string_view keyword, std::mt19937& random) {
    std::string word(keyword);
    if (Chance(random, 0.5)) {
        // The short form ends before the first lower-case letter, so this has to come before the
        // casing below changes the letters. A keyword without lower-case letters stays whole.
        const auto shortEnd = std::find_if(word.begin(), word.end(), [](char c) { return std::islower(c); });
        word.erase(shortEnd, word.end());
    }
    // 0 is all upper case, 1 all lower case; 2 raises letters at random and leaves the others as
    // the reference writes them.
    const int casing = Between(random, 0, 2);
    for (char& c : word) {
        if (casing == 0 || (casing == 2 && Chance(random, 0.5))) c = static_cast<char>(std::toupper(c));
        if (casing == 1) c = static_cast<char>(std::tolower(c));
    }
    return word;
}

// A numeric suffix for "<low-high>", now and then outside its range.
std::string Suffix(int low, int high, std::mt19937& random, bool wellFormed) {
    // For "<1-4>" the wrong suffix is 5 or 0; for a range from 0 it can be "-1".
    if (!wellFormed && Chance(random, 0.3)) return std::to_string(Chance(random, 0.5) ? high + 1 : low - 1);
    return std::to_string(Between(random, low, high));
}

// One keyword of a path, with its suffix: "CHANnel<1-4>", "ACQuire[<1-4>]".
std::string Keyword(std::string_view part, std::mt19937& random, bool wellFormed) {
    const std::size_t open = part.find('<');
    if (open == part.npos) return Spelling(part, random);
    // In "ACQuire[<1-4>]" the '<' is at 8 and the '[' at 7, so the keyword is the first 7
    // characters. The test of `open` keeps the index from going below 0.
    const bool optional = open > 0 && part[open - 1] == '[';
    const std::string_view keyword = part.substr(0, optional ? open - 1 : open);
    int low = 0, high = 0;
    // sscanf needs a terminating null, which a string_view does not promise, hence the copy.
    std::sscanf(std::string(part.substr(open)).c_str(), "<%d-%d>", &low, &high);
    if (optional && Chance(random, 0.4)) return Spelling(keyword, random);
    return Spelling(keyword, random) + Suffix(low, high, random, wellFormed);
}

std::string Header(std::string_view path, std::mt19937& random, bool wellFormed) {
    std::string header = Chance(random, 0.5) ? ":" : "";
    bool first = true;
    for (const std::string_view part : Split(path, ':')) {
        header += (first ? "" : ":") + Keyword(part, random, wellFormed);
        first = false;
    }
    if (!wellFormed && Chance(random, 0.3))
        header.erase(static_cast<std::size_t>(Between(random, 1, 3)) % header.size(), 1);
    return header;
}

std::string RandomReal(std::mt19937& random) {
    static const std::vector<std::string> Special{"0",       "1",   "-1",     "0.5",      "2e-3",    "5E-9",
                                                  "1e6",     "100", "-250.5", "1e300",    "-1e-300", "1e39",
                                                  "4.0E+01", "+7",  "-0",     "3.999999", "1e-15"};
    if (Chance(random, 0.5)) return PickOf(Special, random);
    const double mantissa = std::uniform_real_distribution(-10.0, 10.0)(random);
    // Four significant digits and an exponent of its own: 3.14159 and -6 give "3.142e-6".
    return Format("%.4ge%d", mantissa, Between(random, -12, 9));
}

std::string RandomInteger(std::mt19937& random) {
    // Held as text, so that 99999999999, too large for a 32-bit integer, can be among them.
    static const std::vector<std::string> Special{
        "-1",  "0",    "1",     "2",          "3",           "4",           "5",   "8",  "10", "16",
        "100", "1000", "65535", "2147483647", "-2147483648", "99999999999", "255", "20", "21", "128"};
    if (Chance(random, 0.6)) return PickOf(Special, random);
    return std::to_string(Between(random, -10, 300));
}

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    // A quote inside the text is doubled: a"b becomes "a""b" with the outer quotes.
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string RandomText(std::mt19937& random) {
    // Names and paths as a user types them, some of them meant to leave the instrument's storage.
    static const std::vector<std::string> Texts{"",
                                                "a",
                                                "Probe 2",
                                                "Disk:/a.set",
                                                "USB:/wave.csv",
                                                "Disk:/sub/",
                                                "USB:/",
                                                "../../../../tmp/endurance-escape",
                                                "/etc/passwd",
                                                "Disk:/../../x",
                                                "CH1+CH2",
                                                "sqrt(CH1)",
                                                "CH1*VAR1-Mean(CH2)",
                                                "Ln(",
                                                "quote\"inside",
                                                "caf\xc3\xa9 \xe6\xbc\xa2",
                                                "192.168.0.7",
                                                "0.0.0.0",
                                                "00:11:22:33:44:55",
                                                "SDS1202X-E",
                                                "Set3.SET",
                                                "x;y,z",
                                                "\\\\server\\share",
                                                "012345678901234567890123456789012345678901234567890"};
    std::string text = PickOf(Texts, random);
    if (Chance(random, 0.05)) text.assign(static_cast<std::size_t>(Between(random, 100, 3000)), 'x');
    // One text in five goes out bare, whatever `wellFormed` says, so the comma or semicolon of
    // "x;y,z" then stands unprotected in the line.
    return Chance(random, 0.8) ? Quoted(text) : text;
}

std::string Value(const std::string& alternative, std::mt19937& random) {
    if (alternative == "*real*") return RandomReal(random);
    if (alternative == "*integer*") return RandomInteger(random);
    if (alternative == "*text*") return RandomText(random);
    return Spelling(alternative, random);
}

std::string Parameters(const CommandForm& form, std::mt19937& random, bool wellFormed) {
    std::string text;
    for (const CommandParam& param : form.params) {
        // Parameters are told apart by position, so leaving one out ends the list; going on would
        // put the next value in its place.
        if (param.optional && Chance(random, 0.4)) break;
        std::string value = Value(PickOf(param.alternatives, random), random);
        if (!wellFormed && Chance(random, 0.3)) value = Chance(random, 0.5) ? "BOGUS" : RandomReal(random);
        // The first value brings the blank that parts it from the header, the later ones a comma
        // with or without blanks.
        text += (text.empty() ? " " : Chance(random, 0.5) ? "," : " , ") + value;
    }
    if (!wellFormed && Chance(random, 0.2)) text += "," + RandomInteger(random);
    return text;
}

}  // namespace

std::vector<CommandForm> ReadCommandReference(std::string_view markdown, const std::vector<std::string>& excluded) {
    std::vector<CommandForm> forms;
    // The heading needs a line break before it. From there the text is read to its end, and
    // without the heading the list is empty.
    const std::size_t commands = markdown.find("\n## Commands");
    if (commands == markdown.npos) return forms;
    for (const std::string_view line : Split(markdown.substr(commands), '\n')) {
        // Passes over prose, column titles and separator rows, as a command's row opens with a
        // path in backquotes.
        if (!line.starts_with("| `")) continue;
        const std::vector<std::string> cells = Cells(line);
        if (cells.size() < 3) continue;
        CommandForm form{.paths = Paths(cells[0]),
                         .settable = cells[1].find("set") != std::string::npos,
                         .queryable = cells[1].find("query") != std::string::npos,
                         .params = Params(cells[2])};
        const auto isExcluded = [&](const std::string& path) {
            return std::ranges::any_of(excluded, [&](const std::string& prefix) { return path.starts_with(prefix); });
        };
        // One excluded path drops the whole form, since its other paths spell the same command.
        // Prefixes are compared case by case with the reference's own spelling. A form without
        // paths would leave PickOf nothing to pick.
        if (form.paths.empty() || std::ranges::any_of(form.paths, isExcluded)) continue;
        forms.push_back(std::move(form));
    }
    return forms;
}

std::string RandomCommandLine(const CommandForm& form, std::mt19937& random, bool wellFormed) {
    // A form that can only be queried is always queried, one that can do both half the time, and
    // the rest are sent as settings.
    const bool query = form.queryable && (!form.settable || Chance(random, 0.5));
    const std::string header = Header(PickOf(form.paths, random), random, wellFormed);
    if (query)
        return header + "?" +
               (form.params.empty() || Chance(random, 0.7) ? "" : " " + Parameters(form, random, wellFormed));
    return header + Parameters(form, random, wellFormed);
}

std::string RandomGarbageLine(std::mt19937& random) {
    const int kind = Between(random, 0, 9);
    std::string line;
    switch (kind) {
    case 0:  // printable noise
        for (int i = Between(random, 1, 80); i > 0; --i) line += static_cast<char>(Between(random, 32, 126));
        return line;
    case 1:  // any bytes at all
        // Line feeds and null bytes are among them, so this may reach the receiver as several
        // lines.
        for (int i = Between(random, 1, 200); i > 0; --i) line += static_cast<char>(Between(random, 0, 255));
        return line;
    case 2: return ":CHANnel1:LABel \"never closed";
    // In an IEEE 488.2 block the digit after '#' says how many digits of length follow: "#9" with
    // nine nines announces 999999999 bytes, and none come.
    case 3: return Format(":FACBackup:VERTical? #%d%s", Between(random, 1, 9), std::string(9, '9').c_str());
    case 4: return "#0" + std::string(static_cast<std::size_t>(Between(random, 1, 64)), '\xff');
    case 5: return std::string(static_cast<std::size_t>(Between(random, 1, 40)), ';') + "*IDN?";
    case 6: return std::string(static_cast<std::size_t>(Between(random, 1, 300)), ':') + "?";
    case 7: return std::string(300 * 1024, 'A');  // longer than any message may be
    case 8:
        return "*IDN?\x03"
               ":MEASure:FREQuency?\x03";
    // Even 400 nines are beyond the largest double, about 1.8e308.
    default: return ":CHAN1:SCAL " + std::string(static_cast<std::size_t>(Between(random, 400, 4000)), '9');
    }
}
