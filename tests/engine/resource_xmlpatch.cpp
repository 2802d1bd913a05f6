/*
 * Exercises patching XML documents in place, moving through their elements, and saving a document
 * so that it loads again. One large test applies a patch file to the touch layout and compares
 * buttons, attributes and labels with tables of expected values. A second table applies short
 * inline patches to a small document and compares the resulting text. Free functions turn the
 * layout's nested elements into lists of names and pairs, so order is checked along with content.
 * The fixture supplies a context and an error log, and the test of cached layouts adds a resource
 * cache of its own.
 */
#include "engine/core/Context.h"
#include "engine/io/File.h"
#include "engine/io/FileSystem.h"
#include "engine/io/VectorBuffer.h"
#include "engine/io/Log.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"

#include "engine_TestLog.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Urho3D;

namespace
{

const String DATA_DIR = String(TEST_DATA_DIR) + "/resource/Data/";

class XMLPatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context_ = new Context();
        context_->RegisterSubsystem(new Log(context_));
        context_->RegisterSubsystem(new FileSystem(context_));
        log_ = new TestLog(context_);
    }

    // Text that does not parse is recorded as a failure together with the text, but the file is
    // still returned and the test goes on.
    SharedPtr<XMLFile> Parse(const char* text)
    {
        SharedPtr<XMLFile> file(new XMLFile(context_));
        EXPECT_TRUE(file->FromString(text)) << text;
        return file;
    }

    SharedPtr<Context> context_;
    SharedPtr<TestLog> log_;
};

/// The button element whose "Name" attribute element has that value.
XMLElement FindButton(XMLElement root, const String& name)
{
    // Looks at direct children only and returns the first match. GetNext with a name passes over
    // siblings with other names, and the null element after the last one converts to false and
    // ends the loop.
    for (XMLElement child = root.GetChild("element"); child; child = child.GetNext("element"))
    {
        for (XMLElement attribute = child.GetChild("attribute"); attribute; attribute = attribute.GetNext("attribute"))
        {
            // The layout keeps its attributes as child elements holding a name and a value. A
            // button is found when one such child has the name "Name" and the searched text as its
            // value; the XML attributes of the button itself are not looked at.
            if (attribute.GetAttribute("name") == "Name" && attribute.GetAttribute("value") == name)
                return child;
        }
    }
    // A null element rather than an error; callers test it with NotNull before going on.
    return XMLElement();
}

/// The attribute names of an element's "attribute" children, in order, and their values.
std::vector<std::pair<String, String>> UIAttributes(XMLElement element)
{
    // A list instead of a map, so that order and duplicates stay visible to the comparison.
    std::vector<std::pair<String, String>> result;
    for (XMLElement attribute = element.GetChild("attribute"); attribute; attribute = attribute.GetNext("attribute"))
        result.emplace_back(attribute.GetAttribute("name"), attribute.GetAttribute("value"));
    return result;
}

// Returns the first entry with that name. An absent attribute gives a marker text instead of an
// empty string, so that it can be told from one whose value is empty.
String UIAttribute(XMLElement element, const String& name)
{
    for (const auto& entry : UIAttributes(element))
    {
        if (entry.first == name)
            return entry.second;
    }
    return String("<missing>");
}

/// Children of type "Text" as (Name, Text) pairs, in order.
std::vector<std::pair<String, String>> TextChildren(XMLElement element)
{
    std::vector<std::pair<String, String>> result;
    for (XMLElement child = element.GetChild("element"); child; child = child.GetNext("element"))
    {
        // A child of another type is recorded as a failure but still added, so the lists that are
        // compared show it as well.
        EXPECT_EQ(child.GetAttribute("type"), "Text");
        result.emplace_back(UIAttribute(child, "Name"), UIAttribute(child, "Text"));
    }
    return result;
}

using Pairs = std::vector<std::pair<String, String>>;

String RootText(XMLFile* file)
{
    std::ostringstream out;
    // Starting at the root element leaves out the XML declaration, and the raw format adds no
    // indents or line breaks, so the result can be compared with a string on one line.
    file->GetDocument()->document_element().print(out, "", pugi::format_raw);
    return String(out.str());
}

}

