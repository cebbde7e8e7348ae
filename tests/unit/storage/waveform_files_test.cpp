// The LSF and CSV codecs: what they write, that every file they write reads back, and that damaged files are refused.
#include "scope/storage/waveform_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/all_waveforms.h"
#include "scope/storage/reference/ref_scale.h"

namespace {

// CH1 at 100 mV a division and 10 us a division, 10X probe, as a capture fills it.
std::unique_ptr<WaveformRecord> ChannelRecord(int points) {
    // The helper fills a record by hand whose fields agree with each other, so a test can change
    // one field and know what the file must say. The samples beyond the given length stay as the
    // new record holds them.
    auto record = std::make_unique<WaveformRecord>();
    record->kind = WaveformKind::Ch1;
    record->memoryLength = points;
    // The index names the step at the input, 100 mV, while the scale text further down includes
    // the 10X probe: 100 mV times 10 is "1V". A test that changes the probe has to change that
    // text with it.
    record->verticalScaleIndex = 7;
    // Positions count sample codes, 25 to a division, so this one lifts the zero line by one
    // division. At 1 V a division the files state it as 1.000E+00.
    record->verticalPosition = 25;
    record->probeRatioIndex = 12;
    record->probeRatio = "10";
    record->verticalScale = "1V";
    record->verticalUnit = "V";
    record->verticalUnitCode = 16;
    record->timebaseIndex = 12;
    record->horizontalScale = record->horizontalOldScale = "10us";
    record->horizontalPositionText = record->horizontalOldPositionText = "0.000s";
    record->triggerLevel = "120mV";
    record->triggerAddress = points / 2;
    record->interpolationDistance = 17;
    record->sincMode = 1;
    // Display step and sample rate grow together, so a record of whatever length spans the same
    // 100 us: 1000 points at 1e7 a second, or 1250 points with a step of 1.25 at 1.25e7.
    record->displayStep = static_cast<float>(points) / 1000;
    record->sampleRate = 1e7 * record->displayStep;
    record->displayLastDot = record->waveformLastDot = static_cast<std::uint32_t>(points);
    record->displayFull = true;
    record->firmware = "V2.06";
    record->dateAndTime = "28-Dec-26 17:13:57";
    // The samples are a ramp that starts again at 256, so a point that is lost, doubled or moved
    // by a piece of 100 or 1000 shows up in a comparison. Every value fits in the low byte, and
    // point 0 has code 0.
    for (int point = 0; point < points; ++point) record->samples[point] = static_cast<std::uint16_t>(point % 256);
    return record;
}

// The string is built from the range and not from a C string, because the samples contain zero
// bytes that would end it early.
std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string CsvOf(const WaveformRecord& record, CsvForm form) {
    std::string file;
    // The sink joins the pieces in the order they come and drops the progress number. It answers
    // true to each piece, so the writer is asked to go on to the end.
    Save_FormatCsv(record, {}, form, [&file](std::string_view text, int) {
        file += text;
        return true;
    });
    return file;
}

// Counts the line ends from the given text onwards and takes one off for the line that holds this
// text. "Waveform Data,\r\n0,\r\n50,\r\n" has three line ends and gives 2. Where the text is
// absent the result is -1, which equals no point count.
int CountLines(std::string_view text, std::string_view from) {
    int lines = 0;
    for (std::size_t at = text.find(from); (at = text.find("\r\n", at)) != std::string_view::npos; at += 2) ++lines;
    return lines - 1;  // the "Waveform Data," line itself
}

}  // namespace

TEST(LsfFile, HeaderFieldsAndSamplesAreLaidOutAsReadersExpect) {
    const auto record = ChannelRecord(1000);
    const std::string file = Text(Save_EncodeLsf(*record, {}));
    // The beginning is compared as one string, so the order of the first fields is fixed along
    // with their values. The trigger level of 120mV comes out in plain volts, as 1.200E-01.
    EXPECT_TRUE(
        file.starts_with("Format,5.0K;Memory Length,1000;IntpDistance,17;Trigger Address,500;"
                         "Trigger Level,1.200E-01;Source,CH1;"));
    EXPECT_NE(file.find(";Label, ;Probe Type,0;Probe Ratio,1.000E+01;Vertical Scale,1.000E+00;"
                        "Vertical Position,1.000E+00;Horizontal Units,"),
              std::string::npos);
    EXPECT_NE(file.find(";Sampling Period,1.000E-07;"), std::string::npos);
    const std::size_t data = file.find("Waveform Data;\n#42000");
    // This has to stop the test on failure, since the offsets below are counted from the place
    // found.
    ASSERT_NE(data, std::string::npos);
    // The data key with its line feed takes 15 bytes, the block tag 6, and 1000 samples of two
    // bytes 2000. Nothing may follow the last sample.
    EXPECT_EQ(file.size(), data + 15 + 6 + 2000);
    // The samples begin 15 + 6 = 21 bytes behind the data key. Sample 3 holds the value 3, so the
    // low byte comes first and the high byte, 0, after it.
    EXPECT_EQ(file[data + 21 + 2 * 3], '\3');
    EXPECT_EQ(file[data + 21 + 2 * 3 + 1], '\0');
    // The last-dot fields belong to roll records, and this record is not in roll mode.
    EXPECT_EQ(file.find("Display Last Dot Address"), std::string::npos);
}

TEST(LsfFile, BlockTagsFollowTheirTable) {
    struct Case {
        WaveformKind kind;
        int points;
        const char* tag;
    };
    // A tag is a hash, the number of digits and then the digits: 10000 points make 20000 bytes,
    // five digits, "#520000". For 1250 channel points it says 1000000 and not the 2500 bytes that
    // follow, so the number in a tag can't be taken as the size of the samples.
    for (const Case& c : {Case{WaveformKind::Ch2, 10000, "#520000"}, Case{WaveformKind::Ch1, 1000000, "#72000000"},
                          Case{WaveformKind::Ch1, 1250, "#71000000"}, Case{WaveformKind::Fft, 999, "#41998"},
                          Case{WaveformKind::FftRms, 2048, "#44096"}}) {
        EXPECT_EQ(Save_LsfBlockTag(c.kind, c.points), c.tag) << c.points;
    }
}

