// Turns a program message into commands, one at a time.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scope/remote/scpi/command_tree.h"

// A parameter as it was written, before the command says what it has to be.
struct ScpiToken {
    enum class Kind { Bare, Quoted, Block };
    Kind kind = Kind::Bare;
    std::string text;
};

// Checks the tokens against what the command takes and fills its params.
ScpiError Scpi_BindParams(std::span<const ScpiToken> tokens, ScpiCommand& command);

class ScpiParser {
public:
    ScpiParser(const ScpiCommandTree& tree, std::string_view message) : tree_(tree), rest_(message) {}

    bool atEnd();
    // Parses the next command. After an error the rest of the message has no meaning, and the parser is at its end.
    ScpiError next(CommandFamily preferred, ScpiCommand& command);

private:
    ScpiError parseCommand(CommandFamily preferred, ScpiCommand& command);
    ScpiError parseHeader(CommandFamily preferred, ScpiCommand& command);
    ScpiError readWords(std::vector<std::string>& words);
    ScpiError readTokens(std::vector<ScpiToken>& tokens);
    ScpiError readToken(ScpiToken& token);
    ScpiError readQuoted(std::string& text);
    ScpiError readBlock(std::string& bytes);
    bool take(char c);
    bool atCommandEnd();

    const ScpiCommandTree& tree_;
    std::string_view rest_;
    std::vector<std::string> branch_;  // where a header without a leading ":" starts
};
