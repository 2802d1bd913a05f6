#include "app/Base.h"

#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/io/FileSystem.h"

using namespace Urho3D;

Base::Base(Context* context) :
    Application(context)
{
}

void Base::Setup()
{
    engineParameters_[EP_WINDOW_TITLE] = GetTypeName();
    if (auto* fileSystem = GetSubsystem<FileSystem>())
        engineParameters_[EP_LOG_NAME] = fileSystem->GetAppPreferencesDir("urho3d", "logs") + GetTypeName() + ".log";
    engineParameters_[EP_HEADLESS] = false;
    engineParameters_[EP_SOUND] = true;
    engineParameters_[EP_WINDOW_WIDTH] = 1024;
    engineParameters_[EP_WINDOW_HEIGHT] = 768;
    // A prefix given on the command line wins over ours.
    if (engineParameters_.find(EP_RESOURCE_PREFIX_PATHS) == engineParameters_.end())
        engineParameters_[EP_RESOURCE_PREFIX_PATHS] = ";../share/Resources;../share/Urho3D/Resources";
}

void Base::Stop()
{
    engine_->DumpResources(true);
}

String Base::GetTouchLayoutPatch()
{
    return String::EMPTY;
}

void Base::HandleKeyDown(StringHash /*eventType*/, VariantMap& /*eventData*/)
{
}

void Base::HandleKeyUp(StringHash /*eventType*/, VariantMap& /*eventData*/)
{
}