TEST(LsfFile, EveryPointIsWrittenAndReadBackWhateverTheLength) {
    // The three lengths cover different paths: 1000 goes out in pieces of 100, 10000 in whole
    // thousands, and 1250 leaves a short piece and has a tag that does not state its size.
    for (const int points : {1000, 1250, 10000}) {
        const auto record = ChannelRecord(points);
        const auto file = Save_EncodeLsf(*record, {.label = "CLK"});
        auto back = std::make_unique<WaveformRecord>();
        const ParsedHeader parsed = Recall_DecodeLsf(file, *back);
        // The fault is asserted before the fields are compared, because after a refusal they say
        // nothing about the codec. The missing key is printed to show which field stopped the
        // read.
        ASSERT_EQ(parsed.fault, HeaderFault::None) << parsed.missingKey;
        EXPECT_EQ(back->memoryLength, points);
        EXPECT_EQ(back->kind, WaveformKind::Ch1);
        EXPECT_EQ(back->triggerAddress, points / 2);
        EXPECT_EQ(back->interpolationDistance, 17);
        EXPECT_EQ(back->verticalPosition, 25);
        EXPECT_EQ(back->verticalScaleIndex, 7);
        // The scale in the file is exactly a step of the channel, so no fine number may come out
        // of the search for it.
        EXPECT_EQ(back->verticalFineNumber, 0);
        EXPECT_EQ(back->probeRatioIndex, 12);
        EXPECT_EQ(back->timebaseIndex, 12);
        EXPECT_TRUE(back->displayFull);
        EXPECT_EQ(back->displayLastDot, static_cast<std::uint32_t>(points));
        EXPECT_NEAR(back->displayStep, record->displayStep, 1e-3);
        EXPECT_TRUE(std::equal(back->samples.begin(), back->samples.begin() + points, record->samples.begin()));
        // The target is a new record, so a value other than 0 here would mean that the reader had
        // gone on past the count in the header.
        EXPECT_EQ(back->samples[static_cast<std::size_t>(points)], 0);
    }
}

// The header goes out alone, then the samples in pieces of 100 points up to 1000 points and of 1000 beyond; a last
// short piece holds the points that are left.
TEST(LsfFile, SamplesGoOutInPiecesAfterTheHeader) {
    struct Case {
        WaveformKind kind;
        int points;
        std::vector<std::size_t> pieces;  // bytes of each piece of samples
    };
    // A record of exactly 1000 points still goes out by hundreds. 999 points make nine pieces of
    // 200 bytes and one of 99 points, 198 bytes; 1250 points make one of 1000 points and one of
    // 250.
    const Case cases[] = {
        {WaveformKind::Ch1, 1000, std::vector<std::size_t>(10, 200)},
        {WaveformKind::Fft, 999, {200, 200, 200, 200, 200, 200, 200, 200, 200, 198}},
        {WaveformKind::Ch1, 1250, {2000, 500}},
    };
    for (const Case& c : cases) {
        auto record = ChannelRecord(c.points);
        record->kind = c.kind;
        std::vector<std::string> pieces;
        // Each piece is copied into a string of its own, because the view handed to the sink is
        // looked at only after the writer has returned.
        ASSERT_TRUE(Save_FormatLsf(*record, {}, [&pieces](std::string_view bytes) {
            pieces.emplace_back(bytes);
            return true;
        }));
        ASSERT_FALSE(pieces.empty());
        // The first piece must end with the tag itself, which shows that no sample bytes travel
        // with the header.
        EXPECT_TRUE(pieces.front().ends_with("Waveform Data;\n" + Save_LsfBlockTag(c.kind, c.points))) << c.points;
        std::vector<std::size_t> sizes;
        for (std::size_t piece = 1; piece < pieces.size(); ++piece) sizes.push_back(pieces[piece].size());
        EXPECT_EQ(sizes, c.pieces) << c.points;
        // The second byte from the end is the low byte of the last sample. For 1250 points that is
        // 1249 % 256 = 225; the cast makes both sides the same signed or unsigned char.
        EXPECT_EQ(pieces.back()[pieces.back().size() - 2], static_cast<char>((c.points - 1) % 256));
    }
}

TEST(LsfFile, ReferencesWriteTheirMovesIntoTheirPosition) {
    auto record = ChannelRecord(1000);
    // The move is added to the position before the division into scale units: (25 + 10) / 25 = 1.4
    // divisions, at 1 V a division 1.400E+00. A spectrum states the same 1.4 as plain "1.40".
    record->verticalAdjustment = 10;
    const std::string file = Text(Save_EncodeLsf(*record, {.withAdjustment = true}));
    EXPECT_NE(file.find("Vertical Position,1.400E+00;"), std::string::npos);
    // A reference spectrum too: its file would otherwise lose the move that the slot keeps.
    record->kind = WaveformKind::Fft;
    const std::string spectrum = Text(Save_EncodeLsf(*record, {.withAdjustment = true}));
    EXPECT_NE(spectrum.find("Vertical Position,1.40;"), std::string::npos);
}

// A position is read back at the scale it was written with. The slot's scale found again from the file's three digits
// can differ from it (a fine channel), and a math scale is no channel step at all.
TEST(LsfFile, PositionsComeBackAtTheScaleOfTheirFile) {
    // The position is 25 codes, so a scale wrong by 2 percent already moves it by half a code. The
    // fine numbers on both sides of zero give scales that lie off the plain steps, where such an
    // error would appear.
    for (const int fine : {-40, -13, 7, 31, 47, 77, 93}) {
        auto record = ChannelRecord(1000);
        record->verticalFineNumber = static_cast<std::int16_t>(fine);
        // The scale text has to be made after the fine number is set, since it is worked out from
        // it. Left at "1V" the record would contradict itself.
        record->verticalScale = Ref_FormatScale(*record) + "V";  // as the capture states a fine scale
        auto back = std::make_unique<WaveformRecord>();
        ASSERT_EQ(Recall_DecodeLsf(Save_EncodeLsf(*record, {}), *back).fault, HeaderFault::None);
        EXPECT_EQ(back->verticalPosition, 25) << "fine " << fine;
    }
    auto math = ChannelRecord(1000);
    math->kind = WaveformKind::Math;
    math->verticalScale = "2";
    // Step 9 of the math list is 2: the list starts at 2m with 0, reaches 1 at 8 and 1k at 17. The
    // text and the index therefore name the same scale.
    math->verticalScaleIndex = 9;
    auto back = std::make_unique<WaveformRecord>();
    ASSERT_EQ(Recall_DecodeLsf(Save_EncodeLsf(*math, {}), *back).fault, HeaderFault::None);
    EXPECT_EQ(back->verticalPosition, 25);
}

// The texts that a read looks up keep the lower-case kilo of the tables: a probe ratio of 1000 is "1k", a timebase of
// 1000 s a division "1ks".
TEST(LsfFile, AKiloComesBackInLowerCase) {
    auto record = ChannelRecord(1000);
    record->probeRatio = "1k";
    record->probeRatioIndex = 18;
    // The input step stays at index 7, 100 mV, and a probe of 1000 makes 100 V of it. Without this
    // change the scale and the ratio would disagree, and the step could not be found again.
    record->verticalScale = "100V";
    record->horizontalScale = record->horizontalOldScale = "1ks";
    record->displayStep = 1;
    auto back = std::make_unique<WaveformRecord>();
    ASSERT_EQ(Recall_DecodeLsf(Save_EncodeLsf(*record, {}), *back).fault, HeaderFault::None);
    // The text is compared as well as the index. Recall_TextToIndex takes "1K" for step 18 too, so
    // the index alone would not show that the kilo had come back in upper case.
    EXPECT_EQ(back->probeRatio.view(), "1k");
    EXPECT_EQ(back->probeRatioIndex, 18);
    EXPECT_EQ(back->horizontalScale.view(), "1ks");
    EXPECT_EQ(back->horizontalOldScale.view(), "1ks");
    EXPECT_EQ(back->timebaseIndex, 36);
}

