// The record files of the two sweeps: "FRA0001.FRD" and "IMPED0001.ACP", raw images of a header, the settings, the
// result block and the two result arrays. A load is read aside and checked whole before it replaces the results.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scope/apps/sweep/sweep_results.h"
#include "scope/apps/view/app_file_header.h"
#include "scope/storage/setup/sweep_settings.h"

// The free space a save of a sweep, as a record or as CSV, asks of its drive, in bytes.
inline constexpr std::uint64_t SweepSaveReserve = 2'000'000;

#pragma pack(push, 4)
struct SweepFileHeader {
    std::array<char, 20> application{};  // "FRA APP" or "Imped Anal APP"
    std::array<char, 5> format{};        // "5.0K"
    std::array<std::uint8_t, 15> reserved1{};
    std::array<char, 20> model{};
    std::array<char, 20> serial{};
    std::array<char, 20> firmware{};
    // Before a sweep stamps them: the first of January 2022.
    AppFileTime start{.day = 1, .year = 122};
    AppFileTime end{.day = 1, .year = 122};
    std::uint8_t inputChannel = 0;
    std::uint8_t outputChannel = 0;
    std::uint8_t pointsPerDecadeIndex = 0;
    std::uint8_t cycleExponent = 0;
    double startFrequency = 0;  // Hz
    double stopFrequency = 0;
    float amplitude = 0;  // V
    float offset = 0;
    std::uint8_t profileOn = 0;
    std::array<std::uint8_t, 51> reserved2{};
};
#pragma pack(pop)
static_assert(sizeof(SweepFileHeader) == 268);
static_assert(offsetof(SweepFileHeader, start) == 100 && offsetof(SweepFileHeader, inputChannel) == 188);
static_assert(offsetof(SweepFileHeader, startFrequency) == 192 && offsetof(SweepFileHeader, profileOn) == 216);

inline constexpr std::size_t FrdFileSize = 25'636;
inline constexpr std::size_t AcpFileSize = 30'668;
inline constexpr int MostRecordFiles = 9999;
inline constexpr std::size_t LongestRecordName = 20;

inline SweepFileHeader FraFileHeader;
inline SweepFileHeader ImpFileHeader;

// "dd Mon yyyy hh:mm:ss", kept for the information windows and the exports.
struct SweepTimeTexts {
    std::string start;
    std::string end;
};
inline SweepTimeTexts FraTimeTexts;
inline SweepTimeTexts ImpTimeTexts;
// The name of the record file last written or loaded.
inline std::string FraRecordName;
inline std::string ImpRecordName;

// The clock's time into a sweep's header, at its start or its end, and the two as texts.
void Sweep_StampStartTime(SweepFileHeader& header);
void Sweep_StampEndTime(SweepFileHeader& header);
void Sweep_FormatTimeStamps(SweepFileHeader& header, SweepTimeTexts& texts);
void Fra_FillFileHeader();
void Imp_FillFileHeader();

// The file images, and their checked reading: none when the bytes are not a whole, sound record of that kind.
std::vector<std::uint8_t> Fra_RecordImage(const SweepFileHeader& header, const FraSettingsRecord& settings,
                                          const FraResultStore& results);
std::vector<std::uint8_t> Imp_RecordImage(const SweepFileHeader& header, const ImpSettingsRecord& settings,
                                          const ImpResultStore& results);
struct FraRecordContents {
    SweepFileHeader header;
    FraResultStore results;
};
struct ImpRecordContents {
    SweepFileHeader header;
    ImpResultStore results;
};
bool Fra_ParseRecord(std::span<const std::uint8_t> bytes, FraRecordContents& out);
bool Imp_ParseRecord(std::span<const std::uint8_t> bytes, ImpRecordContents& out);

// The next free numbered name in a folder; none when all 9999 are taken.
std::optional<std::string> Sweep_NextRecordName(std::string_view folder, std::string_view prefix,
                                                std::string_view extension);

// Into the current folder. True when the whole file was written; the save result says the same.
bool Fra_WriteRecordFile();
bool Imp_WriteRecordFile();
// The user's save: 0 after success, 1 otherwise, with the message shown.
int Fra_SaveRecord();
// The messages of the impedance run's own save at its end.
void Imp_ReportRunEndSave(bool saved);
// A path of the instrument. True when the file was loaded; otherwise the results stay as they were.
bool Fra_LoadRecordFile(std::string_view path);
bool Imp_LoadRecordFile(std::string_view path);
