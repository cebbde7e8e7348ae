#include "platform/board/board.h"

#include "platform/log.h"

namespace platform {
namespace {

Board* Installed = nullptr;

}  // namespace

void InstallBoard(Board& board) { Installed = &board; }

Board& TheBoard() {
    if (!Installed) Fatal("no board is installed");
    return *Installed;
}

}  // namespace platform