TEST(LsfFile, SourcesOtherThanTheFixedNamesReadBackAsFormulas) {
    struct Case {
        WaveformKind kind;
        std::string formula;
    };
    // Two of the formulas begin with a channel's name. "CH3-2" must not be taken for CH3, so a
    // fixed name has to match the whole value and not just its start.
    for (const Case& c :
         {Case{WaveformKind::Ch3, ""}, Case{WaveformKind::Template, ""}, Case{WaveformKind::AdvancedMath, "CH1+CH1"},
          Case{WaveformKind::AdvancedMath, "CH3-2"}, Case{WaveformKind::AdvancedMath, ""}}) {
        auto record = ChannelRecord(1000);
        record->kind = c.kind;
        auto back = std::make_unique<WaveformRecord>();
        const std::vector<std::uint8_t> file = Save_EncodeLsf(*record, {.formula = c.formula});
        ASSERT_EQ(Recall_DecodeLsf(file, *back).fault, HeaderFault::None);
        EXPECT_EQ(back->kind, c.kind) << c.formula;
        // An empty formula is written as any empty field is, as 0.
        if (c.kind == WaveformKind::AdvancedMath) {
            // The brackets around the choice are needed, because + binds more tightly than the
            // conditional operator.
            EXPECT_NE(Text(file).find(";Source," + (c.formula.empty() ? "0" : c.formula) + ";"), std::string::npos);
        }
    }
}

TEST(LsfFile, RollRecordsCarryTheirDotsAndComeBackNotFull) {
    auto record = ChannelRecord(1000);
    record->horizontalMode = WaveformTimeMode::Roll;
    record->displayFull = false;
    // 300 of the 1000 points are on the display. The other dot is 0, which must still be written
    // as a field of its own, since 0 is a value here and not a sign that it is absent.
    record->displayLastDot = 300;
    record->waveformLastDot = 0;
    const auto file = Save_EncodeLsf(*record, {});
    // The text runs from the mode before the two dots to the key after them, so their place in the
    // header is fixed too.
    EXPECT_NE(Text(file).find("Horizontal Mode,Roll Mode;Display Last Dot Address,300;Waveform Last Dot Address,0;"
                              "SincET Mode,"),
              std::string::npos);
    auto back = std::make_unique<WaveformRecord>();
    ASSERT_EQ(Recall_DecodeLsf(file, *back).fault, HeaderFault::None);
    EXPECT_FALSE(back->displayFull);
    EXPECT_EQ(back->displayLastDot, 300u);
}

TEST(WaveformFile, AnOldPositionFarOffTheRecordGivesTheLargestDifference) {
    const auto record = ChannelRecord(1000);
    // Puts another value behind the key and leaves the rest of the file alone. The value ends at a
    // semicolon in an LSF file and at a comma in a CSV file, so one helper serves both. The key
    // has to be in the file, as the result of the search is not checked.
    const auto withOldPosition = [](std::string file, std::string_view position) {
        const std::string key = "Horizontal Old Position,";
        const std::size_t at = file.find(key) + key.size();
        return file.replace(at, file.find_first_of(";,", at) - at, position);
    };
    auto back = std::make_unique<WaveformRecord>();
    for (const std::string_view position : {"-1.000E+30", "1.000E+30"}) {
        const std::string lsf = withOldPosition(Text(Save_EncodeLsf(*record, {})), position);
        // The decoder gets a view of the bytes and not a copy, so the string has to stay alive
        // until the call is over.
        const auto bytes = reinterpret_cast<const std::uint8_t*>(lsf.data());
        ASSERT_EQ(Recall_DecodeLsf({bytes, lsf.size()}, *back).fault, HeaderFault::None);
        // The old position saturates, and the difference from a position of 0 with it.
        const std::int32_t farthest = std::numeric_limits<std::int32_t>::max() * (position.starts_with('-') ? 1 : -1);
        EXPECT_EQ(back->positionDifference, farthest) << "LSF " << position;
        ASSERT_EQ(Recall_DecodeCsv(withOldPosition(CsvOf(*record, CsvForm::Fast), position), *back).fault,
                  HeaderFault::None);
        EXPECT_EQ(back->positionDifference, farthest) << "CSV " << position;
    }
}

TEST(LsfFile, DamagedFilesAreRefused) {
    const auto record = ChannelRecord(1000);
    const std::string good = Text(Save_EncodeLsf(*record, {}));
    // Works on a fresh copy each time, so every case has a single kind of damage. The text to
    // replace must occur in the file, otherwise std::string::replace throws; a replacement of
    // another length moves all that follows it.
    const auto replaced = [&good](std::string_view from, std::string_view to) {
        std::string file = good;
        file.replace(file.find(from), from.size(), to);
        return file;
    };
    struct Case {
        const char* what;
        std::string file;
        HeaderFault fault;
    };
    // The expected fault tells how the reader sorts the damage. An overlong value is not found at
    // all and counts as a missing key, while a lost data key and a sample block one byte short are
    // bad values. The tag "#520000" is also one byte longer than "#42000", so samples read behind
    // it would start at another place.
    const Case cases[] = {
        {"another format", replaced("5.0K", "4.0K"), HeaderFault::NotWaveformFile},
        {"truncated samples", good.substr(0, good.size() - 1), HeaderFault::BadValue},
        {"truncated header", good.substr(0, 300), HeaderFault::MissingKey},
        {"too many points", replaced("Memory Length,1000;", "Memory Length,99999999;"), HeaderFault::BadValue},
        {"no points", replaced("Memory Length,1000;", "Memory Length,0;"), HeaderFault::BadValue},
        {"a number that is not one", replaced("Trigger Address,500;", "Trigger Address,5x;"), HeaderFault::BadValue},
        {"a zero period", replaced("Sampling Period,1.000E-07;", "Sampling Period,0;"), HeaderFault::BadValue},
        {"a zero scale", replaced("Vertical Scale,1.000E+00;", "Vertical Scale,0;"), HeaderFault::BadValue},
        {"an overlong value", replaced("Firmware,V2.06;", "Firmware," + std::string(40, 'x') + ";"),
         HeaderFault::MissingKey},
        {"scan mode", replaced("Horizontal Mode,Main;", "Horizontal Mode,Scan Mode;"), HeaderFault::UnknownMode},
        {"no data key", replaced("Waveform Data;\n", "Waveform Dada;\n"), HeaderFault::BadValue},
        // The samples lie behind the tag that the writer gives 1000 points; another would move them.
        {"another block tag", replaced("#42000", "#520000"), HeaderFault::BadValue},
    };
    for (const Case& c : cases) {
        auto back = std::make_unique<WaveformRecord>();
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.file.data());
        EXPECT_EQ(Recall_DecodeLsf({bytes, c.file.size()}, *back).fault, c.fault) << c.what;
    }
}

