// The standard SCPI errors that the instrument reports, and the queue in which an interface keeps them.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

// The values are the standard's codes.
enum class ScpiError : std::int16_t {
    None = 0,
    Command = -100,
    InvalidCharacter = -101,
    Syntax = -102,
    InvalidSeparator = -103,
    DataType = -104,
    GetNotAllowed = -105,
    ParameterNotAllowed = -108,
    MissingParameter = -109,
    MnemonicTooLong = -112,
    UndefinedHeader = -113,
    SuffixOutOfRange = -114,
    NumericData = -120,
    InvalidSuffix = -131,
    StringData = -150,
    InvalidString = -151,
    InvalidBlock = -161,
    BlockNotAllowed = -168,
    Execution = -200,
    CommandProtected = -203,
    Parameter = -220,
    SettingsConflict = -221,
    DataOutOfRange = -222,
    TooMuchData = -223,
    IllegalParameterValue = -224,
    OutOfMemory = -225,
    DataCorruptOrStale = -230,
    Hardware = -240,
    HardwareMissing = -241,
    MassStorage = -250,
    MediaFull = -254,
    FileNameNotFound = -256,
    FileName = -257,
    ProgramRunning = -284,
    DeviceSpecific = -300,
    SystemError = -310,
    CalibrationFailed = -340,
    QueueOverflow = -350,
    InputBufferOverrun = -363,
};

// As SYSTem:ERRor? replies it: -221, "Settings conflict", or with what the instrument adds on the cause,
// -221, "Settings conflict;Not enough disk space."
std::string Scpi_ErrorText(ScpiError error, std::string_view detail = {});

// Oldest first. When it is full, the newest entry becomes "Queue overflow".
class ScpiErrorQueue {
public:
    void push(ScpiError error, std::string_view detail = {});
    ScpiError pop();
    // The oldest entry as SYSTem:ERRor? replies it.
    std::string popText();
    void clear() { errors_.clear(); }

private:
    struct Entry {
        ScpiError error;
        std::string detail;
    };
    std::deque<Entry> errors_;
};
