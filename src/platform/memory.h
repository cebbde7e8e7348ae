// How the process takes memory from the system.
#pragma once

namespace platform {

// Large blocks, such as record buffers, come straight from the system and go back to it when freed, instead of
// staying in the heap as holes that a long run leaves behind. Called once, before any thread starts.
void ReturnLargeBlocksToTheSystem();

}  // namespace platform
