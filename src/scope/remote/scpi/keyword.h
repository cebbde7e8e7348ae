// Keywords, written as in a manual: in "SCALe" the capitals are the short form and the whole is the long form.
#pragma once

#include <string>
#include <string_view>

enum class KeywordForm { Short, Long };

// In capitals. Digits and signs belong to both forms: the short form of "SETTo50" is "SETT50".
std::string Scpi_Keyword(std::string_view keyword, KeywordForm form);

enum class KeywordMatch {
    No,
    Between,  // longer than the short form, shorter than the long one
    Exact,
};

// `word` is in capitals.
KeywordMatch Scpi_MatchKeyword(std::string_view word, std::string_view shortForm, std::string_view longForm);
