#include "scope/core/sound_player.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <optional>
#include <semaphore>
#include <vector>

#include "base/byte_order.h"
#include "base/casts.h"
#include "base/text.h"
#include "platform/board/sound.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/threads.h"

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint8_t SilentSample = 128;
constexpr int SoundThreadPriority = 10;
constexpr int SmallestBlockSize = 4;
constexpr int LargestBlockSize = 65536;
constexpr std::size_t HeaderProbeSize = 44;  // a WAVE header, the longest header that is probed
constexpr std::size_t VocHeaderSize = 26;

std::binary_semaphore PlayerIdle{1};
// Posted to stop the playback; the thread takes it without waiting before each block.
std::counting_semaphore<> SoundStopSem{0};

// The format of the samples, and how long to play at most.
struct SoundParams {
    int rate = 8000;
    int bits = 8;
    bool stereo = false;
    int timeLimit = 0;  // seconds; 0: none
};

enum class SoundKind { Voc, Wave, Raw };
constexpr std::array<const char*, 3> SoundKindNames = {"VOC", "WAVE", "raw data"};

const char* NameOf(SoundKind kind) { return SoundKindNames[Index(kind)]; }

// One playback: the device, the file, the buffer that the file is read into, and the format being played.
struct Playback {
    platform::Device& device;
    std::size_t blockSize;
    std::vector<std::uint8_t> audio;  // a block, and never less than the header probe
    platform::InputFile* file = nullptr;
    std::string path;  // of the file, as the instrument names it
    SoundParams params;
    int byteCount = 0;
    bool toEightBits = false;  // the device refused 16 bits: every block is shrunk to its high bytes
    bool toMono = false;       // the device refused stereo: every block keeps its left channel
    bool stopped = false;      // a stop was asked for
    std::string error;
    SoundFailure::Subject subject = SoundFailure::Subject::File;  // what the error is about

    Playback(platform::Device& output, std::size_t block)
        : device(output), blockSize(block), audio(std::max(block, HeaderProbeSize)) {}

    bool active() const { return error.empty() && !stopped; }
    void fail(std::string what, SoundFailure::Subject about = SoundFailure::Subject::File) {
        if (!error.empty()) return;
        error = std::move(what);
        subject = about;
    }
    // What the device chose for a request; -1 when it refused.
    int ask(std::uint32_t request, std::int32_t value) { return device.requestWith(request, value) < 0 ? -1 : value; }
};

void Sys_SoundDefaults(Playback& playback) { playback.params = SoundParams{}; }

// The bytes that the time limit allows; without one, as many as the file holds.
int Sys_SoundByteCount(const Playback& playback) {
    const SoundParams& params = playback.params;
    if (params.timeLimit == 0) return INT_MAX;
    const long long perSecond = 1LL * params.rate * (params.bits / 8) * (params.stereo ? 2 : 1);
    return SaturateCast<int>(perSecond * params.timeLimit);
}

// True, with the playback stopped, when a stop was asked for.
bool Sys_SoundStopRequested(Playback& playback) {
    if (SoundStopSem.try_acquire()) playback.stopped = true;
    return playback.stopped;
}

// Lets what was written before play out at its own format.
void Sys_SoundSync(Playback& playback) { playback.device.command(platform::SoundSyncRequest, 0); }

// The rate that the device chose; -1 when it refused.
int Sys_SoundSetSpeed(Playback& playback, int rate) { return playback.ask(platform::SoundSpeedRequest, rate); }

void Sys_SoundWrite(Playback& playback, Bytes bytes) {
    if (playback.device.write(bytes) != std::ssize(bytes))
        playback.fail("the sound device took only part of a block", SoundFailure::Subject::Device);
}

// Keeps the left channel of a stereo block, and of a 16-bit sample its high byte, made unsigned. The result is
// written from the start of the buffer; returns its length.
std::size_t Sys_SoundShrink(std::span<std::uint8_t> buffer, std::size_t sampleSize, bool toMono, bool toEightBits) {
    if (!toEightBits && !toMono) return buffer.size();
    sampleSize = std::max<std::size_t>(sampleSize, 1);  // a header's sample size below a byte
    std::size_t out = 0;
    for (std::size_t at = 0; at + sampleSize <= buffer.size(); at += toMono ? 2 * sampleSize : sampleSize) {
        if (toEightBits) {
            buffer[out++] = static_cast<std::uint8_t>(buffer[at + 1] + SilentSample);
        } else {
            std::memmove(&buffer[out], &buffer[at], sampleSize);
            out += sampleSize;
        }
    }
    return out;
}

