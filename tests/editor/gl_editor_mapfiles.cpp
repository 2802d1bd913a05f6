/*
 * Drives the editor's map commands and compares the files they leave on disk, byte for byte or
 * through `MapData`. The tests write small maps as text, run "MapLoad" and "MapSave" on them, then
 * look at the saved text, the editor's units and the log. The maps cover plain round trips,
 * entries the editor cannot place, names that lead to the map list, and loads and saves that fail.
 * Saves go under names of their own, so a later step can reload one and compare it with an earlier
 * text.
 */
#include "editor_Fixture.h"

#include "definitions/MapData.h"
#include "editor/EditorPanel.h"

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/resource.h>

using namespace Urho3D;

namespace
{

// Reads in binary, so comparisons see the exact bytes. A file that cannot be opened gives an empty
// string, the same as an empty file, so callers that compare two texts first need to know that one
// is not empty.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// `values` must bring its own tabs and line ends, since it is pasted between the id and the
// closing tag as it is.
std::string Entry(const std::string& id, const std::string& values)
{
    return "\t<object>\n\t\t<id>" + id + "</id>\n" + values + "\t</object>\n";
}

std::string MapText(const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<objects>\n" + entries + "</objects>\n";
}

}

class EditorMapFileTest : public EditorTest
{
protected:
    /// Writes a map into the map folder, for the editor to load by `name`.
    void WriteMap(const std::string& name, const std::string& text)
    {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the next command reads it.
        std::ofstream(MapPath(name), std::ios::binary) << text;
    }

    /// Loads `from`, then saves and loads again under the names given; the texts of those saves.
    std::vector<std::string> SaveCycles(const std::string& from, const std::vector<std::string>& names)
    {
        // Each save after the first comes from the file saved just before it, so a change that
        // creeps in with every cycle shows up as a difference between neighbouring texts.
        std::vector<std::string> texts;
        MapCommand("MapLoad", from);
        for (const std::string& name : names)
        {
            const std::string path = MapPath(name);
            MapCommand("MapSave", name);
            texts.push_back(ReadText(path));
            MapCommand("MapLoad", name);
        }
        return texts;
    }
};

TEST_F(EditorMapFileTest, SavesOfAnUneditedMapAreTheSameFile)
{
    // The shipped map, and one of turned units, many of them at the same depth.
    std::string entries;
    // Five ids take turns over one shared depth, so a sort by depth alone has nothing to order the
    // entries by, and a reordering shows in the ids.
    const char* ids[] = {"enemy01", "rock01", "cannon01", "enemy02", "rock02"};
    for (int i = 0; i < 40; ++i)
    {
        const std::string x = std::to_string(i % 20 - 10);
        entries += Entry(ids[i % 5], "\t\t<pos>" + x + " 0 100</pos>\n\t\t<rot>-15.000002 " +
            std::to_string(i * 7) + " 3.3</rot>\n");
    }
    WriteMap("editortest_turned", MapText(entries));

    for (const char* map : {"map01", "editortest_turned"})
    {
        SCOPED_TRACE(map);
        const std::vector<std::string> texts =
            SaveCycles(map, {"editortest_cycle1", "editortest_cycle2", "editortest_cycle3"});
        // Guards the comparisons below: three saves that were never written would read as three
        // empty, equal texts.
        ASSERT_FALSE(texts[0].empty());
        EXPECT_EQ(texts[1], texts[0]);
        EXPECT_EQ(texts[2], texts[1]);
        MapData saved;
        ASSERT_TRUE(saved.Load(MapPath("editortest_cycle3")));
        // Equal texts could all lack the same entries, so the number of objects is checked as
        // well.
        EXPECT_EQ(std::string(map) == "map01" ? 45u : 40u, saved.objects.size());
    }

    // Units at one depth keep the order the file gave them.
    MapData saved;
    // Both maps go through the same three file names, so after the loop this file holds the turned
    // map, the last one run.
    ASSERT_TRUE(saved.Load(MapPath("editortest_cycle3")));
    for (int i = 0; i < 40; ++i)
    {
        // For i = 23 the id is ids[3], "enemy02", and x is 3 - 10 = -7.
        EXPECT_EQ(ids[i % 5], saved.objects[i]->id) << i;
        EXPECT_FLOAT_EQ(static_cast<float>(i % 20 - 10), saved.objects[i]->pos.x_) << i;
    }
}

