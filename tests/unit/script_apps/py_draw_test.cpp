// The parameter fields of the drawing commands and the colours of the items in a draw list.
#include "scope/script_apps/py_draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Py_Fields splits a command's parameter into bounded integers and Py_TextField takes the text
// behind a position, while ScpiCmd_PyAppendItem adds items to the global PyDrawRecord. That record
// outlives a test, so the draw list test empties it at its start and end.
TEST(PyFields, TakesCommaEndedDecimalsOnly) {
    const struct {
        std::string text;
        std::size_t most;
        std::vector<int> fields;
    } cases[] = {
        {"10,20,300,200", 4, {10, 20, 300}},  // the last number has no comma
        {"10,20,300,200,", 4, {10, 20, 300, 200}},
        {"1,2,3,4,5,6,", 4, {1, 2, 3, 4}},
        {" -5, +7,x,12abc,", 4, {-5, 7, 0, 12}},
        {"5,30,a,b", 2, {5, 30}},
        {std::string(60, '9').append(","),
         1,
         {1'000'000}},  // a field is read from its first 39 characters, and bounded
        {"", 4, {}},
    };
    // In the fourth row blanks and signs are accepted, x counts as 0 and keeps its place, and
    // 12abc is read as 12.
    for (const auto& [text, most, fields] : cases) EXPECT_EQ(Py_Fields(text, most), fields) << text;
}

TEST(PyFields, AnItemsTextIsAllAfterItsPosition) {
    // The text starts after the second comma, so later commas belong to it; without a second comma
    // there is none.
    const struct {
        std::string parameter, text;
    } cases[] = {{"5,30,Vpp", "Vpp"}, {"5,30,a, b,", "a, b,"}, {"5,30,", ""}, {"5,30", ""}};
    for (const auto& [parameter, text] : cases) EXPECT_EQ(Py_TextField(parameter), text) << parameter;
}

TEST(PyDrawList, AColourHoldsForTheItemsThatFollowAndTextsAreCut) {
    PyDrawRecord = {};
    ScpiCmd_PyAppendItem(PyItemKind::Line, "0,0,1,1,");  // no colour given yet
    PyDrawRecord.nextColour = 0xFF0000FF;
    ScpiCmd_PyAppendItem(PyItemKind::Line, "0,0,2,2,");
    ScpiCmd_PyAppendItem(PyItemKind::Line, "0,0,3,3,");
    const std::string longText = std::string("5,30,").append(60, 'a');
    ScpiCmd_PyAppendItem(PyItemKind::Text, longText);
    // A Data item takes its place in the list, but its parameter is not kept as text.
    ScpiCmd_PyAppendItem(PyItemKind::Data, "ignored");
    ASSERT_EQ(PyDrawRecord.items.size(), 5u);
    EXPECT_EQ(PyDrawRecord.items[0].colour, 0u);
    EXPECT_EQ(PyDrawRecord.items[1].colour, 0xFF0000FFu);
    EXPECT_EQ(PyDrawRecord.items[2].colour, 0xFF0000FFu);
    EXPECT_EQ(PyDrawRecord.items[3].text.size(), PyItemTextBytes - 1);
    EXPECT_TRUE(PyDrawRecord.items[4].text.empty());

    // With the list filled to its limit, one more item is dropped.
    PyDrawRecord.items.resize(PyMostItems);
    ScpiCmd_PyAppendItem(PyItemKind::Point, "1,1,");
    EXPECT_EQ(PyDrawRecord.items.size(), PyMostItems);
    PyDrawRecord = {};
}

}  // namespace
