// The help texts as the instrument ships them: every menu's topic exists, every link leads somewhere, every topic
// can be reached from the home page, and every line fits on the page.
#include "scope/ui/help_topics.h"

#include <gmock/gmock.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/kit/font.h"
#include "scope/storage/system_info.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_tables.h"
#include "unit/temporary_root.h"

namespace {

namespace fs = std::filesystem;

// Tests that check the files themselves read this folder directly; the help's own loading works on
// the copy made in SetUp.
const fs::path ShippedTexts = fs::path(DSO_SHIPPED_DATA) / "home/dso/help_text";

// Every test starts from a fresh copy of the shipped texts, English, and the Plain model. The
// language and the model variant are globals that outlive the fixture, so both are set before and
// put back after each test.
class HelpTopics : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root.path("/home/dso"));
        // The recursive copy keeps the folders per language, and a test can add files to it
        // without touching the shipped data.
        fs::copy(ShippedTexts, root.path("/home/dso/help_text"), fs::copy_options::recursive);
        UiLanguage = Language::English;
        SysUtil_ModelVariant = ModelVariant::Plain;
        // This comes last because the choice depends on the variant set above and on the texts
        // already being in the root.
        Help_ChooseModelTexts();  // the texts of this root, as an opening of the help takes them
    }
    void TearDown() override {
        UiLanguage = Language::English;
        SysUtil_ModelVariant = ModelVariant::Unknown;
    }

    // The codes of the topics that the links lead to from the home page, the home page among them.
    static std::set<std::string> Reachable() {
        // The home page is marked as seen before the walk starts, so a link back to it is not
        // queued again.
        std::set<std::string> seen{std::string(Help_TopicCode(HomeTopicNumber))};
        std::deque<std::string> queue{std::string(Help_TopicCode(HomeTopicNumber))};
        // The pop stands in the loop header so that the continue for a missing text also moves on;
        // in the body it would be skipped and the loop would never end. The front element stays
        // valid while links are appended, since push_back on a deque leaves references intact.
        for (; !queue.empty(); queue.pop_front()) {
            const std::optional<HelpText> text = Help_LoadTopic(queue.front());
            if (!text) {
                // The function returns a value, so a fatal assertion cannot be used here; the
                // failure is recorded and the walk goes on to the other topics.
                ADD_FAILURE() << "no text for " << queue.front();
                continue;
            }
            for (const std::string& link : text->links)
                if (seen.insert(link).second) queue.push_back(link);
        }
        return seen;
    }

    TemporaryRoot root;
};

std::string StemOf(const fs::path& file) {
    const std::string stem = file.stem().string();
    // The part before the first hyphen is the topic code, so "OPTI-x.txt" gives "OPTI". Without a
    // hyphen find returns npos and substr keeps the whole stem.
    return stem.substr(0, stem.find('-'));
}

TEST_F(HelpTopics, EveryMenuOpensItsOwnTopic) {
    Menu_RegisterAll();
    for (int id = 0; id < BottomMenuCount; ++id) {
        // A menu without a topic has a null pointer here and is skipped; the table below pins
        // which menus those are.
        if (const char* topic = Menu_Definition(BottomMenu{id}).helpTopic) {
            EXPECT_TRUE(Help_LoadTopic(topic)) << "menu " << id << " asks for " << topic;
        }
    }
    const struct {
        BottomMenu menu;
        const char* topic;  // nullptr: the home page
    } cases[] = {
        {BottomMenu::Ch3, "CHAN"},
        {BottomMenu::Measure, "MEAS"},
        {BottomMenu::TriggerRunt, "TGPR"},
        {BottomMenu::TriggerTimeout, "TGTO"},
        {BottomMenu::CursorH, "CURS"},
        {BottomMenu::CursorHV, "CURS"},
        {BottomMenu::SaveRecall, "SVRC"},
        {BottomMenu::Reference, "REFS"},
        {BottomMenu::SearchEdge, "SREG"},
        {BottomMenu::SearchRiseFall, "SRRF"},
        {BottomMenu::Segments, "AQSG"},
        {BottomMenu::Autoset, nullptr},
        {BottomMenu::Spectrum, nullptr},
        {BottomMenu::TriggerI2c, "TGBS"},
        {BottomMenu::TriggerParallel, "TGBS"},
        {BottomMenu::TriggerCan, nullptr},
        {BottomMenu::TriggerLogic, "TGLA"},
        {BottomMenu::Bus1Uart, "BSUR"},
        {BottomMenu::Bus2I2c, "BSIC"},
        {BottomMenu::Bus1Spi, "BSSP"},
        {BottomMenu::Bus2Parallel, "BSPL"},
        {BottomMenu::Bus1Can, nullptr},
        {BottomMenu::SearchLin, "SRBS"},
        {BottomMenu::SearchParallel, "SRBS"},
        {BottomMenu::LogicAnalyzer, "OPLA"},
        {BottomMenu::SearchLogic, "SRLA"},
        {BottomMenu::Applications, "TEST"},
        {BottomMenu::MaskTest, nullptr},
        {BottomMenu::Course, nullptr},
        {BottomMenu::Generator, nullptr},
    };
    for (const auto& [menu, topic] : cases) {
        const char* asked = Menu_Definition(menu).helpTopic;
        // A std::string must not be built from a null pointer, so "-" stands for no topic on both
        // sides, and a mismatch prints readably.
        EXPECT_EQ(std::string(asked ? asked : "-"), std::string(topic ? topic : "-")) << static_cast<int>(menu);
    }
}