// Silence is written from one buffer, a piece of at most its size at a time.
void Sys_SoundSilence(Playback& playback, std::size_t count) {
    static constexpr auto SilenceBuffer = [] {
        std::array<std::uint8_t, 256> buffer{};
        buffer.fill(SilentSample);
        return buffer;
    }();
    while (count > 0 && playback.active()) {
        const std::size_t piece = std::min(count, SilenceBuffer.size());
        Sys_SoundWrite(playback, Bytes(SilenceBuffer).first(piece));
        count -= piece;
    }
}

// Reads behind what the buffer holds; the count read, or nothing after a read error.
std::optional<std::size_t> ReadInto(Playback& playback, std::span<std::uint8_t> bytes) {
    const auto count = playback.file->read(bytes);
    if (!count) playback.fail(std::strerror(errno));
    return count;
}

bool HasTag(Bytes bytes, std::size_t at, std::string_view tag) { return AsText(bytes.subspan(at)).starts_with(tag); }

std::uint16_t HalfAt(Bytes bytes, std::size_t at) { return LoadLittleEndian<std::uint16_t>(bytes.subspan(at)); }

// ---- PCM

// The line that says what is about to play: "Playing WAVE : 16 bit, Speed 22050 Hz Stereo ...".
std::string Sys_SoundStartLine(SoundKind kind, const SoundParams& params) {
    std::string line = Format("Playing %s : ", NameOf(kind));
    if (params.bits != 8) line += Format("%d bit, ", params.bits);
    return line + Format("Speed %d Hz %s ...", params.rate, params.stereo ? "Stereo" : "Mono");
}

// Sample size, channels and rate of the current parameters, with the conversions for what the device refuses.
void Sys_SoundConfigure(Playback& playback) {
    const SoundParams& params = playback.params;
    playback.toEightBits = playback.ask(platform::SoundSampleSizeRequest, params.bits) != params.bits;
    if (playback.toEightBits && params.bits != 16) {
        return playback.fail(Format("unable to set %d bit sample size", params.bits));
    }
    if (playback.toEightBits && playback.ask(platform::SoundSampleSizeRequest, 8) != 8) {
        return playback.fail("unable to set 8 bit sample size!");
    }
    if (playback.toEightBits) platform::Trace("unable to set %d bit sample size; playing 8 bit", params.bits);
    const int stereo = playback.ask(platform::SoundStereoRequest, params.stereo ? 1 : 0);
    playback.toMono = params.stereo && stereo != 1;
    if (playback.toMono) platform::Trace("can't play in Stereo; playing only one channel");
    Sys_SoundSetSpeed(playback, params.rate);
}

// Plays `count` bytes of samples: the `loaded` bytes at the start of the buffer first, then the file behind them.
void Sys_SoundPlayPcm(Playback& playback, std::size_t loaded, int count, SoundKind kind) {
    Sys_SoundSync(playback);
    platform::Trace("%s", Sys_SoundStartLine(kind, playback.params).c_str());
    Sys_SoundConfigure(playback);
    // Whole frames only, so that no conversion starts in the middle of one.
    const std::size_t frame =
        static_cast<std::size_t>(std::max(playback.params.bits / 8, 1)) * (playback.params.stereo ? 2 : 1);
    const std::size_t block = std::max(playback.blockSize / frame * frame, frame);
    auto left = static_cast<std::size_t>(std::max(count, 0));
    while (left > 0 && playback.active() && !Sys_SoundStopRequested(playback)) {
        const std::size_t wanted = std::min(left, block);
        const std::size_t fresh = wanted > loaded ? wanted - loaded : 0;
        const auto read = ReadInto(playback, std::span(playback.audio).subspan(loaded, fresh));
        if (!read) return;
        const std::size_t length = std::min(loaded + *read, left);
        // At the end of the file the bytes already in the buffer are still played.
        if (*read < fresh) left = length;
        loaded = 0;
        if (length == 0) return;
        const std::size_t played =
            Sys_SoundShrink(std::span(playback.audio).first(length), static_cast<std::size_t>(playback.params.bits / 8),
                            playback.toMono, playback.toEightBits);
        Sys_SoundWrite(playback, Bytes(playback.audio).first(played));
        left -= length;
    }
}

// ---- WAVE

struct WaveHeader {
    std::array<char, 4> riff;
    std::uint32_t riffLength;
    std::array<char, 8> waveFmt;
    std::uint32_t formatLength;
    std::uint16_t formatTag;
    std::uint16_t channels;
    std::uint32_t rate;
    std::uint32_t bytesPerSecond;
    std::uint16_t frameSize;
    std::uint16_t bits;
    std::array<char, 4> data;
    std::uint32_t dataLength;
};
static_assert(sizeof(WaveHeader) == HeaderProbeSize);
constexpr std::uint16_t PcmFormatTag = 1;
constexpr int NotThisKind = -1;
constexpr int Unplayable = -2;  // a WAVE file that cannot be played; the playback ends with the reason

