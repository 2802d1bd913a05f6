/*
 * Declares a console that separates what is stored from what is shown: lines_ holds the log text
 * and rows_ the text elements that display its end. The two sizes are set independently, with
 * SetNumBufferedRows keeping the store at least as large as the display. The private handlers feed
 * in log messages, finished commands and size changes of the root.
 */
#pragma once

#include "engine/core/Object.h"

#include <deque>
#include <vector>

namespace Urho3D
{

class BorderImage;
class Button;
class LineEdit;
class Text;
class UIElement;
class XMLFile;

/// The engine console: the last log lines over the top of the screen and a command line whose text is
/// sent as "ConsoleCommand".
class Console : public Object
{
    URHO3D_OBJECT(Console, Object);

public:
    explicit Console(Context* context);
    ~Console() override;

    /// Styles "ConsoleBackground", "ConsoleText" and "ConsoleLineEdit" from the file.
    void SetDefaultStyle(XMLFile* style);
    void SetVisible(bool enable);
    void Toggle();
    // Checked when a message arrives, so switching it on does not open the console for errors
    // already logged.
    void SetAutoVisibleOnError(bool enable) { autoVisibleOnError_ = enable; }
    void SetCommandInterpreter(const String& interpreter) { commandInterpreter_ = interpreter; }
    /// Rows shown.
    void SetNumRows(unsigned rows);
    /// Log lines kept.
    void SetNumBufferedRows(unsigned rows);
    void UpdateElements();

    // Null until SetDefaultStyle has been given a file.
    XMLFile* GetDefaultStyle() const;
    BorderImage* GetBackground() const { return background_; }
    LineEdit* GetLineEdit() const { return lineEdit_; }
    UIElement* GetRowContainer() const { return rowContainer_; }
    bool IsVisible() const;
    bool IsAutoVisibleOnError() const { return autoVisibleOnError_; }
    const String& GetCommandInterpreter() const { return commandInterpreter_; }
    unsigned GetNumRows() const { return static_cast<unsigned>(rows_.size()); }
    unsigned GetNumBufferedRows() const { return numBufferedRows_; }
    /// Log lines kept, oldest first.
    unsigned GetNumLines() const { return static_cast<unsigned>(lines_.size()); }
    // An index past the end gives an empty string rather than an error.
    const String& GetLine(unsigned index) const;
    const std::vector<String>& GetHistory() const { return history_; }

private:
    struct LogLine
    {
        String text_;
        int level_{};
    };

    void ShowLines();
    void AddLines(int level, const String& message);
    void HandleLogMessage(StringHash eventType, VariantMap& eventData);
    void HandleTextFinished(StringHash eventType, VariantMap& eventData);
    void HandleRootResized(StringHash eventType, VariantMap& eventData);

    SharedPtr<BorderImage> background_;
    SharedPtr<UIElement> rowContainer_;
    // Index 0 is the top row; the last one shows the newest line.
    std::vector<SharedPtr<Text>> rows_;
    SharedPtr<LineEdit> lineEdit_;
    // Oldest at the front, where lines are dropped once the limit is passed.
    std::deque<LogLine> lines_;
    std::vector<String> history_;
    String commandInterpreter_;
    unsigned numBufferedRows_{256};
    bool autoVisibleOnError_{};
    // True while ShowLines writes the rows, so a message logged by that work does not start
    // ShowLines again.
    bool printing_{};
};

}
