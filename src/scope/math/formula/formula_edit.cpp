// Reading formulas, the context that decides which keywords may follow, and the editing operations.
#include "scope/math/formula/formula_edit.h"

#include <algorithm>

#include "scope/core/model.h"
#include "scope/math/formula/formula.h"
#include "scope/ui/menu.h"

void Expr_EmptyTokenList(FormulaEdit& edit) {
    const TokenCode selected = edit.selected;
    const bool twoLines = edit.text.twoLines;
    edit = FormulaEdit{};
    edit.selected = selected;
    edit.text.twoLines = twoLines;
}

KeywordClass Expr_KeywordClass(const FormulaEdit& edit) { return KeywordClassOf(edit.selected); }

namespace {

int NameLength(TokenCode code) { return static_cast<int>(FormulaKeywordTable[code].name.size()); }

TokenCode TokenBeforeLast(const FormulaEdit& edit, int back) {
    return edit.count > back ? edit.tokens[edit.count - 1 - back].code : Token::None;
}

void EndNumber(FormulaEdit& edit) {
    edit.group = std::min(edit.group + 1, MaxFormulaTokens - 1);
    edit.groupOpen = false;
    edit.number.clear();
}

void NextGroup(FormulaEdit& edit, GroupState state) {
    edit.group = std::min(edit.group + 1, MaxFormulaTokens - 1);
    edit.groups[edit.group] = state;
}

// Follows the number and the measurement that `code`, appended after `before`, belongs to.
void UpdateContext(FormulaEdit& edit, TokenCode code, TokenCode before) {
    const bool endsNumber = IsArithmetic(code) || IsComparison(code);
    switch (const GroupState state = edit.groups[edit.group]) {
    case GroupState::Fraction:
        if (endsNumber) {
            EndNumber(edit);
        } else {
            edit.number.clear(NumberFlag::AfterPoint);
            edit.number.raise(NumberFlag::Fraction);
        }
        break;
    case GroupState::Exponent:
        if (before == Token::Exponent && (IsSign(code) || IsDigit(code))) {
            edit.number.clear(NumberFlag::AfterExponent);
            edit.number.raise(NumberFlag::ExponentDigits);
        } else if (endsNumber) {
            EndNumber(edit);
        }
        break;
    case GroupState::SingleArgument:
    case GroupState::TwoArguments:
        if (code == Token::Close) {
            edit.groupOpen = false;
            edit.measure.clear();
        } else {
            NextGroup(edit, state);
        }
        break;
    case GroupState::Operand:
    case GroupState::Unset: break;
    }

    GroupState& state = edit.groups[edit.group];
    if (code == Token::Point) {
        state = GroupState::Fraction;
        edit.groupOpen = true;
        edit.number.raise(NumberFlag::InNumber | NumberFlag::AfterPoint);
    } else if (code == Token::Exponent) {
        if (state == GroupState::Fraction) EndNumber(edit);
        edit.groups[edit.group] = GroupState::Exponent;
        edit.groupOpen = true;
        edit.number.raise(NumberFlag::InNumber | NumberFlag::AfterExponent);
    } else if (code == Token::Comma || IsTwoSourceMeasurement(code)) {
        state = GroupState::TwoArguments;
        edit.groupOpen = true;
        edit.measure.raise(MeasureFlag::InArguments | MeasureFlag::TwoSource);
    } else if (IsSingleMeasurement(code)) {
        state = GroupState::SingleArgument;
        edit.groupOpen = true;
        edit.measure.raise(MeasureFlag::InArguments | MeasureFlag::Single);
    } else if (code != Token::Open && code != Token::Close) {
        if (state == GroupState::Unset || state == GroupState::Operand) {
            state = GroupState::Operand;
            edit.groupOpen = true;
        }
    }
}

// Adds a token to the list, with its open flag and the context it leaves. False when the list is full.
bool Push(FormulaEdit& edit, TokenCode code) {
    if (edit.count >= MaxFormulaTokens || code >= KeywordCount) return false;
    bool open = false;
    if (code == Token::Close) {
        edit.depth = std::max(edit.depth - 1, 0);
        open = edit.depth > 0;
    } else if (OpensBracket(code)) {
        ++edit.depth;
        open = true;
    } else if (IsArithmetic(code) || IsComparison(code) || code == Token::Point || code == Token::Exponent ||
               code == Token::Comma) {
        open = true;
    } else {
        open = edit.depth > 0;
    }
    const TokenCode before = TokenBeforeLast(edit, 0);
    edit.last = edit.count;
    edit.tokens[edit.count++] = {code, KeywordClassOf(code), static_cast<std::uint8_t>(NameLength(code)), open};
    if (OpensBracket(code)) ++edit.openBrackets;
    if (code == Token::Close) ++edit.closeBrackets;
    UpdateContext(edit, code, before);
    edit.selected = code;
    return true;
}

// The text of the tokens and its layout, after they changed; a change between one line and two asks for the other
// layout.
void FollowLayout(FormulaEdit& edit) {
    FormulaText& text = edit.text;
    text.display.clear();
    text.line1.clear();
    text.line2.clear();
    text.width = FormulaCharWidth;
    for (int i = 0; i < edit.count; ++i) {
        const std::string_view name = FormulaKeywordTable[edit.tokens[i].code].name;
        text.display += name;
        text.width += FormulaCharWidth * static_cast<int>(name.size());
        (text.width < FormulaSecondLineWidth ? text.line1 : text.line2) += name;
    }
    text.length = static_cast<int>(text.display.size());
    const bool twoLines = text.width >= FormulaSecondLineWidth;
    if (twoLines != text.twoLines) text.relayout = true;
    text.twoLines = twoLines;
}

// Whether the keyword read so far may go on with the next character: "Exp(" rather than the exponent "E", and the
// two-character operators that start with "<", ">" or "!". The test looks at the first character only, so "<=" too
// reads on before a further "=". The text is in upper case.
bool MustReadOn(std::string_view pending, std::string_view text, std::size_t next) {
    if (next >= text.size() || pending.empty()) return false;
    const char following = text[next];
    switch (pending[0]) {
    case 'E': return following == 'X';
    case '<':
    case '>': return following == '=';
    case '!': return following == '=' || following == '(';
    default: return false;
    }
}

// The first keyword, in code order, whose match text the upper-case `pending` is.
std::optional<TokenCode> Match(std::string_view pending) {
    for (int code = 0; code < KeywordCount; ++code) {
        if (Expr_MatchText(static_cast<TokenCode>(code)) == pending) return static_cast<TokenCode>(code);
    }
    return std::nullopt;
}

using KeywordSet = std::array<bool, KeywordCount>;

KeywordSet SetOf(bool (*member)(TokenCode)) {
    KeywordSet set{};
    for (int code = 0; code < KeywordCount; ++code) set[code] = member(static_cast<TokenCode>(code));
    return set;
}

void Add(KeywordSet& set, const KeywordSet& more) {
    for (int code = 0; code < KeywordCount; ++code) set[code] = set[code] || more[code];
}
void Remove(KeywordSet& set, std::initializer_list<TokenCode> codes) {
    for (TokenCode code : codes) set[code] = false;
}

const KeywordSet Arithmetic = SetOf(IsArithmetic);
const KeywordSet Comparisons = SetOf(IsComparison);
const KeywordSet Digits = SetOf(IsDigit);
const KeywordSet Channels = SetOf(IsChannel);

KeywordSet Only(std::initializer_list<TokenCode> codes) {
    KeywordSet set{};
    for (TokenCode code : codes) set[code] = true;
    return set;
}

// What may follow an operator: any operand, function or bracket.
KeywordSet Operands(bool withTimeFunctions) {
    KeywordSet set;
    set.fill(true);
    Remove(set, {Token::Times, Token::Divide, Token::Close, Token::Point, Token::Exponent, Token::Comma});
    for (int code = Token::Less; code <= Token::And; ++code) set[code] = false;
    if (!withTimeFunctions) Remove(set, {Token::Intg, Token::Diff});
    return set;
}

KeywordSet OperatorsAfterOperand(bool inBrackets) {
    KeywordSet set = Arithmetic;
    Add(set, Comparisons);
    if (inBrackets) set[Token::Close] = true;
    return set;
}

KeywordSet AfterSource(const FormulaEdit& edit, bool inBrackets) {
    const bool arguments = edit.measure.test(MeasureFlag::InArguments);
    if (arguments && edit.measure.test(MeasureFlag::TwoSource)) {
        return inBrackets && TokenBeforeLast(edit, 1) == Token::Comma ? Only({Token::Close}) : Only({Token::Comma});
    }
    if (arguments && edit.measure.test(MeasureFlag::Single)) return Only({Token::Close});
    return OperatorsAfterOperand(inBrackets);
}

// A number with a fraction goes on with an operator, a digit or its exponent, and may end a bracket (else
// "Abs(CH1-1.5)" could not be written); one with an exponent ends a bracket or goes on with digits, and only at the
// top level with an operator.
KeywordSet AfterNumberPart(const FormulaEdit& edit, bool inBrackets) {
    if (edit.measure.testAll(MeasureFlag::InArguments | MeasureFlag::TwoSource)) return Channels;
    if (edit.number.test(NumberFlag::AfterPoint)) return Digits;
    KeywordSet set = Digits;
    if (!edit.number.test(NumberFlag::InNumber)) {
        Add(set, OperatorsAfterOperand(inBrackets));
        set[Token::Point] = set[Token::Exponent] = true;
    } else if (edit.number.test(NumberFlag::Fraction)) {
        Add(set, OperatorsAfterOperand(inBrackets));
        set[Token::Exponent] = true;
    } else if (edit.number.test(NumberFlag::AfterExponent)) {
        set[Token::Plus] = set[Token::Minus] = true;
    } else if (inBrackets) {
        set[Token::Close] = true;
    } else {
        Add(set, OperatorsAfterOperand(false));
    }
    return set;
}

KeywordSet Allowed(const FormulaEdit& edit) {
    if (edit.count == 0) return Operands(true);
    const TokenCode last = edit.tokens[edit.count - 1].code;
    const bool inBrackets = edit.depth > 0;
    switch (KeywordClassOf(last)) {
    case KeywordClass::Source: return AfterSource(edit, inBrackets);
    case KeywordClass::Function: return Operands(false);
    case KeywordClass::Variable: return OperatorsAfterOperand(inBrackets);
    case KeywordClass::Operator:
        if (last == Token::Close) return OperatorsAfterOperand(inBrackets);
        if (edit.number.test(NumberFlag::ExponentDigits)) return Digits;
        if (IsSign(edit.tokens[0].code)) {
            KeywordSet set = Operands(true);
            Remove(set, {Token::Plus, Token::Minus});
            return set;
        }
        return Operands(false);
    case KeywordClass::Number: return AfterNumberPart(edit, inBrackets);
    case KeywordClass::Measurement: return Channels;
    case KeywordClass::None:
    case KeywordClass::EmptySlot: break;
    }
    return {};
}

// An empty formula's context: no group yet.
void ClearGroups(FormulaEdit& edit) {
    edit.group = 0;
    edit.groupOpen = false;
    edit.groups[0] = GroupState::Unset;
}

Flags<MeasureFlag> ArgumentsOf(GroupState state) {
    if (state == GroupState::SingleArgument) return MeasureFlag::InArguments | MeasureFlag::Single;
    if (state == GroupState::TwoArguments) return MeasureFlag::InArguments | MeasureFlag::TwoSource;
    return {};
}

void StepGroupBack(FormulaEdit& edit) { edit.group = std::max(edit.group - 1, 0); }

// The context that held before `last`, which followed `before`, was appended: what the number, the measurement and
// the brackets that `last` ended or entered were.
void RestoreContextBefore(FormulaEdit& edit, TokenCode last, TokenCode before) {
    const int current = edit.groupOpen || edit.group == 0 ? edit.group : edit.group - 1;
    const GroupState state = edit.groups[current];
    const bool active = edit.groupOpen || edit.group > 0;
    const GroupState previous = edit.group > 0 ? edit.groups[edit.group - 1] : GroupState::Unset;
    // A bracket counts whatever number it follows: ")" may end the digits of a fraction or of an exponent.
    if (OpensBracket(last)) edit.depth = std::max(edit.depth - 1, 0);
    if (last == Token::Close) ++edit.depth;
    switch (state) {
    case GroupState::Exponent:
        if (!active) return;
        if (last == Token::Exponent) {
            edit.groups[edit.group] = GroupState::Unset;
            if (previous == GroupState::Fraction) {
                StepGroupBack(edit);
                edit.number = NumberFlag::InNumber | NumberFlag::Fraction;
            }
        } else {
            edit.number = before == Token::Exponent ? NumberFlag::InNumber | NumberFlag::AfterExponent
                                                    : NumberFlag::InNumber | NumberFlag::ExponentDigits;
        }
        return;
    case GroupState::Fraction:
        if (!active) return;
        if (last == Token::Point) {
            edit.groups[edit.group] = GroupState::Unset;
        } else {
            edit.number = before == Token::Point ? NumberFlag::InNumber | NumberFlag::AfterPoint
                                                 : NumberFlag::InNumber | NumberFlag::Fraction;
        }
        return;
    default: break;
    }
    if (last == Token::Close) {
        if (active) edit.measure = ArgumentsOf(state);
    } else if (IsArithmetic(last) || IsComparison(last)) {
        if (!active) return;
        if (previous == GroupState::Fraction) edit.number = NumberFlag::InNumber | NumberFlag::Fraction;
        if (previous == GroupState::Exponent) edit.number = NumberFlag::InNumber | NumberFlag::ExponentDigits;
        edit.groups[edit.group] = GroupState::Unset;
        StepGroupBack(edit);
    } else if (IsSource(last) || last == Token::Comma) {
        if (!active) return;
        edit.measure = ArgumentsOf(state);
        StepGroupBack(edit);
    }
}

// The end of each editing operation: the side menu is opened again, so that its apply key greys or lights with the
// formula, and the editor draws the formula and its grid again.
void RequestEditedFormulaRedraw() {
    Menu_RequestSideMenuOpen();
    Expr_RequestEditorRedraw();
}

}  // namespace

