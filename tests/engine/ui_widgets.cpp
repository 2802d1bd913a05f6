#include "ui_Fixture.h"

#include "engine/engine/EngineEvents.h"
#include "engine/io/File.h"
#include "engine/io/FileSystem.h"
#include "engine/io/Log.h"
#include "engine/ui/BorderImage.h"
#include "engine/ui/Button.h"
#include "engine/ui/Console.h"
#include "engine/ui/DebugHud.h"
#include "engine/ui/FileSelector.h"
#include "engine/ui/LineEdit.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Window.h"

#include <unistd.h>

using namespace Urho3D;

TEST_F(UITest, TextSizesItselfWithTheFallbackFont)
{
    SharedPtr<Text> text(new Text(context_));
    ASSERT_TRUE(text->SetFont("Fonts/Anonymous Pro.ttf", 12));
    ASSERT_NE(text->GetFont(), nullptr);
    EXPECT_TRUE(text->GetFont()->GetName().Contains("DejaVuSansMono"));
    text->SetText("Hello");
    const int rowHeight = text->GetRowHeight();
    EXPECT_GT(rowHeight, 10);
    EXPECT_EQ(text->GetHeight(), rowHeight);
    const int width = text->GetWidth();
    EXPECT_GT(width, 20);
    // A monospaced font: twice the characters, twice the width.
    text->SetText("HelloHello");
    EXPECT_NEAR(text->GetWidth(), 2 * width, 1);
    text->SetText("one\ntwo\nthree");
    EXPECT_EQ(text->GetNumRows(), 3u);
    EXPECT_EQ(text->GetCharPosition(4).y_, text->GetCharPosition(5).y_);
    EXPECT_GT(text->GetCharPosition(4).y_, 0);

    // Word wrapping keeps the width and breaks at spaces.
    text->SetWordwrap(true);
    text->SetText("aaaa bbbb cccc");
    text->SetWidth(width);
    EXPECT_EQ(text->GetWidth(), width);
    EXPECT_EQ(text->GetNumRows(), 3u);
    EXPECT_EQ(text->GetHeight(), rowHeight * 3);
}

TEST_F(UITest, FileSelectorListsFilteredFolder)
{
    FileSystem* fileSystem = context_->GetSubsystem<FileSystem>();
    char pattern[] = "/tmp/ui_fileselector_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const String dir = String(pattern) + "/";
    ASSERT_TRUE(fileSystem->CreateDir(dir + "Models"));
    for (const char* name : {"b.mdl", "a.MDL", "c.png", "C.mdl"})
    {
        File file(context_);
        ASSERT_TRUE(file.Open(dir + name, FILE_WRITE));
        file.Write("x", 1);
    }

    SharedPtr<FileSelector> selector(new FileSelector(context_));
    EventLog log(context_, {E_FILESELECTED});
    selector->SetButtonTexts("Ok", "Cancel");
    selector->SetPath(pattern);
    EXPECT_EQ(selector->GetPath(), dir);
    selector->SetFilters({"*.mdl", "*.png", "*.*"}, 0);
    ASSERT_NE(selector->GetWindow(), nullptr);
    ASSERT_NE(selector->GetOKButton(), nullptr);
    ASSERT_NE(selector->GetCancelButton(), nullptr);
    ASSERT_NE(selector->GetCloseButton(), nullptr);

    std::vector<String> names;
    for (const FileSelectorEntry& entry : selector->GetEntries())
        names.push_back(entry.name_);
    // The parent entry, folders, then the matching files sorted without regard to case; the filter's
    // extension itself matches case-sensitively, as the file system's scan does.
    const std::vector<String> expected{"..", "Models", "b.mdl", "C.mdl"};
    EXPECT_EQ(names, expected);
    selector->SetFilter(1);
    ASSERT_EQ(selector->GetEntries().size(), 3u);
    EXPECT_EQ(selector->GetEntries()[2].name_, "c.png");
    EXPECT_EQ(selector->GetFilter(), "*.png");

    // Choosing a file in the list fills the file name; OK reports path and name.
    selector->GetFileList()->SetSelection(2);
    EXPECT_EQ(selector->GetFileName(), "c.png");
    EXPECT_EQ(selector->GetPath() + selector->GetFileName(), dir + "c.png");

    ui_->GetRoot()->AddChild(selector->GetWindow());
    selector->GetWindow()->SetPosition(0, 0);
    ui_->GetRoot()->UpdateLayout();
    Button* ok = selector->GetOKButton();
    const IntVector2 okCenter = ok->GetScreenPosition() + ok->GetSize() / 2;
    Click(okCenter.x_, okCenter.y_);
    ASSERT_EQ(log.Of(E_FILESELECTED).size(), 1u);
    EXPECT_TRUE(log.Of(E_FILESELECTED)[0][FileSelected::P_OK].GetBool());
    EXPECT_EQ(log.Of(E_FILESELECTED)[0][FileSelected::P_FILENAME].GetString(), dir + "c.png");

    // Entering the folder through its entry.
    selector->GetFileList()->SetSelection(1);
    selector->SetFileName("");
    const IntVector2 again = ok->GetScreenPosition() + ok->GetSize() / 2;
    Click(again.x_, again.y_);
    EXPECT_EQ(selector->GetPath(), dir + "Models/");
    // A folder that does not exist keeps the one shown.
    selector->SetPath(dir + "missing");
    EXPECT_EQ(selector->GetPath(), dir + "Models/");

    selector->GetWindow()->Remove();
    fileSystem->SystemCommand("rm -rf " + String(pattern));
}

