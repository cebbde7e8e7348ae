#include "scope/core/sound_player.h"

#include <algorithm>
#include <array>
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

std::binary_semaphore PlayerIdle{1};
std::atomic<bool> SoundStopRequested{false};

struct SoundFormat {
    int rate = 8000;
    int bits = 8;
    bool stereo = false;
};

// Keeps the left channel of a stereo block, and of a 16-bit sample its high byte, made unsigned.
std::vector<std::uint8_t> Sys_SoundShrink(Bytes block, std::size_t sampleSize, bool toMono, bool toEightBits) {
    if (!toEightBits && !toMono) return {block.begin(), block.end()};
    std::vector<std::uint8_t> out;
    for (std::size_t at = 0; at + sampleSize <= block.size(); at += toMono ? 2 * sampleSize : sampleSize) {
        if (toEightBits) {
            out.push_back(static_cast<std::uint8_t>(block[at + 1] + SilentSample));
        } else {
            out.insert(out.end(), &block[at], &block[at] + sampleSize);
        }
    }
    return out;
}

// Lets what was written before play out at its own format.
void Sys_SoundSync(platform::Device& device) { device.command(platform::SoundSyncRequest, 0); }

// The rate that the device chose; -1 when it refused.
int Sys_SoundSetSpeed(platform::Device& device, int rate) {
    return device.requestWith(platform::SoundSpeedRequest, rate) < 0 ? -1 : rate;
}

// The device, with the conversions for what it refuses. After the first failure it does nothing more.
class SoundOutput {
public:
    SoundOutput(platform::Device& device, const std::atomic<bool>& stop) : device_(device), stop_(stop) {
        blockSize_ = ask(platform::SoundBlockSizeRequest, 0);
        if (blockSize_ < 4 || blockSize_ > 65536) fail(Format("Invalid audio buffers size %d", blockSize_));
    }

    bool active() const { return error_.empty() && !stop_; }
    const std::string& error() const { return error_; }
    void fail(std::string error) {
        if (error_.empty()) error_ = std::move(error);
    }

    void configure(const SoundFormat& format) {
        Sys_SoundSync(device_);
        format_ = format;
        toEightBits_ = ask(platform::SoundSampleSizeRequest, format.bits) != format.bits;
        if (toEightBits_ && (format.bits != 16 || ask(platform::SoundSampleSizeRequest, 8) != 8)) {
            fail(Format("unable to set %d bit sample size", format.bits));
        }
        if (toEightBits_ && error_.empty())
            platform::Trace("unable to set %d bit sample size; playing 8 bit", format.bits);
        toMono_ = ask(platform::SoundStereoRequest, format.stereo) != 1 && format.stereo;
        if (toMono_) platform::Trace("can't play in Stereo; playing only one channel");
        Sys_SoundSetSpeed(device_, format.rate);
    }

    void play(Bytes samples) {
        while (active() && !samples.empty()) {
            // Whole frames of the widest format, so that no conversion starts in the middle of one.
            const Bytes block = samples.first(std::min<std::size_t>(samples.size(), blockSize_ / 4 * 4));
            samples = samples.subspan(block.size());
            const std::vector<std::uint8_t> converted =
                Sys_SoundShrink(block, static_cast<std::size_t>(format_.bits / 8), toMono_, toEightBits_);
            if (device_.write(converted) != std::ssize(converted)) fail("the sound device took only part of a block");
        }
    }

private:
    int ask(std::uint32_t request, std::int32_t value) { return device_.requestWith(request, value) < 0 ? -1 : value; }

    platform::Device& device_;
    const std::atomic<bool>& stop_;
    int blockSize_ = 0;
    SoundFormat format_;
    bool toEightBits_ = false;
    bool toMono_ = false;
    std::string error_;
};

// Silence is written from one buffer, a piece of at most its size at a time.
void Sys_SoundSilence(SoundOutput& output, std::size_t count) {
    static constexpr auto SilenceBuffer = [] {
        std::array<std::uint8_t, 256> buffer{};
        buffer.fill(SilentSample);
        return buffer;
    }();
    while (count > 0 && output.active()) {
        const std::size_t piece = std::min(count, SilenceBuffer.size());
        output.play(Bytes(SilenceBuffer).first(piece));
        count -= piece;
    }
}

