#include "sim/assembly.h"

#include "sim/fram.h"
#include "sim/operating_system.h"
#include "sim/sound.h"

namespace sim {

Parts Assemble(Board& board) {
    board.add<OperatingSystem>(board);
    board.add<Fram>(board);
    board.add<Sound>(board);
    Panel& panel = board.add<Panel>(board);
    return {panel};
}

}  // namespace sim
