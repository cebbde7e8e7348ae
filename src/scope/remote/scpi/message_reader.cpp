/*
 * A state machine that takes one byte at a time and keeps its state between calls, so a message
 * may arrive in pieces. It follows strings and blocks just far enough to know which line feeds are
 * data. A message that breaks a limit is replaced by its error, which is handed out at the next
 * line feed.
 */
#include "scope/remote/scpi/message_reader.h"

#include <utility>

std::optional<ScpiMessage> ScpiMessageReader::read(std::string_view& bytes) {
    while (!bytes.empty()) {
        const char c = bytes.front();
        bytes.remove_prefix(1);
        if (state_ != State::BlockData && c == '\n') return finish();
        if (state_ != State::BlockData && c == DeviceClearByte) {
            // The unfinished message is discarded and reading goes on behind the clear byte.
            finish();
        } else {
            scan(c);
        }
    }
    return std::nullopt;
}

std::optional<ScpiMessage> ScpiMessageReader::abandonBlock() {
    if (state_ != State::BlockData) return std::nullopt;
    drop(ScpiError::InvalidBlock);
    return finish();
}

void ScpiMessageReader::scan(char c) {
    switch (state_) {
    case State::Text: scanText(c); break;
    case State::Quoted: state_ = c == quote_ ? State::Text : State::Quoted; break;
    case State::BlockDigitCount:
        lengthDigits_ = c - '0';
        blockBytes_ = 0;
        state_ = c >= '1' && c <= '9' ? State::BlockLength : State::Text;
        break;
    case State::BlockLength: scanBlockLength(c); break;
    // "#15" makes the next five bytes data, whatever they are.
    case State::BlockData: state_ = --blockBytes_ == 0 ? State::Text : State::BlockData; break;
    case State::Dropping: break;
    }
    if (message_.text.size() >= LongestScpiMessage) drop(ScpiError::InputBufferOverrun);
    if (state_ != State::Dropping) message_.text += c;
}

// Strings and blocks begin only where a parameter can.
void ScpiMessageReader::scanText(char c) {
    // `c` is not appended yet, so back() is the byte before it.
    if (message_.text.empty() || std::string_view(" \t,").find(message_.text.back()) == std::string_view::npos) return;
    if (c == '#') state_ = State::BlockDigitCount;
    if (c == '"' || c == '\'') {
        quote_ = c;
        state_ = State::Quoted;
    }
}

void ScpiMessageReader::scanBlockLength(char c) {
    if (c < '0' || c > '9') return drop(ScpiError::InvalidBlock);
    blockBytes_ = blockBytes_ * 10 + (c - '0');
    if (--lengthDigits_ > 0) return;
    // Refused on the announced length, before any of the data is stored.
    if (message_.text.size() + blockBytes_ >= LongestScpiMessage) return drop(ScpiError::TooMuchData);
    state_ = blockBytes_ == 0 ? State::Text : State::BlockData;
}

void ScpiMessageReader::drop(ScpiError reason) {
    message_ = {.error = reason};
    state_ = State::Dropping;
}

ScpiMessage ScpiMessageReader::finish() {
    state_ = State::Text;
    return std::exchange(message_, {});
}
