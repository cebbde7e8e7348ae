#include "scope/ui/help_page.h"

#include <algorithm>
#include <map>

#include "base/text.h"
#include "platform/kit/font.h"

namespace {

constexpr int LinesPerPage = 18;
constexpr int LinePitch = 16;
constexpr int ColumnPitch = 250;
constexpr std::size_t CodeLength = 4;

bool IsDigits(std::string_view text, std::size_t count) {
    return text.size() == count && text.find_first_not_of("0123456789") == text.npos;
}

int NumberOf(std::string_view digits) { return static_cast<int>(ParseInteger(digits).value_or(0)); }

class Typesetter {
public:
    // False for what is no tag, and so is text.
    bool applyTag(std::string_view tag) {
        const std::string_view argument = tag.substr(std::min<std::size_t>(1, tag.size()));
        if (tag == "L") {
            startLine();
        } else if (tag == "X") {
            // The links are drawn from this same layout, so a link after the nudge stands where the page text does.
            pen_.x += 2;
        } else if (tag.starts_with("C9") && tag.size() == 2 + CodeLength) {
            startLink(tag.substr(2));
        } else if (tag.starts_with('C') && IsDigits(argument, 1)) {
            link_ = 0;
            if (NumberOf(argument) <= 2) colour_ = NumberOf(argument);
        } else if ((tag.starts_with('A') || tag.starts_with('B')) && IsDigits(argument, 1)) {
            columnLeft_ = tag.starts_with('A') ? ColumnPitch : 2 * ColumnPitch;
            pen_ = {columnLeft_, LinePitch * NumberOf(argument)};
        } else if (tag.starts_with('P') && IsDigits(argument, 8)) {
            pictures_[NumberOf(argument.substr(6))] = {NumberOf(argument.substr(0, 3)),
                                                       NumberOf(argument.substr(3, 3))};
        } else {
            return false;
        }
        joins_ = false;
        return true;
    }

    void addCharacter(std::string_view character) {
        if (lines_ == 0) return;
        HelpPage& page = text_.pages.back();
        if (!std::exchange(joins_, true)) page.fragments.push_back({"", pen_, colour_, link_});
        page.fragments.back().text += character;
        pen_.x += CellWidth * GrTextCells(character);
    }

    HelpText finish() {
        for (const auto& [page, at] : pictures_)
            if (page >= 1 && page <= std::ssize(text_.pages)) text_.pages[page - 1].picture = at;
        return std::move(text_);
    }

private:
    void startLine() {
        pen_ = {columnLeft_, pen_.y + LinePitch};
        if (columnLeft_ != 0 || lines_++ % LinesPerPage != 0) return;
        if (lines_ > 1) text_.pages.emplace_back();
        pen_.y = 0;
    }

    void startLink(std::string_view code) {
        text_.links.emplace_back(code);
        HelpPage& page = text_.pages.back();
        page.lastLink = link_ = static_cast<int>(text_.links.size());
        if (page.firstLink == 0) page.firstLink = link_;
    }

    HelpText text_{.pages = std::vector<HelpPage>(1)};
    std::map<int, GrXy> pictures_;
    GrXy pen_;
    int columnLeft_ = 0;
    int lines_ = 0;
    int colour_ = 0;
    int link_ = 0;
    bool joins_ = false;  // the next character continues the last fragment
};

}  // namespace

HelpText Help_LayOut(std::string_view markup) {
    Typesetter typesetter;
    while (!markup.empty() && !markup.starts_with("<E>")) {
        const std::size_t close = markup.starts_with('<') ? markup.find('>') : markup.npos;
        if (close != markup.npos && typesetter.applyTag(markup.substr(1, close - 1))) {
            markup.remove_prefix(close + 1);
            continue;
        }
        const std::string_view character = GrFirstCharacter(markup);
        if (character != "\n" && character != "\r") typesetter.addCharacter(character);
        markup.remove_prefix(character.size());
    }
    return typesetter.finish();
}

int Help_CountLinks(const HelpText& text, int page, bool onPage) {
    const HelpPage& shown = text.pages[page];
    if (onPage) return shown.firstLink == 0 ? 0 : shown.lastLink - shown.firstLink + 1;
    // Links count through the whole text: the last one up to here is the last of this page or of one before it.
    for (int before = page; before >= 0; --before) {
        if (text.pages[before].lastLink != 0) return text.pages[before].lastLink;
    }
    return 0;
}

// A page without links highlights none: a highlight kept from the page before would name a link that is not on the
// screen, which Select would follow unseen and a step back would pass over. A step onto a page with links takes its
// first link going forward and its last going back.
HelpPlace Help_Step(const HelpText& text, HelpPlace place, bool forward) {
    const int step = forward ? 1 : -1;
    const int onPage = Help_CountLinks(text, place.page, true), upToPageEnd = Help_CountLinks(text, place.page, false);
    const int link = place.link + step;
    if (onPage > 0 && link > upToPageEnd - onPage && link <= upToPageEnd) return {place.page, link};
    if (place.page + step < 0 || place.page + step >= std::ssize(text.pages)) return place;
    const HelpPage& next = text.pages[place.page + step];
    return {place.page + step, forward ? next.firstLink : next.lastLink};
}
