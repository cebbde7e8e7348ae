// The keyword table of formulas and the measurement items behind the measurement keywords.
#include "scope/math/formula/formula_keywords.h"

#include <utility>

namespace {

// Holds the formula vocabulary as tables indexed by token code, all worked out from constants at
// compile time. The names and the row starts are combined into the public keyword table, and the
// same names in upper case form a second table for reading text. A third table, offset to begin at
// the first measurement keyword, turns such a keyword into its measurement item. The order of the
// names must agree with the codes in Token, since nothing but position links them.
constexpr std::array<std::string_view, KeywordCount> Names{
    "CH1",       "CH2",       "CH3",        "CH4",       "Ref1",      "Ref2",  "Ref3",    "Ref4",       "FFT(",
    "Intg(",     "Diff(",     "log(",       "ln(",       "Exp(",      "Sqrt(", "Abs(",    "Rad(",       "Deg(",
    "sin(",      "cos(",      "tan(",       "asin(",     "acos(",     "atan(", "VAR1",    "VAR2",       "+",
    "-",         "*",         "/",          "(",         ")",         "!(",    "<",       ">",          "<=",
    ">=",        "==",        "!=",         "||",        "&&",        "0",     "1",       "2",          "3",
    "4",         "5",         "6",          "7",         "8",         "9",     ".",       "E",          ",",
    "Pk-Pk(",    "Max(",      "Min(",       "Amp(",      "High(",     "Low(",  "Mean(",   "CycleMean(", "RMS(",
    "CycleRMS(", "Area(",     "CycleArea(", "ROVShoot(", "FOVShoot(", "Freq(", "Period(", "Rise(",      "Fall(",
    "PosWidth(", "NegWidth(", "Dutycycle(", "FRR(",      "FRF(",      "FFR(",  "FFF(",    "LRR(",       "LRF(",
    "LFR(",      "LFF(",      "Phase(",
};

// The first code of each row of the editor's grid.
constexpr std::array<TokenCode, 11> RowStarts{0, 8, 18, 24, 26, 41, 54, 63, 69, 76, KeywordCount};

// The last row start is only an end mark, so eleven entries give ten rows. Slots count from 1:
// code 60, "Mean(", lies in the row that starts at 54, which gives row 6 and slot 7.
constexpr std::array<FormulaKeyword, KeywordCount> BuildTable() {
    std::array<FormulaKeyword, KeywordCount> table{};
    for (std::size_t row = 0; row + 1 < RowStarts.size(); ++row) {
        for (int code = RowStarts[row]; code < RowStarts[row + 1]; ++code) {
            table[code] = {Names[code], static_cast<std::uint8_t>(row),
                           static_cast<std::uint8_t>(code - RowStarts[row] + 1)};
        }
    }
    return table;
}

// Must stay in the order of the keywords from "Pk-Pk(" on; a missing last entry would still
// compile and be zero-filled.
constexpr std::array<MeasItemId, KeywordCount - Token::PeakToPeak> MeasurementItems{
    MeasItemId::PeakToPeak,    MeasItemId::Max,           MeasItemId::Min,           MeasItemId::Amplitude,
    MeasItemId::High,          MeasItemId::Low,           MeasItemId::Mean,          MeasItemId::CycleMean,
    MeasItemId::Rms,           MeasItemId::CycleRms,      MeasItemId::Area,          MeasItemId::CycleArea,
    MeasItemId::RiseOvershoot, MeasItemId::FallOvershoot, MeasItemId::Frequency,     MeasItemId::Period,
    MeasItemId::RiseTime,      MeasItemId::FallTime,      MeasItemId::PositiveWidth, MeasItemId::NegativeWidth,
    MeasItemId::DutyCycle,     MeasItemId::DelayFrr,      MeasItemId::DelayFrf,      MeasItemId::DelayFfr,
    MeasItemId::DelayFff,      MeasItemId::DelayLrr,      MeasItemId::DelayLrf,      MeasItemId::DelayLfr,
    MeasItemId::DelayLff,      MeasItemId::Phase,
};

}  // namespace

const std::array<FormulaKeyword, KeywordCount> FormulaKeywordTable = BuildTable();

namespace {

using MatchText = std::array<char, KeywordMatchSize>;

// The arrays start zeroed, so the bytes after a name terminate it; a name may therefore have at
// most 14 characters.
constexpr std::array<MatchText, KeywordCount> BuildMatchTexts() {
    std::array<MatchText, KeywordCount> texts{};
    for (std::size_t code = 0; code < KeywordCount; ++code) {
        const std::string_view name = Names[code];
        for (std::size_t i = 0; i < name.size(); ++i) texts[code][i] = Expr_UpperCase(name[i]);
    }
    return texts;
}

constexpr std::array<MatchText, KeywordCount> MatchTexts = BuildMatchTexts();

}  // namespace

// Codes past the keywords, such as Token::Constant, give an empty view. Other views end before the
// first zero byte and point into the static table, so they stay valid.
std::string_view Expr_MatchText(TokenCode code) {
    if (code >= KeywordCount) return {};
    const MatchText& text = MatchTexts[code];
    return {text.data(), std::string_view(text.data(), text.size()).find('\0')};
}

// The code must satisfy IsMeasurement, as the index is not checked: 75, "FRR(", reads entry 21,
// DelayFrr.
MeasItemId Expr_MeasurementItem(TokenCode code) { return MeasurementItems[code - Token::PeakToPeak]; }
