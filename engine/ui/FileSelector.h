#pragma once

#include "engine/core/Object.h"

#include <vector>

namespace Urho3D
{

class Button;
class ListView;
class LineEdit;
class Text;
class UIElement;
class Window;
class XMLFile;

struct FileSelectorEntry
{
    String name_;
    bool directory_{};
};

/// A window for choosing a file: the folder path, the folder's entries matching the chosen filter, the file
/// name, a filter button that steps through the filters, OK and Cancel. Sends "FileSelected".
class FileSelector : public Object
{
    URHO3D_OBJECT(FileSelector, Object);

public:
    explicit FileSelector(Context* context);
    ~FileSelector() override;

    static void RegisterObject(Context* context);

    /// Styles the window and its parts ("FileSelector...", else the plain type styles).
    void SetDefaultStyle(XMLFile* style);
    void SetTitle(const String& text);
    void SetButtonTexts(const String& okText, const String& cancelText);
    /// Shows a folder; a folder that does not exist keeps the current one.
    void SetPath(const String& path);
    void SetFileName(const String& fileName);
    /// The filters ("*.png", "*.*", ...) and the one chosen first.
    void SetFilters(const std::vector<String>& filters, unsigned defaultIndex);
    void SetFilter(unsigned index);
    void SetDirectoryMode(bool enable) { directoryMode_ = enable; }
    void UpdateElements();

    Window* GetWindow() const { return window_; }
    Text* GetTitleText() const { return titleText_; }
    ListView* GetFileList() const { return fileList_; }
    LineEdit* GetPathEdit() const { return pathEdit_; }
    LineEdit* GetFileNameEdit() const { return fileNameEdit_; }
    Button* GetFilterButton() const { return filterButton_; }
    Button* GetOKButton() const { return okButton_; }
    Button* GetCancelButton() const { return cancelButton_; }
    Button* GetCloseButton() const { return closeButton_; }
    XMLFile* GetDefaultStyle() const;
    const String& GetTitle() const;
    /// The folder shown, with a trailing '/'.
    const String& GetPath() const { return path_; }
    const String& GetFileName() const;
    const String& GetFilter() const;
    unsigned GetFilterIndex() const { return filterIndex_; }
    const std::vector<String>& GetFilters() const { return filters_; }
    const std::vector<FileSelectorEntry>& GetEntries() const { return fileEntries_; }
    bool GetDirectoryMode() const { return directoryMode_; }

private:
    void RefreshFiles();
    bool EnterFile();
    void Accept();
    void HandleFilterPressed(StringHash eventType, VariantMap& eventData);
    void HandlePathChanged(StringHash eventType, VariantMap& eventData);
    void HandleFileSelected(StringHash eventType, VariantMap& eventData);
    void HandleFileDoubleClicked(StringHash eventType, VariantMap& eventData);
    void HandleFileAccepted(StringHash eventType, VariantMap& eventData);
    void HandleOKPressed(StringHash eventType, VariantMap& eventData);
    void HandleCancelPressed(StringHash eventType, VariantMap& eventData);

    SharedPtr<Window> window_;
    SharedPtr<UIElement> titleLayout_;
    SharedPtr<Text> titleText_;
    SharedPtr<Button> closeButton_;
    SharedPtr<LineEdit> pathEdit_;
    SharedPtr<ListView> fileList_;
    SharedPtr<UIElement> fileNameLayout_;
    SharedPtr<LineEdit> fileNameEdit_;
    SharedPtr<Button> filterButton_;
    SharedPtr<Text> filterText_;
    SharedPtr<UIElement> buttonLayout_;
    SharedPtr<Button> okButton_;
    SharedPtr<Text> okButtonText_;
    SharedPtr<Button> cancelButton_;
    SharedPtr<Text> cancelButtonText_;
    String path_;
    std::vector<String> filters_;
    std::vector<FileSelectorEntry> fileEntries_;
    unsigned filterIndex_{};
    bool directoryMode_{};
    bool ignoreEvents_{};
};

}
