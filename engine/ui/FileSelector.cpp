/*
 * Builds a file dialog from UI elements and reports the user's choice as an event. SetPath and the
 * filter setters lead to RefreshFiles, which scans the directory into fileEntries_ and creates one
 * list item per entry in the same order, so a list index is also an entry index. The handlers use
 * that index to fill in a file name, enter a directory or accept. ignoreEvents_ is raised while
 * the code itself changes the list or the path edit, so that those changes are not taken for user
 * input.
 */
#include "engine/ui/FileSelector.h"

#include "engine/core/Context.h"
#include "engine/io/FileSystem.h"
#include "engine/resource/XMLFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/LineEdit.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvents.h"
#include "engine/ui/Window.h"

#include <algorithm>

namespace Urho3D
{

namespace
{

// Sorts directories before files, then by name without regard to case. Names that differ just in
// case fall back to the exact comparison, so "A.txt" and "a.txt" still have a fixed order.
bool CompareEntries(const FileSelectorEntry& lhs, const FileSelectorEntry& rhs)
{
    if (lhs.directory_ != rhs.directory_)
        return lhs.directory_;
    const int order = lhs.name_.Compare(rhs.name_, false);
    return order != 0 ? order < 0 : lhs.name_ < rhs.name_;
}

// Tries the dialog's own style name first and uses the general one if the style file does not have
// it, so a plain UI style is enough for the dialog.
void StyleOr(UIElement* element, const char* preferred, const char* fallback, XMLFile* style)
{
    if (element && !element->SetStyle(preferred, style))
        element->SetStyle(fallback, style);
}

}

FileSelector::FileSelector(Context* context) :
    Object(context)
{
    window_ = new Window(context);
    window_->SetName("FileSelector");
    window_->SetLayout(LM_VERTICAL, 4, IntRect(6, 6, 6, 6));
    window_->SetSize(420, 340);
    window_->SetMovable(true);
    window_->SetResizable(true);
    window_->SetColor(Color(0.18f, 0.2f, 0.24f, 0.95f));

    titleLayout_ = window_->CreateChild<UIElement>("TitleLayout");
    titleLayout_->SetLayout(LM_HORIZONTAL, 4);
    titleLayout_->SetFixedHeight(18);
    titleText_ = titleLayout_->CreateChild<Text>("TitleText");
    titleText_->SetVerticalAlignment(VA_CENTER);
    closeButton_ = titleLayout_->CreateChild<Button>("CloseButton");
    closeButton_->SetFixedSize(16, 16);
    closeButton_->SetVerticalAlignment(VA_CENTER);

    pathEdit_ = window_->CreateChild<LineEdit>("PathEdit");
    pathEdit_->SetFixedHeight(20);

    fileList_ = window_->CreateChild<ListView>("FileList");
    fileList_->SetMinHeight(120);
    fileList_->SetHighlightMode(HM_ALWAYS);

    fileNameLayout_ = window_->CreateChild<UIElement>("FileNameLayout");
    fileNameLayout_->SetLayout(LM_HORIZONTAL, 4);
    fileNameLayout_->SetFixedHeight(20);
    fileNameEdit_ = fileNameLayout_->CreateChild<LineEdit>("FileNameEdit");
    filterButton_ = fileNameLayout_->CreateChild<Button>("FilterButton");
    filterButton_->SetLayout(LM_HORIZONTAL, 0, IntRect(4, 2, 4, 2));
    filterButton_->SetFixedWidth(90);
    filterText_ = filterButton_->CreateChild<Text>("FilterText");
    filterText_->SetVerticalAlignment(VA_CENTER);

    buttonLayout_ = window_->CreateChild<UIElement>("ButtonLayout");
    buttonLayout_->SetLayout(LM_HORIZONTAL, 4);
    buttonLayout_->SetFixedHeight(22);
    // An empty element that takes up the spare width of the row, which pushes the fixed-width
    // buttons to the right.
    buttonLayout_->CreateChild<UIElement>("Spacer");
    // Takes the members by reference, so one call creates a button with its label and stores both.
    const auto addButton = [this](const String& name, SharedPtr<Button>& button, SharedPtr<Text>& text) {
        button = buttonLayout_->CreateChild<Button>(name);
        button->SetLayout(LM_HORIZONTAL, 0, IntRect(6, 2, 6, 2));
        button->SetFixedWidth(80);
        text = button->CreateChild<Text>(name + "Text");
        text->SetTextAlignment(HA_CENTER);
        text->SetVerticalAlignment(VA_CENTER);
    };
    addButton("OKButton", okButton_, okButtonText_);
    addButton("CancelButton", cancelButton_, cancelButtonText_);

    SetTitle("Select file");
    SetButtonTexts("OK", "Cancel");
    // A filter must be in place before SetPath at the end of the constructor, because the first
    // directory scan already uses it.
    filters_.push_back("*.*");
    filterText_->SetText(filters_.front());

    SubscribeToEvent(filterButton_, E_RELEASED, URHO3D_HANDLER(FileSelector, HandleFilterPressed));
    SubscribeToEvent(pathEdit_, E_TEXTFINISHED, URHO3D_HANDLER(FileSelector, HandlePathChanged));
    SubscribeToEvent(fileNameEdit_, E_TEXTFINISHED, URHO3D_HANDLER(FileSelector, HandleFileAccepted));
    SubscribeToEvent(fileList_, E_ITEMSELECTED, URHO3D_HANDLER(FileSelector, HandleFileSelected));
    SubscribeToEvent(fileList_, E_ITEMDOUBLECLICKED, URHO3D_HANDLER(FileSelector, HandleFileDoubleClicked));
    SubscribeToEvent(okButton_, E_RELEASED, URHO3D_HANDLER(FileSelector, HandleOKPressed));
    SubscribeToEvent(cancelButton_, E_RELEASED, URHO3D_HANDLER(FileSelector, HandleCancelPressed));
    // The close button shares the cancel handler, so listeners get the same event for both.
    SubscribeToEvent(closeButton_, E_RELEASED, URHO3D_HANDLER(FileSelector, HandleCancelPressed));

    FileSystem* fileSystem = GetSubsystem<FileSystem>();
    // Comes last because it fills the list and the path edit created above. Without a FileSystem
    // no path is accepted, so path_ stays empty and the list is not filled.
    SetPath(fileSystem ? fileSystem->GetCurrentDir() : String("./"));
}

FileSelector::~FileSelector()
{
    // The window may live on in the UI tree; it must not keep calling back into a deleted selector.
    UnsubscribeFromAllEvents();
}

void FileSelector::RegisterObject(Context* context)
{
    context->RegisterFactory<FileSelector>();
}

void FileSelector::SetDefaultStyle(XMLFile* style)
{
    if (!style)
        return;
    // The window keeps the style file for the dialog; RefreshFiles fetches it from there for the
    // list items.
    window_->SetDefaultStyle(style);
    StyleOr(window_, "FileSelector", "Window", style);
    StyleOr(titleText_, "FileSelectorTitleText", "Text", style);
    StyleOr(closeButton_, "CloseButton", "Button", style);
    StyleOr(pathEdit_, "FileSelectorLineEdit", "LineEdit", style);
    StyleOr(fileList_, "FileSelectorListView", "ListView", style);
    StyleOr(fileNameEdit_, "FileSelectorLineEdit", "LineEdit", style);
    StyleOr(filterButton_, "FileSelectorButton", "Button", style);
    StyleOr(filterText_, "FileSelectorButtonText", "Text", style);
    StyleOr(okButton_, "FileSelectorButton", "Button", style);
    StyleOr(okButtonText_, "FileSelectorButtonText", "Text", style);
    StyleOr(cancelButton_, "FileSelectorButton", "Button", style);
    StyleOr(cancelButtonText_, "FileSelectorButtonText", "Text", style);
    // The sizes the parts need come back after the styles set theirs.
    pathEdit_->SetFixedHeight(std::max(pathEdit_->GetHeight(), 20));
    // The row follows the height of the edit inside it but does not go below 20.
    fileNameLayout_->SetFixedHeight(std::max(fileNameEdit_->GetHeight(), 20));
    // List items are styled when they are created, so the list is rebuilt to take on the new
    // style.
    RefreshFiles();
}

XMLFile* FileSelector::GetDefaultStyle() const
{
    return window_->GetDefaultStyle(false);
}

void FileSelector::SetTitle(const String& text)
{
    titleText_->SetText(text);
}

const String& FileSelector::GetTitle() const
{
    return titleText_->GetText();
}

void FileSelector::SetButtonTexts(const String& okText, const String& cancelText)
{
    okButtonText_->SetText(okText);
    cancelButtonText_->SetText(cancelText);
}

void FileSelector::SetPath(const String& path)
{
    FileSystem* fileSystem = GetSubsystem<FileSystem>();
    const String fixed = AddTrailingSlash(path.Trimmed());
    // A path is taken over just when it exists as a directory. Otherwise path_ and the list stay
    // as they were.
    if (fileSystem && !fixed.Empty() && fileSystem->DirExists(fixed))
    {
        path_ = fixed;
        RefreshFiles();
    }
    ignoreEvents_ = true;
    // Runs for a refused path too, which puts the last valid path back in place of what was typed.
    pathEdit_->SetText(path_);
    ignoreEvents_ = false;
}

void FileSelector::SetFileName(const String& fileName)
{
    fileNameEdit_->SetText(fileName);
}

void FileSelector::SetFilters(const std::vector<String>& filters, unsigned defaultIndex)
{
    filters_ = filters;
    // The list of filters is kept non-empty, so filterIndex_ has an entry to point to.
    if (filters_.empty())
        filters_.push_back("*.*");
    // An index out of range selects the first filter: 5 with two filters becomes 0.
    filterIndex_ = defaultIndex < filters_.size() ? defaultIndex : 0;
    filterText_->SetText(filters_[filterIndex_]);
    RefreshFiles();
}

void FileSelector::SetFilter(unsigned index)
{
    // Choosing the current filter again returns early and saves a directory scan.
    if (index >= filters_.size() || index == filterIndex_)
        return;
    filterIndex_ = index;
    filterText_->SetText(filters_[filterIndex_]);
    RefreshFiles();
}

const String& FileSelector::GetFileName() const
{
    return fileNameEdit_->GetText();
}

const String& FileSelector::GetFilter() const
{
    return filterIndex_ < filters_.size() ? filters_[filterIndex_] : String::EMPTY;
}

void FileSelector::UpdateElements()
{
    window_->UpdateLayout();
}

void FileSelector::RefreshFiles()
{
    FileSystem* fileSystem = GetSubsystem<FileSystem>();
    if (!fileSystem || path_.Empty())
        return;

    // Clearing and refilling the list can raise selection events while fileEntries_ and the items
    // do not match yet. The flag is a plain bool, not a counter, which is why SetPath calls this
    // method before it raises the flag for itself.
    ignoreEvents_ = true;
    fileList_->RemoveAllItems();
    fileEntries_.clear();

    StringVector directories;
    StringVector files;
    fileSystem->ScanDir(directories, path_, "*", SCAN_DIRS, false);
    // Directory mode lists no files. The filter applies to files alone; directories are scanned
    // with "*".
    if (!directoryMode_)
        fileSystem->ScanDir(files, path_, GetFilter(), SCAN_FILES, false);

    std::vector<FileSelectorEntry> entries;
    for (const String& name : directories)
    {
        // The scan's own "." and ".." are dropped, as the parent entry is added separately below.
        if (name != "." && name != ".." && !name.Empty())
            entries.push_back({name, true});
    }
    for (const String& name : files)
        entries.push_back({name, false});
    std::sort(entries.begin(), entries.end(), CompareEntries);
    // The parent entry goes in ahead of the sorted ones, so it stays on top whatever the other
    // names are. The root directory has no parent and gets none.
    if (path_ != "/")
        fileEntries_.push_back({"..", true});
    fileEntries_.insert(fileEntries_.end(), entries.begin(), entries.end());

    XMLFile* style = GetDefaultStyle();
    for (const FileSelectorEntry& entry : fileEntries_)
    {
        SharedPtr<Text> item(new Text(GetContext()));
        // The slash is added to the shown text alone; the entry keeps the bare name that paths are
        // built from.
        item->SetText(entry.directory_ ? entry.name_ + "/" : entry.name_);
        StyleOr(item, "FileSelectorListText", "Text", style);
        fileList_->AddItem(item);
    }
    // A new directory starts at the top instead of at the old scroll position.
    fileList_->SetViewPosition(IntVector2::ZERO);
    ignoreEvents_ = false;
}

// Opens the selected directory or accepts the selected file. Returns false if the selection does
// not match an entry, in which case nothing happens.
bool FileSelector::EnterFile()
{
    const unsigned index = fileList_->GetSelection();
    if (index >= fileEntries_.size())
        return false;
    // A copy, not a reference: SetPath ends up in RefreshFiles, which clears fileEntries_ while
    // the entry's name is still needed.
    const FileSelectorEntry entry = fileEntries_[index];
    if (entry.directory_)
    {
        if (entry.name_ == "..")
        {
            String parent = GetParentPath(path_);
            // An empty parent path is replaced by the root. For a normal directory, path_ "/data/"
            // and entry "maps" give "/data/maps", and SetPath adds the closing slash.
            SetPath(parent.Empty() ? String("/") : parent);
        }
        else
            SetPath(path_ + entry.name_);
        return true;
    }
    // Accept sends the name in the file name edit, not this entry's; HandleFileSelected copied it
    // there when the file was selected.
    Accept();
    return true;
}

void FileSelector::Accept()
{
    VariantMap& eventData = GetEventDataMap();
    // SetPath stores path_ with a closing slash, so the name can be appended directly: "/data/"
    // and "a.txt" give "/data/a.txt". The name may also be typed and need not be in the list. The
    // window is not hidden here; that is left to the receiver of the event.
    eventData[FileSelected::P_FILENAME] = path_ + GetFileName();
    eventData[FileSelected::P_FILTER] = GetFilter();
    eventData[FileSelected::P_OK] = true;
    SendEvent(E_FILESELECTED, eventData);
}

void FileSelector::HandleFilterPressed(StringHash, VariantMap&)
{
    // Moves to the next filter and wraps around: with three filters, index 2 goes to (2 + 1) % 3 =
    // 0. With a single filter there is nothing to switch to.
    if (filters_.size() > 1)
        SetFilter((filterIndex_ + 1) % static_cast<unsigned>(filters_.size()));
}

void FileSelector::HandlePathChanged(StringHash, VariantMap&)
{
    if (!ignoreEvents_)
        SetPath(pathEdit_->GetText());
}

void FileSelector::HandleFileSelected(StringHash, VariantMap& eventData)
{
    if (ignoreEvents_)
        return;
    const unsigned index = eventData[ItemSelected::P_SELECTION].GetUInt();
    // Selecting a directory leaves the file name alone, so a typed name survives browsing.
    if (index < fileEntries_.size() && !fileEntries_[index].directory_)
        fileNameEdit_->SetText(fileEntries_[index].name_);
}

void FileSelector::HandleFileDoubleClicked(StringHash, VariantMap&)
{
    if (!ignoreEvents_)
        EnterFile();
}

void FileSelector::HandleFileAccepted(StringHash, VariantMap&)
{
    if (!GetFileName().Empty())
        Accept();
}

void FileSelector::HandleOKPressed(StringHash, VariantMap&)
{
    const unsigned index = fileList_->GetSelection();
    // With a directory selected and no file name given, OK opens the directory instead of
    // finishing. A name in the edit takes precedence over the selection.
    if (index < fileEntries_.size() && fileEntries_[index].directory_ && GetFileName().Empty())
    {
        EnterFile();
        return;
    }
    // An empty name is accepted in directory mode alone, where the result is then path_ itself.
    if (!GetFileName().Empty() || directoryMode_)
        Accept();
}

void FileSelector::HandleCancelPressed(StringHash, VariantMap&)
{
    VariantMap& eventData = GetEventDataMap();
    // Cancelling sends the same event as accepting, with an empty file name and P_OK false, so a
    // listener has to check P_OK before it uses the name.
    eventData[FileSelected::P_FILENAME] = String::EMPTY;
    eventData[FileSelected::P_FILTER] = GetFilter();
    eventData[FileSelected::P_OK] = false;
    SendEvent(E_FILESELECTED, eventData);
}

}
