#pragma once

#include "engine/core/Str.h"

namespace Urho3D
{
class CheckBox;
class LineEdit;
class UIElement;
class Variant;
}

// Reading and writing the named fields of the editor's windows. A field is a direct child of its
// window of the expected widget class; anything else counts as missing and is skipped.
namespace EditorPanel
{

Urho3D::LineEdit* FindLineEdit(Urho3D::UIElement* window, const char* name);
Urho3D::CheckBox* FindCheckBox(Urho3D::UIElement* window, const char* name);

/// Sets the field's text when the window has it.
void SetText(Urho3D::UIElement* window, const char* name, const Urho3D::String& text);
/// Ticks or clears the check box when the window has it.
void SetChecked(Urho3D::UIElement* window, const char* name, bool checked);

/// The number at the start of a field's text, blanks before it skipped and text after it ignored.
/// False when the text does not begin with a finite number: the caller then keeps its value.
bool ReadFloat(const Urho3D::String& text, float& out);
/// The same for a 32-bit whole number ("7.9" gives 7).
bool ReadInt(const Urho3D::String& text, int& out);

/// True when a name typed by the designer, put after a folder, stays inside that folder: it may
/// name a subfolder, but no ".." part leads out of it.
bool StaysInsideFolder(const Urho3D::String& name);

/// True when a map name typed by the designer names the map list itself ("maps", also written as
/// "./maps"), which is no map and must never be replaced by one.
bool NamesMapList(const Urho3D::String& name);

/// A whole number from event data: an int, or a float or double truncated toward zero. False for a
/// value of any other kind.
bool ReadEventNumber(const Urho3D::Variant& value, int& out);

}
