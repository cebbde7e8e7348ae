/*
 * Takes a program message apart, one command at a time. For each, the header is read and looked up
 * first, because the command found decides how its parameters are converted. The parameters are
 * then cut into tokens and bound to the descriptors of the set or query form. `rest_` is the text
 * still to be read, and each step removes what it has used. `branch_` carries the path of one
 * header over to the next.
 */
#include "scope/remote/scpi/parser.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "scope/remote/scpi/keyword.h"

namespace {

constexpr std::size_t LongestWord = 20;
constexpr std::size_t MostWords = 10;
constexpr std::size_t MostParams = 32;
constexpr std::string_view Blanks = " \t\r";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordCharacter(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '*';
}
bool IsPrintable(char c) { return c >= ' ' && c <= '~'; }

void Skip(std::string_view& text, std::string_view characters) {
    // When nothing else is left the search gives npos, which the minimum turns into the whole
    // length.
    text.remove_prefix(std::min(text.find_first_not_of(characters), text.size()));
}

std::optional<int> FindChoice(const ScpiChoices& choices, std::string_view text) {
    const std::string word = ToUpper(text);
    std::vector<int> between;
    for (const ScpiChoice& choice : choices) {
        const KeywordMatch match = Scpi_MatchKeyword(word, Scpi_Keyword(choice.keyword, KeywordForm::Short),
                                                     Scpi_Keyword(choice.keyword, KeywordForm::Long));
        // An exact form wins at once, wherever it stands in the list. A spelling in between counts
        // only if a single choice matches it.
        if (match == KeywordMatch::Exact) return choice.value;
        if (match == KeywordMatch::Between) between.push_back(choice.value);
    }
    return between.size() == 1 ? std::optional(between[0]) : std::nullopt;
}

// Digits with an optional sign: no point and no exponent.
bool IsWrittenAsInteger(std::string_view word) {
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) word.remove_prefix(1);
    return !word.empty() && std::ranges::all_of(word, IsDigit);
}

// The number without the unit that the parameter allows after it, in either case, with or without a blank between.
std::string_view WithoutUnit(std::string_view word, std::string_view unit) {
    if (unit.empty() || word.size() < unit.size()) return word;
    const std::string_view end = word.substr(word.size() - unit.size());
    if (ToUpper(end) != ToUpper(unit)) return word;
    return Trim(word.substr(0, word.size() - unit.size()));
}

// For SwitchParam, "ON" becomes the choice 1 and "2" the integer 2. For IntegerParam, "2.6" is
// rounded to 3. For IntegerOrRealParam, "5" is an integer and "5.0" a real.
std::optional<ScpiParam> ConvertWord(const std::string& word, const ScpiParamDescriptor& wanted) {
    if (const auto value = FindChoice(wanted.choices, word))
        return ScpiParam{ScpiType::Choice, static_cast<double>(*value)};
    if (const auto number = ParseReal(WithoutUnit(word, wanted.unit))) {
        // Where both are taken, the way the number is written decides which it is.
        if (wanted.types.testAll(ScpiType::Integer | ScpiType::Real) && IsWrittenAsInteger(word))
            return ScpiParam{ScpiType::Integer, *number};
        if (wanted.types.test(ScpiType::Real)) return ScpiParam{ScpiType::Real, *number};
        if (wanted.types.test(ScpiType::Integer)) return ScpiParam{ScpiType::Integer, std::round(*number)};
    }
    if (wanted.types.test(ScpiType::Text)) return ScpiParam{.text = word};
    return std::nullopt;
}

std::optional<ScpiParam> Convert(const ScpiToken& token, const ScpiParamDescriptor& wanted) {
    if (token.kind == ScpiToken::Kind::Bare) return ConvertWord(token.text, wanted);
    const ScpiType type = token.kind == ScpiToken::Kind::Block ? ScpiType::Block : ScpiType::Text;
    // A quoted word is text and nothing else: "ON" in quotes does not switch anything on.
    return wanted.types.test(type) ? std::optional(ScpiParam{.type = type, .text = token.text}) : std::nullopt;
}