// 0 for a playable WAVE header, whose format and data length become the playback's.
int Sys_SoundIsWave(Playback& playback, Bytes header) {
    if (header.size() < sizeof(WaveHeader) || !HasTag(header, offsetof(WaveHeader, riff), "RIFF") ||
        !HasTag(header, offsetof(WaveHeader, waveFmt), "WAVEfmt ") ||
        !HasTag(header, offsetof(WaveHeader, data), "data")) {
        return NotThisKind;
    }
    WaveHeader wave{};
    std::copy_n(header.begin(), sizeof wave, BytesOf(wave).begin());
    if (wave.formatTag != PcmFormatTag) {
        playback.fail("can't play not PCM-coded WAVE-files");
        return Unplayable;
    }
    if (wave.channels > 2) {
        playback.fail(Format("can't play WAVE-files with %d tracks", wave.channels));
        return Unplayable;
    }
    playback.params = {.rate = SaturateCast<int>(wave.rate), .bits = wave.bits, .stereo = wave.channels == 2};
    playback.byteCount = SaturateCast<int>(wave.dataLength);
    return 0;
}

// ---- Creative Voice

enum class VocBlock : std::uint8_t { End, Sound, Continuation, Silence, Marker, Text, LoopStart, LoopEnd, Extended };

constexpr std::size_t VocBlockHeaderSize = 4;
constexpr std::size_t VocWindowLow = 32;  // the window is refilled when fewer bytes than this remain
constexpr int EndlessRepeats = 0xFFFF;
constexpr int BadCheckWord = -2;

// The bytes of the header still to skip behind its first 26; -1 for another kind of file, -2 for a voice file whose
// check word does not match its version.
int Sys_SoundIsVoc(Bytes header) {
    constexpr std::size_t DataOffsetAt = 20, VersionAt = 22, CheckAt = 24;
    if (header.size() < VocHeaderSize ||
        AsText(header.first(VocHeaderSize)).find("Creative Voice File") == std::string_view::npos) {
        return NotThisKind;
    }
    const bool intact = HalfAt(header, VersionAt) == static_cast<std::uint16_t>(0x1233 - HalfAt(header, CheckAt));
    if (!intact || HalfAt(header, DataOffsetAt) < VocHeaderSize) return BadCheckWord;
    return HalfAt(header, DataOffsetAt) - static_cast<int>(VocHeaderSize);
}

// The voice file's blocks, read through a window of the audio buffer.
class VocPlayer {
public:
    // `firstBlock`: the file position where the blocks start, which the file has been read up to.
    VocPlayer(Playback& playback, std::uint64_t firstBlock) : playback_(playback), windowAt_(firstBlock) {}

    void play() {
        while (playback_.active()) {
            refill();
            if (available() < VocBlockHeaderSize) return;  // the file ended: as the end block
            const auto header = LoadLittleEndian<std::uint32_t>(window());
            const auto type = static_cast<VocBlock>(header & 0xFF);
            if (type == VocBlock::End) return;
            consume(VocBlockHeaderSize);
            std::size_t length = header >> 8;
            const std::size_t fixed = FixedFieldsOf(type);
            refill();
            if (length < fixed || available() < fixed) return playback_.fail("the .voc file is damaged");
            std::array<std::uint8_t, 4> fields{};
            std::copy_n(window().begin(), fixed, fields.begin());
            consume(fixed);
            length -= fixed;
            playBlock(type, fields, length);
        }
    }

private:
    static std::size_t FixedFieldsOf(VocBlock type) {
        switch (type) {
        case VocBlock::Sound:
        case VocBlock::LoopStart: return 2;
        case VocBlock::Silence: return 3;
        case VocBlock::Extended: return 4;
        default: return 0;
        }
    }

    static SoundParams ParamsOf(std::uint8_t timeConstant) { return {.rate = 1'000'000 / (256 - timeConstant)}; }

    std::size_t available() const { return end_ - start_; }
    Bytes window() const { return Bytes(playback_.audio).subspan(start_, available()); }
    void consume(std::size_t count) { start_ += count; }
    std::uint64_t position() const { return windowAt_ + start_; }

