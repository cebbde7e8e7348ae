/*
 * Replays short key strings on a note line limited to five characters and compares the text that
 * remains.
 */
#include "scope/core/notes_text.h"

#include <gtest/gtest.h>

namespace {

// '<' and '>' move, '-' is backspace, '#' is delete; anything else is typed.
std::string AfterKeys(std::string text, std::string_view keys) {
    NoteLine line{.text = std::move(text), .maxLength = 5};
    // After this the whole text is replaced by the first typed key or erasure, unless a move comes
    // first: on "old", "X" leaves "X" but "<b" gives "bold".
    line.enter();
    for (const char key : keys) {
        switch (key) {
        case '<': line.moveLeft(); break;
        case '>': line.moveRight(); break;
        case '-': line.eraseBackward(); break;
        case '#': line.eraseForward(); break;
        default: line.type(key);
        }
    }
    return line.text;
}

TEST(NoteLine, EditsAroundItsCursor) {
    // With "<-<#" the backspace and second move do nothing at the start, then delete takes the
    // 'o'.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"old", "X", "X"},        {"old", "-", ""},      {"old", "#a", "a"},     {"old", ">s", "olds"},
        {"old", "<b", "bold"},    {"old", "<-<#", "ld"}, {"old", ">>#<-", "od"}, {"", "1234567", "12345"},
        {"12345", "<x", "12345"}, {"12345", "xy", "xy"},
    };
    for (const auto& [before, keys, after] : cases) EXPECT_EQ(AfterKeys(before, keys), after) << before << " " << keys;
}

}  // namespace