bool HasTag(Bytes file, std::size_t at, std::string_view tag) { return AsText(file.subspan(at)).starts_with(tag); }

std::uint16_t HalfAt(Bytes bytes, std::size_t at) { return LoadLittleEndian<std::uint16_t>(bytes.subspan(at)); }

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
static_assert(sizeof(WaveHeader) == 44);
constexpr std::uint16_t PcmFormatTag = 1;

bool Sys_SoundIsWave(Bytes file) {
    return file.size() >= sizeof(WaveHeader) && HasTag(file, offsetof(WaveHeader, riff), "RIFF") &&
           HasTag(file, offsetof(WaveHeader, waveFmt), "WAVEfmt ") && HasTag(file, offsetof(WaveHeader, data), "data");
}

// The line that says what is about to play: "Playing WAVE : 16 bit, Speed 22050 Hz Stereo ...".
std::string Sys_SoundStartLine(std::string_view kind, const SoundFormat& format) {
    std::string line = Format("Playing %s : ", std::string(kind).c_str());
    if (format.bits != 8) line += Format("%d bit, ", format.bits);
    return line + Format("Speed %d Hz %s ...", format.rate, format.stereo ? "Stereo" : "Mono");
}

void Sys_SoundPlayPcm(Bytes samples, const SoundFormat& format, std::string_view kind, SoundOutput& output) {
    platform::Trace("%s", Sys_SoundStartLine(kind, format).c_str());
    output.configure(format);
    output.play(samples);
}

void PlayWave(Bytes file, SoundOutput& output) {
    WaveHeader header{};
    std::copy_n(file.begin(), sizeof header, BytesOf(header).begin());
    if (header.formatTag != PcmFormatTag) return output.fail("can't play not PCM-coded WAVE-files");
    if (header.channels > 2) return output.fail(Format("can't play WAVE-files with %d tracks", header.channels));
    const Bytes data = file.subspan(sizeof header);
    Sys_SoundPlayPcm(data.first(std::min<std::size_t>(data.size(), header.dataLength)),
                     {SaturateCast<int>(header.rate), header.bits, header.channels == 2}, "WAVE", output);
}

// ---- Creative Voice

enum class VocBlock : std::uint8_t { End, Sound, Continuation, Silence, Marker, Text, LoopStart, LoopEnd, Extended };

constexpr std::size_t VocHeaderSize = 26;
constexpr std::size_t VocBlockHeaderSize = 4;
constexpr int EndlessRepeats = 0xFFFF;

// Where the blocks start; nothing for another kind of file.
std::optional<std::size_t> Sys_SoundIsVoc(Bytes file) {
    constexpr std::size_t DataOffsetAt = 20, VersionAt = 22, CheckAt = 24;
    if (file.size() < VocHeaderSize || !HasTag(file, 0, "Creative Voice File")) return std::nullopt;
    const bool intact = HalfAt(file, VersionAt) == static_cast<std::uint16_t>(0x1233 - HalfAt(file, CheckAt));
    if (!intact || HalfAt(file, DataOffsetAt) < VocHeaderSize) return std::nullopt;
    return HalfAt(file, DataOffsetAt);
}

class VocPlayer {
public:
    VocPlayer(Bytes file, std::size_t firstBlock, SoundOutput& output)
        : file_(file), next_(firstBlock), output_(output) {}

