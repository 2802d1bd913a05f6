#include "ui_Fixture.h"

#include "engine/input/Input.h"
#include "engine/ui/LineEdit.h"

using namespace Urho3D;

namespace
{

/// What an application's own "KeyDown" handler (subscribed after the UI, as every application is)
/// sees of the focus for each key.
class KeyWatcher : public Object
{
    URHO3D_OBJECT(KeyWatcher, Object);

public:
    KeyWatcher(Context* context, UI* ui) : Object(context), ui_(ui)
    {
        SubscribeToEvent(E_KEYDOWN, URHO3D_HANDLER(KeyWatcher, HandleKeyDown));
    }

    void HandleKeyDown(StringHash, VariantMap& eventData)
    {
        keys_.push_back(eventData[KeyDown::P_KEY].GetInt());
        focus_.push_back(ui_->GetFocusElement());
    }

    UI* ui_;
    std::vector<int> keys_;
    std::vector<UIElement*> focus_;
};

}

TEST_F(UITest, KeyDownHandlersSeeTheFocusTheKeyCameWith)
{
    auto* edit = ui_->GetRoot()->CreateChild<LineEdit>("Edit");
    edit->SetSize(IntVector2(200, 20));
    SharedPtr<KeyWatcher> watcher(new KeyWatcher(context_, ui_));

    edit->SetFocus(true);
    Type("ab");
    Key(KEY_BACKSPACE);
    // Escape ends the editing, yet the application still learns that a field had the focus.
    Key(KEY_ESCAPE);
    EXPECT_EQ(ui_->GetFocusElement(), nullptr);
    EXPECT_EQ(edit->GetText(), "a");
    // Without a focus the next key is seen as such.
    Key(KEY_ESCAPE);

    ASSERT_EQ(watcher->keys_.size(), 3u);
    EXPECT_EQ(watcher->focus_[0], edit);
    EXPECT_EQ(watcher->focus_[1], edit);
    EXPECT_EQ(watcher->focus_[2], nullptr);

    // A focus the application itself moves during the key is what it sees at once.
    edit->SetFocus(true);
    watcher->UnsubscribeFromAllEvents();
    bool focusAfterOwnChange = true;
    watcher->SubscribeToEvent(E_KEYDOWN, [&](StringHash, VariantMap&) {
        ui_->SetFocusElement(nullptr);
        focusAfterOwnChange = ui_->GetFocusElement() != nullptr;
    });
    Key(KEY_A);
    EXPECT_FALSE(focusAfterOwnChange);
    EXPECT_EQ(ui_->GetFocusElement(), nullptr);
}
