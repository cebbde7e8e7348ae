// The catalogues that the build makes from data/po: each parses, keeps the markup of its texts and fits the keys.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "platform/files.h"
#include "platform/kit/font.h"
#include "scope/measure/item_names.h"
#include "scope/measure/measure.h"
#include "scope/ui/catalogue.h"
#include "scope/ui/digit_popup.h"
#include "scope/ui/key_face.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_tables.h"
#include "scope/ui/source_tags.h"
#include "unit/temporary_root.h"

namespace {

// The tests check the built catalogues both as files and through the running interface. The first
// parses each file and compares each translation with its English text. The others copy catalogues
// into /home/dso/locale while a TemporaryRoot lives, choose a language through the global
// UiLanguage, and look at what Translate or the key layout then gives. The copy comes before the
// switch, so that the catalogue is in place when its texts are looked up. Each test that switches
// the language ends by setting English again, since UiLanguage outlives it.
const std::filesystem::path LocaleFolder = DSO_BUILT_DATA "/home/dso/locale";

// Reads through stream buffer iterators, which skip no white space, so binary data stays intact. A
// file that cannot be opened gives an empty vector and no error here.
std::vector<std::uint8_t> Bytes(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), {}};
}

// What a translation must keep of its English text: the message markup (<L>, <C1>, <S1>, <E>), the pictures in
// braces, the choices between bars, the forced line breaks and the percent signs.
struct Fields {
    // A multiset, because a translation may reorder the marks but must repeat each one as often as
    // the English does.
    std::multiset<std::string> marks;
    long bars, breaks, percents;
    bool operator==(const Fields&) const = default;
};

Fields FieldsOf(const std::string& text) {
    // Letters in angle brackets must be capitals and names in braces lower case, so other
    // bracketed text does not count as a mark.
    static const std::regex mark(R"(<[A-Z][0-9]*>|\{[a-z0-9-]+\})");
    Fields fields{{}, std::ranges::count(text, '|'), std::ranges::count(text, '\n'), std::ranges::count(text, '%')};
    for (std::sregex_iterator at(text.begin(), text.end(), mark), end; at != end; ++at) fields.marks.insert(at->str());
    return fields;
}

// Puts the fields on one line, so that a failed comparison prints both sides readably. The
// multiset sorts the marks: "{b} or {a}|none" gives "{a}{b} |1 \n0 %0", and so does a text with
// the two pictures swapped.
std::string Shown(const Fields& fields) {
    std::string shown;
    for (const std::string& mark : fields.marks) shown += mark;
    return shown + " |" + std::to_string(fields.bars) + " \\n" + std::to_string(fields.breaks) + " %" +
           std::to_string(fields.percents);
}

// A directory iterator promises no order; sorting makes failures come in the same order on each
// run. A missing folder throws.
std::vector<std::filesystem::path> Catalogues() {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(LocaleFolder)) found.push_back(entry.path());
    std::ranges::sort(found);
    return found;
}

// Matches the file name without its extension, such as zh_TW, against the language codes. English
// doubles as the answer for no match, which the first test rejects.
Language LanguageOf(const std::filesystem::path& catalogue) {
    for (int language = 0; language < LanguageCount; ++language)
        if (catalogue.stem() == LanguageCode(static_cast<Language>(language))) return static_cast<Language>(language);
    return Language::English;
}

TEST(Translations, EveryCatalogueParsesAndKeepsTheMarkupOfItsTexts) {
    // An empty folder would let the loops over Catalogues() pass without checking anything; one
    // file known by name rules that out.
    ASSERT_THAT(Catalogues(), testing::Contains(LocaleFolder / "zh_TW.mo"));
    for (const auto& file : Catalogues()) {
        EXPECT_NE(LanguageOf(file), Language::English) << file << " is no language of the instrument";
        const std::optional<Catalogue> catalogue = ParseCatalogue(Bytes(file));
        // Has to stop the test on failure, as the loop below dereferences the catalogue. The size
        // is read only after a successful parse.
        ASSERT_TRUE(catalogue && catalogue->size() > 100) << file;
        for (const auto& [english, translated] : *catalogue) {
            // In a gettext catalogue the empty English text keys the header, and an empty
            // translation marks a text not yet translated; neither has markup to compare.
            if (english.empty() || translated.empty()) continue;
            EXPECT_EQ(Shown(FieldsOf(translated)), Shown(FieldsOf(english)))
                << file.stem() << ": \"" << english << "\" is \"" << translated << "\"";
        }
    }
}

