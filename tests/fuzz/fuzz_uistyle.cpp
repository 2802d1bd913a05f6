/*
 * Takes the input as a UI style and applies it to a fixed layout, which is then shown once. The
 * layout stays the same between runs, so a difference in behaviour comes from the style.
 */
#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "FuzzUI.h"

#include "engine/ui/UI.h"

using namespace Urho3D;

namespace
{

// One element of every type, each taking its look from the style under test.
const char* const EVERY_ELEMENT = R"(<element type="Window">
    <attribute name="Size" value="400 300" />
    <attribute name="Layout Mode" value="Vertical" />
    <element type="BorderImage" />
    <element type="Button"><element type="Text"><attribute name="Text" value="Button" /></element></element>
    <element type="CheckBox" />
    <element type="LineEdit"><attribute name="Text" value="Line" /></element>
    <element type="ListView" />
    <element type="Sprite" />
    <element type="Text"><attribute name="Text" value="Text" /></element>
    <element type="UIElement" />
</element>)";

}

FUZZ_TARGET(uistyle)
{
    Context* context = FuzzContext();
    SharedPtr<XMLFile> style(new XMLFile(context));
    if (!style->FromString(FuzzText(data, size)))
        return 0;
    SharedPtr<XMLFile> layoutFile(new XMLFile(context));
    // The layout text is a constant, so only the style's parse result is checked.
    layoutFile->FromString(EVERY_ELEMENT);
    SharedPtr<UIElement> layout = context->GetSubsystem<UI>()->LoadLayout(layoutFile, style);
    // Showing the layout makes the UI use the sizes and images the style has set.
    FuzzShowLayout(layout);
    return 0;
}