TEST(CsvFile, FastLinesCountCodesFromTheZeroLine) {
    auto record = ChannelRecord(1000);
    // The zero line lies at the middle code 128 plus the position 25, so code 153 is written as 0
    // and code 203 as 50.
    record->samples[0] = 128 + 25;
    record->samples[1] = 128 + 25 + 50;
    const std::string file = CsvOf(*record, CsvForm::Fast);
    EXPECT_TRUE(file.starts_with("Format,5.0K,\r\nMemory Length,1000,\r\n"));
    EXPECT_NE(file.find("\r\nLabel, ,\r\n"), std::string::npos);
    EXPECT_NE(file.find("\r\nTime,28-Dec-26 17:13:57,\r\nMode,Fast,\r\nWaveform Data,\r\n0,\r\n50,\r\n"),
              std::string::npos);
}

TEST(CsvFile, DetailLinesHoldTimeAndValue) {
    auto record = ChannelRecord(1000);
    record->samples[0] = 128 + 25 + 50;  // two divisions above the zero line at 1 V a division
    const std::string file = CsvOf(*record, CsvForm::Detail);
    // The 1000 points are 1e-7 s apart with time 0 in their middle, so the first stands at -500 *
    // 1e-7 = -5e-05 and the next at -4.99e-05. The value is 50 codes over 25 a division, times 1
    // V.
    EXPECT_NE(file.find("Mode,Detail,\r\nWaveform Data,\r\n-5.000000e-05,2.00e+00,\r\n-4.990000e-05,"),
              std::string::npos);
}

TEST(CsvFile, EveryPointHasALineWhateverTheLength) {
    // 1250 and 2048 points end in short pieces of 250 and 48 lines, which a writer that handles
    // whole pieces would drop.
    for (const int points : {1000, 1250, 2048}) {
        const auto record = ChannelRecord(points);
        for (const CsvForm form : {CsvForm::Fast, CsvForm::Detail}) {
            EXPECT_EQ(CountLines(CsvOf(*record, form), "Waveform Data,"), points) << points;
        }
    }
}

// The pieces after the header, by their line count, and the bar that each one leaves.
struct CsvPiece {
    int lines;
    int permille;
    // The comparison lets whole lists of pieces be checked in one EXPECT_EQ, so the number of
    // pieces, their order and their progress are all covered.
    bool operator==(const CsvPiece&) const = default;
};

TEST(CsvFile, PointsGoOutInPiecesOfAHundredOrAThousandAndTheBarMovesByTenths) {
    const auto lines = [](std::string_view text) {
        int count = 0;
        for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string_view::npos; at += 2) ++count;
        return count;
    };
    const auto piecesOf = [&](const WaveformRecord& record) {
        std::vector<CsvPiece> pieces;
        bool header = true;
        Save_FormatCsv(record, {}, CsvForm::Fast, [&](std::string_view text, int permille) {
            // The first piece is the header. The exchange reads the flag and clears it in one
            // step, so that piece alone is left out and the point pieces count from 0.
            if (!std::exchange(header, false)) pieces.push_back({lines(text), permille});
            return true;
        });
        return pieces;
    };

    const std::vector<CsvPiece> tenths = piecesOf(*ChannelRecord(1000));
    ASSERT_EQ(tenths.size(), 10u);
    EXPECT_EQ(tenths[0], (CsvPiece{100, 0}));
    // The progress sent with a piece is the share of pieces before it: the last of ten carries
    // 900. The points themselves never bring the bar to 1000 here.
    EXPECT_EQ(tenths[9], (CsvPiece{100, 900}));

    auto spectrum = ChannelRecord(2048);
    spectrum->kind = WaveformKind::Fft;
    // The progress goes by pieces and not by points. One piece of three gives 1000 / 3 = 333,
    // although 1000 of the 2048 points would be 488.
    EXPECT_EQ(piecesOf(*spectrum), (std::vector<CsvPiece>{{1000, 0}, {1000, 333}, {48, 666}}));

    // Of twenty pieces or more, the bar moves after every tenth of them and stays as it is after the others.
    const std::vector<CsvPiece> many = piecesOf(*ChannelRecord(25000));
    ASSERT_EQ(many.size(), 25u);
    EXPECT_EQ(many[0].permille, 0);
    EXPECT_EQ(many[1].permille, NoProgress);
    // A tenth of 25 pieces is 2 in whole numbers, so every second piece moves the bar. Piece 2
    // carries 2 * 1000 / 25 = 80 and piece 24 carries 960.
    EXPECT_EQ(many[2].permille, 80);
    EXPECT_EQ(many[24].permille, 960);
}

TEST(CsvFile, RollRecordsThatAreFillingStartWithEmptyPoints) {
    auto record = ChannelRecord(1000);
    record->horizontalMode = WaveformTimeMode::Roll;
    record->displayFull = false;
    // With 400 points filled, the other 1000 - 400 = 600 have no value yet. Each still gets a
    // line, with "Null" in it, so the line count goes on matching the memory length.
    record->displayLastDot = 400;
    const std::string file = CsvOf(*record, CsvForm::Fast);
    std::size_t nulls = 0;
    for (std::size_t at = 0; (at = file.find("Null,\r\n", at)) != std::string::npos; ++at) ++nulls;
    EXPECT_EQ(nulls, 600u);
}

TEST(CsvFile, MissingPointsOfSomeMathAreNan) {
    auto record = ChannelRecord(1000);
    // The ramp gives the first point code 0, and this is the line that must say nan. The record
    // stays a CH1 record, so the operation number by itself brings this about.
    record->mathOperation = 7;
    EXPECT_NE(CsvOf(*record, CsvForm::Fast).find("Waveform Data,\r\nnan,\r\n"), std::string::npos);
}

TEST(CsvFile, FastFilesReadBackAndDetailFilesAreRefused) {
    const auto record = ChannelRecord(1250);
    auto back = std::make_unique<WaveformRecord>();
    const ParsedHeader parsed = Recall_DecodeCsv(CsvOf(*record, CsvForm::Fast), *back);
    ASSERT_EQ(parsed.fault, HeaderFault::None) << parsed.missingKey;
    EXPECT_EQ(back->memoryLength, 1250);
    EXPECT_EQ(back->verticalPosition, 25);
    // The lines hold each code less the zero line of 128 + 25 = 153, so the reader has to add the
    // position from the header back to get equal samples.
    EXPECT_TRUE(std::equal(back->samples.begin(), back->samples.begin() + 1250, record->samples.begin()));
    // A Detail file holds times and volts and no codes, so there is nothing the samples could be
    // taken from directly. Which fault is reported is left open.
    EXPECT_NE(Recall_DecodeCsv(CsvOf(*record, CsvForm::Detail), *back).fault, HeaderFault::None);
}

