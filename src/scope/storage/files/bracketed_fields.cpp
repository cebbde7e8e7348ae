#include "scope/storage/files/bracketed_fields.h"

std::optional<std::string_view> Fm_NextBracketedField(std::string_view text, std::size_t& position) {
    const std::size_t open = text.find('[', position);
    if (open == std::string_view::npos) {
        position = text.size();
        return std::nullopt;
    }
    const std::size_t close = text.find(']', open + 1);
    if (close == std::string_view::npos) {
        position = text.size();
        return std::nullopt;
    }
    position = close + 1;
    return text.substr(open + 1, close - open - 1);
}
