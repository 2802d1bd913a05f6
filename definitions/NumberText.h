#pragma once

#include <string>

// Leading-number readers for the game's own data files. Each reads the number at the start of
// the text (white space before it skipped) and ignores whatever follows, the way the data files
// have always been read: "2.5kg" is 2.5, "12 units" is 12.
namespace NumberText
{

/// Leading decimal floating-point number. False when the text does not start with a number or
/// the number overflows a 32-bit float.
bool ReadFloat(const std::string& text, float& out);

/// Leading base-10 whole number. False when there is none or it lies outside the 32-bit signed range.
bool ReadInt(const std::string& text, int& out);

/// Leading base-10 whole number as an unsigned 32-bit value. A minus sign is accepted and the value
/// wraps around ("-1" is 4294967295); false when there is no number or its magnitude exceeds 32 bits.
bool ReadUInt(const std::string& text, unsigned& out);

/// Leading base-10 whole number, 0 when the text has none; saturates at the 32-bit signed limits.
int IntOrZero(const std::string& text);

/// "true"/"1" or "false"/"0", letter case ignored; false when the text is neither (out unchanged).
bool ReadTruthWord(const std::string& text, bool& out);

}
