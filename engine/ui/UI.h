#pragma once

#include "engine/core/Object.h"
#include "engine/core/Timer.h"
#include "engine/ui/Cursor.h"
#include "engine/ui/ScreenJoystickInput.h"
#include "engine/ui/UIBatch.h"
#include "engine/ui/UIElement.h"

#include <vector>

namespace Urho3D
{

class Deserializer;
class Font;
class Graphics;
class ShaderVariation;
class Texture2D;
class VertexBuffer;
class XMLFile;

/// The UI subsystem: the root element as large as the window, the cursor, the input focus, mouse and
/// keyboard handling from the input events, and drawing the tree after the 3D view. Headless it does
/// everything but draw.
class UI : public Object
{
    URHO3D_OBJECT(UI, Object);

public:
    explicit UI(Context* context);
    ~UI() override;

    /// The cursor joins the root; null removes it.
    void SetCursor(Cursor* cursor);
    /// Focus goes to the element or the nearest ancestor that takes focus; a resetting or unfocusable
    /// chain clears it.
    void SetFocusElement(UIElement* element, bool byKey = false);
    void Clear();
    /// Updates the elements (blinking cursors, button repeat) and the hover state.
    void Update(float timeStep);
    /// Draws the tree with the graphics device into the current frame.
    void Render(bool resetRenderTargets = true);
    /// The batches of the visible tree, as Render would draw them.
    void GetBatches(std::vector<UIBatch>& batches, std::vector<float>& vertexData);

    SharedPtr<UIElement> LoadLayout(XMLFile* file, XMLFile* styleFile = nullptr);
    SharedPtr<UIElement> LoadLayout(Deserializer& source, XMLFile* styleFile = nullptr);
    /// The element tree of a screen joystick Input registers: the layout as large as the root, under the
    /// root and hidden. Its "Button...", "Hat..." and "Axis..." children then act as the joystick's controls
    /// when touched or clicked. Null when the layout does not load.
    UIElement* CreateScreenJoystick(int joystickID, XMLFile* layout, XMLFile* styleFile);

    /// Mouse input as the input events deliver it (the event handlers call these).
    void ProcessMouseMove(const IntVector2& position, const IntVector2& delta, int buttons, int qualifiers);
    void ProcessMouseButton(int button, bool down, int buttons, int qualifiers);
    void ProcessWheel(int delta, int buttons, int qualifiers);
    void ProcessKey(int key, int buttons, int qualifiers);
    void ProcessTextInput(const String& text);

    UIElement* GetRoot() const { return rootElement_; }
    Cursor* GetCursor() const { return cursor_; }
    /// The cursor element's position, or the mouse position without a cursor.
    IntVector2 GetCursorPosition() const;
    /// Topmost visible element at a screen position (enabled ones only by default); never the cursor.
    UIElement* GetElementAt(const IntVector2& position, bool enabledOnly = true);
    UIElement* GetElementAt(int x, int y, bool enabledOnly = true) { return GetElementAt(IntVector2(x, y), enabledOnly); }
    /// The focused element while it is in the UI tree and visible; null otherwise.
    UIElement* GetFocusElement() const;
    UIElement* GetFrontElement() const;
    bool IsDragging() const { return dragging_; }
    bool HasModalElement() const { return false; }
    void SetClipboardText(const String& text) { clipboard_ = text; }
    const String& GetClipboardText() const { return clipboard_; }
    /// The DejaVu font of the system, used where a named font is missing.
    Font* GetFallbackFont(bool monospace);

private:
    void HandleScreenMode(StringHash eventType, VariantMap& eventData);
    void HandleMouseButtonDown(StringHash eventType, VariantMap& eventData);
    void HandleMouseButtonUp(StringHash eventType, VariantMap& eventData);
    void HandleMouseMove(StringHash eventType, VariantMap& eventData);
    void HandleMouseWheel(StringHash eventType, VariantMap& eventData);
    void HandleKeyDown(StringHash eventType, VariantMap& eventData);
    void HandleTextInput(StringHash eventType, VariantMap& eventData);
    void HandleTouchBegin(StringHash eventType, VariantMap& eventData);
    void HandleTouchMove(StringHash eventType, VariantMap& eventData);
    void HandleTouchEnd(StringHash eventType, VariantMap& eventData);
    void HandlePostUpdate(StringHash eventType, VariantMap& eventData);
    void HandleEndRendering(StringHash eventType, VariantMap& eventData);

    void ResizeRoot();
    void SetRootSize(const IntVector2& size);
    bool IsCursorVisible() const;
    void SetCursorPosition(const IntVector2& position);
    UIElement* GetElementAt(UIElement* element, const IntVector2& position, bool enabledOnly, const IntRect& clip);
    void CollectBatches(UIElement* element, std::vector<UIBatch>& batches, std::vector<float>& vertexData,
        IntRect scissor);
    void UpdateElements(UIElement* element, float timeStep);
    void UpdateHover();
    bool InitializeRendering();
    /// Whether the "KeyDown" whose focus is held is the event being sent now.
    bool IsKeyFocusHeld() const;
    void HandleKeyUp(StringHash eventType, VariantMap& eventData);

    SharedPtr<UIElement> rootElement_;
    SharedPtr<Cursor> cursor_;
    WeakPtr<UIElement> focusElement_;
    /// The focus as the application's own "KeyDown" handlers see it while the key is still being sent:
    /// the element focused when the key came, even if the UI's handling of the key moved the focus.
    WeakPtr<UIElement> keyFocus_;
    Object* keySender_{};
    const VariantMap* keyEventData_{};
    int key_{};
    bool processingKey_{};
    WeakPtr<UIElement> clickElement_;
    WeakPtr<UIElement> dragElement_;
    WeakPtr<UIElement> hoverElement_;
    IntVector2 mousePosition_;
    IntVector2 dragBeginPosition_;
    int mouseButtons_{};
    int qualifiers_{};
    bool dragging_{};
    String clipboard_;
    ScreenJoystickInput screenJoystickInput_;
    SharedPtr<Font> fallbackFonts_[2];
    bool fallbackTried_[2]{};

    SharedPtr<VertexBuffer> vertexBuffer_;
    SharedPtr<Texture2D> whiteTexture_;
    ShaderVariation* vertexShader_{};
    ShaderVariation* pixelShader_{};
    bool renderingFailed_{};
    std::vector<UIBatch> batches_;
    std::vector<float> vertexData_;
};

/// Registers the UI element, font and file selector types with the context.
void RegisterUILibrary(Context* context);

}
