/*
 * Component types for the scene tests that note which hooks and callbacks reach them. One keeps
 * the arguments of its hooks in the order of the calls and counts the dirty marks, another writes
 * its callbacks as text. Logic components given the same vector write into one list, which makes
 * the order of calls across components visible.
 */
#pragma once

#include "engine/core/Context.h"
#include "engine/scene/LogicComponent.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <string>
#include <vector>

namespace Urho3D
{

/// Records the hooks the scene graph calls on a component.
class HookRecorder : public Component
{
    URHO3D_OBJECT(HookRecorder, Component);

public:
    explicit HookRecorder(Context* context) : Component(context) {}

    // Kept in call order and only for comparison: the raw pointers do not keep a scene or node
    // alive.
    std::vector<Scene*> scenesSet_;
    std::vector<Node*> nodesSet_;
    int markedDirty_ = 0;

protected:
    void OnNodeSet(Node* node) override { nodesSet_.push_back(node); }
    void OnSceneSet(Scene* scene) override { scenesSet_.push_back(scene); }
    void OnMarkedDirty(Node*) override { ++markedDirty_; }
};

// Adds nothing to Component but a type of its own, so that searches by type have something to tell
// apart.
class OtherComponent : public Component
{
    URHO3D_OBJECT(OtherComponent, Component);

public:
    explicit OtherComponent(Context* context) : Component(context) {}
};

/// Writes its calls into a shared log.
class LogicRecorder : public LogicComponent
{
    URHO3D_OBJECT(LogicRecorder, LogicComponent);

public:
    // The log is not owned and must outlive the component, since Stop may still write to it. The
    // default lets the type be built from a context alone.
    LogicRecorder(Context* context, std::vector<std::string>* log = nullptr) : LogicComponent(context), log_(log) {}

    void Start() override { Write("Start"); }
    void DelayedStart() override { Write("DelayedStart"); }
    void Stop() override { Write("Stop"); }
    void Update(float) override { Write("Update"); }
    void PostUpdate(float) override { Write("PostUpdate"); }

    std::vector<std::string>* log_;
    std::vector<std::string> ownLog_;

private:
    // The target is chosen at each call: the shared log if there is one, else the component's own.
    // The conditional yields a reference, so the entry goes into the real vector and not into a
    // copy.
    void Write(const char* entry) { (log_ ? *log_ : ownLog_).push_back(entry); }
};

}