TEST_F(XMLPatchTest, TouchLayoutPatchAppliesEveryOperation)
{
    SharedPtr<XMLFile> layout(new XMLFile(context_));
    SharedPtr<XMLFile> patch(new XMLFile(context_));
    ASSERT_TRUE(layout->LoadFile(DATA_DIR + "UI/TouchLayout.xml"));
    ASSERT_TRUE(patch->LoadFile(DATA_DIR + "UI/TouchPatch.xml"));

    // Changes layout itself; nothing is returned, so failures can be seen only in the log and in
    // the document.
    layout->Patch(patch);
    // The message is evaluated only if the check fails. The list is then not empty, which front()
    // requires.
    EXPECT_TRUE(log_->errors_.empty()) << log_->errors_.front().CString();

    XMLElement root = layout->GetRoot();
    std::vector<String> buttons;
    for (XMLElement child = root.GetChild("element"); child; child = child.GetNext("element"))
        buttons.push_back(UIAttribute(child, "Name"));
    // Comparing the whole list also catches a button added twice or inserted ahead of the existing
    // ones.
    EXPECT_EQ(buttons, (std::vector<String>{"Button0", "Button1", "Button3", "Button4"}));

    // Rows 1a and 1b: the added buttons keep their attributes in the written order, "Name" first.
    const Pairs sharedAttributes = {{"Size", "96 96"}, {"Horiz Alignment", "Right"}, {"Vert Alignment", "Bottom"},
        {"Texture", "Texture2D;Textures/TouchInput.png"}, {"Image Rect", "96 0 192 96"},
        {"Hover Image Offset", "0 0"}, {"Pressed Image Offset", "0 0"}};
    struct Added
    {
        const char* name_;
        const char* position_;
        Pairs texts_;
    };
    // The label comes first in each list of texts, because the check of the label further down
    // takes its text from entry 0.
    const Added added[] = {
        {"Button3", "-120 -120", {{"Label", "Teleport"}, {"KeyBinding", "LSHIFT"}, {"MouseButtonBinding", "LEFT"}}},
        {"Button4", "-120 -12", {{"Label", "Obstacles"}, {"MouseButtonBinding", "MIDDLE"}}},
    };
    for (const Added& expected : added)
    {
        XMLElement button = FindButton(root, expected.name_);
        ASSERT_TRUE(button.NotNull()) << expected.name_;
        EXPECT_EQ(button.GetAttribute("type"), "Button");
        // Nine pairs are expected per button: its own name and position, followed by the seven
        // shared ones. Leaving the order as written is part of the check.
        Pairs attributes = {{"Name", expected.name_}, {"Position", expected.position_}};
        attributes.insert(attributes.end(), sharedAttributes.begin(), sharedAttributes.end());
        EXPECT_EQ(UIAttributes(button), attributes) << expected.name_;
        EXPECT_EQ(TextChildren(button), expected.texts_) << expected.name_;

        // The first child element is the label. For Button3 its last attribute must be the text
        // "Teleport", taken from the same table row.
        XMLElement label = button.GetChild("element");
        EXPECT_EQ(UIAttributes(label), (Pairs{{"Name", "Label"}, {"Horiz Alignment", "Center"},
            {"Vert Alignment", "Center"}, {"Color", "0 0 0 1"}, {"Text", expected.texts_[0].second}}));
        // Looks at the XML attributes of the copied node itself, where "name" must still come
        // before "value".
        EXPECT_EQ(label.GetChild("attribute").GetAttributeNames(), (StringVector{"name", "value"}));
    }

    // Rows 2 to 7: the existing buttons lose "Is Visible", get new label texts and one more binding.
    struct Changed
    {
        const char* name_;
        Pairs texts_;
    };
    // These texts are the state after the patch, with the new binding last in each row.
    const Changed changed[] = {
        {"Button0", {{"Label", "Set"}, {"KeyBinding", "SELECT"}, {"MouseButtonBinding", "LEFT"}}},
        {"Button1", {{"Label", "Debug"}, {"KeyBinding", "SPACE"}}},
    };
    for (const Changed& expected : changed)
    {
        XMLElement button = FindButton(root, expected.name_);
        ASSERT_TRUE(button.NotNull()) << expected.name_;
        EXPECT_EQ(UIAttribute(button, "Is Visible"), "<missing>") << expected.name_;
        // The count notices when the patch removes more than the one attribute or leaves an extra
        // one behind.
        EXPECT_EQ(UIAttributes(button).size(), 3u) << expected.name_;
        EXPECT_EQ(TextChildren(button), expected.texts_) << expected.name_;
    }
}