TEST_F(EditorMapFileTest, EntriesThatCannotBePlacedAreKeptAndNamed)
{
    // Each entry fails in its own way: an unknown id, a group that is no number, a depth that is
    // not finite, and a light of an unknown type.
    const std::string broken[] = {
        Entry("nosuchobject", "\t\t<pos>1 0 30</pos>\n"),
        Entry("enemy01", "\t\t<group>many</group>\n\t\t<pos>2 0 40</pos>\n"),
        Entry("rock01", "\t\t<pos>3 0 nan</pos>\n"),
        "\t<light>\n\t\t<clr>1 1 1</clr>\n\t\t<type>q</type>\n\t</light>\n",
    };
    std::string entries = "\t<light>\n\t\t<dir>0.5 -1 0.5</dir>\n\t</light>\n";
    // Good units stand at z 20, 30, 40 and 50, each followed by one broken entry, so the broken
    // ones lie between good ones and not at the end.
    for (int i = 0; i < 4; ++i)
        entries += Entry("enemy02", "\t\t<pos>" + std::to_string(i) + " 0 " + std::to_string(20 + 10 * i) + "</pos>\n") + broken[i];
    WriteMap("editortest_unplaceable", MapText(entries));

    MapCommand("MapLoad", "editortest_unplaceable");
    EXPECT_EQ(4u, editor->units.unitVector.size());
    EXPECT_EQ(1u, editor->lightNodes.size());
    EXPECT_EQ(1, log->Count({"editortest_unplaceable.xml", "4 entries not placed", "nosuchobject", "\"enemy01\""}));

    MapCommand("MapSave", "editortest_unplaceable_saved");
    const std::string text = ReadText(MapPath("editortest_unplaceable_saved"));
    for (const char* kept : {"<id>nosuchobject</id>", "<group>many</group>", "<pos>3 0 nan</pos>", "<type>q</type>"})
        EXPECT_NE(std::string::npos, text.find(kept)) << kept;
    MapData saved;
    ASSERT_TRUE(saved.Load(MapPath("editortest_unplaceable_saved")));
    // The four good units and "nosuchobject": its entry is well formed, so `MapData` reads it as
    // an object though the editor cannot place it. The other three broken entries are counted in
    // `keptEntries`.
    ASSERT_EQ(5u, saved.objects.size());
    EXPECT_EQ(3u, saved.keptEntries.size());
    EXPECT_EQ(1u, saved.lights.size());
    // In their places along the map.
    EXPECT_EQ("nosuchobject", saved.objects[2]->id);
    const size_t kept40 = text.find("<group>many</group>");
    // The kept entry at z 40 is expected after the unit placed at z 40 and before the one at z 50.
    // In the same way "nosuchobject" at z 30 follows the units at 20 and 30, which gives it index
    // 2.
    EXPECT_LT(text.find("<pos>2.000000 0.000000 40.000000</pos>"), kept40);
    EXPECT_LT(kept40, text.find("<pos>3.000000 0.000000 50.000000</pos>"));

    // Saved again unchanged, the file is the same.
    MapCommand("MapLoad", "editortest_unplaceable_saved");
    MapCommand("MapSave", "editortest_unplaceable_again");
    EXPECT_EQ(text, ReadText(MapPath("editortest_unplaceable_again")));

    // The next map loaded brings only its own entries. Those of an object whose template is broken
    // are not placed, but saved all the same.
    app->engineDefIndex.erase("rock01");
    MapCommand("MapLoad", "map01");
    // Of the 45 objects in the map, the 14 of "rock01" have no definition now, which leaves 31
    // units. The save below must still hold all 45.
    EXPECT_EQ(31u, editor->units.unitVector.size());
    EXPECT_EQ(1, log->Count({"map01.xml", "14 entries not placed", "\"rock01\" at z 50"}));
    MapCommand("MapSave", "editortest_unplaceable_again");
    const std::string map01 = ReadText(MapPath("editortest_unplaceable_again"));
    EXPECT_EQ(std::string::npos, map01.find("nosuchobject"));
    MapData resaved;
    ASSERT_TRUE(resaved.Load(MapPath("editortest_unplaceable_again")));
    EXPECT_EQ(45u, resaved.objects.size());
}

