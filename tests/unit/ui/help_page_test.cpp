#include "scope/ui/help_page.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

std::string BlankLines(int count) {
    std::string lines;
    while (count-- > 0) lines += "<L>";
    return lines;
}

// "<X>" nudges the text after it by two pixels, links included: the link bar is drawn where the page put the link.
TEST(HelpPage, PlacesColoursLinksAndColumns) {
    const HelpText text = Help_LayOut("<L><C2>Top<C0>\n<L>a<b <C9ZOOM>Zoom<C0><X>.<A3>two<L>more<E>not this");
    ASSERT_EQ(text.pages.size(), 1u);
    EXPECT_THAT(text.pages[0].fragments,
                ElementsAre(HelpFragment{"Top", {0, 0}, 2, 0}, HelpFragment{"a<b ", {0, 16}, 0, 0},
                            HelpFragment{"Zoom", {32, 16}, 0, 1}, HelpFragment{".", {66, 16}, 0, 0},
                            HelpFragment{"two", {250, 48}, 0, 0}, HelpFragment{"more", {250, 64}, 0, 0}));
    EXPECT_THAT(text.links, ElementsAre("ZOOM"));
    EXPECT_THAT(Help_LayOut("<L>a<X><C9HOME>Home<C0><E>").pages[0].fragments,
                ElementsAre(HelpFragment{"a", {0, 0}, 0, 0}, HelpFragment{"Home", {10, 0}, 0, 1}));
}

TEST(HelpPage, EighteenLinesMakeAPageAndColumnsAreNotCounted) {
    const HelpText text = Help_LayOut("<P10008010>" + BlankLines(193) + "<E>");
    ASSERT_EQ(text.pages.size(), 11u);
    EXPECT_EQ(text.pages[9].picture, (GrXy{100, 80}));
    EXPECT_FALSE(text.pages[8].picture);
    EXPECT_EQ(Help_LayOut(BlankLines(18) + "<A0>" + BlankLines(10)).pages.size(), 1u);
}

// A page without links counts none of its own, and the links before it as the links up to its end.
TEST(HelpPage, LinksCountOnThePageAndUpToItsEnd) {
    const HelpText text = Help_LayOut("<L><C9AAAA>a<C9BBBB>b<C0>" + BlankLines(36) + "<C9CCCC>c<C9DDDD>d<C9EEEE>e<E>");
    ASSERT_EQ(text.pages.size(), 3u);
    struct Case {
        int page, onPage, upToEnd;
    };
    for (const Case& c : {Case{0, 2, 2}, Case{1, 0, 2}, Case{2, 3, 5}}) {
        EXPECT_EQ(Help_CountLinks(text, c.page, true), c.onPage) << c.page;
        EXPECT_EQ(Help_CountLinks(text, c.page, false), c.upToEnd) << c.page;
    }
    EXPECT_EQ(Help_CountLinks(Help_LayOut("<L>none<E>"), 0, false), 0);
}

// The page between two pages of links highlights nothing, so Select there goes back instead of following a link that
// is not shown, and the step back from it lands on the last link of the page before.
TEST(HelpPage, TheKnobWalksTheLinksAndTurnsPages) {
    const HelpText text = Help_LayOut("<L><C9AAAA>a<C9BBBB>b<C0>" + BlankLines(36) + "<C9CCCC>c<C9DDDD>d<E>");
    const std::vector<HelpPlace> path{{0, 1}, {0, 2}, {1, 0}, {2, 3}, {2, 4}};
    for (std::size_t i = 0; i < path.size(); ++i) {
        EXPECT_EQ(Help_Step(text, path[i], true), path[std::min(i + 1, path.size() - 1)]) << i;
        EXPECT_EQ(Help_Step(text, path[i], false), path[i == 0 ? 0 : i - 1]) << i;
    }
}

}  // namespace
