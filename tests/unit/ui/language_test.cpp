/*
 * Checks how the interface follows the chosen language: texts looked up in a catalogue, label
 * pictures read from bitmap files or unpacked from archives, and the list of offered languages.
 * Small builders make the catalogue and the bitmaps byte by byte, so expected results follow from
 * the numbers here. The language, the loaded labels and the noted picture are global state, so the
 * order of calls within a test matters.
 */
#include "scope/ui/language.h"

#include <gtest/gtest.h>

#include "scope/ui/catalogue.h"
#include "scope/ui/label_files.h"
#include "scope/ui/language_packs.h"
#include "unit/temporary_root.h"
#include "unit/write_archive.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the lowest byte first, as both file formats need: 0x950412DE becomes DE 12 04 95.
void Put32(Bytes& bytes, std::initializer_list<std::uint32_t> words) {
    for (const std::uint32_t word : words)
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(word >> shift));
}

// "Mode" is "Modus".
Bytes GermanCatalogue() {
    Bytes file;
    // These eleven words fill bytes 0 to 43: a header of seven, then length and offset of the
    // original (4 at 44) and of its translation (5 at 49). The lengths leave out the closing NUL.
    Put32(file, {0x950412DE, 0, 1, 28, 36, 0, 0, 4, 44, 5, 49});
    for (const char c : std::string_view("Mode\0Modus\0", 11)) file.push_back(static_cast<std::uint8_t>(c));
    return file;
}

// A label of 110 x 58 whose ink covers x 10..60 of rows 20..30, or the box given.
Bytes LabelFile(GrBox ink = {10, 20, 51, 11}) {
    Bytes file{'B', 'M'};
    // Two letters and fifteen words put the pixels at byte 62. The last two words are the palette:
    // bit 0 is black, bit 1 white.
    Put32(file, {0, 0, 62, 40, 110, 58, 0x10001, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFF});
    // 110 one-bit pixels take 14 bytes, padded to 16 a row.
    file.resize(62 + 58 * 16, 0xFF);
    // Rows are stored bottom up, leftmost pixel in the top bit: x 10, y 20 clears 0x20 in byte 62
    // + 37 * 16 + 1 = 655.
    for (int y = ink.y; y < ink.y + ink.height; ++y)
        for (int x = ink.x; x < ink.x + ink.width; ++x)
            file[static_cast<std::size_t>(62 + (57 - y) * 16 + x / 8)] &= static_cast<std::uint8_t>(~(0x80 >> x % 8));
    return file;
}

TEST(Translation, FollowsTheLanguageAndFallsBackToEnglish) {
    const TemporaryRoot root;
    ASSERT_TRUE(platform::MakeFolders("/home/dso/locale") &&
                platform::WriteFile("/home/dso/locale/de.mo", GermanCatalogue()));
    // French follows German to show that no German text lingers; English comes last and stays set.
    const std::pair<Language, const char*> cases[]{
        {Language::German, "Modus"}, {Language::French, "Mode"}, {Language{200}, "Mode"}, {Language::English, "Mode"}};
    for (const auto& [language, expected] : cases) {
        UiLanguage = language;
        EXPECT_EQ(Translate("Mode"), expected);
        EXPECT_EQ(Translate("Level"), "Level");
    }
}

TEST(Translation, ACatalogueThatIsCutShortIsRefused) {
    const Bytes file = GermanCatalogue();
    // Stops at 53 of 55 bytes, because 54 would lack only the final NUL.
    for (std::size_t size = 0; size < file.size() - 1; ++size)
        EXPECT_FALSE(ParseCatalogue({file.data(), size})) << size;
}

