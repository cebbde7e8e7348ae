// The event table's hooks in the screen's redraw: the table follows the decode results of its bus.
#include <atomic>

#include "scope/bus/event_table.h"

namespace {

std::atomic<bool> TableRedrawWanted{false};

}  // namespace

void Bus_RequestTableRedraw() { TableRedrawWanted = true; }

void Bus_EventTableFollowMenu() {}

void Bus_CloseEventTables() {}

void Bus_TablePaintService() { TableRedrawWanted = false; }