    // Whenever fewer than 32 bytes remain, they move to the buffer's start and the file is read behind them.
    void refill() {
        if (available() >= VocWindowLow || endOfFile_) return;
        std::copy(playback_.audio.begin() + static_cast<std::ptrdiff_t>(start_),
                  playback_.audio.begin() + static_cast<std::ptrdiff_t>(end_), playback_.audio.begin());
        windowAt_ += start_;
        end_ = available();
        start_ = 0;
        const auto read = ReadInto(playback_, std::span(playback_.audio).subspan(end_));
        endOfFile_ = !read || *read == 0;
        if (read) end_ += *read;
    }

    void jumpTo(std::uint64_t position) {
        playback_.file->seek(position);
        windowAt_ = position;
        start_ = end_ = 0;
        endOfFile_ = false;
    }

    // The rest of a block, in pieces of what the window holds: played, written out as text, or skipped.
    template <class Piece>
    void eachPiece(std::size_t length, Piece&& piece) {
        while (length > 0 && playback_.active()) {
            refill();
            const std::size_t count = std::min(available(), length);
            if (count == 0) return;
            piece(window().first(count));
            consume(count);
            length -= count;
        }
    }

    // Waits for the queue, then sets the block's rate; a stereo setting from before is switched off.
    void setRate(const SoundParams& params) {
        Sys_SoundSync(playback_);
        if (playback_.params.stereo != params.stereo) playback_.ask(platform::SoundStereoRequest, params.stereo);
        playback_.params = params;
        Sys_SoundSetSpeed(playback_, params.rate);
    }

    void playSamples(std::size_t length) {
        eachPiece(length, [&](Bytes samples) {
            if (Sys_SoundStopRequested(playback_)) return;
            loop_.audible = true;
            Sys_SoundWrite(playback_, samples);
        });
    }

    void playBlock(VocBlock type, const std::array<std::uint8_t, 4>& fields, std::size_t length) {
        switch (type) {
        case VocBlock::Sound:
            if (refusePacked(fields[1])) return;
            setRate(std::exchange(extended_, std::nullopt).value_or(ParamsOf(fields[0])));
            return playSamples(length);
        case VocBlock::Continuation: return playSamples(length);
        case VocBlock::Silence:
            setRate(ParamsOf(fields[2]));
            loop_.audible |= HalfAt(fields, 0) > 0;
            Sys_SoundSilence(playback_, HalfAt(fields, 0));
            break;
        case VocBlock::Text: {
            std::string text;
            eachPiece(length, [&](Bytes piece) { text += AsText(piece); });
            return platform::Trace("%s", text.c_str());
        }
        case VocBlock::LoopStart:
            skip(length);
            loop_ = {.start = position(), .repeats = HalfAt(fields, 0)};
            if (!playback_.file->seekable()) {
                platform::Trace("can't play loops; %s isn't seekable", playback_.path.c_str());
                loop_.repeats = 0;
            }
            return;
        case VocBlock::LoopEnd: skip(length); return repeatLoop();
        case VocBlock::Extended: extend(fields); break;
        case VocBlock::Marker: break;
        default: return playback_.fail(Format("unknown blocktype %d. terminate.", Index(type)));
        }
        skip(length);
    }

    void skip(std::size_t length) {
        eachPiece(length, [](Bytes) {});
    }

    // A loop without samples would spin and never be heard.
    void repeatLoop() {
        if (loop_.repeats == 0 || !loop_.audible) return;
        if (loop_.repeats != EndlessRepeats) --loop_.repeats;
        jumpTo(loop_.start);
    }

    void extend(const std::array<std::uint8_t, 4>& fields) {
        if (refusePacked(fields[2])) return;
        const bool stereo = fields[3] == 1;
        extended_ = {.rate = 256'000'000 / (65536 - HalfAt(fields, 0)) / (stereo ? 2 : 1), .stereo = stereo};
    }

    bool refusePacked(std::uint8_t packing) {
        if (packing != 0) playback_.fail("can't play packed .voc files");
        return packing != 0;
    }

    struct Loop {
        std::uint64_t start = 0;
        int repeats = 0;
        bool audible = false;
    };

    Playback& playback_;
    std::size_t start_ = 0, end_ = 0;  // the window in the audio buffer
    std::uint64_t windowAt_;           // the file position of the buffer's first byte
    bool endOfFile_ = false;
    std::optional<SoundParams> extended_;  // overrides the format of the next sound block
    Loop loop_;
};

