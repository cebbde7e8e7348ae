// The keyword tree: finds the command that a header names.
#pragma once

#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "scope/remote/scpi/command.h"

// A node can be both a command and a branch. Keywords that share a form (CHANnel and CHannel) are separate nodes, and a
// search follows all that match.
struct ScpiTreeNode {
    struct SuffixRange {
        int lowest, highest;
        bool optional;
    };

    std::string pattern;  // as declared, with its suffix range
    std::string keyword, shortForm, longForm;
    std::optional<SuffixRange> suffix;
    std::vector<const ScpiCommandDef*> commands;
    std::vector<ScpiTreeNode> children;
};

class ScpiCommandTree {
public:
    void add(ScpiCommandDef command);
    const std::deque<ScpiCommandDef>& commands() const { return commands_; }

    // Fills def, keywords and suffixes of a command whose isQuery is set. `words` are in capitals. Exact forms win
    // over other spellings, which must be unique; between equals, the command of the preferred family wins.
    ScpiError find(std::span<const std::string> words, CommandFamily preferred, ScpiCommand& command) const;
    // The same for the first path of the command with this id; `suffix` goes to every keyword that takes one.
    ScpiError findById(int id, int suffix, ScpiCommand& command) const;

private:
    std::deque<ScpiCommandDef> commands_;
    ScpiTreeNode root_;
};
