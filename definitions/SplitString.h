#pragma once

#include <string>
#include <vector>

/// Fills `parts` with the pieces of `text` between the "|" separators and returns their number.
/// Pieces are kept as written, empty ones included; an empty text gives no piece at all.
int SplitString(const std::string& text, std::vector<std::string>& parts);
