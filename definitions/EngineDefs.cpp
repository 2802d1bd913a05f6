/*
 * Reads "object" elements of an XML resource into trees of EngineDef, one tree per top-level
 * element. ParseTemplate fills a record and calls itself for nested "object" elements, whose
 * results, repeated by their "count", become subObjects. One TemplateLimits travels by reference
 * through that recursion to bound the size of the tree, and ReportLimits logs what was cut.
 * Numbers that must convert throw: LoadEngineDefs catches this per top-level template and goes on
 * with the next, while ParseEngineDef lets it reach its caller.
 */
#include "definitions/EngineDefs.h"

#include "app/Brimlok.h"
#include "definitions/GameXml.h"
#include "definitions/NumberText.h"

#include "engine/core/StringUtils.h"
#include "engine/io/Log.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLElement.h"
#include "engine/resource/XMLFile.h"

#include <exception>
#include <stdexcept>

using namespace Urho3D;

namespace
{

std::string TextOf(const XMLElement& element)
{
    return element.GetValue().Std();
}

// Throwing leaves every level of the ParseTemplate recursion at once, so a bad number in a nested
// template discards the whole top-level one.
float DecimalOrThrow(const XMLElement& element)
{
    float value = 0.0f;
    if (!NumberText::ReadFloat(TextOf(element), value))
        throw std::invalid_argument(NotANumber(element.GetName().Std(), TextOf(element)));
    return value;
}

bool FlagOrThrow(const XMLElement& element)
{
    int value = 0;
    if (!NumberText::ReadInt(TextOf(element), value))
        throw std::invalid_argument(NotANumber(element.GetName().Std(), TextOf(element)));
    return value != 0;
}

// Six numbers are x-min x-max y-min y-max z-min z-max; any other count is not a range at all.
void ReadRange(const XMLElement& element, EngineDef::Range& range)
{
    // "-1 1 -2 2 0 5" becomes min (-1, -2, 0) and max (1, 2, 5). Split drops empty pieces, so
    // doubled spaces do not change the count.
    const StringVector pieces = element.GetValue().Split(' ');
    if (pieces.size() != 6)
        return;
    range.min = ToVector3(pieces[0] + " " + pieces[2] + " " + pieces[4]);
    range.max = ToVector3(pieces[1] + " " + pieces[3] + " " + pieces[5]);
}

// One number scales evenly; a uniform scale of 0 would make the object vanish, so it means "unscaled".
Vector3 ReadScale(const XMLElement& element)
{
    // Read first in both forms, so text without a leading number throws. "2" gives (2, 2, 2) and
    // "1 2 3" is taken per axis; the rule for 0 covers only the uniform form, so "0 0 0" stays
    // zero.
    const float uniform = DecimalOrThrow(element);
    if (element.GetValue().Split(' ').size() >= 3)
        return ToVector3(element.GetValue());
    if (uniform == 0.0f)
        return Vector3::ONE;
    return Vector3(uniform, uniform, uniform);
}

// The bounds one top-level template is read within, and which of them it ran into.
struct TemplateLimits
{
    // Shared by all levels of the tree, because nested counts multiply: 10 inside 10 inside 10
    // already makes 1000 innermost nodes.
    std::size_t nodesLeft = MAX_TEMPLATE_NODES;
    bool countCut = false;
    bool nodesCut = false;
    bool depthCut = false;
};

int ReadCount(const XMLElement& object, TemplateLimits& limits)
{
    const XMLElement count = object.GetChild("count");
    if (count.IsNull())
        return 1;
    // Zero and negative counts pass through unchanged; ParseTemplate drops the nested template for
    // them.
    const int value = NumberText::IntOrZero(TextOf(count));
    if (value > MAX_TEMPLATE_COUNT)
    {
        limits.countCut = true;
        return MAX_TEMPLATE_COUNT;
    }
    return value;
}

void ReportLimits(const TemplateLimits& limits, const std::string& where)
{
    if (limits.countCut)
        URHO3D_LOGWARNING(String("A template count above ") + String(MAX_TEMPLATE_COUNT) + " in " + String(where) +
            " was read as " + String(MAX_TEMPLATE_COUNT));
    if (limits.nodesCut)
        URHO3D_LOGWARNING(String("Templates in ") + String(where) + " expand to more than " +
            String(static_cast<unsigned>(MAX_TEMPLATE_NODES)) + " nodes; the nodes beyond were left out");
    if (limits.depthCut)
        URHO3D_LOGWARNING(String("Templates in ") + String(where) + " nested deeper than " + String(MAX_TEMPLATE_DEPTH) +
            " levels; the deeper ones were left out");
}

bool ParseTemplate(const XMLElement& element, std::unique_ptr<EngineDef>& slot, TemplateLimits& limits, int depth);

}

