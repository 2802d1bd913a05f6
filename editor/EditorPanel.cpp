/*
 * Reads and writes editor window fields by name, turns typed text and event values into numbers,
 * and checks typed names as paths. The setters go through the finders, so a null window or a
 * missing field makes them do nothing.
 */
#include "editor/EditorPanel.h"

#include "definitions/NumberText.h"

#include "engine/core/Variant.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/LineEdit.h"
#include "engine/ui/UIElement.h"

#include <cmath>

using namespace Urho3D;

namespace EditorPanel
{

LineEdit* FindLineEdit(UIElement* window, const char* name)
{
    return window ? dynamic_cast<LineEdit*>(window->GetChild(String(name), false)) : nullptr;
}

CheckBox* FindCheckBox(UIElement* window, const char* name)
{
    return window ? dynamic_cast<CheckBox*>(window->GetChild(String(name), false)) : nullptr;
}

void SetText(UIElement* window, const char* name, const String& text)
{
    if (LineEdit* field = FindLineEdit(window, name))
        field->SetText(text);
}

void SetChecked(UIElement* window, const char* name, bool checked)
{
    if (CheckBox* box = FindCheckBox(window, name))
        box->SetChecked(checked);
}

bool ReadFloat(const String& text, float& out)
{
    // Kept apart from out because a text such as "inf" may convert and be refused afterwards; the
    // caller's value must survive that.
    float value = 0.0f;
    // "nan" and "inf" read as numbers, but a position or a step made of them breaks the scene.
    if (!NumberText::ReadFloat(text.Std(), value) || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

bool ReadInt(const String& text, int& out)
{
    return NumberText::ReadInt(text.Std(), out);
}

bool StaysInsideFolder(const String& name)
{
    const std::string& text = name.Std();
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        // Only a whole part counts: "a/../b" is refused at its second part, while "a..b" passes.
        if (text.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool NamesMapList(const String& name)
{
    // ".xml" goes after the last part; empty and "." parts before it lead back to the same folder.
    const std::string& text = name.Std();
    const size_t slash = text.rfind('/');
    if (text.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, "maps") != 0)
        return false;
    // Walks the parts before the last slash; while start is not past that slash, find always has
    // one to return. ".//maps" has the parts "." and "" and names the list; "old/maps" stops at
    // "old" and does not.
    for (size_t start = 0; slash != std::string::npos && start <= slash;)
    {
        const size_t end = text.find('/', start);
        const std::string part = text.substr(start, end - start);
        if (!part.empty() && part != ".")
            return false;
        start = end + 1;
    }
    return true;
}

bool ReadEventNumber(const Variant& value, int& out)
{
    switch (value.GetType())
    {
    case VAR_INT:
        out = value.GetInt();
        return true;
    case VAR_FLOAT:
    case VAR_DOUBLE:
    {
        const double number = value.GetDouble();
        // Casting a value outside the int range is undefined, so such values and NaN become 0 and
        // still count as read. The low bound lies one below the smallest int because the cast
        // truncates: -2147483648.5 still gives -2147483648.
        if (!std::isfinite(number) || number <= -2147483649.0 || number >= 2147483648.0)
        {
            out = 0;
            return true;
        }
        out = static_cast<int>(number);
        return true;
    }
    default:
        return false;
    }
}

}