TEST(CsvFile, DamagedFilesAreRefused) {
    const auto record = ChannelRecord(1000);
    const std::string good = CsvOf(*record, CsvForm::Fast);
    const auto replaced = [&good](std::string_view from, std::string_view to) {
        std::string file = good;
        file.replace(file.find(from), from.size(), to);
        return file;
    };
    // The first two cases put a line ahead of the samples: a number that no 8-bit code can give,
    // and a word. The others empty a header value and state far more points than there are lines.
    const std::string cases[] = {
        replaced("Waveform Data,\r\n", "Waveform Data,\r\n9999,\r\n"),
        replaced("Waveform Data,\r\n", "Waveform Data,\r\nabc,\r\n"),
        replaced("Firmware,V2.06,", "Firmware,,"),
        replaced("Memory Length,1000,", "Memory Length,1000000000,"),
    };
    for (const std::string& file : cases) {
        auto back = std::make_unique<WaveformRecord>();
        EXPECT_NE(Recall_DecodeCsv(file, *back).fault, HeaderFault::None);
    }
}

// A spectrum's scales carry their prefixes: its display step comes from the old scale's full number, and its position
// text is kept as the file writes it, in both files.
TEST(WaveformFile, ASpectrumComesBackWithTheDisplayStepOfItsOldScale) {
    auto record = ChannelRecord(2048);
    record->kind = WaveformKind::Fft;
    record->horizontalScale = record->horizontalOldScale = "2.5kHz";
    record->horizontalUnit = "Hz";
    record->sampleRate = 1e5;
    // The expected step is worked out here, because the helper's own value of 2.048 does not
    // belong to a spectrum. A hundredth of 2.5 kHz is 25 Hz, and 2 * 2048 * 25 / 1e5 = 1.024.
    const double step = 2.0 * 2048 * (2500.0 / 100) * 1e-5;
    auto back = std::make_unique<WaveformRecord>();
    ASSERT_EQ(Recall_DecodeCsv(CsvOf(*record, CsvForm::Fast), *back).fault, HeaderFault::None);
    EXPECT_NEAR(back->displayStep, step, 1e-4);
    EXPECT_EQ(back->horizontalOldScale.view(), "2.5kHz");
    EXPECT_EQ(back->verticalPositionText.view(), "1.00E+00");  // as the file has it
    ASSERT_EQ(Recall_DecodeLsf(Save_EncodeLsf(*record, {}), *back).fault, HeaderFault::None);
    EXPECT_NEAR(back->displayStep, step, 1e-4);
    // The LSF file writes the position of a spectrum as "1.00" and the CSV file as "1.00E+00". The
    // text is kept and not formed anew, so the same record gives two different texts.
    EXPECT_EQ(back->verticalPositionText.view(), "1.00");
}

// A spectrum's scale is a step of its FFT's own list, dB a division or volts rms, and comes back as that step.
TEST(WaveformFile, ASpectrumFindsItsScaleInTheListOfItsFft) {
    struct Case {
        WaveformKind kind;
        int step;
        const char* scale;
    };
    // The two lists run in opposite directions. In the dB list 20 is step 0 and 2 is step 3; in
    // the rms list 5m is step 1 and 200 is step 15. A scale looked up in the wrong list would come
    // back as another step.
    for (const Case c : {Case{WaveformKind::Fft, 3, "2"}, Case{WaveformKind::Fft, 0, "20"},
                         Case{WaveformKind::FftRms, 15, "200"}, Case{WaveformKind::FftRms, 1, "5m"}}) {
        auto record = ChannelRecord(1000);
        record->kind = c.kind;
        record->verticalScaleIndex = static_cast<std::int16_t>(c.step);
        record->verticalScale = c.scale;
        // A 1X probe keeps the stated scale equal to the step of the list, with no factor to take
        // out.
        record->probeRatioIndex = 9;
        record->probeRatio = "1";
        record->horizontalScale = record->horizontalOldScale = "2.5kHz";
        record->horizontalUnit = "Hz";
        record->sampleRate = 1e5;
        auto back = std::make_unique<WaveformRecord>();
        ASSERT_EQ(Recall_DecodeLsf(Save_EncodeLsf(*record, {}), *back).fault, HeaderFault::None) << c.scale;
        EXPECT_EQ(back->verticalScaleIndex, c.step) << c.scale;
        ASSERT_EQ(Recall_DecodeCsv(CsvOf(*record, CsvForm::Fast), *back).fault, HeaderFault::None) << c.scale;
        EXPECT_EQ(back->verticalScaleIndex, c.step) << c.scale;
        // The index is also turned back into a number, which must equal the number of the text:
        // step 1 of the rms list gives 0.005 for "5m".
        EXPECT_DOUBLE_EQ(Ref_GetScaleValue(*back, c.step), Save_ScaleNumber(c.scale)) << c.scale;
    }
}

// Older files leave out the points of a last piece that is not whole: they read back as long as the points they hold.
TEST(CsvFile, AFileThatEndsBeforeItsCountHoldsItsPoints) {
    const auto record = ChannelRecord(1250);
    std::string file = CsvOf(*record, CsvForm::Fast);
    // Each round removes the last line. The file ends with a line end, so the search starts three
    // characters from the end to find the one before it, and the + 2 keeps that line end in place.
    // After 250 rounds 1000 of the 1250 lines are left.
    for (int line = 0; line < 250; ++line) file.erase(file.rfind("\r\n", file.size() - 3) + 2);
    auto back = std::make_unique<WaveformRecord>();
    const ParsedHeader parsed = Recall_DecodeCsv(file, *back);
    ASSERT_EQ(parsed.fault, HeaderFault::None) << parsed.missingKey;
    // The header still says 1250. The count of lines found replaces it, in the last dot as well,
    // so that no later code takes the empty points for data.
    EXPECT_EQ(back->memoryLength, 1000);
    EXPECT_EQ(back->displayLastDot, 1000u);
    EXPECT_TRUE(std::equal(back->samples.begin(), back->samples.begin() + 1000, record->samples.begin()));
    EXPECT_EQ(back->samples[1000], 0);
}

TEST(HeaderValue, FieldsAreFoundOnlyWhereTheyStart) {
    const std::string_view csv = "SincET Mode,Real Time,\r\nTime,01-Jan-22 00:00:00,\r\n";
    // "Time," also stands at the end of "Real Time,", earlier in the text. A plain search would
    // stop there, so the reader must accept a key only at the start of a line.
    EXPECT_EQ(Recall_FindCsvValue(csv, "Time,"), "01-Jan-22 00:00:00");
    // In an LSF header the value "Time" follows a comma and the real field follows a semicolon.
    // Only the second counts as a start.
    EXPECT_EQ(Recall_FindHeaderValue("Label,Time,x;Time,now;", "Time,"), "now");
    // An empty value reads as missing. The writers put a number in place of an empty value, so a
    // file of theirs does not run into this.
    EXPECT_EQ(Recall_FindHeaderValue("Source,;", "Source,"), std::nullopt);
}