int Expr_Tokenize(FormulaEdit& edit, std::string_view source) {
    Expr_EmptyTokenList(edit);
    std::string upper(source);
    std::ranges::transform(upper, upper.begin(), Expr_UpperCase);
    const std::string_view text = upper;
    std::size_t start = 0;
    for (std::size_t next = 1; next <= text.size(); ++next) {
        const std::string_view pending = text.substr(start, next - start);
        if (MustReadOn(pending, text, next)) continue;
        const std::optional<TokenCode> code = Match(pending);
        if (!code || Expr_IsKeywordUnavailable(*code)) continue;
        if (!Push(edit, *code)) break;
        start = next;
    }
    // Balance is left to the editor, which builds only well-formed formulas.
    edit.closeBrackets = edit.openBrackets;
    FollowLayout(edit);
    edit.text.length = static_cast<int>(text.size());  // of the text read, whatever part of it became keywords
    edit.text.relayout = true;
    return start == text.size() ? 0 : -1;
}

const std::string& Expr_FormulaText(const FormulaEdit& edit) { return edit.text.display; }

bool Expr_IsComplete(const FormulaEdit& edit) { return edit.count > 0 && !edit.tokens[edit.count - 1].open; }

bool Expr_AppendKeyword(FormulaEdit& edit, bool append) {
    if (!append) {
        Expr_RequestEditorRedraw();
        return true;
    }
    const TokenCode code = edit.selected;
    if (code >= KeywordCount || !edit.enabled[code]) return false;
    if (edit.text.width + FormulaCharWidth * NameLength(code) > FormulaMaxWidth) return false;
    if (!Push(edit, code)) return false;
    FollowLayout(edit);
    Expr_UpdateAllowedKeywords(edit);
    RequestEditedFormulaRedraw();
    return true;
}

