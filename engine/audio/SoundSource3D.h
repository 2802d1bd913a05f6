#pragma once

#include "engine/audio/SoundSource.h"

namespace Urho3D
{

/// A sound source heard from the listener's node: quieter with distance and panned to the side it
/// is on. Silent while there is no listener.
class SoundSource3D : public SoundSource
{
    URHO3D_OBJECT(SoundSource3D, SoundSource);

public:
    explicit SoundSource3D(Context* context);

    static void RegisterObject(Context* context);

    /// Full gain up to the near distance, silent from the far distance on.
    void SetDistanceAttenuation(float nearDistance, float farDistance, float rolloffFactor);
    void SetNearDistance(float distance);
    void SetFarDistance(float distance);
    /// Exponent of the fall-off between the near and far distances; 1 is linear.
    void SetRolloffFactor(float factor);

    float GetNearDistance() const { return nearDistance_; }
    float GetFarDistance() const { return farDistance_; }
    float GetRolloffFactor() const { return rolloffFactor_; }

    void Update(float timeStep) override;

private:
    float nearDistance_{};
    float farDistance_{100.0f};
    float rolloffFactor_{2.0f};
};

}
