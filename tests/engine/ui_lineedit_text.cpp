#include "ui_Fixture.h"

#include "engine/ui/LineEdit.h"
#include "engine/ui/Text.h"

using namespace Urho3D;

TEST_F(UITest, LineEditShowsAShortTextSetAfterALongOne)
{
    SharedPtr<LineEdit> edit(new LineEdit(context_));
    Text* text = edit->GetTextElement();
    ASSERT_TRUE(text->SetFont("Fonts/DejaVuSans.ttf", 11));
    edit->SetSize(40, 20);
    const int left = edit->GetLayoutBorder().left_;

    edit->SetText("1234567890123");
    // The end of a text wider than the field is what shows, next to the cursor.
    EXPECT_LT(text->GetPosition().x_, left);

    for (const char* shorter : {"7", ""})
    {
        SCOPED_TRACE(shorter);
        edit->SetText(shorter);
        EXPECT_EQ(text->GetPosition().x_, left);
    }
}