void Expr_DeleteLastKeyword(FormulaEdit& edit) {
    edit.number.clear();
    edit.measure.clear();
    if (edit.count == 0) {
        ClearGroups(edit);
        return;
    }
    const TokenCode last = edit.tokens[edit.count - 1].code;
    RestoreContextBefore(edit, last, TokenBeforeLast(edit, 1));
    if (OpensBracket(last)) --edit.openBrackets;
    if (last == Token::Close) --edit.closeBrackets;
    edit.tokens[--edit.count] = {};
    edit.last = edit.count - 1;
    if (edit.count == 0) {
        edit.depth = 0;
        ClearGroups(edit);
    }
    FollowLayout(edit);
    Expr_UpdateAllowedKeywords(edit);
    RequestEditedFormulaRedraw();
}

void Expr_ClearFormula(FormulaEdit& edit) {
    Expr_EmptyTokenList(edit);
    FollowLayout(edit);
    Expr_UpdateAllowedKeywords(edit);
    RequestEditedFormulaRedraw();
}

bool Expr_IsKeywordUnavailable(TokenCode code) {
    return code == Token::Fft || (Sys_AnalogChannelCount == 2 && (code == Token::Ch3 || code == Token::Ch4));
}

void Expr_SetKeywordEnabled(FormulaEdit& edit, TokenCode code, bool enabled) {
    if (code < KeywordCount) edit.enabled[code] = enabled;
}