TEST(Translations, EveryKeyOfEveryMenuFitsInEveryLanguage) {
    const TemporaryRoot root;
    ASSERT_TRUE(platform::MakeFolders("/home/dso/locale"));
    // The definitions looked up below must be registered first. Once is enough: the faces are
    // built from them anew for each language.
    Menu_RegisterAll();
    for (const auto& file : Catalogues()) {
        const Language language = LanguageOf(file);
        ASSERT_TRUE(platform::WriteFile("/home/dso/locale/" + file.filename().string(), Bytes(file)));
        UiLanguage = language;
        // Builds the face under the language just set and lays it out in the given size; a failure
        // prints all the texts that share the key.
        const auto check = [&](const BottomMenuDef& menu, int key, int width, int height) {
            const KeyFace face = Menu_BottomFaceOf(menu, key, false, true);
            const FaceLayout layout = Menu_LayOutFace(face, width, height);
            EXPECT_TRUE(layout.fits) << file.stem() << ": " << face.label << " " << face.choices << " " << face.value
                                     << " " << face.note;
        };
        // Menu ids count from 0, keys from 1.
        for (int id = 0; id < BottomMenuCount; ++id)
            for (int key = 1; key <= BottomKeyCount; ++key) check(Menu_Definition(BottomMenu{id}), key, 110, 58);
        for (int id = 0; id < SideMenuCount; ++id) {
            const SideMenuDef& menu = Menu_Definition(SideMenu{id});
            for (int key = 1; key <= SideKeyCount; ++key)
                EXPECT_TRUE(Menu_LayOutFace(Menu_SideFaceOf(menu, key, true), 126, 75).fits)
                    << file.stem() << ": side menu " << id << " key " << key;
        }
    }
    UiLanguage = Language::English;
}

// Every label of the measurement summary leaves a gap before its value, in every language.
// The bus keys of the bus triggers and searches show the bus's tag at the left of the value line; every bus type, in
// every language, stands clear of it.
TEST(Translations, TheBusTypeStandsRightOfTheBusTagInEveryLanguage) {
    const TemporaryRoot root;
    ASSERT_TRUE(platform::MakeFolders("/home/dso/locale"));
    for (const auto& file : Catalogues()) {
        ASSERT_TRUE(platform::WriteFile("/home/dso/locale/" + file.filename().string(), Bytes(file)));
        UiLanguage = LanguageOf(file);
        for (const char* type : {"UART", "(I2C)", "SPI", N_("Parallel"), "CAN", "LIN", "CAN FD"})
            for (const auto& [id, key] :
                 {std::pair{BottomMenu::TriggerUart, 2}, std::pair{BottomMenu::SearchParallel, 3}}) {
                // Filled by hand, so this test needs no registered menus. Keys count from 1 and
                // the array from 0: key 2 goes to keys[1].
                BottomMenuDef menu{.id = id};
                menu.keys[key - 1] = {.label = N_("Source Bus"), .value = type};
                const FaceLayout layout = Menu_LayOutFace(Menu_BottomFaceOf(menu, key, false, false), 110, 58);
                // Finds the first text marked as the value; the assertion after it guards the
                // dereference further down.
                const auto value = std::ranges::find_if(layout.texts, &FaceLayout::Text::isValue);
                ASSERT_NE(value, layout.texts.end());
                EXPECT_TRUE(layout.fits) << file.stem() << ": " << type;
                // Demands a gap after the tag: with a box at 4 and 20 wide, a value at 25 fails
                // and one at 26 passes.
                EXPECT_GT(value->x, KeyBusTagBox.x + KeyBusTagBox.width + 1) << file.stem() << ": " << type;
            }
    }
    UiLanguage = Language::English;
}

