// The remote command parser on any bytes that a client may send: cut into messages, parsed against the instrument's
// own command table in both command sets, parameters bound, nothing carried out.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scope/remote/commands/command_table.h"
#include "scope/remote/scpi/message_reader.h"
#include "scope/remote/scpi/parser.h"

namespace {

void ParseMessage(std::string_view text) {
    for (const CommandFamily family : {CommandFamily::Native, CommandFamily::Alternative}) {
        for (ScpiParser parser(Scpi_CommandTree(), text); !parser.atEnd();) {
            ScpiCommand command;
            if (parser.next(family, command) != ScpiError::None) break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ScpiMessageReader reader;
    while (!bytes.empty()) {
        if (const auto message = reader.read(bytes); message && message->error == ScpiError::None)
            ParseMessage(message->text);
    }
    if (const auto message = reader.abandonBlock(); message && message->error == ScpiError::None)
        ParseMessage(message->text);
    return 0;
}