void Expr_UpdateAllowedKeywords(FormulaEdit& edit, const KeywordPainter& paint) {
    const KeywordSet allowed = Allowed(edit);
    edit.disabledRunCount = 0;
    int run = 0;
    bool anyEnabled = false;
    const auto endRun = [&] {
        if (run > 0)
            edit.disabledRuns[static_cast<std::size_t>(edit.disabledRunCount++)] = static_cast<std::uint8_t>(run);
        run = 0;
    };
    // The grid's cursor: a keyword stands after the names before it in its row, one column a character and one
    // between each two; a keyword not offered on this model takes no place.
    int row = -1, namesBefore = 0;
    for (int c = 0; c < KeywordCount; ++c) {
        const auto code = static_cast<TokenCode>(c);
        const FormulaKeyword& keyword = FormulaKeywordTable[code];
        if (keyword.row != row) row = keyword.row, namesBefore = 0;
        const bool shown = !Expr_IsKeywordUnavailable(code);
        if (shown) {
            edit.columns[code] = static_cast<std::int16_t>(keyword.slot + namesBefore);
            namesBefore += NameLength(code);
        } else {
            --namesBefore;
        }
        const bool enabled = allowed[code] && shown;
        Expr_SetKeywordEnabled(edit, code, enabled);
        if (shown && paint) paint(code, enabled);
        if (!enabled) {
            ++run;
            continue;
        }
        endRun();
        if (!anyEnabled) edit.firstEnabled = code;
        edit.lastEnabled = code;
        anyEnabled = true;
    }
    endRun();
    if (edit.selected >= KeywordCount || !edit.enabled[edit.selected]) edit.selected = edit.firstEnabled;
}

