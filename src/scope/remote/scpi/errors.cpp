/*
 * Turns error codes into reply text and holds the errors of an interface until they are asked for.
 * An entry keeps its code and its detail; the text is put together only when the entry is read.
 * Both ways of reading remove the oldest entry, and an empty queue reads as "No error."
 */
#include "scope/remote/scpi/errors.h"

#include <algorithm>

#include "base/casts.h"
#include "base/text.h"

namespace {

constexpr std::size_t QueueLength = 16;
constexpr std::size_t LongestDetail = 200;

const char* MessageOf(ScpiError error) {
    using enum ScpiError;
    switch (error) {
    case None: return "No error.";
    case Command: return "Command error";
    case InvalidCharacter: return "Invalid character";
    case Syntax: return "Syntax error";
    case InvalidSeparator: return "Invalid separator";
    case DataType: return "Data type error";
    case GetNotAllowed: return "GET not allowed";
    case ParameterNotAllowed: return "Parameter not allowed";
    case MissingParameter: return "Missing parameter";
    case MnemonicTooLong: return "Program mnemonic too long";
    case UndefinedHeader: return "Undefined header";
    case SuffixOutOfRange: return "Header suffix out of range";
    case NumericData: return "Numeric data error";
    case InvalidSuffix: return "Invalid suffix";
    case StringData: return "String data error";
    case InvalidString: return "Invalid string data";
    case InvalidBlock: return "Invalid block data";
    case BlockNotAllowed: return "Block data not allowed";
    case Execution: return "Execution error";
    case CommandProtected: return "Command protected";
    case Parameter: return "Parameter error";
    case SettingsConflict: return "Settings conflict";
    case DataOutOfRange: return "Data out of range";
    case TooMuchData: return "Too much data";
    case IllegalParameterValue: return "Illegal parameter value";
    case OutOfMemory: return "Out of memory";
    case DataCorruptOrStale: return "Data corrupt or stale";
    case Hardware: return "Hardware error";
    case HardwareMissing: return "Hardware missing";
    case MassStorage: return "Mass storage error";
    case MediaFull: return "Media full";
    case FileNameNotFound: return "File name not found";
    case FileName: return "File name error";
    case ProgramRunning: return "Program currently running";
    case DeviceSpecific: return "Device-specific error";
    case SystemError: return "System error";
    case CalibrationFailed: return "Calibration failed";
    case QueueOverflow: return "Queue overflow";
    case InputBufferOverrun: return "Input buffer overrun";
    }
    // Reached only by a value that is none of the enumerators. The switch has no default, which
    // lets a compiler warn when a new error lacks its message.
    return "";
}

}  // namespace

// The sign is always written, so no error reads +0, "No error." The detail follows the message
// after a semicolon and is cut to 200 bytes here, not when it is queued.
std::string Scpi_ErrorText(ScpiError error, std::string_view detail) {
    // A quote would end the string of the reply.
    std::string added = detail.empty() ? "" : ";" + std::string(detail.substr(0, LongestDetail));
    std::ranges::replace(added, '"', '\'');
    return Format("%+d, \"%s%s\"", Index(error), MessageOf(error), added.c_str());
}

void ScpiErrorQueue::push(ScpiError error, std::string_view detail) {
    // Lets a caller push a result without checking it first.
    if (error == ScpiError::None) return;
    if (errors_.size() < QueueLength) {
        errors_.push_back({error, std::string(detail)});
    } else {
        // With 16 entries held, the 17th error replaces the 16th, whose code and detail are lost.
        // Further errors write the same entry again, so the 15 oldest, which are nearest to the
        // first cause, survive.
        errors_.back() = {ScpiError::QueueOverflow, {}};
    }
}

// Gives the code alone; the detail goes with the entry.
ScpiError ScpiErrorQueue::pop() {
    if (errors_.empty()) return ScpiError::None;
    const ScpiError oldest = errors_.front().error;
    errors_.pop_front();
    return oldest;
}

std::string ScpiErrorQueue::popText() {
    if (errors_.empty()) return Scpi_ErrorText(ScpiError::None);
    // Moved out first, because pop_front() destroys the entry.
    const Entry oldest = std::move(errors_.front());
    errors_.pop_front();
    return Scpi_ErrorText(oldest.error, oldest.detail);
}
