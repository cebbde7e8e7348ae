/*
 * Derives the two forms of a keyword from its capitals and compares received words with them.
 */
#include "scope/remote/scpi/keyword.h"

#include "base/text.h"

std::string Scpi_Keyword(std::string_view keyword, KeywordForm form) {
    if (form == KeywordForm::Long) return ToUpper(keyword);
    std::string shortForm(keyword);
    std::erase_if(shortForm, [](char c) { return c >= 'a' && c <= 'z'; });
    return shortForm;
}

KeywordMatch Scpi_MatchKeyword(std::string_view word, std::string_view shortForm, std::string_view longForm) {
    if (word == shortForm || word == longForm) return KeywordMatch::Exact;
    // For "CHANnel", "CHANN" and "CHANNE" lie between; "CHA" is too short and "CHANX" is no
    // beginning of "CHANNEL".
    return word.size() > shortForm.size() && longForm.starts_with(word) ? KeywordMatch::Between : KeywordMatch::No;
}
