/*
 * Loads the input as engine templates by bare resource name, which works because the scratch
 * folder is a resource folder.
 */
#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "app/Brimlok.h"
#include "definitions/EngineDefs.h"

#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"

FUZZ_TARGET(templates)
{
    Brimlok* app = FuzzApp();
    FuzzWriteFile("templates.xml", data, size);
    std::vector<std::unique_ptr<EngineDef>> engineDefs;
    std::unordered_map<std::string, int> engineDefIndex;
    LoadEngineDefs("templates.xml", engineDefs, engineDefIndex);
    // Forces the file out of the cache, or the next input under the same name could be answered
    // with this one.
    app->GetSubsystem<Urho3D::ResourceCache>()->ReleaseResource<Urho3D::XMLFile>("templates.xml", true);
    return 0;
}
