// Cuts the bytes of an interface into program messages, in bounded memory whatever the peer sends.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "scope/remote/scpi/errors.h"

// Ctrl-C outside a block: a byte stream's device clear.
inline constexpr char DeviceClearByte = '\x03';
inline constexpr std::size_t LongestScpiMessage = 256 * 1024;

// A line without its line feed, or the reason why it was dropped.
struct ScpiMessage {
    std::string text;
    ScpiError error = ScpiError::None;
};

// A line feed ends a message anywhere but in a definite-length block.
class ScpiMessageReader {
public:
    // Consumes `bytes` up to the end of the next message, or all of them when no message ends there.
    std::optional<ScpiMessage> read(std::string_view& bytes);

    // For a peer that fell silent: drops a block that it left unfinished, which would swallow its next commands.
    std::optional<ScpiMessage> abandonBlock();

private:
    enum class State { Text, Quoted, BlockDigitCount, BlockLength, BlockData, Dropping };

    void scan(char c);
    void scanText(char c);
    void scanBlockLength(char c);
    void drop(ScpiError reason);
    ScpiMessage finish();

    State state_ = State::Text;
    ScpiMessage message_;
    char quote_ = 0;
    int lengthDigits_ = 0;        // still to come
    std::size_t blockBytes_ = 0;  // announced, then still to come
};