std::size_t CountTemplateNodes(const EngineDef& def, std::size_t limit)
{
    // Counting stops once it passes `limit`, so a larger result only means "too many": a root with
    // five leaves and limit 2 returns 3. The check also keeps the unsigned `limit - count` from
    // wrapping.
    std::size_t count = 1;
    for (const auto& sub : def.subObjects)
    {
        if (count > limit)
            break;
        count += CountTemplateNodes(*sub, limit - count);
    }
    return count;
}

bool ParseEngineDef(const XMLElement& element, std::unique_ptr<EngineDef>& slot)
{
    TemplateLimits limits;
    // When this throws, the limits go unreported.
    const bool parsed = ParseTemplate(element, slot, limits, 0);
    ReportLimits(limits, "template " + (slot ? slot->id : std::string("without id")));
    return parsed;
}

namespace
{

bool ParseTemplate(const XMLElement& element, std::unique_ptr<EngineDef>& slot, TemplateLimits& limits, int depth)
{
    slot = std::make_unique<EngineDef>();
    EngineDef& def = *slot;

    const XMLElement id = element.GetChild("id");
    if (id.IsNull())
    {
        slot.reset();
        return false;
    }
    def.id = TextOf(id);

    // Every key but "material" and "object" counts from its first element only.
    auto first = [&element](const char* key) { return element.GetChild(key); };
    XMLElement e;

    if ((e = first("model")))
        def.model = TextOf(e);
    for (e = first("material"); !e.IsNull(); e = e.GetNext("material"))
        def.material.push_back(TextOf(e));
    if ((e = first("mass")))
        def.mass = DecimalOrThrow(e);
    if ((e = first("enabled")))
        def.enabled = FlagOrThrow(e);
    if ((e = first("collision")))
        def.collision = FlagOrThrow(e);
    if ((e = first("collisionown")))
        def.collisionown = FlagOrThrow(e);
    if ((e = first("collisionshape")))
        def.collisionshape = TextOf(e);
    if ((e = first("rigidbody")))
        def.rigidbody = FlagOrThrow(e);
    if ((e = first("kinematik")))
        def.kinematik = FlagOrThrow(e);
    // Vector keys do not throw: ToVector3 returns zero for fewer than three numbers, so "1 2" is
    // kept as (0, 0, 0).
    if ((e = first("linearvelocity")))
        def.linearvelocity = ToVector3(e.GetValue());
    if ((e = first("angularVelocity")))
        def.angularVelocity = ToVector3(e.GetValue());
    if ((e = first("rlinearvelocity")))
        ReadRange(e, def.rlinearvelocity);
    if ((e = first("rangularvelocity")))
        ReadRange(e, def.rangularvelocity);
    if ((e = first("alphavelocity")))
        def.alphavelocity = DecimalOrThrow(e);
    if ((e = first("scalevelocity")))
        def.scalevelocity = DecimalOrThrow(e);
    if ((e = first("shadow")))
        def.shadow = FlagOrThrow(e);
    if ((e = first("particalemitter")))
        def.particalemitter.push_back(TextOf(e));
    if ((e = first("offset")))
        def.offset = ToVector3(e.GetValue());
    if ((e = first("scale")))
        def.scale = ReadScale(e);
    if ((e = first("rotate")))
        def.rotate = ToVector3(e.GetValue());
    if ((e = first("roffset")))
        def.roffset = ToVector3(e.GetValue());
    if ((e = first("rscale")))
        def.rscale = ToVector3(e.GetValue());
    if ((e = first("rrotate")))
        def.rrotate = ToVector3(e.GetValue());
    if ((e = first("coffset")))
        def.coffset = ToVector3(e.GetValue());
    if ((e = first("cscale")))
        def.cscale = ToVector3(e.GetValue());
    if ((e = first("color")))
        def.color = ToColor(e.GetValue());
    // The light keys are read leniently as whole numbers, so a bad value here does not reject the
    // template.
    if ((e = first("light")))
        def.light = NumberText::IntOrZero(TextOf(e)) != 0;
    if ((e = first("range")))
        def.range = static_cast<float>(NumberText::IntOrZero(TextOf(e)));
    if ((e = first("rangefade")))
        def.rangefade = static_cast<float>(NumberText::IntOrZero(TextOf(e)));

    // Every template with an id pays for its own node before its children are read.
    if (limits.nodesLeft > 0)
        --limits.nodesLeft;
    for (e = first("object"); !e.IsNull(); e = e.GetNext("object"))
    {
        const int count = ReadCount(e, limits);
        // All remaining siblings would sit at the same depth, so the loop can end here.
        if (depth + 1 > MAX_TEMPLATE_DEPTH)
        {
            limits.depthCut = true;
            break;
        }
        if (limits.nodesLeft == 0)
        {
            limits.nodesCut = true;
            break;
        }
        std::unique_ptr<EngineDef> nested;
        // A nested template is read even when it is not used, so its conversion errors still count.
        if (!ParseTemplate(e, nested, limits, depth + 1))
            continue;
        // Parsing has already charged exactly this many nodes for the first instance, which is why
        // a count below 1 gives them back.
        const std::size_t size = CountTemplateNodes(*nested);
        if (count < 1)
        {
            limits.nodesLeft += size;
            continue;
        }
        // Each copy costs as many nodes as the template it copies; the budget says how many fit.
        std::size_t copies = static_cast<std::size_t>(count - 1);
        // Dividing avoids an overflowing product, and `size` is at least 1. With size 3, count 5
        // and 10 nodes left, 4 more copies are wanted but 10 / 3 = 3 fit, which leaves 1 node and
        // 4 instances in all.
        if (copies > limits.nodesLeft / size)
        {
            copies = limits.nodesLeft / size;
            limits.nodesCut = true;
        }
        limits.nodesLeft -= copies * size;
        for (std::size_t i = 0; i < copies; ++i)
            def.subObjects.push_back(std::make_unique<EngineDef>(*nested));
        // Must come after the copies, which are made from `nested`.
        def.subObjects.push_back(std::move(nested));
    }
    return true;
}

}

