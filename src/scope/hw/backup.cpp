// The FRAM holds a 16-bit length, a 16-bit tag and the setup image as a zlib stream. In place of a setup file's
// checksum this image starts with the plain sum of its bytes, big-endian.
#include "scope/hw/backup.h"

#include <zlib.h>

#include <algorithm>
#include <mutex>
#include <span>

#include "base/byte_order.h"
#include "platform/board/board.h"
#include "platform/board/nodes.h"
#include "platform/files.h"
#include "platform/log.h"
#include "scope/storage/setup_apply.h"
#include "scope/storage/setup_image.h"

namespace {

constexpr std::size_t BackupAreaSize = 8000;
constexpr std::size_t TagOffset = 2;
constexpr std::size_t StreamOffset = 4;
constexpr std::uint16_t BackupTag = 0x4B01;
constexpr std::uint32_t SpoiledSum = 0x12345678;
constexpr std::string_view SpoiledBackupFile = "/home/dso/bad_default";

// The chip is addressed by 16 bits; the backup lies at its start.
constexpr std::uint16_t BackupOffset = 0;

// The FRAM's copy: the length, the tag and the stream, then what an earlier backup or read left. It has room for a
// stream as long as the image, though only the backup area is stored.
std::array<std::uint8_t, StreamOffset + SetupUsedLength> FramBuffer{};

// The setup image as the backup stores it, with the sum and check word in its header: what the last backup packed, or
// what the last restore unpacked from the FRAM.
SetupImage BackupImage{};

// False when a transfer falls short; only the service routines tell it, as the backup has no answer worth acting on.
bool Hw_FramWrite(std::span<const std::uint8_t> bytes, std::uint16_t offset) {
    platform::Device* fram = platform::OpenDevice(platform::FramDevice);
    return fram && fram->write(bytes, offset) == std::ssize(bytes);
}

bool Hw_FramRead(std::span<std::uint8_t> bytes, std::uint16_t offset) {
    platform::Device* fram = platform::OpenDevice(platform::FramDevice);
    return fram && fram->read(bytes, offset) == std::ssize(bytes);
}

std::span<std::uint8_t, BackupAreaSize> BackupArea() { return std::span(FramBuffer).first<BackupAreaSize>(); }

// The image's last bytes are left out of the sum.
std::uint32_t BackupSum(SetupImage image) {
    std::ranges::fill(Setup_UsedBytes(image).last(8), 0);
    return Setup_SumImage(image);
}

// Compresses the image into the FRAM's copy behind its length and tag. The stream's length, 0 when the image does not
// compress into as many bytes as it has.
std::size_t Hw_CompressBackup(const SetupImage& image) {
    const auto used = Setup_UsedBytes(image);
    uLongf length = FramBuffer.size() - StreamOffset;
    if (compress(&FramBuffer[StreamOffset], &length, used.data(), used.size()) != Z_OK) length = 0;
    StoreLittleEndian(FramBuffer, static_cast<std::uint16_t>(length));
    StoreLittleEndian(std::span(FramBuffer).subspan(TagOffset), BackupTag);
    return length;
}

// Its answers: the decompressor's (Z_OK for an image whole), or WrongTag for an FRAM that holds no backup.
constexpr int WrongTag = 1;

// The stream ends by itself, so a length that reaches past the area only bounds it. A shorter image than the blocks
// leaves the rest zero, for the sum to judge.
int Hw_UncompressBackup(SetupImage& image) {
    const std::span<const std::uint8_t> stored = BackupArea();
    if (LoadLittleEndian<std::uint16_t>(stored.subspan(TagOffset)) != BackupTag) return WrongTag;
    const std::size_t length =
        std::min<std::size_t>(LoadLittleEndian<std::uint16_t>(stored), stored.size() - StreamOffset);
    image = {};
    const auto used = Setup_UsedBytes(image);
    uLongf size = used.size();
    return uncompress(used.data(), &size, &stored[StreamOffset], length);
}

// A stream that does not fit behind the length and the tag is not stored: cut short, it would spoil the backup that
// is there.
void StoreBackup(const SetupImage& image, const char* caller) {
    const std::size_t length = Hw_CompressBackup(image);
    if (StreamOffset + length > BackupAreaSize) {
        platform::Log("[%s] fail(%lu)", caller, static_cast<unsigned long>(length));
    } else if (length > 0) {
        Hw_FramWrite(BackupArea(), BackupOffset);
    }
}

// Into BackupImage. False when the FRAM holds no backup or a damaged stream.
bool LoadBackup() {
    BackupImage = {};
    return Hw_FramRead(BackupArea(), BackupOffset) && Hw_UncompressBackup(BackupImage) == Z_OK;
}

void MarkSpoiled(SetupImage& image) { StoreBigEndian(image, SpoiledSum); }

}  // namespace

void BackupStatus() {
    BackupImage = Setup_PackImage();
    StoreBigEndian(BackupImage, BackupSum(BackupImage));
    const std::scoped_lock lock(BackupLock);
    StoreBackup(BackupImage, "BackupStatus");
}

bool Hw_RestoreBackupStatus(SetupOrigin origin) {
    if (!LoadBackup()) return false;
    const bool intact = LoadBigEndian<std::uint32_t>(BackupImage) == BackupSum(BackupImage);
    if (origin != SetupOrigin::PowerOn) Setup_KeepInstrumentSettings();
    if (!intact || !Setup_UnpackImage(BackupImage)) {
        MarkSpoiled(BackupImage);
        Setup_UnpackDefaults();
    }
    Setup_ApplyAll(origin);
    return true;
}

int ReLoadDefaultSetup(int flag) {
    if (flag != SpoilBackup) return 0;
    if (!LoadBackup()) return 0;
    if (!platform::WriteFile(SpoiledBackupFile, Setup_UsedBytes(BackupImage))) return BackupCopyFailed;
    MarkSpoiled(BackupImage);
    StoreBackup(BackupImage, "ReLoadDefaultSetup");
    return 0;
}

namespace {

// The service pages fill the FRAM with counting patterns to check the chip and its driver.
template <std::size_t Length, std::size_t Period>
std::array<std::uint8_t, Length> CountingPattern() {
    std::array<std::uint8_t, Length> pattern{};
    for (std::size_t i = 0; i < Length; ++i) pattern[i] = static_cast<std::uint8_t>(i % Period);
    return pattern;
}

constexpr std::size_t FramTestBytes = 1024, FramTestFileBytes = 8192;
constexpr std::string_view FramTestWrittenFile = "/mnt/Write2.txt", FramTestReadFile = "/mnt/Read2.txt";

}  // namespace

bool Hw_FramTestWrite() { return Hw_FramWrite(CountingPattern<FramTestBytes, 256>(), BackupOffset); }

std::array<std::uint32_t, FramTestWords> Hw_FramTestRead() {
    std::array<std::uint8_t, FramTestBytes> bytes{};
    std::array<std::uint32_t, FramTestWords> words{};
    if (Hw_FramRead(bytes, BackupOffset)) std::ranges::copy(bytes, words.begin());
    return words;
}

bool Hw_FramTestWriteFile() {
    const auto pattern = CountingPattern<FramTestFileBytes, 16>();
    const bool saved = platform::WriteFile(FramTestWrittenFile, pattern);
    return Hw_FramWrite(pattern, BackupOffset) && saved;
}

bool Hw_FramTestReadFile() {
    std::array<std::uint8_t, FramTestFileBytes> bytes{};
    return Hw_FramRead(bytes, BackupOffset) && platform::WriteFile(FramTestReadFile, bytes);
}
