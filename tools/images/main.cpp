// Draws the game's pictures into the Data folder: icons for every item, device and ship the game
// data names, the title picture, cursors, the touch controls and the material textures.
// Usage: imagegen <source Data folder> <output Data folder>

#include "tools/images/IconPainter.h"
#include "tools/images/Pictures.h"
#include "tools/images/Textures.h"

#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace
{

/// Icon names and, for devices, their type; pick-ups and the HUD's fixed icons come first.
std::map<std::string, std::string> IconNames(const fs::path& source)
{
    std::map<std::string, std::string> names;
    for (const char* fixed : {"repair", "empty", "speed", "ammo", "battery", "gun1", "gun2", "gun3", "laser1", "plasma1"})
        names[fixed];

    pugi::xml_document devices;
    const fs::path devicePath = source / "Game" / "ship" / "device.xml";
    if (devices.load_file(devicePath.c_str()))
        for (pugi::xml_node device : devices.document_element().children("device"))
            names[device.child_value("id")] = device.child_value("type");
    else
        std::fprintf(stderr, "Could not read %s\n", devicePath.c_str());

    pugi::xml_document ships;
    const fs::path shipPath = source / "Game" / "ship" / "ship.xml";
    if (ships.load_file(shipPath.c_str()))
        for (pugi::xml_node ship : ships.document_element().children("ship"))
        {
            // The menu shows the "icon" file, the HUD the ship id followed by ".png".
            names[ship.child_value("id")];
            std::string icon = ship.child_value("icon");
            if (icon.size() > 4 && icon.compare(icon.size() - 4, 4, ".png") == 0)
                names[icon.substr(0, icon.size() - 4)];
            for (pugi::xml_node entry : ship.children("fen"))
                names[entry.child_value()];
        }
    else
        std::fprintf(stderr, "Could not read %s\n", shipPath.c_str());
    names.erase("");
    return names;
}

}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <source Data folder> <output Data folder>\n", argv[0]);
        return 2;
    }
    const fs::path source = argv[1];
    const fs::path out = argv[2];
    for (const char* folder : {"UI/icons", "UI/Icons", "Textures"})
        fs::create_directories(out / folder);

    bool ok = true;
    for (const auto& [name, type] : IconNames(source))
        ok &= IconPainter::Paint(name, type).SavePNG((out / "UI" / "icons" / (name + ".png")).string());

    ok &= Pictures::Intro().SavePNG((out / "UI" / "icons" / "intro.png").string());
    ok &= Pictures::CursorPointer().SavePNG((out / "UI" / "Icons" / "cursor_ptr.png").string());
    ok &= Pictures::EmptyCursor().SavePNG((out / "UI" / "Icons" / "empty.png").string());
    ok &= Pictures::TouchInput().SavePNG((out / "Textures" / "TouchInput.png").string());

    const fs::path textures = out / "Textures";
    ok &= Textures::Flare().SavePNG((textures / "Flare.png").string());
    ok &= Textures::Smoke().SavePNG((textures / "Smoke.png").string());
    ok &= Textures::MenuButton().SavePNG((textures / "MenuButton.png").string());
    ok &= Textures::Beam().SavePNG((textures / "Beam.png").string());
    ok &= Textures::Stone().SavePNG((textures / "Stone.png").string());
    ok &= Textures::Metal().SavePNG((textures / "Metal.png").string());
    for (int face = 0; face < 6; ++face)
        ok &= Textures::SkyboxFace(face, 512).SavePNG((textures / Textures::SKYBOX_FACES[face]).string());
    return ok ? 0 : 1;
}