int Expr_CountDisabledRuns(const FormulaEdit& edit, int code) {
    int runs = 0;
    bool inRun = false;
    for (int c = 0; c <= std::min(code, KeywordCount - 1); ++c) {
        if (!edit.enabled[c]) {
            inRun = true;
        } else if (inRun) {
            ++runs;
            inRun = false;
        }
    }
    return runs;
}

// One step to the next enabled keyword: over the run of disabled keywords that the step lands in, and from either
// end of the grid round to the other.
void Expr_StepKeywordSelection(FormulaEdit& edit, int step) {
    if (edit.selected >= KeywordCount) return;
    edit.previous = edit.selected;
    int k = edit.selected - std::clamp(step, -1, 1);
    if (k < 0) {
        k = edit.lastEnabled;
    } else if (k >= KeywordCount) {
        k = edit.firstEnabled;
    } else if (!edit.enabled[k]) {
        const int run = edit.disabledRuns[static_cast<std::size_t>(Expr_CountDisabledRuns(edit, k))];
        k = step < 0 ? k + run : k - run;
        if (k > edit.lastEnabled) k = edit.firstEnabled;
        if (k < edit.firstEnabled) k = edit.lastEnabled;
    }
    edit.selected = static_cast<TokenCode>(k);
    Expr_RequestHighlightMove();
}
