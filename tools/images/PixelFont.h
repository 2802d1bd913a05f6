#pragma once

#include "tools/images/Canvas.h"

#include <functional>
#include <string>

/// A 5 x 7 block font (capitals, digits, a little punctuation) drawn cell by cell as rounded squares.
class PixelFont
{
public:
    static constexpr int COLUMNS = 5;
    static constexpr int ROWS = 7;

    /// Whether cell (column, row) of `c` is set; unknown characters are blank.
    static bool IsSet(char c, int column, int row);
    /// Width in pixels of `text` with cells of `cell` pixels and one empty column between glyphs.
    static float Measure(const std::string& text, float cell);
    /// Signed distance to the glyph cells of `text` placed with its top-left corner at (x, y).
    static float Distance(const std::string& text, float x, float y, float cell, float px, float py);
    /// Draws `text` centred on `centerX` with its top at `top`.
    static void DrawCentered(Canvas& canvas, const std::string& text, float centerX, float top, float cell,
        const std::function<Rgba(float, float)>& paint, float grow = 0.0f);
};
