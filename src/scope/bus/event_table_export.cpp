// The event table as a CSV file in the current save folder, and the table window's hooks in the screen's redraw.
#include <cstdio>

#include "base/text.h"
#include "platform/files.h"
#include "scope/bus/bus_decode.h"
#include "scope/bus/event_table.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/save_file.h"
#include "scope/ui/message_box.h"

namespace {

// Keeps the number within the four digits of the file name.
constexpr int LastFileNumber = 9999;

}  // namespace

std::string Bus_EventTableFileName(int number) { return Format("Event_Table%04d.csv", number); }

ExportResult Bus_WriteEventTableFile(std::string* name) {
    const int bus = BusTableBus % BusCount;
    // An empty text means no packets; the heading then follows the bus type in the settings, since
    // there is no result to take it from.
    std::string text = Bus_BuildTableText(bus);
    if (text.empty())
        text =
            Bus_TableHeaderText(BusDecodeSettings.protocol[static_cast<std::size_t>(bus)].type, Bus_TableLayoutOf(bus));
    int number = 1;
    // The lowest free number wins: with 0001 and 0003 present, 0002 is used.
    for (; number <= LastFileNumber; ++number) {
        if (!platform::Stat(FmCurrentFolder.pathOf(Bus_EventTableFileName(number)))) break;
    }
    // Every name is taken: no file is overwritten.
    if (number > LastFileNumber) return ExportResult::NoFreeName;
    const std::string file = Bus_EventTableFileName(number);
    SaveFile save = Save_Create(SaveDestination::SaveFolder, file, text.size());
    // The chain stops at the first step that fails, and `name` is set only after the commit.
    if (!save.ok() || !Save_Append(save, std::string_view(text)) || !Save_Commit(save)) return ExportResult::Failed;
    if (name) *name = file;
    return ExportResult::Written;
}

void Bus_ExportEventTable() {
    ExportResult result = ExportResult::Failed;
    {
        // The inner block ends the busy scope before a message is shown.
        SaveBusyScope busy;
        result = Bus_WriteEventTableFile();
    }
    switch (result) {
    case ExportResult::Written: Msg_Show(Message::Complete); break;
    case ExportResult::NoFreeName: Msg_Show(Message::WriteFileError); break;
    case ExportResult::Failed:
        // The general message appears only when no specific file error was shown.
        if (!Fm_ShowFileErrorMessage()) Msg_Show(Message::WriteFileError);
        break;
    }
}