TEST_F(XMLPatchTest, PatchedCachedLayoutIsWhatLaterLookupsSee)
{
    context_->RegisterSubsystem(new ResourceCache(context_));
    XMLFile::RegisterObject(context_);
    ResourceCache* cache = context_->GetSubsystem<ResourceCache>();
    ASSERT_TRUE(cache->AddResourceDir(DATA_DIR));

    XMLFile* layout = cache->GetResource<XMLFile>("UI/TouchLayout.xml");
    ASSERT_NE(layout, nullptr);
    SharedPtr<XMLFile> patch(new XMLFile(context_));
    // The patch is read as plain text and parsed on its own, so it does not pass through the cache
    // and only the layout is a cached resource.
    File patchFile(context_, DATA_DIR + "UI/TouchPatch.xml");
    ASSERT_TRUE(patch->FromString(patchFile.ReadText()));
    // The cache hands out its own object and not a copy. Patching through this pointer therefore
    // changes what every later lookup of the name gives.
    layout->Patch(patch);

    XMLFile* again = cache->GetResource<XMLFile>("UI/TouchLayout.xml");
    EXPECT_EQ(again, layout);
    // Button4 comes from the patch, so finding it proves that the file was not loaded afresh.
    EXPECT_TRUE(FindButton(again->GetRoot(), "Button4").NotNull());
}

TEST_F(XMLPatchTest, OperationsTable)
{
    const char* document = "<root><a x=\"1\">text</a><b/></root>";
    struct Case
    {
        const char* patch_;
        const char* expected_;
    };
    // Where a patch adds several nodes they keep their order at each position: prepending c and d
    // gives c, d, a, b and not d, c, a, b. A type starting with "@" adds an attribute whose value
    // is the text of the add element. A selection ending in an attribute or in text() changes only
    // that part and leaves the rest of the element alone.
    const Case cases[] = {
        {"<patch><add sel=\"/root/b\"><c/><d/></add></patch>", "<root><a x=\"1\">text</a><b><c/><d/></b></root>"},
        {"<patch><add sel=\"/root\" pos=\"prepend\"><c/><d/></add></patch>",
            "<root><c/><d/><a x=\"1\">text</a><b/></root>"},
        {"<patch><add sel=\"/root/b\" pos=\"before\"><c/><d/></add></patch>",
            "<root><a x=\"1\">text</a><c/><d/><b/></root>"},
        {"<patch><add sel=\"/root/a\" pos=\"after\"><c/><d/></add></patch>",
            "<root><a x=\"1\">text</a><c/><d/><b/></root>"},
        {"<patch><add sel=\"/root/b\" type=\"@y\">2</add></patch>", "<root><a x=\"1\">text</a><b y=\"2\"/></root>"},
        {"<patch><replace sel=\"/root/a/@x\">9</replace></patch>", "<root><a x=\"9\">text</a><b/></root>"},
        {"<patch><replace sel=\"/root/a/text()\">new</replace></patch>", "<root><a x=\"1\">new</a><b/></root>"},
        {"<patch><replace sel=\"/root/b\"><e z=\"3\"/></replace></patch>",
            "<root><a x=\"1\">text</a><e z=\"3\"/></root>"},
        {"<patch><remove sel=\"/root/a/@x\"/></patch>", "<root><a>text</a><b/></root>"},
        {"<patch><remove sel=\"/root/a\"/></patch>", "<root><b/></root>"},
        // Operations run in order: the second one sees the first one's result.
        {"<patch><add sel=\"/root/b\"><c/></add><remove sel=\"/root/b/c\"/></patch>",
            "<root><a x=\"1\">text</a><b/></root>"},
        // Selections that match nothing or do not parse are skipped, the rest still applies.
        {"<patch><remove sel=\"/root/missing\"/><remove sel=\"/root/[\"/><remove sel=\"/root/b\"/></patch>",
            "<root><a x=\"1\">text</a></root>"},
    };
    for (const Case& c : cases)
    {
        // Parsed anew for each case, because Patch changes the document and the next case expects
        // the original one.
        SharedPtr<XMLFile> file = Parse(document);
        file->Patch(Parse(c.patch_));
        EXPECT_EQ(RootText(file), String(c.expected_)) << c.patch_;
    }
}