TEST(Translations, EverySummaryLabelEndsBeforeItsValue) {
    const TemporaryRoot root;
    ASSERT_TRUE(platform::MakeFolders("/home/dso/locale"));
    for (const auto& file : Catalogues()) {
        ASSERT_TRUE(platform::WriteFile("/home/dso/locale/" + file.filename().string(), Bytes(file)));
        UiLanguage = LanguageOf(file);
        for (int i = 0; i < SingleSourceItemCount; ++i) {
            const auto item = static_cast<MeasItemId>(i);
            const std::string label = Translate(Meas_ItemName(item));
            // The room depends on the item, and a label that fills it exactly still passes.
            EXPECT_LE(GrTextCells(label), Meas_SummaryLabelCells(item)) << file.stem() << ": " << label;
        }
    }
    UiLanguage = Language::English;
}

// The digit pop-ups' exit hint fits its row in every language; the generator's and the filters' rows are no narrower.
TEST(Translations, TheDigitPopupHintFitsItsRowInEveryLanguage) {
    const TemporaryRoot root;
    ASSERT_TRUE(platform::MakeFolders("/home/dso/locale"));
    for (const auto& file : Catalogues()) {
        ASSERT_TRUE(platform::WriteFile("/home/dso/locale/" + file.filename().string(), Bytes(file)));
        UiLanguage = LanguageOf(file);
        const std::string hint = Translate(DigitPopupHint);
        // A hint left in English could pass the width check unnoticed, so each catalogue must
        // really translate it.
        EXPECT_NE(hint, DigitPopupHint) << file.stem();
        EXPECT_LE(GrTextCells(hint), DigitPopupLayout{}.hintCells()) << file.stem() << ": " << hint;
    }
    UiLanguage = Language::English;
}

// One English word, two things: a context tells the catalogue which, and is never drawn.
TEST(Translations, AContextChoosesBetweenTwoMeaningsOfOneWord) {
    const TemporaryRoot root;
    ASSERT_TRUE(platform::MakeFolders("/home/dso/locale") &&
                platform::WriteFile("/home/dso/locale/de.mo", Bytes(LocaleFolder / "de.mo")));
    UiLanguage = Language::German;
    // The same English word gives two German ones: "Last" with the electrical context, "Laden"
    // without.
    EXPECT_EQ(Translate(NC_("electrical", "Load")), "Last");
    EXPECT_EQ(Translate(N_("Load")), "Laden");
    UiLanguage = Language::English;
    // In English the context must fall away and leave the bare word.
    EXPECT_EQ(Translate(NC_("electrical", "Load")), "Load");
}

}  // namespace

namespace {

// The word between page number and page count on a paged menu's more key: "of" in most languages, the language's
// own word in a few.
TEST(Translations, ThePageWordOfEachLanguage) {
    const TemporaryRoot root;
    ASSERT_TRUE(platform::MakeFolders("/home/dso/locale"));
    // All catalogues are copied up front, because the cases below pick languages from a table and
    // not by file.
    for (const auto& catalogue : Catalogues())
        ASSERT_TRUE(platform::WriteFile("/home/dso/locale/" + catalogue.filename().string(), Bytes(catalogue)));
    struct Case {
        Language language;
        std::string word;
    };
    // Italian and Korean stand for the languages that show "of" itself, even with their catalogues
    // in place.
    for (const Case& c : {Case{Language::English, "of"}, Case{Language::German, "aus"}, Case{Language::French, "de"},
                          Case{Language::Spanish, "de"}, Case{Language::Japanese, "の"}, Case{Language::Russian, "из"},
                          Case{Language::Italian, "of"}, Case{Language::Korean, "of"}}) {
        UiLanguage = c.language;
        EXPECT_EQ(Translate(N_("of")), c.word) << LanguageCode(c.language);
    }
    UiLanguage = Language::English;
}

}  // namespace