// The error depends on what was wanted: the bare word FOO is an illegal value where a choice is
// expected, but a data type error where only a real is.
ScpiError WhyNotConverted(const ScpiToken& token, const ScpiParamDescriptor& wanted) {
    if (token.kind != ScpiToken::Kind::Bare) return ScpiError::DataType;
    const bool looksNumeric = token.text.find_first_of("+-.0123456789") == 0;
    if (looksNumeric && wanted.types.test(ScpiType::Integer | ScpiType::Real)) return ScpiError::NumericData;
    return wanted.types.test(ScpiType::Choice) ? ScpiError::IllegalParameterValue : ScpiError::DataType;
}

}  // namespace

ScpiError Scpi_BindParams(std::span<const ScpiToken> tokens, ScpiCommand& command) {
    const auto& wanted = command.isQuery ? command.def->queryTakes : command.def->takes;
    const bool repeats = !wanted.empty() && wanted.back().repeats;
    if (tokens.size() > wanted.size() && !repeats) return ScpiError::ParameterNotAllowed;
    // Looks only at the first parameter that is missing, so optional descriptors must stand at the
    // end of the list.
    if (tokens.size() < wanted.size() && !wanted[tokens.size()].optional) return ScpiError::MissingParameter;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // Parameters beyond the list use its last descriptor, which the check above allows only if
        // it repeats. With an empty list there are no tokens here.
        const ScpiParamDescriptor& descriptor = wanted[std::min(i, wanted.size() - 1)];
        auto param = Convert(tokens[i], descriptor);
        if (!param) return WhyNotConverted(tokens[i], descriptor);
        command.params.push_back(std::move(*param));
    }
    return ScpiError::None;
}

bool ScpiParser::atEnd() {
    // Skips semicolons too, so empty commands between them vanish without an error.
    Skip(rest_, " \t\r;");
    return rest_.empty();
}

ScpiError ScpiParser::next(CommandFamily preferred, ScpiCommand& command) {
    command = {};
    const ScpiError error = atEnd() ? ScpiError::Syntax : parseCommand(preferred, command);
    // An error gives up the rest of the message: later commands could depend on the one that
    // failed. A call with nothing left is a syntax error itself, so atEnd() is to be asked first.
    if (error != ScpiError::None) rest_ = {};
    return error;
}

ScpiError ScpiParser::parseCommand(CommandFamily preferred, ScpiCommand& command) {
    std::vector<ScpiToken> tokens;
    ScpiError error = parseHeader(preferred, command);
    if (error == ScpiError::None) error = readTokens(tokens);
    return error == ScpiError::None ? Scpi_BindParams(tokens, command) : error;
}

ScpiError ScpiParser::parseHeader(CommandFamily preferred, ScpiCommand& command) {
    const bool isCommon = rest_.starts_with('*');
    std::vector<std::string> words;
    // A header without a leading colon continues the branch of the one before. After
    // ":CHANnel1:SCALe 1", "OFFSet 0" is looked up as CHANNEL1, OFFSET. A common command, which
    // begins with an asterisk, neither uses the branch nor changes it.
    if (!take(':') && !isCommon) words = branch_;
    if (const ScpiError error = readWords(words); error != ScpiError::None) return error;
    command.isQuery = take('?');
    if (!rest_.empty() && rest_[0] != ';' && Blanks.find(rest_[0]) == Blanks.npos) return ScpiError::InvalidCharacter;

    // readWords() has added at least one word, so there is a last one to leave out.
    if (!isCommon) branch_.assign(words.begin(), words.end() - 1);
    return tree_.find(words, preferred, command);
}

