// One line of the project notes while it is edited: its text, its cursor and the select-all state.
#pragma once

#include <cstddef>
#include <string>

struct NoteLine {
    std::string text;
    std::size_t maxLength = 0;
    std::size_t cursor = 0;
    bool allSelected = false;  // typing or deleting then replaces the whole text

    // Takes the focus: a text that is there is selected.
    void enter() {
        cursor = text.size();
        allSelected = !text.empty();
    }

    void type(char character) {
        eraseSelection();
        if (text.size() < maxLength) text.insert(cursor++, 1, character);
    }

    void eraseForward() {
        if (!eraseSelection()) text.erase(cursor, 1);
    }

    void eraseBackward() {
        if (!eraseSelection() && cursor > 0) text.erase(--cursor, 1);
    }

    // Out of a selection, the cursor goes to that end of it.
    void moveLeft() {
        cursor = allSelected || cursor == 0 ? 0 : cursor - 1;
        allSelected = false;
    }

    void moveRight() {
        if (cursor < text.size()) ++cursor;
        allSelected = false;
    }

private:
    bool eraseSelection() {
        if (!allSelected) return false;
        *this = {.maxLength = maxLength};
        return true;
    }
};
