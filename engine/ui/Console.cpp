/*
 * Keeps the latest log lines in a bounded queue and shows the newest of them in a fixed set of
 * text rows above a command line. Log events go through AddLines into lines_, and ShowLines then
 * copies the tail of that queue into the rows, but just while the console is visible. A finished
 * command line is stored in the history and sent on as an event. The element tree must exist
 * before SetNumRows runs, because that adds the rows to it.
 */
#include "engine/ui/Console.h"

#include "engine/core/Context.h"
#include "engine/engine/EngineEvents.h"
#include "engine/io/IOEvents.h"
#include "engine/io/Log.h"
#include "engine/resource/XMLFile.h"
#include "engine/ui/BorderImage.h"
#include "engine/ui/LineEdit.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIEvents.h"

namespace Urho3D
{

namespace
{

const unsigned DEFAULT_CONSOLE_ROWS = 16;

// Levels at or above LOG_ERROR share the red tint, a warning is yellow, and the lower ones stay
// white.
Color LevelColor(int level)
{
    if (level >= LOG_ERROR)
        return Color(1.0f, 0.4f, 0.4f);
    if (level == LOG_WARNING)
        return Color(1.0f, 0.9f, 0.5f);
    return Color::WHITE;
}

}

Console::Console(Context* context) :
    Object(context)
{
    UI* ui = GetSubsystem<UI>();
    background_ = new BorderImage(context);
    background_->SetName("ConsoleBackground");
    background_->SetBringToFront(true);
    background_->SetClipChildren(true);
    background_->SetEnabled(true);
    background_->SetColor(Color(0.1f, 0.1f, 0.15f, 1.0f));
    background_->SetLayout(LM_VERTICAL, 2, IntRect(4, 4, 4, 4));
    background_->SetPriority(200);
    background_->SetVisible(false);

    rowContainer_ = background_->CreateChild<UIElement>("ConsoleRows");
    rowContainer_->SetLayout(LM_VERTICAL);
    lineEdit_ = background_->CreateChild<LineEdit>("ConsoleLineEdit");
    lineEdit_->SetFixedHeight(18);
    // Escape stays with the application, which closes the console with it, rather than only
    // taking the focus off the command line.
    lineEdit_->SetFocusMode(FM_FOCUSABLE);
    lineEdit_->SetColor(Color(0.2f, 0.2f, 0.25f, 1.0f));
    // No style is set yet, so these rows start unstyled; SetDefaultStyle goes over them again
    // later.
    SetNumRows(DEFAULT_CONSOLE_ROWS);

    // Without a UI subsystem the console still collects log lines and can send commands, but it is
    // not attached to a root element.
    if (ui)
    {
        ui->GetRoot()->AddChild(background_);
        SubscribeToEvent(ui->GetRoot(), E_RESIZED, URHO3D_HANDLER(Console, HandleRootResized));
    }
    SubscribeToEvent(lineEdit_, E_TEXTFINISHED, URHO3D_HANDLER(Console, HandleTextFinished));
    SubscribeToEvent(E_LOGMESSAGE, URHO3D_HANDLER(Console, HandleLogMessage));
    // A console opened after start-up still shows how the engine started.
    if (Log* log = GetSubsystem<Log>())
    {
        // The lines go straight to AddLines rather than through HandleLogMessage, so an old error
        // does not open the console.
        for (const auto& entry : log->GetRecentMessages())
            AddLines(entry.first, entry.second);
    }
    UpdateElements();
}

Console::~Console()
{
    // The root element holds its own reference to the background, so dropping background_ alone
    // would leave the panel on screen.
    background_->Remove();
}

void Console::SetDefaultStyle(XMLFile* style)
{
    if (!style)
        return;
    // Stored on the background first, because GetDefaultStyle reads it back from there when
    // SetNumRows creates further rows.
    background_->SetDefaultStyle(style);
    background_->SetStyle("ConsoleBackground", style);
    for (const SharedPtr<Text>& row : rows_)
        row->SetStyle("ConsoleText", style);
    lineEdit_->SetStyle("ConsoleLineEdit", style);
    UpdateElements();
}

XMLFile* Console::GetDefaultStyle() const
{
    return background_->GetDefaultStyle(false);
}

void Console::SetVisible(bool enable)
{
    // Visibility has to change before ShowLines is called, since that returns early for a hidden
    // console. Lines that arrived while it was hidden are put into the rows at this point.
    background_->SetVisible(enable);
    if (enable)
    {
        UpdateElements();
        ShowLines();
        background_->BringToFront();
        lineEdit_->SetFocus(true);
    }
}

void Console::Toggle()
{
    SetVisible(!IsVisible());
}

bool Console::IsVisible() const
{
    return background_->IsVisible();
}

void Console::SetNumRows(unsigned rows)
{
    // At least one row is kept, so a request for 0 gives 1. Surplus rows go from the bottom end
    // and new ones are added there; ShowLines then assigns the texts afresh, so the newest line is
    // at the bottom again.
    rows = std::max(rows, 1u);
    XMLFile* style = GetDefaultStyle();
    while (rows_.size() > rows)
    {
        rows_.back()->Remove();
        rows_.pop_back();
    }
    while (rows_.size() < rows)
    {
        SharedPtr<Text> row(new Text(GetContext()));
        if (style)
            row->SetStyle("ConsoleText", style);
        rowContainer_->AddChild(row);
        rows_.push_back(row);
    }
    ShowLines();
    UpdateElements();
}

void Console::SetNumBufferedRows(unsigned rows)
{
    // The buffer is not made smaller than the number of rows: with 16 rows, a request for 8 keeps
    // 16 lines. The oldest lines are dropped first.
    numBufferedRows_ = std::max(rows, static_cast<unsigned>(rows_.size()));
    while (lines_.size() > numBufferedRows_)
        lines_.pop_front();
}

void Console::UpdateElements()
{
    UI* ui = GetSubsystem<UI>();
    if (!ui)
        return;
    background_->SetPosition(0, 0);
    background_->SetFixedWidth(ui->GetRoot()->GetWidth());
    // Asking for zero height leaves the real height to the minimum that the vertical layout needs
    // for the rows and the command line.
    background_->SetHeight(0);
}

const String& Console::GetLine(unsigned index) const
{
    return index < lines_.size() ? lines_[index].text_ : String::EMPTY;
}

void Console::ShowLines()
{
    if (!IsVisible())
        return;
    printing_ = true;
    const size_t count = rows_.size();
    for (size_t i = 0; i < count; ++i)
    {
        // The newest line is in the bottom row.
        const size_t fromEnd = count - i;
        // Testing fromEnd first keeps the unsigned subtraction below from wrapping. With 16 rows
        // and 3 lines, rows 0 to 12 are blanked, row 13 has fromEnd 3 and shows lines_[0], and row
        // 15 has fromEnd 1 and shows lines_[2].
        if (fromEnd <= lines_.size())
        {
            const LogLine& line = lines_[lines_.size() - fromEnd];
            rows_[i]->SetText(line.text_);
            rows_[i]->SetColor(LevelColor(line.level_));
        }
        else
            rows_[i]->SetText(String::EMPTY);
    }
    printing_ = false;
}

void Console::AddLines(int level, const String& message)
{
    // A message of several lines becomes several entries with the same level, so one entry fits
    // one row and the limit counts rows of text, not messages.
    for (const String& text : message.Split('\n'))
    {
        lines_.push_back({text, level});
        if (lines_.size() > numBufferedRows_)
            lines_.pop_front();
    }
}

void Console::HandleLogMessage(StringHash, VariantMap& eventData)
{
    const int level = eventData[LogMessage::P_LEVEL].GetInt();
    AddLines(level, eventData[LogMessage::P_MESSAGE].GetString());
    // A line logged while the rows are being filled shows with the next one.
    if (printing_)
        return;
    if (autoVisibleOnError_ && level >= LOG_ERROR && !IsVisible())
        SetVisible(true);
    else
        ShowLines();
}

void Console::HandleTextFinished(StringHash, VariantMap&)
{
    const String line = lineEdit_->GetText().Trimmed();
    if (line.Empty())
        return;
    history_.push_back(line);
    // The history is extended and the edit cleared before the event goes out, so a handler finds
    // the command recorded and the command line empty.
    lineEdit_->SetText(String::EMPTY);
    VariantMap& eventData = GetEventDataMap();
    eventData[ConsoleCommand::P_COMMAND] = line;
    eventData[ConsoleCommand::P_ID] = commandInterpreter_;
    SendEvent(E_CONSOLECOMMAND, eventData);
}

void Console::HandleRootResized(StringHash, VariantMap&)
{
    UpdateElements();
}

}
