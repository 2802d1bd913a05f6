// Builds the game's models in the engine's binary format into the Data folder given as the only
// argument.

#include "tools/models/Designs.h"

#include "engine/core/Context.h"
#include "engine/graphics/Model.h"
#include "engine/io/File.h"

#include <cstdio>
#include <filesystem>
#include <string>

using namespace Urho3D;

// Returns 2 for a wrong argument count, 1 if at least one model could not be written, and 0
// otherwise.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output Data folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Models";
    std::filesystem::create_directories(folder);

    std::vector<Design> designs = PropDesigns();
    // Each list is a temporary that lives until its inner loop ends, so its designs can be moved
    // out rather than copied.
    for (auto more : {CraftDesigns, HeavyDesigns})
        for (Design& design : more())
            designs.push_back(std::move(design));

    SharedPtr<Context> context(new Context());
    bool ok = true;
    for (const Design& design : designs)
    {
        // A fresh builder per design keeps vertices and material indices from carrying over. A
        // failed write is reported and remembered, but the remaining models are still built.
        MeshBuilder mesh;
        design.build(mesh);
        SharedPtr<Model> model = mesh.Build(context);
        const std::string path = (folder / (std::string(design.name) + ".mdl")).string();
        File file(context, path.c_str(), FILE_WRITE);
        if (!file.IsOpen() || !model->Save(file))
        {
            std::fprintf(stderr, "Could not write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
