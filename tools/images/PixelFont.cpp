/*
 * Renders text from a table of character patterns by treating the set cells as boxes in one signed
 * distance field. DrawCentered measures the text, places it and hands Distance to the canvas;
 * Distance asks IsSet about the cells near a point, and IsSet looks the character up through Find.
 * Because text is a distance, callers can grow it for a rim or feed it to a glow.
 */
#include "tools/images/PixelFont.h"

#include "tools/images/Shapes.h"

#include <cctype>
#include <cmath>

namespace
{

// One character's pattern, top row first, with '#' for a set cell. Each row string must have
// COLUMNS characters, since IsSet indexes it without checking its length.
struct Glyph
{
    char c;
    const char* rows[PixelFont::ROWS];
};

// Letters must be entered as capitals, because Find converts its argument before comparing. A
// character without an entry, such as the space, draws nothing but still takes up a full advance.
const Glyph GLYPHS[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
    {'4', {"#   #", "#   #", "#   #", "#####", "    #", "    #", "    #"}},
    {'5', {"#####", "#    ", "#    ", "#### ", "    #", "    #", "#### "}},
    {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", "     ", "  #  "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'-', {"     ", "     ", "     ", " ### ", "     ", "     ", "     "}},
    {':', {"     ", "  #  ", "     ", "     ", "     ", "  #  ", "     "}},
};

const Glyph* Find(char c)
{
    // toupper is undefined for negative values other than EOF, which a plain char above 127 can
    // become, hence the cast to unsigned char first.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& glyph : GLYPHS)
        if (glyph.c == upper)
            return &glyph;
    return nullptr;
}

}

bool PixelFont::IsSet(char c, int column, int row)
{
    const Glyph* glyph = Find(c);
    if (!glyph || column < 0 || column >= COLUMNS || row < 0 || row >= ROWS)
        return false;
    return glyph->rows[row][column] == '#';
}

float PixelFont::Measure(const std::string& text, float cell)
{
    // Without this exit the unsigned 0 * 6 - 1 would wrap around to a huge width.
    if (text.empty())
        return 0.0f;
    // The last glyph has no gap after it: 9 characters with cells of 15 pixels are (9 * 6 - 1) *
    // 15 = 795 wide.
    return (text.size() * (COLUMNS + 1) - 1) * cell;
}

float PixelFont::Distance(const std::string& text, float x, float y, float cell, float px, float py)
{
    const float advance = (COLUMNS + 1) * cell;
    // Only the glyph under the point (and its neighbours, for the soft edge) can be nearest.
    const int index = static_cast<int>(std::floor((px - x) / advance));
    // Stays this large when no set cell is in reach, for instance more than one advance to the
    // side of the text. A glow therefore must fade out within one advance.
    float d = 1e30f;
    for (int i = index - 1; i <= index + 1; ++i)
    {
        if (i < 0 || i >= static_cast<int>(text.size()))
            continue;
        const float gx = x + i * advance;
        // The minimum over the boxes is their union. Half a pixel extra on each side makes
        // adjacent cells overlap, so no soft seam shows between them.
        for (int row = 0; row < ROWS; ++row)
            for (int column = 0; column < COLUMNS; ++column)
                if (IsSet(text[i], column, row))
                    d = std::min(d, Shapes::Box(px, py, gx + (column + 0.5f) * cell, y + (row + 0.5f) * cell,
                        cell * 0.5f + 0.5f, cell * 0.5f + 0.5f, 0.0f));
    }
    return d;
}

void PixelFont::DrawCentered(Canvas& canvas, const std::string& text, float centerX, float top, float cell,
    const std::function<Rgba(float, float)>& paint, float grow)
{
    const float left = centerX - Measure(text, cell) * 0.5f;
    // Room for the growth, the soft edge and the fractions lost in the casts below: a grow of 5
    // gives 7 pixels.
    const int margin = static_cast<int>(std::ceil(grow + 2.0f));
    canvas.Draw([&](float px, float py) { return Distance(text, left, top, cell, px, py) - grow; }, paint, 1.0f,
        static_cast<int>(left) - margin, static_cast<int>(top) - margin,
        static_cast<int>(left + Measure(text, cell)) + margin, static_cast<int>(top + ROWS * cell) + margin);
}
