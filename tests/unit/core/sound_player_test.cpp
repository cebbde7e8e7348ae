#include "scope/core/sound_player.h"

#include <gtest/gtest.h>

#include "base/byte_order.h"
#include "base/casts.h"
#include "platform/board/sound.h"
#include "platform/files.h"
#include "sim/board.h"
#include "unit/temporary_root.h"

namespace {

using namespace std::string_literals;

struct Speaker : platform::Device {
    bool only8BitMono = false;
    bool noSampleSize = false;  // a device that takes no sample size at all
    bool takesHalf = false;     // a device that takes only part of each block
    int blockSize = 6;
    int rate = 0;
    std::string heard;

    int request(std::uint32_t code, std::span<std::uint8_t> argument) override {
        auto value = LoadLittleEndian<std::int32_t>(argument);
        if (code == platform::SoundBlockSizeRequest) value = blockSize;
        if (code == platform::SoundSpeedRequest) rate = value;
        if (only8BitMono && code == platform::SoundSampleSizeRequest) value = 8;
        if (only8BitMono && code == platform::SoundStereoRequest) value = 0;
        if (noSampleSize && code == platform::SoundSampleSizeRequest) value = 4;
        StoreLittleEndian(argument, value);
        return 0;
    }
    long write(std::span<const std::uint8_t> bytes, std::uint32_t) override {
        const std::span<const std::uint8_t> taken = takesHalf ? bytes.first(bytes.size() / 2) : bytes;
        heard += AsText(taken);
        return std::ssize(taken);
    }
    // Plays the content of a file of a fresh root.
    std::string play(const std::string& file) {
        const TemporaryRoot root;
        if (!platform::WriteFile("/sound.bin", AsBytes(file))) return "not written";
        return Sys_SoundPlayThrough(*this, "/sound.bin").reason;
    }
};

std::string Wave(char formatTag, char channels, char bits, char length, const std::string& data) {
    return "RIFF\0\0\0\0WAVEfmt \x10\0\0\0"s + formatTag + '\0' + channels + "\0\x22\x56\0\0\0\0\0\0\0\0"s + bits +
           "\0data"s + length + "\0\0\0"s + data;
}

const std::string VocHeader = "Creative Voice File\x1a\x1a\0\x0a\x01\x29\x11"s;

TEST(SoundPlayer, PlaysTheDataOfAWaveFileAndNothingBehindIt) {
    Speaker speaker;
    EXPECT_EQ(speaker.play(Wave(1, 1, 8, 9, "123456789LIST")), "");
    EXPECT_EQ(speaker.heard, "123456789");
    EXPECT_EQ(speaker.rate, 22050);
}

TEST(SoundPlayer, SaysWhatItPlays) {
    const std::pair<std::string, std::string> cases[] = {
        {Wave(1, 1, 8, 1, "x"), "Playing WAVE : Speed 22050 Hz Mono ...\n"},
        {Wave(1, 2, 16, 1, "x"), "Playing WAVE : 16 bit, Speed 22050 Hz Stereo ...\n"},
        {"noise", "Playing raw data : Speed 8000 Hz Mono ...\n"},
        {VocHeader + "\0"s, "Playing Creative Labs Voice file ...\n"},
    };
    for (const auto& [file, line] : cases) {
        Speaker speaker;
        testing::internal::CaptureStderr();
        speaker.play(file);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
    }
}

TEST(SoundPlayer, ReducesWhatTheDeviceRefuses) {
    Speaker speaker;
    speaker.only8BitMono = true;
    EXPECT_EQ(speaker.play(Wave(1, 2, 16, 8, "\x01\xC1\x03\x04\x05\xC2\x07\x08")), "");
    EXPECT_EQ(speaker.heard, "AB");
}

TEST(SoundPlayer, RepeatsAVocLoop) {
    Speaker speaker;
    EXPECT_EQ(speaker.play(VocHeader + "\6\2\0\0\2\0"
                                       "\1\4\0\0\x9c\0hi"
                                       "\7\0\0\0"
                                       "\3\3\0\0\2\0\x9c"
                                       "\0"s),
              "");
    EXPECT_EQ(speaker.heard, "hihihi\x80\x80");
    EXPECT_EQ(speaker.rate, 10000);
}

TEST(SoundPlayer, PlaysAnUnknownFileRaw) {
    std::string wrongCheckWord = VocHeader + "samples";
    wrongCheckWord[24] = 1;
    Speaker speaker;
    EXPECT_EQ(speaker.play(wrongCheckWord), "");
    EXPECT_EQ(speaker.heard, wrongCheckWord);
    EXPECT_EQ(speaker.rate, 8000);
}

TEST(SoundPlayer, ABadFileEndsOnlyThePlayback) {
    const std::pair<std::string, const char*> cases[] = {
        {Wave(3, 1, 8, 1, "x"), "can't play not PCM-coded WAVE-files"},
        {Wave(1, 6, 8, 1, "x"), "can't play WAVE-files with 6 tracks"},
        {VocHeader + "\1\3\0\0\x9c\1x"s, "can't play packed .voc files"},
        {VocHeader + "\1\xff\xff\xff\x9c"s, "the .voc file is damaged"},
        {VocHeader + "\x09\0\0\0"s, "unknown blocktype 9. terminate."},
        {VocHeader + "\6\2\0\0\xff\xff\7\0\0\0"s, ""},  // an endless loop of nothing
    };
    for (const auto& [file, error] : cases) {
        Speaker speaker;
        EXPECT_EQ(speaker.play(file), error);
        EXPECT_EQ(speaker.heard, "");
    }
    // A device that takes only part of a block ends the playback after that block.
    Speaker speaker;
    speaker.takesHalf = true;
    EXPECT_EQ(speaker.play(Wave(1, 1, 8, 12, "abcdefghijkl")), "the sound device took only part of a block");
    EXPECT_EQ(speaker.heard, "abc") << "half of the first block, and nothing after it";
}

// A refused 16-bit size is tried again at 8 bits, and that second refusal is the one reported.
TEST(SoundPlayer, ARefusedSampleSizeNamesTheSizeThatFailedLast) {
    const std::pair<char, const char*> cases[] = {
        {16, "unable to set 8 bit sample size!"},
        {24, "unable to set 24 bit sample size"},
        {8, "unable to set 8 bit sample size"},
    };
    for (const auto& [bits, error] : cases) {
        Speaker speaker;
        speaker.noSampleSize = true;
        EXPECT_EQ(speaker.play(Wave(1, 1, bits, 2, "xy")), error) << int(bits);
        EXPECT_EQ(speaker.heard, "");
    }
}

// The console names what a failure is about: the device for what the device did, the file for the file, and
// nothing for a block size that the device should never have given.
TEST(SoundPlayer, AFailureNamesTheDeviceOrTheFile) {
    const std::string path = "/sound.bin";
    const auto line = [&path](Speaker& speaker, const std::string& file) {
        const TemporaryRoot root;
        EXPECT_TRUE(platform::WriteFile(path, AsBytes(file)));
        return Sys_SoundFailureLine(Sys_SoundPlayThrough(speaker, path), path);
    };
    Speaker refusesBlocks;
    refusesBlocks.blockSize = 2;
    EXPECT_EQ(line(refusesBlocks, Wave(1, 1, 8, 1, "x")), "Invalid audio buffers size 2");
    Speaker takesHalf;
    takesHalf.takesHalf = true;
    EXPECT_EQ(line(takesHalf, Wave(1, 1, 8, 12, "abcdefghijkl")),
              "/dev/dsp: the sound device took only part of a block");
    Speaker speaker;
    EXPECT_EQ(line(speaker, Wave(3, 1, 8, 1, "x")), "/sound.bin: can't play not PCM-coded WAVE-files");
}

// A file that cannot be opened ends the playback with the system's reason, as for any failed call on a path.
TEST(SoundPlayer, AFileThatCannotBeOpenedGivesTheSystemsReason) {
    const TemporaryRoot root;
    ASSERT_TRUE(platform::MakeFolders("/sounds"));
    Speaker speaker;
    EXPECT_EQ(Sys_SoundPlayThrough(speaker, "/none.bin").reason, "No such file or directory");
    EXPECT_EQ(Sys_SoundPlayThrough(speaker, "/sounds").reason, "Is a directory");
    EXPECT_EQ(speaker.heard, "");
}

// The file is streamed a block at a time: a loop jumps back in the file, past what the buffer holds.
TEST(SoundPlayer, StreamsLongFilesThroughTheBuffer) {
    const std::string samples(100, 's');
    Speaker speaker;
    EXPECT_EQ(speaker.play(Wave(1, 1, 8, 90, samples)), "");
    EXPECT_EQ(speaker.heard, samples.substr(0, 90));

    const std::string loop = VocHeader + "\6\2\0\0\1\0"s + "\1\x66\0\0\x9c\0"s + samples + "\7\0\0\0"s + "\0"s;
    speaker.heard.clear();
    EXPECT_EQ(speaker.play(loop), "");
    EXPECT_EQ(speaker.heard, samples + samples);
}

TEST(SoundPlayer, AStopEndsThePlaybackBeforeItsNextBlock) {
    Speaker speaker;
    Sys_StopSound();
    EXPECT_EQ(speaker.play(Wave(1, 1, 8, 12, "abcdefghijkl")), "");
    EXPECT_EQ(speaker.heard, "");
    speaker.heard.clear();
    EXPECT_EQ(speaker.play(Wave(1, 1, 8, 12, "abcdefghijkl")), "");
    EXPECT_EQ(speaker.heard, "abcdefghijkl") << "the stop was taken by the playback it ended";
}

// A path that is no file starts nothing and leaves the player free: the playbacks after it still start, each once the
// one before has ended.
TEST(SoundPlayer, OnlyAFileIsPlayed) {
    const TemporaryRoot root;
    static sim::Board board{4};  // the last playback may outlast the test
    platform::InstallBoard(board);
    ASSERT_TRUE(platform::MakeFolders("/home/dso/sound"));
    ASSERT_TRUE(platform::WriteFile("/home/dso/sound/beep.wav", AsBytes(Wave(1, 1, 8, 1, "x"))));
    EXPECT_FALSE(Sys_PlaySoundFile("/home/dso/sound"));
    EXPECT_FALSE(Sys_PlaySoundFile("/home/dso/sound/none.wav"));
    EXPECT_TRUE(Sys_PlaySoundFile("/home/dso/sound/beep.wav"));
    EXPECT_TRUE(Sys_PlaySoundFile("/home/dso/sound/beep.wav"));
}

}  // namespace