TEST(LabelPicture, IsMeasuredByItsInkAndMustBeWhole) {
    Bytes file = LabelFile();
    // The box adds two columns at each side and one row above and below: 51 + 4 by 11 + 2.
    EXPECT_EQ(Menu_MeasureBitmapInk(Menu_ParseLabelFile(file).value()), (GrBox{8, 19, 55, 13}));
    EXPECT_EQ(Menu_MeasureBitmapInk(GrNewImage(110, 58)), (GrBox{0, 0, 5, 3})) << "a label without ink";
    // Bytes after the 990 that the picture needs are ignored; 500 are too few.
    file.resize(100'000);
    EXPECT_EQ(Menu_ParseLabelFile(file).value().bits.size(), 58u * 16);
    file.resize(500);
    EXPECT_FALSE(Menu_ParseLabelFile(file));
}

// The box is that of the noted picture: the look-up notes what it finds, and a miss leaves the note as it was.
TEST(LabelPicture, TheInkBoxIsThatOfTheNotedPicture) {
    const TemporaryRoot root;
    ASSERT_TRUE(platform::MakeFolders(LabelFolder));
    const std::pair<std::string, Bytes> files[]{{"ac_line.bmp", LabelFile()},
                                                {"bus_b.bmp", LabelFile({0, 0, 110, 58})}};
    for (const auto& [name, file] : files) {
        ASSERT_TRUE(platform::WriteFile(std::string(LabelFolder).append("/").append(name), file));
        Menu_NoteMenuBitmap(name);
        ASSERT_TRUE(Menu_LoadMenuBitmap(name));
    }
    const MWIMAGEHDR* acLine = Menu_FindMenuBitmap("AC Line");
    const MWIMAGEHDR* busB = Menu_FindMenuBitmap("Bus B");
    ASSERT_TRUE(acLine && busB);
    EXPECT_EQ(Menu_GetNotedMenuBitmap(), busB);
    // The origin stops at 0, but the size keeps its margins: 110 + 4 by 58 + 2.
    EXPECT_EQ(Menu_GetCachedInkBox(), (GrBox{0, 0, 114, 60}));
    Menu_NoteMenuBitmap(acLine->caption);
    EXPECT_EQ(Menu_GetCachedInkBox(), (GrBox{8, 19, 55, 13}));
    EXPECT_FALSE(Menu_FindMenuBitmap("Mode"));
    EXPECT_EQ(Menu_GetNotedMenuBitmap(), acLine);
    Menu_LoadMenuBitmaps(Language::English);
    EXPECT_FALSE(Menu_GetNotedMenuBitmap());
}

TEST(LanguagePack, ADamagedOrMissingArchiveLosesNothingAndShowsNoOtherLanguage) {
    const TemporaryRoot root;
    ASSERT_TRUE(platform::MakeFolders("/home/dso/menu") && platform::WriteFile("/home/dso/menu/6.tgz", Bytes(100, 7)));
    const Bytes label = LabelFile();
    WriteArchive(root.path("/home/dso/menu/9.tgz"), "ac_line.bmp", std::string(label.begin(), label.end()));
    ASSERT_TRUE(Menu_UnpackMenuBitmaps(Language::German));

    for (const Language other : {Language::French, Language::Polish}) {
        // The second round also shows that the failed unpack left the German labels in place.
        Menu_LoadMenuBitmaps(Language::German);
        ASSERT_TRUE(Menu_FindMenuBitmap("AC Line"));
        EXPECT_EQ(Menu_GetCachedInkBox(), (GrBox{8, 19, 55, 13}));
        EXPECT_FALSE(Menu_LoadMenuBitmap("no_such_label.bmp"));
        EXPECT_FALSE(Menu_UnpackMenuBitmaps(other));
        Menu_LoadMenuBitmaps(other);
        EXPECT_FALSE(Menu_FindMenuBitmap("AC Line"));
    }
}

// Positions count only the offered languages; the current one and every one before it not offered gives -1.
TEST(LanguageList, PositionsCountOnlyTheOfferedLanguages) {
    const auto available = LanguageAvailable;
    const Language language = UiLanguage;
    LanguageAvailable.fill(true);
    LanguageAvailable[0] = LanguageAvailable[2] = false;
    EXPECT_EQ(Menu_CountEnabledLanguages(), LanguageCount - 2);
    // A position is the number of offered languages up to the current one, less one: 11 has 1 and
    // 3 to 11 before or at it, ten in all, giving 9.
    const std::pair<int, int> positions[]{{0, -1}, {1, 0}, {2, 0}, {3, 1}, {11, 9}};
    for (const auto& [current, position] : positions) {
        UiLanguage = static_cast<Language>(current);
        EXPECT_EQ(Menu_GetLanguagePosition(), position) << current;
    }
    EXPECT_EQ(Menu_GetEnabledLanguage(0), Language{1});
    EXPECT_EQ(Menu_GetEnabledLanguage(1), Language{3});
    EXPECT_EQ(Menu_GetEnabledLanguage(LanguageCount - 2), Language::English) << "past the last";
    LanguageAvailable = available;
    UiLanguage = language;
}

}  // namespace