// An LSF value has room for 29 characters, a CSV value for 30; a longer one counts as missing.
TEST(HeaderValue, AValueTooLongForItsFileCountsAsMissing) {
    const std::string lsf29(29, 'a'), csv30(30, 'b');
    EXPECT_EQ(Recall_FindHeaderValue("Firmware," + lsf29 + ";", "Firmware,"), lsf29);
    EXPECT_EQ(Recall_FindHeaderValue("Firmware," + lsf29 + "a;", "Firmware,"), std::nullopt);
    EXPECT_EQ(Recall_FindCsvValue("Firmware," + csv30 + ",\r\n", "Firmware,"), csv30);
    EXPECT_EQ(Recall_FindCsvValue("Firmware," + csv30 + "b,\r\n", "Firmware,"), std::nullopt);
}

// A field is its key, its value or else its number, and its end; an empty value is never written as empty.
TEST(HeaderField, TakesTheNumberInPlaceOfAnEmptyValue) {
    struct Case {
        // The four writers share this signature, so a function pointer lets one table drive them
        // all.
        void (*append)(std::string&, std::string_view, std::string_view, long long);
        std::string_view value;
        long long number;
        std::string expected;
    };
    const std::array cases{
        Case{Save_AppendLsfField, " ", 0, "Label, ;"},          Case{Save_AppendLsfField, "", 0, "Label,0;"},
        Case{Save_AppendHeaderField, "", 1000, "Label,1000;"},  Case{Save_AppendCsvField, "", -25, "Label,-25,\r\n"},
        Case{Save_AppendCsvFieldNoEol, "CH1", 7, "Label,CH1,"},
    };
    for (const Case& c : cases) {
        // The text starts with a character of its own to show that the writers append and do not
        // replace what is there.
        std::string text = "x";
        c.append(text, "Label,", c.value, c.number);
        EXPECT_EQ(text, "x" + c.expected);
    }
}

