/*
 * Edits one line of text held twice, as code points for indexing and as UTF-8 for events and
 * display. Typed or pasted text, deletions and the setters that alter the text end in SetLine,
 * which refreshes the text child and sends TextChanged; length limits and the cursor position are
 * its callers' work. UpdateCursor then derives the scroll offset and places both child elements
 * from the cursor position, which counts code points from 0 to the text's length. Update and the
 * focus handler only decide whether the cursor shows.
 */
#include "engine/ui/LineEdit.h"

#include "engine/core/Context.h"
#include "engine/core/StringUtils.h"
#include "engine/input/InputEvents.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIAttributeValue.h"
#include "engine/ui/UIEvents.h"

#include <cmath>

namespace Urho3D
{

LineEdit::LineEdit(Context* context) :
    BorderImage(context)
{
    enabled_ = true;
    focusMode_ = FM_FOCUSABLE_DEFOCUSABLE;
    // Scrolling moves the text child left past the border, so whatever sticks out has to be
    // clipped.
    clipChildren_ = true;
    SetLayoutBorder(IntRect(2, 2, 2, 2));

    text_ = new Text(context);
    text_->SetInternal(true);
    AddChild(text_);
    cursor_ = new BorderImage(context);
    cursor_->SetInternal(true);
    cursor_->SetVisible(false);
    cursor_->SetPriority(1);
    AddChild(cursor_);
    UpdateText();
}

LineEdit::~LineEdit() = default;

void LineEdit::RegisterObject(Context* context)
{
    context->RegisterFactory<LineEdit>();
}

// Each value goes through its setter, so a "Text" attribute sends TextChanged too. "Max Length"
// also shortens text already set, so the two may come in either order. An empty echo character
// turns masking off.
bool LineEdit::SetAttribute(const String& name, const String& value)
{
    if (name == "Max Length")
        SetMaxLength(ToUInt(value));
    else if (name == "Is Cursor Movable")
        SetCursorMovable(ToBool(value));
    else if (name == "Is Text Selectable")
        SetTextSelectable(ToBool(value));
    else if (name == "Is Text Copyable")
        SetTextCopyable(ToBool(value));
    else if (name == "Text Echo Character")
        SetEchoCharacter(value.Empty() ? 0 : DecodeUTF8(value)[0]);
    else if (name == "Cursor Blink Rate")
        SetCursorBlinkRate(ToUIFloat(value));
    else if (name == "Text")
        SetText(value);
    else
        return BorderImage::SetAttribute(name, value);
    return true;
}

// Setting the present text again changes nothing and sends no event. Otherwise the cursor goes to
// the end, and UpdateCursor scrolls again if that end lies beyond the field.
void LineEdit::SetText(const String& text)
{
    if (text == line_)
        return;
    std::vector<unsigned> codepoints = DecodeUTF8(text);
    if (maxLength_ && codepoints.size() > maxLength_)
        codepoints.resize(maxLength_);
    SetLine(codepoints);
    cursorPosition_ = static_cast<unsigned>(codepoints_.size());
    // A new text is shown from its start: the offset scrolled to for a longer one would push a short
    // one out of the field.
    scroll_ = 0;
    UpdateCursor();
}

// Encodes the line anew from the code points so that the two forms agree, and sends the event
// last, when handlers can already read the new text.
void LineEdit::SetLine(const std::vector<unsigned>& codepoints)
{
    codepoints_ = codepoints;
    line_ = EncodeUTF8(codepoints_);
    UpdateText();
    VariantMap& eventData = GetEventDataMap();
    eventData[TextChanged::P_ELEMENT] = this;
    eventData[TextChanged::P_TEXT] = line_;
    SendEvent(E_TEXTCHANGED, eventData);
}

void LineEdit::SetCursorPosition(unsigned position)
{
    cursorPosition_ = std::min(position, static_cast<unsigned>(codepoints_.size()));
    UpdateCursor();
}

// Zero means no limit.
void LineEdit::SetMaxLength(unsigned length)
{
    maxLength_ = length;
    if (maxLength_ && codepoints_.size() > maxLength_)
    {
        std::vector<unsigned> shortened(codepoints_.begin(), codepoints_.begin() + maxLength_);
        SetLine(shortened);
        cursorPosition_ = std::min(cursorPosition_, maxLength_);
        UpdateCursor();
    }
}

void LineEdit::SetEchoCharacter(unsigned c)
{
    echoCharacter_ = c;
    UpdateText();
}

void LineEdit::UpdateText()
{
    if (!text_)
        return;
    // One echo character stands for each code point, so cursor positions fit the masked text as
    // well: "abc" with '*' shows "***", while the line and its events keep "abc".
    if (echoCharacter_)
        text_->SetText(EncodeUTF8(std::vector<unsigned>(codepoints_.size(), echoCharacter_)));
    else
        text_->SetText(line_);
    UpdateCursor();
}

void LineEdit::UpdateCursor()
{
    // The children are null until the constructor has made them; a call before that does nothing.
    if (!text_ || !cursor_)
        return;
    const IntRect& border = GetLayoutBorder();
    const int innerWidth = std::max(GetWidth() - border.left_ - border.right_, 0);
    const int cursorX = text_->GetCharPosition(cursorPosition_).x_;
    // Scroll so that the cursor stays inside the field.
    if (cursorX - scroll_ > innerWidth - 1)
        scroll_ = cursorX - innerWidth + 1;
    // Tested second so that the left edge wins in a field with no inner width. With an inner width
    // of 100, a cursor at 150 first gives scroll 51 and sits on the last inner pixel, 99; moving
    // it back to 40 gives scroll 40.
    if (cursorX - scroll_ < 0)
        scroll_ = cursorX;
    scroll_ = std::max(scroll_, 0);
    const int rowHeight = std::max(text_->GetRowHeight(), 1);
    // A row taller than the space inside the border is centred on the whole field instead, so that
    // what hangs lowest (an underscore) is not pushed past its bottom edge.
    const int innerHeight = GetHeight() - border.top_ - border.bottom_;
    // With height 20 and borders of 2, a row of 12 starts at 2 + (16 - 12) / 2 = 4, while a row of
    // 20 exceeds the inner 16 and starts at 0.
    const int textY = rowHeight <= innerHeight ? border.top_ + (innerHeight - rowHeight) / 2 : (GetHeight() - rowHeight) / 2;
    text_->SetPosition(border.left_ - scroll_, textY);
    cursor_->SetSize(cursor_->GetWidth() > 0 ? cursor_->GetWidth() : 2, rowHeight);
    cursor_->SetPosition(border.left_ - scroll_ + cursorX, textY);
    // Restarts the blink in its visible half, so the cursor can be followed while it moves.
    cursorBlinkTimer_ = 0.0f;
}

void LineEdit::Update(float timeStep)
{
    const bool focused = HasFocus();
    if (!focused)
    {
        cursor_->SetVisible(false);
        return;
    }
    if (cursorBlinkRate_ > 0.0f)
    {
        // The timer counts blink cycles, not time: at rate 2 a step of 0.1 adds 0.2. A rate of
        // zero or less shows the cursor steadily.
        cursorBlinkTimer_ = std::fmod(cursorBlinkTimer_ + timeStep * cursorBlinkRate_, 1.0f);
        cursor_->SetVisible(cursorBlinkTimer_ < 0.5f);
    }
    else
        cursor_->SetVisible(true);
}

void LineEdit::GetBatches(std::vector<UIBatch>& batches, std::vector<float>& vertexData, const IntRect& currentScissor)
{
    BorderImage::GetBatches(batches, vertexData, currentScissor, hovering_ || HasFocus() ? hoverOffset_ : IntVector2::ZERO);
}

void LineEdit::OnResize(const IntVector2&, const IntVector2&)
{
    UpdateCursor();
}

void LineEdit::OnFocusChanged(bool focused)
{
    cursor_->SetVisible(focused);
    cursorBlinkTimer_ = 0.0f;
}

void LineEdit::OnClickBegin(const IntVector2& position, const IntVector2&, int button, int, int, Cursor*)
{
    if (button != MOUSEB_LEFT || !cursorMovable_)
        return;
    // The cursor goes to the character boundary nearest to the click.
    const int x = position.x_ - GetLayoutBorder().left_ + scroll_;
    // Boundaries run up to and including the one after the last character. On a tie the left one
    // stays, as only a smaller distance replaces it.
    unsigned best = 0;
    int bestDistance = M_MAX_INT;
    for (unsigned i = 0; i <= codepoints_.size(); ++i)
    {
        const int distance = std::abs(text_->GetCharPosition(i).x_ - x);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
    }
    SetCursorPosition(best);
}

void LineEdit::OnKey(int key, int, int qualifiers)
{
    // Without editing, only the cursor movement keys get through; Return and the clipboard keys
    // stop here too.
    if (!editable_ && key != KEY_LEFT && key != KEY_RIGHT && key != KEY_HOME && key != KEY_END)
        return;
    std::vector<unsigned> codepoints = codepoints_;
    if (key == KEY_LEFT)
    {
        if (cursorMovable_ && cursorPosition_ > 0)
            SetCursorPosition(cursorPosition_ - 1);
    }
    else if (key == KEY_RIGHT)
    {
        if (cursorMovable_ && cursorPosition_ < codepoints_.size())
            SetCursorPosition(cursorPosition_ + 1);
    }
    else if (key == KEY_HOME)
    {
        if (cursorMovable_)
            SetCursorPosition(0);
    }
    else if (key == KEY_END)
    {
        if (cursorMovable_)
            SetCursorPosition(static_cast<unsigned>(codepoints_.size()));
    }
    else if (key == KEY_BACKSPACE)
    {
        if (cursorPosition_ > 0)
        {
            codepoints.erase(codepoints.begin() + (cursorPosition_ - 1));
            // Moved before SetLine, which places the cursor and notifies handlers: Backspace at 3
            // in "abcd" leaves "abd" with the cursor at 2.
            --cursorPosition_;
            SetLine(codepoints);
        }
    }
    else if (key == KEY_DELETE)
    {
        if (cursorPosition_ < codepoints.size())
        {
            codepoints.erase(codepoints.begin() + cursorPosition_);
            SetLine(codepoints);
        }
    }
    else if (key == KEY_RETURN || key == KEY_RETURN2 || key == KEY_KP_ENTER)
    {
        VariantMap& eventData = GetEventDataMap();
        eventData[TextFinished::P_ELEMENT] = this;
        eventData[TextFinished::P_TEXT] = line_;
        eventData[TextFinished::P_VALUE] = ToFloat(line_);
        SendEvent(E_TEXTFINISHED, eventData);
    }
    else if ((qualifiers & QUAL_CTRL) && key == KEY_V)
    {
        // Pasting shares the path of typed text, so line breaks are dropped and the length limit
        // holds.
        if (UI* ui = GetSubsystem<UI>())
            OnTextInput(ui->GetClipboardText());
    }
    else if ((qualifiers & QUAL_CTRL) && key == KEY_C && textCopyable_ && !echoCharacter_)
    {
        if (UI* ui = GetSubsystem<UI>())
            ui->SetClipboardText(line_);
    }
}

void LineEdit::OnTextInput(const String& text)
{
    if (!editable_ || text.Empty())
        return;
    std::vector<unsigned> inserted;
    for (unsigned c : DecodeUTF8(text))
    {
        // Control characters come as key presses, not as text.
        if (c >= 0x20 && c != 0x7f)
            inserted.push_back(c);
    }
    if (maxLength_)
    {
        // Tests for a full line first because the unsigned subtraction would wrap. With a limit of
        // 5, "xyz" typed at position 1 of "abc" has room for two and gives "axybc", cursor at 3.
        const size_t room = codepoints_.size() >= maxLength_ ? 0 : maxLength_ - codepoints_.size();
        if (inserted.size() > room)
            inserted.resize(room);
    }
    if (inserted.empty())
        return;
    std::vector<unsigned> codepoints = codepoints_;
    codepoints.insert(codepoints.begin() + cursorPosition_, inserted.begin(), inserted.end());
    cursorPosition_ += static_cast<unsigned>(inserted.size());
    SetLine(codepoints);
}

}