ScpiError ScpiParser::readWords(std::vector<std::string>& words) {
    do {
        const auto length = static_cast<std::size_t>(std::ranges::find_if_not(rest_, IsWordCharacter) - rest_.begin());
        // Also catches a colon with no keyword behind it, as in "CHAN1::SCAL".
        if (length == 0)
            return rest_.empty() || IsPrintable(rest_[0]) ? ScpiError::Syntax : ScpiError::InvalidCharacter;
        if (length > LongestWord) return ScpiError::MnemonicTooLong;
        // Words taken over from the branch count too.
        if (words.size() == MostWords) return ScpiError::UndefinedHeader;
        words.push_back(ToUpper(rest_.substr(0, length)));
        rest_.remove_prefix(length);
    } while (take(':'));
    return ScpiError::None;
}

ScpiError ScpiParser::readTokens(std::vector<ScpiToken>& tokens) {
    while (!atCommandEnd()) {
        // Text left behind a closing quote or a block ends up here, since only a comma may follow.
        if (!tokens.empty() && !take(',')) return ScpiError::InvalidSeparator;
        if (tokens.size() == MostParams) return ScpiError::ParameterNotAllowed;
        if (const ScpiError error = readToken(tokens.emplace_back()); error != ScpiError::None) return error;
    }
    return ScpiError::None;
}

ScpiError ScpiParser::readToken(ScpiToken& token) {
    Skip(rest_, Blanks);
    if (rest_.starts_with('"') || rest_.starts_with('\'')) {
        token.kind = ScpiToken::Kind::Quoted;
        return readQuoted(token.text);
    }
    if (take('#')) {
        token.kind = ScpiToken::Kind::Block;
        return readBlock(token.text);
    }
    // Blanks inside stay, so "-0.40 DIV" is one token and its unit can be removed later.
    const std::string_view bare = rest_.substr(0, rest_.find_first_of(",;"));
    rest_.remove_prefix(bare.size());
    token.text = Trim(bare);
    // Two commas in a row, or one at the end of the command, leave an empty token.
    if (token.text.empty()) return ScpiError::MissingParameter;
    return std::ranges::all_of(token.text, IsPrintable) ? ScpiError::None : ScpiError::InvalidCharacter;
}

// A doubled quote stands for one.
ScpiError ScpiParser::readQuoted(std::string& text) {
    const char quote = rest_[0];
    rest_.remove_prefix(1);
    for (;;) {
        const auto end = rest_.find(quote);
        if (end == rest_.npos) return ScpiError::InvalidString;
        text += rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        // A quote that is not doubled ends the string. A zero byte within it is refused.
        if (!take(quote)) return text.find('\0') == text.npos ? ScpiError::None : ScpiError::InvalidString;
        text += quote;
    }
}

// After the "#": a digit, that many digits of length, and the bytes.
ScpiError ScpiParser::readBlock(std::string& bytes) {
    if (rest_.empty() || !IsDigit(rest_[0])) return ScpiError::InvalidBlock;
    const std::size_t digits = rest_[0] - '0';
    // Comes out shorter than `digits` when the message ends too early, which the next check
    // refuses. At most nine digits are read, so the length fits.
    const std::string_view lengthText = rest_.substr(1, digits);
    if (digits == 0 || lengthText.size() < digits || !std::ranges::all_of(lengthText, IsDigit))
        return ScpiError::InvalidBlock;
    rest_.remove_prefix(1 + digits);
    const auto length = static_cast<std::size_t>(*ParseInteger(lengthText));
    if (length > rest_.size()) return ScpiError::InvalidBlock;
    // Copied by count, so commas, semicolons and quotes in a block separate nothing.
    bytes = rest_.substr(0, length);
    rest_.remove_prefix(length);
    return ScpiError::None;
}

bool ScpiParser::take(char c) {
    if (!rest_.starts_with(c)) return false;
    rest_.remove_prefix(1);
    return true;
}

// Leaves the semicolon in place; atEnd() skips it before the next command.
bool ScpiParser::atCommandEnd() {
    Skip(rest_, Blanks);
    return rest_.empty() || rest_[0] == ';';
}