TEST_F(HelpTopics, EveryLinkLeadsToATopicAndTheHomePageReachesThemAll) {
    std::set<std::string> reached;
    for (const ModelVariant variant : {ModelVariant::Plain, ModelVariant::MixedSignal, ModelVariant::MixedDomain}) {
        SysUtil_ModelVariant = variant;
        Help_ChooseModelTexts();
        // The union over the three variants counts: a topic that only one series links to is still
        // reached.
        reached.merge(Reachable());
    }
    for (const fs::directory_entry& file : fs::directory_iterator(ShippedTexts / "en")) {
        const std::string code = StemOf(file.path());
        // The usage text is not a topic, so no link has to lead to it.
        if (code == "usage") continue;
        EXPECT_TRUE(reached.contains(code)) << code << " cannot be reached from the home page";
        EXPECT_TRUE(Help_LoadTopic(code)) << file.path() << " names no topic";
    }
}

TEST_F(HelpTopics, OnlyTheSeriesWithOptionsLinkToThem) {
    const auto homeLinks = [](ModelVariant variant) {
        SysUtil_ModelVariant = variant;
        Help_ChooseModelTexts();  // as each opening of the help does
        // The lambda returns the links by value, so they are copied out before the temporary text
        // is destroyed.
        return Help_LoadTopic(Help_TopicCode(HomeTopicNumber))->links;
    };
    EXPECT_THAT(homeLinks(ModelVariant::Plain), testing::Not(testing::Contains("OPTI")));
    EXPECT_THAT(homeLinks(ModelVariant::Unknown), testing::Not(testing::Contains("OPTI")));
    EXPECT_THAT(homeLinks(ModelVariant::MixedSignal), testing::Contains("OPTI"));
    EXPECT_THAT(homeLinks(ModelVariant::MixedDomainComplete), testing::Contains("OPTI"));

    // The Option page lists what the series can have: two options with logic, five with the built-in instruments.
    const auto optionLinks = [](ModelVariant variant) {
        SysUtil_ModelVariant = variant;
        Help_ChooseModelTexts();
        return Help_LoadTopic("OPTI")->links;
    };
    // ElementsAre pins the order and the number of links too, so an extra option on the page fails
    // as well.
    EXPECT_THAT(optionLinks(ModelVariant::MixedSignal), testing::ElementsAre("OPLA", "OAWG"));
    EXPECT_THAT(optionLinks(ModelVariant::MixedSignalGenerator), testing::ElementsAre("OPLA", "OAWG"));
    for (const ModelVariant variant : {ModelVariant::Plain, ModelVariant::MixedDomain, ModelVariant::Education})
        EXPECT_THAT(optionLinks(variant), testing::ElementsAre("OPLA", "OAWG", "OPSA", "ODMM", "OPPS"));
}

