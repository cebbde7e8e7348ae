// The calibration files. Each is the bytes of a fixed list of records, with no header.
#pragma once

#include <span>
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

// Write creates a missing file; Rewrite only replaces one that is there.
enum class CalFileAccess { Write, Read, Rewrite };

// False when a write fails or a file is damaged, and the records and the old file then stay as they were. A file is
// damaged when it is shorter than its records, or holds a value out of its range; it is then counted among the refused
// files. A longer file fills its records and the rest is not looked at; a bandwidth class that the factory key cannot
// set reads as the first. Reading a file that does not exist succeeds and changes nothing: the instrument runs on the
// defaults.
bool Cal_ReadWriteFile(CalFileId id, CalFileAccess access);

// Where the file lives, as the instrument names it, and its name alone.
std::string_view Cal_FilePath(CalFileId id);
std::string_view Cal_FileName(CalFileId id);

// The files refused since start, each once, for the power-on report.
std::span<const CalFileId> Cal_RefusedFiles();
void Cal_ForgetRefusedFiles();

// Records the outcome of the last vertical calibration. False when the file cannot be written.
bool Cal_WriteVerticalStatus(std::string_view text, int code);