TEST(HeaderValue, RatiosTimebasesAndScalesAreFoundByTheirText) {
    WaveformHeader math;
    math.kind = WaveformKind::Math;
    WaveformHeader product = math;
    product.mathOperation = 2;  // multiplication takes the wide list
    WaveformHeader spectrum;
    spectrum.kind = WaveformKind::Fft;
    const WaveformHeader channel;
    struct Case {
        IndexTable table;
        std::string text;
        // This is a reference, so the headers declared above have to outlive the table. The header
        // decides which list a vertical scale is looked up in.
        const WaveformHeader& record;
        int index;
    };
    // Index 0 has two meanings: it is the first step, as for "2m" in the math list, and also the
    // answer for a text that is in no list, as for "330m". A caller can't tell them apart from the
    // result. Channel scales are found in spite of extra zeros, "500.00m" as step 9, while a math
    // scale must match the list's own text.
    const std::array cases{
        Case{IndexTable::ProbeRatio, "1k", channel, 18},
        Case{IndexTable::ProbeRatio, "1K", channel, 18},  // an upper-case kilo is the table's
        Case{IndexTable::ProbeRatio, "10", channel, 12},
        Case{IndexTable::ProbeRatio, "1m", channel, 0},
        Case{IndexTable::Timebase, "500us", channel, 17},
        Case{IndexTable::Timebase, "1ks", channel, 36},
        Case{IndexTable::Timebase, "500u", channel, 0},  // the unit is part of the text
        Case{IndexTable::VerticalScale, "2m", math, 0},
        Case{IndexTable::VerticalScale, "1k", math, 17},
        Case{IndexTable::VerticalScale, "2p", product, 0},
        Case{IndexTable::VerticalScale, "100M", product, 59},
        Case{IndexTable::VerticalScale, "330m", math, 0},  // no step of the list
        Case{IndexTable::VerticalScale, "10", spectrum, 1},
        Case{IndexTable::VerticalScale, "500.00m", channel, 9},
        Case{IndexTable::VerticalScale, "500u", channel, 0},
        Case{IndexTable::VerticalScale, "10.0", channel, 13},
        Case{IndexTable::VerticalScale, "2.000E-01", math, 0},  // matched by text, not by value
        Case{IndexTable::VerticalUnit, "V/V", channel, 3},
        Case{IndexTable::VerticalUnit, "dB", channel, 1},
        Case{IndexTable::VerticalUnit, "A", channel, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Recall_TextToIndex(c.table, c.text, c.record), c.index) << c.text;
}

TEST(CsvFile, TimesAreWrittenAsPrintfWritesThem) {
    // These values sit where a quick number writer tends to go wrong: both zeros, whole numbers,
    // very large and small ones, and digits that carry. 9.9999999e-6 must round up to
    // 1.000000e-05, which changes the exponent too.
    std::vector<double> values{0.0,          -0.0, 1e-9,      -5e-3, 4.9999995e-3, 9.9999995e-6,
                               9.9999999e-6, 1.0,  123456.75, 1e20,  -2.5e-12};
    // The steps of 4e-10 are smaller than the last printed digit, 1e-9 at this size, so the sweep
    // meets many different roundings of neighbouring values.
    for (int k = 0; k < 200'000; ++k) values.push_back(-5e-3 + k * 4e-10);
    // This sweep passes from negative to positive. Near the middle the value shrinks to about
    // 5e-12, so the exponent falls through several decades and rises again.
    for (int k = 0; k < 1000; ++k) values.push_back(-5e-5 + k * 1.0000001e-7);
    // One variable is handed to every call in turn, so each value must come out right whatever the
    // size of the one before it.
    int decade = 0;
    for (const double value : values) {
        std::string fast;
        Save_AppendTime(fast, value, decade);
        std::array<char, 40> expected{};
        // The comma is part of the format because Save_AppendTime ends its cell with one.
        std::snprintf(expected.data(), expected.size(), "%.6e,", value);
        ASSERT_EQ(fast, expected.data()) << value;
    }
}

TEST(WaveformFile, DamagedFilesAreReadWithinTheirBytes) {
    const auto record = ChannelRecord(1000);
    const std::vector<std::uint8_t> lsf = Save_EncodeLsf(*record, {});
    const std::string csv = CsvOf(*record, CsvForm::Fast);
    std::uint32_t seed = 12345;
    // A fixed start and unsigned arithmetic, which wraps by definition, give the same damage in
    // every run, so a failing trial can be repeated.
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    auto back = std::make_unique<WaveformRecord>();
    for (int trial = 0; trial < 3000; ++trial) {
        // The cut leaves between none and all but one of the bytes. The checks for empty below are
        // needed, since a remainder by a size of 0 is undefined.
        std::vector<std::uint8_t> damagedLsf(lsf.begin(), lsf.begin() + static_cast<long>(next() % lsf.size()));
        std::string damagedCsv = csv.substr(0, next() % csv.size());
        for (int change = 0; change < 4; ++change) {
            if (!damagedLsf.empty()) damagedLsf[next() % damagedLsf.size()] = static_cast<std::uint8_t>(next());
            if (!damagedCsv.empty()) damagedCsv[next() % damagedCsv.size()] = static_cast<char>(next());
        }
        // The result is not looked at, because some damage leaves a file readable. What counts is
        // that both readers return from each of the 3000 trials.
        Recall_DecodeLsf(damagedLsf, *back);
        Recall_DecodeCsv(damagedCsv, *back);
    }
    // What the damage left intact still reads.
    EXPECT_EQ(Recall_DecodeLsf(lsf, *back).fault, HeaderFault::None);
}

// A spectrum kept in a reference, beside a channel: its column states a hundredth of its scale as its period and no old
// position, and its frequencies start at 0 and step by that much, whatever its base position.
TEST(AllChannelCsv, AReferenceSpectrumStepsFromZeroByAHundredthOfItsScale) {
    const auto channel = ChannelRecord(1000);
    auto spectrum = std::make_unique<WaveformRecord>();
    spectrum->kind = WaveformKind::Fft;
    spectrum->memoryLength = 3;
    spectrum->horizontalScale = spectrum->horizontalOldScale = "2.50KHz";
    // The old position, the base and the sample rate are given values that must not show up: the
    // file has to state 0 for the old position, and a period of 2500 / 100 = 25 and not one made
    // from 1e6.
    spectrum->horizontalOldPositionText = "500";
    spectrum->horizontalBase = 10;
    spectrum->sampleRate = 1e6;
    spectrum->displayFull = true;
    spectrum->displayLastDot = spectrum->waveformLastDot = 3;
    // The columns hold plain pointers to the records, which stay with their owners and must
    // outlive the call.
    const std::vector<ShownWaveform> columns{{channel.get(), {}, "CH1", "CH1", "CH1"},
                                             {spectrum.get(), {.withAdjustment = true}, "REF1", "Ref1", "Ref1"}};
    std::string file;
    ASSERT_TRUE(Save_FormatAllChannelCsv(columns, CsvForm::Detail, "", [&file](std::string_view text, int) {
        file += text;
        return true;
    }));
    EXPECT_NE(file.find("\r\nSampling Period,1.000E-07,Sampling Period,2.500E+01,\r\n"), std::string::npos);
    EXPECT_NE(file.find("\r\nHorizontal Old Position,0.000E+00,Horizontal Old Position,0.000E+00,\r\n"),
              std::string::npos);
    // Its position in divisions, with the unit after it.
    EXPECT_NE(file.find(",Vertical Position,0.000000E+00Div,\r\n"), std::string::npos);
    const std::size_t data = file.find("Waveform Data,,Waveform Data,,\r\n");
    ASSERT_NE(data, std::string::npos);
    std::vector<std::string> frequencies;
    // Starts on the line after the data key and goes down one row at a time. A row has two cells
    // for each column, so the spectrum's frequency is the third cell, behind the second comma.
    for (std::size_t at = file.find("\r\n", data) + 2; frequencies.size() < 3; at = file.find("\r\n", at) + 2) {
        const std::size_t cell = file.find(',', file.find(',', at) + 1) + 1;  // behind the channel's two cells
        frequencies.push_back(file.substr(cell, file.find(',', cell) - cell));
    }
    EXPECT_EQ(frequencies, (std::vector<std::string>{"0.000000e+00", "2.500000e+01", "5.000000e+01"}));
}

namespace {

// The file that the all-channel CSV writer makes; empty where it refuses.
std::string AllChannelCsvOf(const std::vector<ShownWaveform>& columns, CsvForm form,
                            const DigitalColumns& digital = {}) {
    std::string file;
    const bool written = Save_FormatAllChannelCsv(
        columns, form, "30-Dec-26 21:40:00",
        [&file](std::string_view text, int) {
            file += text;
            return true;
        },
        digital);
    // Pieces may have reached the sink before a refusal, so they are dropped and the caller sees
    // an empty string and no half file.
    return written ? file : std::string{};
}

// The value of a header line's first column: "Vertical Scale,5.000E-01," gives "5.000E-01".
std::string FirstValue(const std::string& file, std::string_view key) {
    // The line end in front makes the key match at the start of a line, so a key in a later column
    // is passed over. The very first line of the file can't be found this way, as no line end
    // comes before it.
    const std::size_t at = file.find("\r\n" + std::string(key));
    if (at == std::string::npos) return {};
    const std::size_t first = at + 2 + key.size();
    return file.substr(first, file.find(',', first) - first);
}

}  // namespace

// The header goes as one piece; the first row of every thousand goes alone with its progress, at which the writer
// asks for room, and a last row that starts no thousand shows the bar full.
TEST(AllChannelCsv, HandsOnTheFirstRowOfEveryThousandAloneWithItsProgress) {
    struct Piece {
        int rows;
        int permille;
        bool operator==(const Piece&) const = default;
    };
    struct Case {
        int points;
        std::vector<Piece> pieces;
    };
    // Rows 0, 1000 and 2000 of 2500 go alone with 0, 400 and 800; rows 2001 to 2498 make 498, and
    // the last goes alone as done. Of 1001 rows the last one starts a thousand itself, so it
    // carries 1000 * 1000 / 1001 = 999 and no end mark follows.
    for (const Case& test :
         {Case{2500,
               {{0, NoProgress},
                {1, 0},
                {999, NoProgress},
                {1, 400},
                {999, NoProgress},
                {1, 800},
                {498, NoProgress},
                {1, AllChannelCsvDone}}},
          Case{1001, {{0, NoProgress}, {1, 0}, {999, NoProgress}, {1, 999}}}, Case{1, {{0, NoProgress}, {1, 0}}}}) {
        SCOPED_TRACE(test.points);
        const auto channel = ChannelRecord(test.points);
        std::vector<Piece> pieces;
        bool headerWhole = false;
        ASSERT_TRUE(Save_FormatAllChannelCsv(
            {{channel.get(), {}, "CH1", "CH1", "CH1"}}, CsvForm::Fast, "", [&](std::string_view text, int permille) {
                if (pieces.empty()) headerWhole = text.ends_with("Waveform Data,,\r\n");
                const auto lines = std::ranges::count(text, '\n');
                // The header's own lines are not rows, so its piece is noted as 0 rows. An empty
                // list marks it as the first piece.
                pieces.push_back({pieces.empty() ? 0 : static_cast<int>(lines), permille});
                return true;
            }));
        EXPECT_TRUE(headerWhole);
        EXPECT_EQ(pieces, test.pieces);
    }
}

// A fine-adjusted channel states its fine scale in the header, and its volts are worked out at that scale.
TEST(AllChannelCsv, AFineAdjustedChannelIsWrittenAtTheScaleItsHeaderStates) {
    auto channel = ChannelRecord(1000);
    channel->verticalFineNumber = -40;
    // One division above the zero line makes the expected voltage the scale itself, so the cell
    // can be compared with the header directly.
    channel->samples[0] = 25 + 128 + 25;  // one division above the zero line
    const std::string file = AllChannelCsvOf({{channel.get(), {}, "CH1", "CH1", "CH1"}}, CsvForm::Detail);
    const double scale = std::stod(FirstValue(file, "Vertical Scale,"));
    ASSERT_GT(scale, 0.0);
    // If the fine number had no effect, the comparison below would hold without showing anything.
    EXPECT_NE(scale, 1.0) << "the fine number changes the scale";
    const std::size_t data = file.find("Waveform Data,,\r\n");
    ASSERT_NE(data, std::string::npos);
    // The data line with its two commas and line end is 17 characters long, so the search starts
    // at the first row, and the cell after its first comma is the voltage.
    const std::size_t cell = file.find(',', data + 17) + 1;  // behind the time
    // The values are written with few digits, so one percent is allowed for rounding.
    EXPECT_NEAR(std::stod(file.substr(cell)), scale, scale * 0.01);
}

// Every column of the file is dated by the save, and a spectrum's frequencies start at its first point in both layouts.
TEST(AllChannelCsv, EveryColumnHasTheSaveTimeAndASpectrumStartsAtZero) {
    const auto channel = ChannelRecord(1000);
    auto math = ChannelRecord(1000);
    math->kind = WaveformKind::Fft;
    // The spectrum has a position of its own, which must not reach the file. The comma before the
    // key in the check below keeps CH1's 0 at the start of the line from matching.
    math->horizontalPositionText = "1.25kHz";
    auto reference = ChannelRecord(1000);
    reference->dateAndTime = "01-Jan-25 08:00:00";
    const std::vector<ShownWaveform> columns{{channel.get(), {}, "CH1", "CH1", "CH1"},
                                             {math.get(), {}, "FFT", "Math", "M"},
                                             {reference.get(), {.withAdjustment = true}, "REF1", "Ref1", "Ref1"}};
    for (const CsvForm form : {CsvForm::Detail, CsvForm::Fast}) {
        const std::string file = AllChannelCsvOf(columns, form);
        EXPECT_NE(file.find("\r\nTime,30-Dec-26 21:40:00,Time,30-Dec-26 21:40:00,Time,30-Dec-26 21:40:00,\r\n"),
                  std::string::npos);
        EXPECT_NE(file.find(",Horizontal Position,0.000E+00,Horizontal Position,"), std::string::npos)
            << (form == CsvForm::Fast ? "Fast" : "Detail");
    }
}

// The digital group states the timebase and the display mode its record was taken at, not those in force now.
TEST(AllChannelCsv, TheDigitalGroupStatesHowItsRecordWasTaken) {
    // Both channels are high in the first word, 0x88; the second has bit 3 alone and the third bit
    // 7 alone. The channels are given in falling order, and the source line keeps that order.
    DigitalColumns digital{.channels = {7, 3}, .bits = {7, 3}, .words = {0x88, 0x08, 0x80}, .length = 3};
    digital.samplePeriod = 1e-6;
    digital.taken.timebaseIndex = 12;  // 10 us a division
    digital.taken.displayMode = DisplayMode::Zoom;
    const std::string file = AllChannelCsvOf({}, CsvForm::Fast, digital);
    ASSERT_FALSE(file.empty());
    EXPECT_NE(file.find("\r\nHorizontal Scale,1.000E-05,\r\n"), std::string::npos);
    EXPECT_NE(file.find("\r\nHorizontal Mode,Window Zoom,\r\n"), std::string::npos);
    EXPECT_NE(file.find("\r\nSource,D7,D3,\r\n"), std::string::npos);
}

// While segmented memory is on the digital group holds one segment's 1000 rows, from the record's start; otherwise
// the record's length.
TEST(AllChannelCsv, UnderSegmentedMemoryTheDigitalGroupHoldsOneSegment) {
    DigitalColumns digital{.channels = {0}, .bits = {0}, .words = std::vector<std::uint16_t>(3000, 0), .length = 3000};
    // The single set bit lies in row 999, the last that fits in a segment of 1000. It is found in
    // both cases only if the rows begin at the start of the record.
    digital.words[999] = 1;
    const struct {
        std::uint8_t segmented;
        std::size_t rows;
    } cases[] = {{0, 3000}, {1, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.segmented);
        SegmentStatSettings.on = c.segmented;
        const std::string file = AllChannelCsvOf({}, CsvForm::Fast, digital);
        // The setting is shared by the whole program, so it is put back before the first ASSERT,
        // which could leave the test and let later tests run with segments on.
        SegmentStatSettings.on = 0;
        ASSERT_FALSE(file.empty());
        EXPECT_NE(file.find(Format("\r\nMemory Length,%zu,\r\n", c.rows)), std::string::npos);
        const std::size_t data = file.find("Waveform Data,,\r\n");
        ASSERT_NE(data, std::string::npos);
        // Counts the line ends from the data line to the end of the file, and takes one off for
        // the data line itself.
        const auto rows =
            static_cast<std::size_t>(std::count(file.begin() + static_cast<std::ptrdiff_t>(data), file.end(), '\n')) -
            1;
        EXPECT_EQ(rows, c.rows);
        EXPECT_NE(file.find(" ,1,\r\n"), std::string::npos) << "row 999 is the record's";
    }
}

// A Go/No-Go template states the period of its sample rate in its LSF file; a CSV file of it, like that of any
// time record, states and steps by its scale's: 10 us a division over 100 points at a display step of 1.
TEST(WaveformFile, ATemplateStatesItsSamplingPeriodByTheFormOfItsFile) {
    auto record = ChannelRecord(1000);
    record->kind = WaveformKind::Template;
    record->displayStep = 1;
    // The rate is chosen so that the two rules differ: 1 / 2e6 gives 5e-7 in the LSF file, while
    // 10 us / 100 at a display step of 1 gives 1e-7 in the CSV file.
    record->sampleRate = 2e6;
    EXPECT_NE(Text(Save_EncodeLsf(*record, {})).find("Sampling Period,5.000E-07;"), std::string::npos);
    const std::string csv = CsvOf(*record, CsvForm::Detail);
    EXPECT_NE(csv.find("\r\nSampling Period,1.000E-07,\r\n"), std::string::npos);
    // The data line is 16 characters long with its line end, so this is the start of the first
    // row.
    const std::size_t data = csv.find("Waveform Data,\r\n") + 16;
    const std::size_t next = csv.find("\r\n", data) + 2;
    // std::stod stops at the comma, so it reads the time cell of each row. The difference shows
    // that the rows really step by the period that the header states.
    EXPECT_NEAR(std::stod(csv.substr(next)) - std::stod(csv.substr(data)), 1e-7, 1e-12);
}