    void play() {
        platform::Trace("Playing Creative Labs Voice file ...");
        output_.configure({});
        while (output_.active() && next_ + VocBlockHeaderSize <= file_.size()) {
            const auto header = LoadLittleEndian<std::uint32_t>(file_.subspan(next_));
            const auto type = static_cast<VocBlock>(header & 0xFF);
            if (type == VocBlock::End) return;
            const Bytes rest = file_.subspan(next_ + VocBlockHeaderSize);
            const Bytes body = rest.first(std::min<std::size_t>(rest.size(), header >> 8));
            next_ += VocBlockHeaderSize + body.size();
            if (body.size() < FixedFieldsOf(type)) return output_.fail("the .voc file is damaged");
            playBlock(type, body);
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

    static SoundFormat FormatOf(std::uint8_t timeConstant) { return {.rate = 1'000'000 / (256 - timeConstant)}; }

    void playBlock(VocBlock type, Bytes body) {
        switch (type) {
        case VocBlock::Sound:
            refusePacked(body[1]);
            output_.configure(std::exchange(extended_, std::nullopt).value_or(FormatOf(body[0])));
            return playSamples(body.subspan(2));
        case VocBlock::Continuation: return playSamples(body);
        case VocBlock::Silence:
            output_.configure(FormatOf(body[2]));
            loop_.audible |= HalfAt(body, 0) > 0;
            return Sys_SoundSilence(output_, HalfAt(body, 0));
        case VocBlock::Marker: return;
        case VocBlock::Text: return platform::Trace("%s", std::string(AsText(body)).c_str());
        case VocBlock::LoopStart: loop_ = {.start = next_, .repeats = HalfAt(body, 0)}; return;
        case VocBlock::LoopEnd: return repeatLoop();
        case VocBlock::Extended: return extend(body);
        default: return output_.fail(Format("unknown blocktype %d. terminate.", Index(type)));
        }
    }

    void playSamples(Bytes samples) {
        loop_.audible |= !samples.empty();
        output_.play(samples);
    }

    // A loop without samples would spin and never be heard.
    void repeatLoop() {
        if (loop_.repeats == 0 || !loop_.audible) return;
        if (loop_.repeats != EndlessRepeats) --loop_.repeats;
        next_ = loop_.start;
    }

    void extend(Bytes body) {
        refusePacked(body[2]);
        const bool stereo = body[3] == 1;
        extended_ = {.rate = 256'000'000 / (65536 - HalfAt(body, 0)) / (stereo ? 2 : 1), .stereo = stereo};
    }

    void refusePacked(std::uint8_t packing) {
        if (packing != 0) output_.fail("can't play packed .voc files");
    }

    struct Loop {
        std::size_t start = 0;
        int repeats = 0;
        bool audible = false;
    };

    Bytes file_;
    std::size_t next_;
    SoundOutput& output_;
    std::optional<SoundFormat> extended_;  // overrides the format of the next sound block
    Loop loop_;
};

void Sys_SoundPlayVoc(Bytes file, std::size_t firstBlock, SoundOutput& output) {
    VocPlayer(file, firstBlock, output).play();
}

void Sys_SoundThread(const std::string& path) {
    platform::Device* device = platform::OpenDevice(platform::SoundDevice);
    const auto file = platform::ReadFile(path);
    const std::string error = !device ? "there is no sound device"
                              : !file ? "cannot be read"
                                      : Sys_SoundPlayFile(*file, *device, SoundStopRequested);
    if (!error.empty()) platform::Trace("%s: %s", path.c_str(), error.c_str());
    PlayerIdle.release();
}

}  // namespace

std::string Sys_SoundPlayFile(Bytes file, platform::Device& device, const std::atomic<bool>& stop) {
    SoundOutput output(device, stop);
    if (const auto firstBlock = Sys_SoundIsVoc(file)) {
        Sys_SoundPlayVoc(file, *firstBlock, output);
    } else if (Sys_SoundIsWave(file)) {
        PlayWave(file, output);
    } else {
        Sys_SoundPlayPcm(file, {}, "raw data", output);
    }
    return output.error();
}

namespace {

// Waits until the playback before has ended; the player is then this caller's.
void Sys_JoinSoundThread() { PlayerIdle.acquire(); }

// False, with the player free again, when the path is no file or no thread could be started.
bool Sys_StartSoundThread(const std::string& path) {
    SoundStopRequested = false;
    const auto body = [path] { Sys_SoundThread(path); };
    if (platform::IsFile(path) && platform::StartThread("Sound", body, {.fifoPriority = SoundThreadPriority})) {
        return true;
    }
    PlayerIdle.release();
    return false;
}

}  // namespace

bool Sys_PlaySoundFile(const std::string& path) {
    Sys_JoinSoundThread();
    return Sys_StartSoundThread(path);
}

void Sys_StopSound() { SoundStopRequested = true; }