TEST_F(UITest, ConsoleKeepsLogLinesAndSendsCommands)
{
    SharedPtr<Console> console(new Console(context_));
    EXPECT_FALSE(console->IsVisible());
    ASSERT_NE(console->GetBackground(), nullptr);
    console->GetBackground()->SetOpacity(0.8f);
    EXPECT_FLOAT_EQ(console->GetBackground()->GetOpacity(), 0.8f);

    console->SetNumBufferedRows(20);
    for (int i = 0; i < 30; ++i)
        URHO3D_LOGINFO("line " + String(i));
    ASSERT_EQ(console->GetNumLines(), 20u);
    EXPECT_EQ(console->GetLine(19), "line 29");
    EXPECT_EQ(console->GetLine(0), "line 10");

    console->Toggle();
    EXPECT_TRUE(console->IsVisible());
    EXPECT_EQ(ui_->GetFocusElement(), console->GetLineEdit());
    // Escape is not the command line's to take: the application closes the console with it.
    Key(KEY_ESCAPE);
    EXPECT_EQ(ui_->GetFocusElement(), console->GetLineEdit());
    // The newest line is in the bottom row.
    UIElement* rows = console->GetRowContainer();
    EXPECT_EQ(static_cast<Text*>(rows->GetChild(rows->GetNumChildren() - 1))->GetText(), "line 29");

    EventLog log(context_, {E_CONSOLECOMMAND});
    Type("help");
    Key(KEY_RETURN);
    ASSERT_EQ(log.Of(E_CONSOLECOMMAND).size(), 1u);
    EXPECT_EQ(log.Of(E_CONSOLECOMMAND)[0][ConsoleCommand::P_COMMAND].GetString(), "help");
    EXPECT_EQ(console->GetLineEdit()->GetText(), "");

    console->Toggle();
    EXPECT_FALSE(console->IsVisible());
    EXPECT_EQ(ui_->GetFocusElement(), nullptr);
}

TEST_F(UITest, ConsoleShowsWhatWasLoggedBeforeIt)
{
    URHO3D_LOGWARNING("logged before\nthe console");
    SharedPtr<Console> console(new Console(context_));
    bool shown = false;
    for (unsigned i = 0; i + 1 < console->GetNumLines(); ++i)
        shown |= console->GetLine(i) == "logged before" && console->GetLine(i + 1) == "the console";
    EXPECT_TRUE(shown);

    // The log keeps only its latest messages for this.
    for (int i = 0; i < 1000; ++i)
        URHO3D_LOGINFO("filler " + String(i));
    const auto recent = context_->GetSubsystem<Log>()->GetRecentMessages();
    ASSERT_EQ(recent.size(), 256u);
    EXPECT_EQ(recent.back().second, "filler 999");
    EXPECT_EQ(recent.back().first, LOG_INFO);
}

TEST_F(UITest, DebugHudTogglesItsTexts)
{
    SharedPtr<DebugHud> hud(new DebugHud(context_));
    EXPECT_EQ(hud->GetMode(), DEBUGHUD_SHOW_NONE);
    hud->ToggleAll();
    EXPECT_EQ(hud->GetMode(), DEBUGHUD_SHOW_ALL);
    EXPECT_TRUE(hud->GetStatsText()->IsVisible());
    EXPECT_TRUE(hud->GetStatsText()->GetText().StartsWith("FPS"));
    EXPECT_TRUE(hud->GetModeText()->GetText().Contains("Shadows"));
    hud->ToggleAll();
    EXPECT_FALSE(hud->GetStatsText()->IsVisible());
}

TEST_F(UITest, EngineModuleMakesNoConsoleHeadless)
{
    // Headless there is nothing to show a console on; the game checks for its absence.
    EXPECT_EQ(engine_->CreateConsole(), nullptr);
    EXPECT_EQ(engine_->CreateDebugHud(), nullptr);
    EXPECT_NE(context_->CreateObject(StringHash("Window")), nullptr);
    EXPECT_NE(context_->CreateObject(StringHash("ListView")), nullptr);
}

TEST_F(UITest, LineEditKeepsItsLowestRowInsideTheField)
{
    // A row taller than the room inside the border is centred on the field, so that an underscore,
    // drawn at the very bottom of the row, stays visible.
    SharedPtr<LineEdit> edit(new LineEdit(context_));
    Text* text = edit->GetTextElement();
    ASSERT_TRUE(text->SetFont("Fonts/DejaVuSans.ttf", 11));
    edit->SetText("a_b");
    for (int height : {16, 20, 30})
    {
        SCOPED_TRACE(height);
        edit->SetSize(120, height);
        const int row = text->GetRowHeight();
        const int top = text->GetPosition().y_;
        if (row + 4 <= height)
        {
            EXPECT_GE(top, 2);
            EXPECT_LE(top + row, height - 2);
        }
        else
            EXPECT_EQ(top, (height - row) / 2);
    }
}
