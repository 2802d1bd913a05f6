#pragma once

#include "engine/core/Ptr.h"

namespace Urho3D
{

class Graphics;

/// Owner of one OpenGL object name. The graphics subsystem may be absent (headless): then the object
/// keeps only its CPU side and the name stays 0.
class GPUObject
{
public:
    explicit GPUObject(Graphics* graphics);
    virtual ~GPUObject();
    GPUObject(const GPUObject&) = delete;
    GPUObject& operator=(const GPUObject&) = delete;

    /// Frees the GL object; the CPU side stays.
    virtual void Release() {}

    Graphics* GetGraphics() const;
    unsigned GetGPUObjectName() const { return object_; }
    /// True when the CPU data changed while no GL object could take it.
    bool IsDataPending() const { return dataPending_; }

protected:
    WeakPtr<Graphics> graphics_;
    unsigned object_{};
    bool dataPending_{};
};

}
