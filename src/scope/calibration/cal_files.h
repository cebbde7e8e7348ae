// The calibration files. Each is the bytes of a fixed list of records, with no header.
#pragma once

#include <string_view>

enum class CalFileId {
    FrontEnd = 1,
    Trigger,
    CalLevels,
    Bandwidth,
    AdcPhase,
    VerticalTemps,
    TempCompensation,
    Spc,
    LaDeskew,
    LaDeskewOffset,
    LaThreshold,
};

enum class CalFileAccess { Write, Read };

// False when a write fails or a file is too short, and the records and the old file then stay as they were.
// Reading a file that does not exist succeeds and changes nothing: the instrument runs on the defaults.
bool Cal_ReadWriteFile(CalFileId id, CalFileAccess access);

// Where the file lives, as the instrument names it.
std::string_view Cal_FilePath(CalFileId id);

// Records the outcome of the last vertical calibration. False when the file cannot be written.
bool Cal_WriteVerticalStatus(std::string_view text, int code);
