/*
 * Keeps the commands and a tree of their keywords, in which paths that begin alike share nodes. A
 * search collects every command whose path matches the words, then narrows the candidates by form,
 * by suffix and by how exactly they were spelled. The order of these steps decides which error the
 * sender gets. A search by id writes the header out in long form and goes the same way.
 */
#include "scope/remote/scpi/command_tree.h"

#include <algorithm>

#include "base/text.h"
#include "scope/remote/scpi/keyword.h"

namespace {

ScpiTreeNode NodeOf(std::string_view pattern) {
    // "CHANnel[<1-4>]" gives the keyword "CHANnel", the forms "CHAN" and "CHANNEL", and an
    // optional suffix from 1 to 4. A range of one number has the same first and last part.
    ScpiTreeNode node{.pattern = std::string(pattern),
                      .keyword = std::string(pattern.substr(0, pattern.find_first_of("[<")))};
    node.shortForm = Scpi_Keyword(node.keyword, KeywordForm::Short);
    node.longForm = Scpi_Keyword(node.keyword, KeywordForm::Long);
    if (const auto open = pattern.find('<'); open != pattern.npos) {
        const auto ends = Split(pattern.substr(open + 1, pattern.find('>') - open - 1), '-');
        node.suffix = {static_cast<int>(ParseInteger(ends.front()).value()),
                       static_cast<int>(ParseInteger(ends.back()).value()), pattern.ends_with(']')};
    }
    return node;
}

ScpiTreeNode& ChildOf(ScpiTreeNode& parent, std::string_view pattern) {
    // Compared as declared, so the same keyword with another suffix range gets a node of its own.
    const auto child = std::ranges::find(parent.children, pattern, &ScpiTreeNode::pattern);
    return child != parent.children.end() ? *child : parent.children.emplace_back(NodeOf(pattern));
}

// One keyword of a header, matched to a node.
struct Step {
    const ScpiTreeNode* node;
    KeywordMatch match;
    std::int64_t suffix = NoSuffix;

    bool suffixFits() const {
        if (!node->suffix) return true;
        return suffix == NoSuffix ? node->suffix->optional
                                  : suffix >= node->suffix->lowest && suffix <= node->suffix->highest;
    }
};

Step Match(const ScpiTreeNode& node, std::string_view word) {
    // Digits are split off only where the node takes a suffix; elsewhere they belong to the
    // keyword, as in "SETTo50".
    const std::size_t digits = node.suffix ? word.find_last_not_of("0123456789") + 1 : word.size();
    Step step{&node, Scpi_MatchKeyword(word.substr(0, digits), node.shortForm, node.longForm)};
    // A number too large to parse becomes one that fits no range, so it is reported as a suffix
    // out of range and not as an unknown header.
    if (digits < word.size()) step.suffix = ParseInteger(word.substr(digits)).value_or(INT64_MAX);
    return step;
}

struct Candidate {
    const ScpiCommandDef* def;
    std::vector<Step> steps;
};

void Collect(const ScpiTreeNode& node, std::span<const std::string> words, std::vector<Step>& steps,
             std::vector<Candidate>& found) {
    if (words.empty()) {
        for (const ScpiCommandDef* def : node.commands) found.push_back({def, steps});
        return;
    }
    // Goes on after a match, since several children can match one word and only the later words
    // tell them apart. `steps` holds the way down to this node and is restored after each child.
    for (const ScpiTreeNode& child : node.children) {
        const Step step = Match(child, words.front());
        if (step.match == KeywordMatch::No) continue;
        steps.push_back(step);
        Collect(child, words.subspan(1), steps, found);
        steps.pop_back();
    }
}

void Fill(ScpiCommand& command, const Candidate& candidate) {
    command.def = candidate.def;
    for (const Step& step : candidate.steps) {
        command.keywords.push_back(step.node->keyword + (step.suffix == NoSuffix ? "" : std::to_string(step.suffix)));
        // An optional suffix that was left out is stored as NoSuffix, so the positions still agree
        // with the declared path. The cast loses nothing, because find() has checked the range.
        if (step.node->suffix) command.suffixes.push_back(static_cast<int>(step.suffix));
    }
}

}  // namespace

void ScpiCommandTree::add(ScpiCommandDef command) {
    // The nodes keep pointers to the commands; a deque leaves its elements in place when it grows
    // at the end.
    const ScpiCommandDef& def = commands_.emplace_back(std::move(command));
    for (const std::string_view path : Split(def.path, '|')) {
        ScpiTreeNode* node = &root_;
        for (const std::string_view pattern : Split(path, ':')) node = &ChildOf(*node, pattern);
        node->commands.push_back(&def);
    }
}

ScpiError ScpiCommandTree::find(std::span<const std::string> words, CommandFamily preferred,
                                ScpiCommand& command) const {
    std::vector<Step> steps;
    std::vector<Candidate> found;
    Collect(root_, words, steps, found);
    std::erase_if(found, [&](const Candidate& c) { return !(command.isQuery ? c.def->query : c.def->set); });
    if (found.empty()) return ScpiError::UndefinedHeader;
    std::erase_if(found, [](const Candidate& c) { return !std::ranges::all_of(c.steps, &Step::suffixFits); });
    if (found.empty()) return ScpiError::SuffixOutOfRange;

    // Fewer inexact keywords win first, and the family counts only between equals. Two different
    // commands of equal rank make the header ambiguous, while one command found by two of its
    // paths does not.
    const auto rank = [preferred](const Candidate& c) {
        return std::pair(std::ranges::count(c.steps, KeywordMatch::Between, &Step::match), c.def->family != preferred);
    };
    const Candidate& best = *std::ranges::min_element(found, {}, rank);
    const auto isRival = [&](const Candidate& c) { return c.def != best.def && rank(c) == rank(best); };
    if (std::ranges::any_of(found, isRival)) return ScpiError::UndefinedHeader;
    Fill(command, best);
    return ScpiError::None;
}

ScpiError ScpiCommandTree::findById(int id, int suffix, ScpiCommand& command) const {
    const auto def = std::ranges::find(commands_, id, &ScpiCommandDef::id);
    // 0 marks a command without an id, so it must not find the first of those.
    if (id == 0 || def == commands_.end()) return ScpiError::UndefinedHeader;
    std::vector<std::string> words;
    for (const std::string_view pattern : Split(Split(def->path, '|').front(), ':')) {
        const ScpiTreeNode node = NodeOf(pattern);
        words.push_back(node.longForm + (node.suffix && suffix != NoSuffix ? std::to_string(suffix) : ""));
    }
    return find(words, def->family, command);
}
