/*
 * Fills a set of particle parameters from XML and draws random values from the ranges it holds.
 * BeginLoad parses the stream and passes the root element to Load, which first resets every
 * parameter and then overwrites those the XML mentions. EndLoad makes a second attempt at the
 * material if Load got only its name. The order of the steps in Load matters, because some
 * elements write the same fields and the later one wins.
 */
#include "engine/graphics/ParticleEffect.h"

#include "engine/graphics/Material.h"
#include "engine/io/Deserializer.h"
#include "engine/io/Log.h"
#include "engine/math/Random.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"

#include <algorithm>

namespace Urho3D
{

// Blends by the share of the span that has passed: between frames at 0.2 and 0.6, time 0.3 gives
// (0.3 - 0.2) / 0.4 = 0.25. Times outside the span are clamped to the nearer frame's colour.
Color ColorFrame::Interpolate(const ColorFrame& next, float time) const
{
    float span = next.time_ - time_;
    // Frames with equal times would divide by zero, so the later frame's colour is taken at once.
    // This makes two frames at the same time act as a hard colour step.
    if (span <= 0.0f)
        return next.color_;
    return color_.Lerp(next.color_, Clamp((time - time_) / span, 0.0f, 1.0f));
}

ParticleEffect::ParticleEffect(Context* context) : Resource(context)
{
}

// Defined here, where Material is a complete type, because destroying the SharedPtr may release
// the material.
ParticleEffect::~ParticleEffect() = default;

void ParticleEffect::ResetToDefaults()
{
    // A fresh object supplies the values, so the member initialisers in the header remain the
    // single place where defaults are set. A newly added parameter must also be copied below, or
    // it would keep its old value across a reload.
    ParticleEffect defaults(GetContext());
    material_.Reset();
    materialName_.Clear();
    numParticles_ = defaults.numParticles_;
    updateInvisible_ = defaults.updateInvisible_;
    relative_ = defaults.relative_;
    scaled_ = defaults.scaled_;
    sorted_ = defaults.sorted_;
    emitterType_ = defaults.emitterType_;
    emitterSize_ = defaults.emitterSize_;
    directionMin_ = defaults.directionMin_;
    directionMax_ = defaults.directionMax_;
    constantForce_ = defaults.constantForce_;
    dampingForce_ = defaults.dampingForce_;
    activeTime_ = defaults.activeTime_;
    inactiveTime_ = defaults.inactiveTime_;
    emissionRateMin_ = defaults.emissionRateMin_;
    emissionRateMax_ = defaults.emissionRateMax_;
    sizeMin_ = defaults.sizeMin_;
    sizeMax_ = defaults.sizeMax_;
    timeToLiveMin_ = defaults.timeToLiveMin_;
    timeToLiveMax_ = defaults.timeToLiveMax_;
    velocityMin_ = defaults.velocityMin_;
    velocityMax_ = defaults.velocityMax_;
    rotationMin_ = defaults.rotationMin_;
    rotationMax_ = defaults.rotationMax_;
    rotationSpeedMin_ = defaults.rotationSpeedMin_;
    rotationSpeedMax_ = defaults.rotationSpeedMax_;
    sizeAdd_ = defaults.sizeAdd_;
    sizeMul_ = defaults.sizeMul_;
    colorFrames_ = defaults.colorFrames_;
    textureFrames_.clear();
}

bool ParticleEffect::BeginLoad(Deserializer& source)
{
    // The document lives only during this call, so Load has to copy out everything it needs. If
    // parsing fails or the root element is missing, Load is not reached and the previous
    // parameters stay in place.
    XMLFile file(GetContext());
    if (!file.Load(source))
    {
        URHO3D_LOGERROR("Could not load particle effect " + GetName());
        return false;
    }
    XMLElement root = file.GetRoot("particleemitter");
    if (root.IsNull())
    {
        URHO3D_LOGERROR("Particle effect " + GetName() + " has no particleemitter element");
        return false;
    }
    return Load(root);
}

bool ParticleEffect::EndLoad()
{
    // Runs only if Load read a name but got no material, for example because there was no
    // ResourceCache at that point. The outcome is not checked: an effect without its material
    // still counts as loaded.
    if (!materialName_.Empty() && !material_)
    {
        if (ResourceCache* cache = GetSubsystem<ResourceCache>())
            material_ = cache->GetResource<Material>(materialName_);
    }
    return true;
}

namespace
{

/// A "min"/"max" pair, or a single "value" for both.
template <class T, class Getter> void ReadRange(const XMLElement& element, T& min, T& max, Getter get)
{
    // A "value" attribute wins over "min" and "max". Without it, each end that is absent keeps
    // what the caller passed in: a range of 1 to 1 with only max="3" becomes 1 to 3.
    if (element.HasAttribute("value"))
    {
        min = max = get(element, "value");
        return;
    }
    if (element.HasAttribute("min"))
        min = get(element, "min");
    if (element.HasAttribute("max"))
        max = get(element, "max");
}

// This and the next two functions wrap XMLElement's member getters as free functions, so ReadRange
// can call each of them as get(element, name).
float GetFloatAttr(const XMLElement& element, const char* name)
{
    return element.GetFloat(name);
}

Vector2 GetVector2Attr(const XMLElement& element, const char* name)
{
    return element.GetVector2(name);
}

Vector3 GetVector3Attr(const XMLElement& element, const char* name)
{
    return element.GetVector3(name);
}

}

bool ParticleEffect::Load(const XMLElement& source)
{
    // Resetting comes before the null check, so a null source returns false and leaves the effect
    // at its defaults. It also means that nothing from an earlier load survives where the new XML
    // is silent.
    ResetToDefaults();
    if (source.IsNull())
        return false;

    // The same pattern is used throughout: a missing child gives a null element, the condition is
    // false and the default stays.
    if (XMLElement element = source.GetChild("material"))
    {
        // The name is stored apart from the pointer, so that EndLoad can try again.
        materialName_ = element.GetAttribute("name");
        if (ResourceCache* cache = GetSubsystem<ResourceCache>())
            material_ = cache->GetResource<Material>(materialName_);
    }
    // Goes through the setter, which raises a count of 0 to 1.
    if (XMLElement element = source.GetChild("numparticles"))
        SetNumParticles(element.GetUInt("value"));
    if (XMLElement element = source.GetChild("updateinvisible"))
        updateInvisible_ = element.GetBool("enable");
    if (XMLElement element = source.GetChild("relative"))
        relative_ = element.GetBool("enable");
    if (XMLElement element = source.GetChild("scaled"))
        scaled_ = element.GetBool("enable");
    if (XMLElement element = source.GetChild("sorted"))
        sorted_ = element.GetBool("enable");
    if (XMLElement element = source.GetChild("emittertype"))
    {
        // Lower-cased first, so "Box" and "box" are the same. "point" shares the sphere type, and
        // an unknown name logs a warning and leaves EMITTER_SPHERE from the reset.
        String type = element.GetAttributeLower("value");
        if (type == "box")
            emitterType_ = EMITTER_BOX;
        else if (type == "spherevolume")
            emitterType_ = EMITTER_SPHEREVOLUME;
        else if (type == "cylinder")
            emitterType_ = EMITTER_CYLINDER;
        else if (type == "ring")
            emitterType_ = EMITTER_RING;
        else if (type == "sphere" || type == "point")
            emitterType_ = EMITTER_SPHERE;
        else
            URHO3D_LOGWARNING("Unknown emitter type " + type + " in " + GetName());
    }
    if (XMLElement element = source.GetChild("emittersize"))
        emitterSize_ = element.GetVector3("value");
    if (XMLElement element = source.GetChild("emitterradius"))
    {
        float radius = element.GetFloat("value");
        // Emitter size is a full extent, so the radius is doubled: 2 gives (4, 4, 4). This runs
        // after "emittersize" and replaces it when both are present.
        emitterSize_ = Vector3(radius, radius, radius) * 2.0f;
    }
    if (XMLElement element = source.GetChild("direction"))
        ReadRange(element, directionMin_, directionMax_, GetVector3Attr);
    if (XMLElement element = source.GetChild("constantforce"))
        constantForce_ = element.GetVector3("value");
    if (XMLElement element = source.GetChild("dampingforce"))
        dampingForce_ = element.GetFloat("value");
    if (XMLElement element = source.GetChild("activetime"))
        SetActiveTime(element.GetFloat("value"));
    if (XMLElement element = source.GetChild("inactivetime"))
        SetInactiveTime(element.GetFloat("value"));
    if (XMLElement element = source.GetChild("emissionrate"))
    {
        // Read into locals so that both ends pass through the setters, which raise anything below
        // MIN_EMISSION_RATE to that floor.
        float min = emissionRateMin_;
        float max = emissionRateMax_;
        ReadRange(element, min, max, GetFloatAttr);
        SetMinEmissionRate(min);
        SetMaxEmissionRate(max);
    }
    if (XMLElement element = source.GetChild("interval"))
    {
        // An interval is the reciprocal of a rate, so the ends swap: the shortest interval gives
        // the highest rate. Intervals of 0.1 to 0.5 become rates of 2 to 10. Starting from the
        // current rates keeps an absent end unchanged, and the divisions are by at least
        // MIN_EMISSION_RATE. As this follows "emissionrate", it overrides it.
        float min = 1.0f / emissionRateMax_;
        float max = 1.0f / emissionRateMin_;
        ReadRange(element, min, max, GetFloatAttr);
        // An interval of zero or less has no usable reciprocal and becomes a very large rate
        // instead.
        SetMaxEmissionRate(min > 0.0f ? 1.0f / min : M_LARGE_VALUE);
        SetMinEmissionRate(max > 0.0f ? 1.0f / max : M_LARGE_VALUE);
    }
    if (XMLElement element = source.GetChild("particlesize"))
        ReadRange(element, sizeMin_, sizeMax_, GetVector2Attr);
    if (XMLElement element = source.GetChild("timetolive"))
        ReadRange(element, timeToLiveMin_, timeToLiveMax_, GetFloatAttr);
    if (XMLElement element = source.GetChild("velocity"))
        ReadRange(element, velocityMin_, velocityMax_, GetFloatAttr);
    if (XMLElement element = source.GetChild("rotation"))
        ReadRange(element, rotationMin_, rotationMax_, GetFloatAttr);
    if (XMLElement element = source.GetChild("rotationspeed"))
        ReadRange(element, rotationSpeedMin_, rotationSpeedMax_, GetFloatAttr);
    if (XMLElement element = source.GetChild("sizedelta"))
    {
        // The two attributes are independent, so giving only "mul" leaves the added amount at its
        // default of 0.
        if (element.HasAttribute("add"))
            sizeAdd_ = element.GetFloat("add");
        if (element.HasAttribute("mul"))
            sizeMul_ = element.GetFloat("mul");
    }
    // A single colour becomes one frame at time 0. Any "colorfade" elements that follow replace it
    // completely.
    if (XMLElement element = source.GetChild("color"))
        colorFrames_ = {ColorFrame(element.GetColor("value"))};
    if (source.HasChild("colorfade"))
    {
        std::vector<ColorFrame> frames;
        for (XMLElement element = source.GetChild("colorfade"); element; element = element.GetNext("colorfade"))
            frames.emplace_back(element.GetColor("color"), element.GetFloat("time"));
        // The elements may come in any order in the XML, since SetColorFrames sorts them by time.
        SetColorFrames(frames);
    }
    if (source.HasChild("texanim"))
    {
        textureFrames_.clear();
        for (XMLElement element = source.GetChild("texanim"); element; element = element.GetNext("texanim"))
        {
            TextureFrame frame;
            frame.uv_ = element.GetRect("uv");
            frame.time_ = element.GetFloat("time");
            textureFrames_.push_back(frame);
        }
        // Sorted by time, with a stable sort so that frames with equal times keep their order in
        // the XML.
        std::stable_sort(textureFrames_.begin(), textureFrames_.end(),
            [](const TextureFrame& lhs, const TextureFrame& rhs) { return lhs.time_ < rhs.time_; });
    }
    return true;
}

// Sets the name along with the pointer, so the two keep describing the same material.
void ParticleEffect::SetMaterial(Material* material)
{
    material_ = material;
    materialName_ = GetResourceName(material);
}

void ParticleEffect::SetColorFrames(const std::vector<ColorFrame>& frames)
{
    colorFrames_ = frames;
    // Interpolate expects the next frame to be the later one, hence the sort: times 1, 0, 0.5
    // become 0, 0.5, 1. It is stable, so frames that share a time keep the order given and a hard
    // step does not flip.
    std::stable_sort(colorFrames_.begin(), colorFrames_.end(),
        [](const ColorFrame& lhs, const ColorFrame& rhs) { return lhs.time_ < rhs.time_; });
    // Keeps the list from ever being empty: no frames means one white frame at time 0.
    if (colorFrames_.empty())
        colorFrames_.emplace_back(Color::WHITE);
}

// Each axis has its own draw, so results fill the whole box between the two corners. With -1 and 1
// as ends, a draw of 0.75 gives 0.5 on that axis. The vector is not normalised, so its length
// varies.
Vector3 ParticleEffect::GetRandomDirection() const
{
    return Vector3(Lerp(directionMin_.x_, directionMax_.x_, Random(1.0f)),
        Lerp(directionMin_.y_, directionMax_.y_, Random(1.0f)), Lerp(directionMin_.z_, directionMax_.z_, Random(1.0f)));
}

Vector2 ParticleEffect::GetRandomSize() const
{
    // One draw serves both axes, which ties width to height. Between (1, 2) and (3, 6) a draw of
    // 0.5 gives (2, 4), so the proportions hold; separate draws could give (1, 6).
    float t = Random(1.0f);
    return Vector2(Lerp(sizeMin_.x_, sizeMax_.x_, t), Lerp(sizeMin_.y_, sizeMax_.y_, t));
}

// Equal ends, as in the defaults, always give that same value. The ends need not be in order,
// since Lerp works in either direction. The scalar draws below follow the same scheme.
float ParticleEffect::GetRandomVelocity() const
{
    return Lerp(velocityMin_, velocityMax_, Random(1.0f));
}

float ParticleEffect::GetRandomTimeToLive() const
{
    return Lerp(timeToLiveMin_, timeToLiveMax_, Random(1.0f));
}

float ParticleEffect::GetRandomRotationSpeed() const
{
    return Lerp(rotationSpeedMin_, rotationSpeedMax_, Random(1.0f));
}

float ParticleEffect::GetRandomRotation() const
{
    return Lerp(rotationMin_, rotationMax_, Random(1.0f));
}

}
