// Small one-colour pictures, written as rows of '#' and '.' and built at compile time.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

class Glyph {
public:
    // An empty picture.
    constexpr Glyph(int width, int height) : width_(width), height_(height) {
        if (width * height > MaxPixels) throw std::length_error("glyph too large");
    }

    // One row to a line, '#' for ink and '.' for none. Blanks are ignored, so the rows may be indented.
    explicit constexpr Glyph(std::string_view rows) {
        int x = 0;
        int pixel = 0;
        for (const char c : rows) {
            if (c == '#' || c == '.') {
                if (c == '#') bits_.at(static_cast<unsigned>(pixel) / 8) |= BitOf(pixel);
                ++pixel;
                ++x;
            } else if (c == '\n' && x > 0) {
                endRow(x);
                x = 0;
            }
        }
        if (x > 0) endRow(x);
    }

    constexpr int width() const { return width_; }
    constexpr int height() const { return height_; }

    constexpr bool at(int x, int y) const {
        const int pixel = y * width_ + x;
        return contains(x, y) && (bits_[static_cast<unsigned>(pixel) / 8] & BitOf(pixel)) != 0;
    }

    constexpr void set(int x, int y, bool ink = true) {
        if (!contains(x, y)) return;
        const int pixel = y * width_ + x;
        std::uint8_t& byte = bits_[static_cast<unsigned>(pixel) / 8];
        byte = static_cast<std::uint8_t>(ink ? byte | BitOf(pixel) : byte & ~BitOf(pixel));
    }

    // This picture with the ink of `other` added at (x, y), or cut out of it.
    constexpr Glyph with(const Glyph& other, int x, int y, bool ink = true) const {
        Glyph result = *this;
        for (int row = 0; row < other.height_; ++row)
            for (int column = 0; column < other.width_; ++column)
                if (other.at(column, row)) result.set(x + column, y + row, ink);
        return result;
    }

    constexpr Glyph cropped(int x, int y, int width, int height) const {
        return Glyph(width, height).with(*this, -x, -y);
    }

    constexpr Glyph mirrored() const;
    constexpr Glyph upsideDown() const;

private:
    static constexpr int MaxPixels = 2048;

    static constexpr std::uint8_t BitOf(int pixel) { return static_cast<std::uint8_t>(1 << (pixel % 8)); }
    constexpr bool contains(int x, int y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }

    constexpr void endRow(int length) {
        if (height_ > 0 && length != width_) throw std::invalid_argument("glyph rows differ in length");
        width_ = length;
        ++height_;
    }

    constexpr Glyph remapped(auto inkAt) const {
        Glyph result(width_, height_);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) result.set(x, y, inkAt(x, y));
        return result;
    }

    int width_ = 0;
    int height_ = 0;
    std::array<std::uint8_t, MaxPixels / 8> bits_{};
};

// Defined after the class, where the template that they use is complete, so that every compiler evaluates them at
// compile time.
constexpr Glyph Glyph::mirrored() const {
    return remapped([this](int x, int y) { return at(width_ - 1 - x, y); });
}

constexpr Glyph Glyph::upsideDown() const {
    return remapped([this](int x, int y) { return at(x, height_ - 1 - y); });
}