TEST_F(XMLPatchTest, TextThatDoesNotParseLeavesTheFileAsItWas)
{
    SharedPtr<XMLFile> file = Parse("<root><a/></root>");
    // The tags are never closed. pugixml can keep the part it read before an error, so a failed
    // parse must not take the place of the document already held.
    EXPECT_FALSE(file->FromString("<patch><add sel=\"/root\">"));
    // Empty text has no root element and counts as a failure too.
    EXPECT_FALSE(file->FromString(""));
    EXPECT_EQ(file->GetRoot().GetName(), "root");
    EXPECT_FALSE(log_->errors_.empty());
}

TEST_F(XMLPatchTest, ElementNavigationAndValues)
{
    SharedPtr<XMLFile> file = Parse("<defs><def id=\"a\">  first value \n</def><other/><def id=\"b\">x</def></defs>");
    // Asking for a root by name gives a null element when the root is called something else, which
    // guards against loading the wrong kind of file.
    EXPECT_TRUE(file->GetRoot("other").IsNull());
    XMLElement root = file->GetRoot("defs");
    ASSERT_TRUE(root.NotNull());

    XMLElement first = root.GetChild("def");
    // Spaces and line breaks around the text are kept; whoever needs a trimmed value has to trim
    // it.
    EXPECT_EQ(first.GetValue(), "  first value \n");
    // With a name given, the search passes over the "other" element in between. Without one, as
    // further down, it stops at the very next sibling.
    XMLElement second = first.GetNext("def");
    EXPECT_EQ(second.GetAttribute("id"), "b");
    EXPECT_TRUE(second.GetNext("def").IsNull());
    EXPECT_EQ(first.GetNext().GetName(), "other");
    EXPECT_TRUE(root.GetChild("none").IsNull());
    // Calls on a null element are allowed and give an empty or null result, so lookups can be
    // chained without a check at each step.
    EXPECT_EQ(root.GetChild("none").GetAttribute("id"), "");
    EXPECT_TRUE(XMLElement().GetChild("def").IsNull());

    SharedPtr<XMLFile> empty(new XMLFile(context_));
    EXPECT_TRUE(empty->GetRoot().IsNull());
}

TEST_F(XMLPatchTest, SaveWritesWhatLoads)
{
    SharedPtr<XMLFile> file(new XMLFile(context_));
    XMLElement root = file->CreateRoot("material");
    // The three numbers have exact binary and short decimal forms, so they survive the way through
    // text and can be compared for equality after loading.
    root.CreateChild("parameter").SetVector3("value", Vector3(1.0f, 2.5f, -3.0f));
    root.CreateChild("technique").SetAttribute("name", "Techniques/NoTexture.xml");

    VectorBuffer buffer;
    ASSERT_TRUE(file->Save(buffer));
    // Saving leaves the position at the end of the buffer. Without going back to the start,
    // loading would find nothing to read.
    buffer.Seek(0);
    SharedPtr<XMLFile> loaded(new XMLFile(context_));
    ASSERT_TRUE(loaded->Load(buffer));
    EXPECT_EQ(loaded->GetRoot("material").GetChild("parameter").GetVector3("value"), Vector3(1.0f, 2.5f, -3.0f));
    EXPECT_EQ(loaded->GetRoot().GetChild("technique").GetAttribute("name"), "Techniques/NoTexture.xml");
}
