// A companion generator's reply to "*idn?" on any bytes: the identity keeps only pieces of the reply, and its mode is
// one of the two or none.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scope/awg/awg_companion_link.h"

namespace {

bool PieceOf(std::string_view piece, std::string_view reply) {
    return piece.empty() || reply.find(piece) != reply.npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    AwgCompanionIdentity identity;
    Awg_ParseCompanionIdentity(reply, identity);
    const std::string_view kept = identity.reply;
    if (!reply.starts_with(kept) || !PieceOf(identity.model, kept) || !PieceOf(identity.serial, kept) ||
        !PieceOf(identity.version, kept) || identity.mode < -1 || identity.mode > 1)
        __builtin_trap();
    return 0;
}
