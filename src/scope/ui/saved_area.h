// The pixels under a pop-up, kept so that closing it restores the screen exactly.
#pragma once

#include <cstdint>
#include <vector>

class SavedArea {
public:
    void save(int x, int y, int width, int height);
    void restore();  // does nothing when nothing is saved
    void discard() { pixels_.clear(); }

private:
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    std::vector<std::uint16_t> pixels_;
};

// For the on-screen keyboards, of which one is open at a time.
void Popup_SaveScreenArea(int x, int y, int width, int height);
void Popup_RestoreScreenArea();
