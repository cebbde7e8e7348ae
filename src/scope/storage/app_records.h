// The record files of the analysis applications in the current folder: their CSV export, with its progress box and its
// message, and the recall of a record file. UI thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "scope/seams/app_hooks.h"

// False when the export failed, after the message of why; true when it was written or there was nothing to export,
// as when the open record menu of a sweep application greys its export key.
bool Save_AppRecordCsv(AppRecord app);

// The record file `name` of the current folder, read by the application's `load`. The generator's built-in waveform
// folder holds no records and is refused with its message. True when the file was read.
bool Recall_AppRecordFile(const std::string& name, const std::function<bool(std::string_view path)>& load);