// Every topic of the code table has a page in English, with its title on its first line.
TEST_F(HelpTopics, EveryTopicHasAPage) {
    for (const ModelVariant variant : {ModelVariant::Plain, ModelVariant::MixedSignal, ModelVariant::MixedDomain}) {
        SysUtil_ModelVariant = variant;
        // Topic numbers start at the home page's, not at 0, so the upper bound is inclusive.
        for (int topic = HomeTopicNumber; topic <= HelpTopicCount; ++topic) {
            const std::optional<HelpText> text = Help_LoadTopic(Help_TopicCode(topic));
            // This one is fatal because the next line dereferences the text.
            ASSERT_TRUE(text) << Help_TopicCode(topic);
            // Colour 2 is what the markup <C2> before a title selects, so the first fragment of
            // the first page must be the title.
            EXPECT_EQ(text->pages.front().fragments.front().colour, 2) << Help_TopicCode(topic);
        }
    }
}

TEST_F(HelpTopics, EveryLineFitsItsPanel) {
    const auto check = [](const HelpText& text, int width, const std::string& name) {
        for (const HelpPage& page : text.pages)
            for (const HelpFragment& fragment : page.fragments)
                EXPECT_LE(fragment.at.x + CellWidth * GrTextCells(fragment.text), width)
                    << name << ": " << fragment.text;
    };
    // The walk covers every folder below the shipped texts, whatever the language or model, and so
    // also files that the current settings would not load.
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(ShippedTexts)) {
        if (!file.is_regular_file()) continue;
        std::ifstream stream(file.path());
        const std::string markup{std::istreambuf_iterator<char>(stream), {}};
        const bool usage = StemOf(file.path()) == "usage";
        check(Help_LayOut(markup), usage ? HelpUsageLineWidth : HelpPageLineWidth, file.path().filename());
        // A file that cannot be read gives an empty string and fails here instead of passing the
        // width check unnoticed.
        EXPECT_TRUE(markup.starts_with("<L>") && markup.ends_with("<E>\n")) << file.path();
    }
}

TEST_F(HelpTopics, AnotherLanguageFallsBackToEnglishTopicByTopic) {
    const fs::path french = root.path("/home/dso/help_text/fr");
    fs::create_directories(french);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // first load.
    std::ofstream(french / "MEAS.txt") << "<L><C2>Mesures<C0><E>";
    UiLanguage = Language::French;
    EXPECT_EQ(Help_LoadTopic("MEAS")->pages.front().fragments.front().text, "Mesures");
    // The French folder made here gets only MEAS, so CURS has to come from the English texts.
    EXPECT_EQ(Help_LoadTopic("CURS")->pages.front().fragments.front().text, "Cursor");
    UiLanguage = Language::Japanese;
    EXPECT_EQ(Help_LoadTopic("MEAS")->pages.front().fragments.front().text, "Measurement");
    // A code without a text in the chosen language or in English gives an empty optional.
    EXPECT_FALSE(Help_LoadTopic("NONE"));
}

}  // namespace

namespace {

// Topic numbers count from 1 in the order of the code table; they name the picture files.
TEST(HelpTopicNumbers, CodesAndNumbersNameEachOther) {
    const struct {
        std::string_view code;
        int topic;
    } cases[] = {{"HOME", 1}, {"MEAS", 2}, {"MEAD", 3}, {"OPTI", 92}, {"MENO", 125}};
    for (const auto& c : cases) {
        EXPECT_EQ(Help_TopicNumber(c.code), c.topic) << c.code;
        EXPECT_EQ(Help_TopicCode(c.topic), c.code) << c.topic;
    }
    // A code must match in full: neither a shortened nor a lengthened HOME is accepted.
    for (const std::string_view code : {"NONE", "HOM", "HOMEM", ""}) EXPECT_EQ(Help_TopicNumber(code), NoTopic) << code;
    for (const int topic : {0, -1, 126}) EXPECT_TRUE(Help_TopicCode(topic).empty()) << topic;
    // The name joins two-digit numbers: MEAD is topic 3, giving 03, and picture 4, counted from 0,
    // is written as 05.
    EXPECT_THAT(Help_PicturePath("MEAD", 4), testing::EndsWith("/help0305.bmp"));
}

}  // namespace