void Sys_SoundPlayVoc(Playback& playback, int toSkip) {
    Sys_SoundSync(playback);
    platform::Trace("Playing Creative Labs Voice file ...");
    for (auto left = static_cast<std::size_t>(toSkip); left > 0 && playback.active();) {
        const auto read = ReadInto(playback, std::span(playback.audio).first(std::min(left, playback.blockSize)));
        if (!read || *read == 0) return;
        left -= *read;
    }
    if (playback.ask(platform::SoundSampleSizeRequest, 8) != 8) {
        return playback.fail("unable to set 8 bit sample size!");
    }
    playback.ask(platform::SoundStereoRequest, 0);
    Sys_SoundDefaults(playback);
    VocPlayer(playback, VocHeaderSize + static_cast<std::uint64_t>(toSkip)).play();
}

void Sys_SoundPlayFile(Playback& playback, const std::string& path) {
    auto file = platform::InputFile::open(path);
    if (!file) return playback.fail(std::strerror(errno));
    playback.file = &*file;
    playback.path = path;
    const auto head = ReadInto(playback, std::span(playback.audio).first(VocHeaderSize));
    if (!head) return;
    if (const int toSkip = Sys_SoundIsVoc(Bytes(playback.audio).first(*head)); toSkip >= 0) {
        return Sys_SoundPlayVoc(playback, toSkip);
    }
    std::size_t probed = *head;
    if (probed == VocHeaderSize) {
        const auto rest = ReadInto(playback, std::span(playback.audio).subspan(probed, HeaderProbeSize - probed));
        if (!rest) return;
        probed += *rest;
    }
    switch (Sys_SoundIsWave(playback, Bytes(playback.audio).first(probed))) {
    case 0: return Sys_SoundPlayPcm(playback, 0, playback.byteCount, SoundKind::Wave);
    case Unplayable: return;
    default:
        // Neither: everything is played as samples, the probed header bytes first.
        Sys_SoundDefaults(playback);
        playback.byteCount = Sys_SoundByteCount(playback);
        return Sys_SoundPlayPcm(playback, probed, playback.byteCount, SoundKind::Raw);
    }
}

void Sys_SoundThread(const std::string& path) {
    platform::Device* device = platform::OpenDevice(platform::SoundDevice);
    if (!device) {
        // The board has no such node: said as the system would say it of the device.
        platform::Trace("%s: %s", std::string(platform::SoundDevice).c_str(), std::strerror(ENODEV));
    } else if (const SoundFailure failure = Sys_SoundPlayThrough(*device, path); !failure.reason.empty()) {
        platform::Trace("%s", Sys_SoundFailureLine(failure, path).c_str());
    }
    PlayerIdle.release();
}

// Waits until the playback before has ended; the player is then this caller's.
void Sys_JoinSoundThread() { PlayerIdle.acquire(); }

// False, with the player free again, when the path is no file or no thread could be started.
bool Sys_StartSoundThread(const std::string& path) {
    while (SoundStopSem.try_acquire()) {
    }
    const auto body = [path] { Sys_SoundThread(path); };
    if (platform::IsFile(path) && platform::StartThread("Sound", body, {.fifoPriority = SoundThreadPriority})) {
        return true;
    }
    PlayerIdle.release();
    return false;
}

}  // namespace

SoundFailure Sys_SoundPlayThrough(platform::Device& device, const std::string& path) {
    std::int32_t blockSize = 0;
    // A size of -1 is the device's own way of failing.
    if (device.requestWith(platform::SoundBlockSizeRequest, blockSize) < 0 || blockSize == -1) {
        return {.reason = std::strerror(EIO), .subject = SoundFailure::Subject::Device};
    }
    if (blockSize < SmallestBlockSize || blockSize > LargestBlockSize) {
        return {.reason = Format("Invalid audio buffers size %d", blockSize), .subject = SoundFailure::Subject::None};
    }
    std::optional<Playback> playback;
    try {
        playback.emplace(device, static_cast<std::size_t>(blockSize));
    } catch (const std::bad_alloc&) {
        return {.reason = "unable to allocate input/output buffer"};
    }
    Sys_SoundPlayFile(*playback, path);
    return {.reason = playback->error, .subject = playback->subject};
}

std::string Sys_SoundFailureLine(const SoundFailure& failure, const std::string& path) {
    switch (failure.subject) {
    case SoundFailure::Subject::Device:
        return Format("%s: %s", std::string(platform::SoundDevice).c_str(), failure.reason.c_str());
    case SoundFailure::Subject::File: return Format("%s: %s", path.c_str(), failure.reason.c_str());
    case SoundFailure::Subject::None: break;
    }
    return failure.reason;
}

bool Sys_PlaySoundFile(const std::string& path) {
    Sys_JoinSoundThread();
    return Sys_StartSoundThread(path);
}

void Sys_StopSound() { SoundStopSem.release(); }
