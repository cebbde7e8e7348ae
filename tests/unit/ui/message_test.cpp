/*
 * Checks how message markup becomes lines of coloured runs, how those lines are wrapped and how
 * the box is placed around them, all on plain values; just the last test draws, into a pixmap.
 */
#include <gmock/gmock.h>

#include "scope/ui/gui.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_markup.h"

namespace {

using testing::ElementsAre;

constexpr GrColour Black = Rgb(0, 0, 0);
constexpr GrColour Blue = Rgb(0, 0, 128);

std::vector<MessageLine> Lines(int count, int cells) {
    return std::vector<MessageLine>(count, {{std::string(cells, 'x'), Black}});
}

TEST(MessageMarkup, ParametersArePlainTextAndUnknownTagsAreToo) {
    const std::vector<std::string> parameters{"a<L>b<E>"};
    // With one parameter given, <S1> is replaced and <S7> stays as text; <E> drops what follows
    // it.
    EXPECT_THAT(Msg_ParseMarkup("<L>To <C1><S1><C2>!<C0> 1<2 <S7><L>é<E>after", parameters),
                ElementsAre(MessageLine{{"To ", Black}, {"a<L>b<E>", Blue, true}, {"!", Blue}, {" 1<2 <S7>", Black}},
                            MessageLine{{"é", Black}}));
    // Text ahead of the first <L> belongs to no line.
    EXPECT_THAT(Msg_ParseMarkup("no line<E>", parameters), testing::IsEmpty());
}

TEST(MessageMarkup, TheBoxIsSizedToItsText) {
    const auto wait = Msg_ParseMarkup(Msg_Text(Message::PleaseWait), {});
    EXPECT_EQ(Msg_PlaceBox(wait, false, false), (GrBox{325, 160, 150, 41}));
    EXPECT_EQ(Msg_PlaceBox(wait, false, true).x, 273);
    // Both boxes centre on x = 400: 325 + 150 / 2 and 249 + 302 / 2.
    EXPECT_EQ(Msg_PlaceBox(Lines(1, 20), true, false), (GrBox{249, 125, 302, 91}));
    EXPECT_EQ(Msg_PlaceBox(Lines(17, 5), false, false).y, 0);
    // One line more takes the box off the top edge, so y doesn't simply shrink as lines are added.
    EXPECT_EQ(Msg_PlaceBox(Lines(18, 5), false, false).y, 86);
}

TEST(MessageMarkup, ALineWiderThanTheScreenIsBroken) {
    // The spaceless run is cut at the limit, 9 + 3 = 12 cells; "three" would reach 13, so that
    // line breaks after a space, which stays.
    EXPECT_THAT(Msg_WrapLines({{{"saved to ", Black}, {"0123456789abc", Blue}}, {{"one two three four", Black}}}, 12),
                ElementsAre(MessageLine{{"saved to ", Black}, {"012", Blue}}, MessageLine{{"3456789abc", Blue}},
                            MessageLine{{"one two ", Black}}, MessageLine{{"three four", Black}}));
}

TEST(MessageMarkup, AParameterIsDrawnCharacterByCharacter) {
    Gui_CreateGraphicsContexts();
    std::array<GrPixel, 80 * 20> pixels{};
    DrawableId canvas = GrNewPixmap(80, 20, pixels);
    GrTakeDrawnTexts();
    // The é takes two bytes in UTF-8 but one cell.
    EXPECT_EQ(Msg_DrawParamText(canvas, "a<é", 15, 12), 3 * CellWidth);
    EXPECT_THAT(GrTakeDrawnTexts(), ElementsAre("a<é"));
    Gui_DestroyWindow(canvas);
}

}  // namespace
