// The header that every record file of the analysis applications begins with: which application wrote it, in what
// format, on which instrument, when its record started and stopped, and the sweep of a frequency response.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "base/text.h"

#pragma pack(push, 4)
// A broken-down local time as the file keeps it: 32-bit fields in the order of the C library's.
struct AppFileTime {
    std::int32_t second = 0;
    std::int32_t minute = 0;
    std::int32_t hour = 0;
    std::int32_t day = 0;    // of the month, 1..31
    std::int32_t month = 0;  // 0..11
    std::int32_t year = 0;   // since 1900
    std::int32_t weekday = 0;
    std::int32_t yearDay = 0;
    std::int32_t daylight = 0;
    std::int32_t utcOffset = 0;  // s
    std::uint32_t unused = 0;    // a pointer in the writer's memory, without meaning here
};

struct AppFileHeader {
    FixedText<20> appName;
    FixedText<20> formatTag;
    FixedText<20> model;
    FixedText<20> serialNumber;
    FixedText<20> firmware;
    AppFileTime start;
    AppFileTime stop;
    // Of a frequency-response sweep; zero in the other applications' files.
    std::uint8_t inputSource = 0;   // 0-based channel
    std::uint8_t outputSource = 0;  // 0-based channel
    std::uint8_t pointsPerDecade = 0;
    std::uint8_t reserved1 = 0;
    double startFrequency = 0;  // Hz
    double stopFrequency = 0;   // Hz
    float amplitude = 0;        // V
    float offset = 0;           // V
    std::array<std::uint8_t, 52> reserved2{};
};
#pragma pack(pop)
static_assert(sizeof(AppFileTime) == 44);
static_assert(sizeof(AppFileHeader) == 268 && offsetof(AppFileHeader, start) == 100 &&
              offsetof(AppFileHeader, inputSource) == 188 && offsetof(AppFileHeader, startFrequency) == 192 &&
              offsetof(AppFileHeader, reserved2) == 216);

// A broken-down time as the files keep it.
AppFileTime AppFile_TimeOf(const std::tm& time);
// The instrument clock's time now, for the start or the stop of a record.
AppFileTime AppFile_Now();
// "dd Mon yyyy hh:mm:ss"; a year outside 2022..2037 is taken as 2022, there and in the record.
std::string AppFile_TimeText(AppFileTime& time);