TEST_F(EditorMapFileTest, TheMapListIsNoMapName)
{
    const std::string list = "Data/Game/map/maps.xml";
    const std::string before = ReadText(list);
    ASSERT_FALSE(before.empty());
    // One unit that is in no file: a save that went through would change the list, and a load that
    // went through would replace the unit.
    AddUnit("enemy01", Vector3(5.0f, 0.0f, 20.0f));
    for (const char* name : {"maps", "./maps", "/maps", ".//./maps"})
    {
        SCOPED_TRACE(name);
        // Taken anew for each name, because messages from earlier passes stay counted.
        const int logged = log->Count({"map list"});
        MapCommand("MapSave", name);
        EXPECT_EQ(before, ReadText(list));
        EXPECT_EQ(logged + 1, log->Count({"map list"}));
        MapCommand("MapLoad", name);
        EXPECT_EQ(1u, editor->units.unitVector.size());
    }
    // A map in a folder of that name is a map.
    EXPECT_FALSE(EditorPanel::NamesMapList("maps/maps"));
    // Only the whole name counts, not its ending.
    EXPECT_FALSE(EditorPanel::NamesMapList("mymaps"));
}

TEST_F(EditorMapFileTest, FailedLoadsAndSavesSayWhichFileAndWhy)
{
    AddUnit("enemy01", Vector3(5.0f, 0.0f, 20.0f));
    MapCommand("MapSave", "editortest_nofolder/map");
    EXPECT_EQ(1, log->Count({"Could not save map", "Data/Game/map/editortest_nofolder/map.xml", "No such file"}));

    MapCommand("MapLoad", "editortest_missing");
    EXPECT_EQ(1, log->Count({"Could not load map", "editortest_missing.xml", "cannot open"}));
    // XML cut off before its closing tags, while the next file is well formed but has the wrong
    // root element.
    WriteMap("editortest_garbage", "<objects><object>");
    MapCommand("MapLoad", "editortest_garbage");
    EXPECT_EQ(1, log->Count({"Could not load map", "editortest_garbage.xml"}));
    WriteMap("editortest_other", "<maps/>");
    MapCommand("MapLoad", "editortest_other");
    EXPECT_EQ(1, log->Count({"Could not load map", "editortest_other.xml", "objects"}));
    // None of the failed loads may clear the map that was open.
    EXPECT_EQ(1u, editor->units.unitVector.size());

    // A write cut short leaves the map saved before as it was.
    MapCommand("MapSave", "editortest_kept");
    const std::string saved = ReadText(MapPath("editortest_kept"));
    // The second unit makes the next save longer than the one on disk, so it cannot fit the limit
    // set below.
    AddUnit("rock01", Vector3(5.0f, 0.0f, 30.0f));
    {
        // Going over the file size limit raises SIGXFSZ, which ends the process by default.
        // Ignored, it lets the write fail with an error that the editor can report.
        void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        // Only the soft limit is lowered, so the process may raise it again afterwards.
        limit.rlim_cur = saved.size();
        setrlimit(RLIMIT_FSIZE, &limit);
        MapCommand("MapSave", "editortest_kept");
        // The limit goes back before the signal handler, so no write can meet the low limit with
        // the default action in force. It holds for every file the process writes, hence for this
        // one command only.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, handler);
    }
    EXPECT_EQ(saved, ReadText(MapPath("editortest_kept")));
    EXPECT_EQ(1, log->Count({"Could not save map", "editortest_kept.xml", "cannot write"}));

    // A name that fits the folder is saved even when its temporary file's would not.
    const std::string longName = "editortest_" + std::string(240, 'n');
    // The name has 11 + 240 = 251 characters, and ".xml" makes it 255, the usual longest file name
    // on Linux. Any suffix added for a temporary file would go past that.
    MapCommand("MapSave", longName);
    // `saved` holds one unit and this map two, so a complete file must be longer.
    EXPECT_EQ(saved.size() < ReadText(MapPath(longName)).size(), true);
    EXPECT_EQ(0, log->Count({"Could not save map", longName}));
}