bool LoadEngineDefs(const char* name, std::vector<std::unique_ptr<EngineDef>>& engineDefs,
    std::unordered_map<std::string, int>& engineDefIndex)
{
    if (!gApp)
        return false;
    auto* cache = gApp->GetSubsystem<ResourceCache>();
    XMLFile* file = cache ? cache->GetResource<XMLFile>(name) : nullptr;
    if (!file)
        return false;
    const XMLElement root = file->GetRoot();
    if (root.IsNull())
        return false;

    // Gathers only the flags, for one report per file; each top-level template gets a fresh node
    // budget from its own `limits`.
    TemplateLimits fileLimits;
    int position = 0;
    for (XMLElement object = root.GetChild("object"); !object.IsNull(); object = object.GetNext("object"))
    {
        ++position;
        TemplateLimits limits;
        try
        {
            std::unique_ptr<EngineDef> slot;
            const bool parsed = ParseTemplate(object, slot, limits, 0);
            fileLimits.countCut |= limits.countCut;
            fileLimits.nodesCut |= limits.nodesCut;
            fileLimits.depthCut |= limits.depthCut;
            if (!parsed)
            {
                WarnSkippedEntry(name, GameEntryName("object", position, ""), "it has no \"id\"");
                continue;
            }
            // Reserving first means push_back cannot fail once the index is written. The index
            // entry must precede the move, which empties `slot`, and size() is then the new
            // position: 4 when four records exist. A repeated id keeps both records, but the index
            // points to the later one.
            engineDefs.reserve(engineDefs.size() + 1);
            engineDefIndex[slot->id] = static_cast<int>(engineDefs.size());
            engineDefs.push_back(std::move(slot));
        }
        catch (const std::exception& error)
        {
            // `slot` is already destroyed here, so the id is read from the element again.
            WarnSkippedEntry(name, GameEntryName("object", position, object.GetChild("id").GetValue().Std()), error.what());
            fileLimits.countCut |= limits.countCut;
            fileLimits.nodesCut |= limits.nodesCut;
            fileLimits.depthCut |= limits.depthCut;
        }
    }
    ReportLimits(fileLimits, name);
    return true;
}
