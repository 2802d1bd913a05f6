/*
 * Turns a GLSL file into one expanded source text and hands out its variations. Loading runs
 * ProcessSource, which calls itself for each include and appends to one string. GetVariation
 * caches variations per stage under the hash of their normalized defines, without compiling them.
 * A reload raises the time stamp and releases the variations, which then read the new text.
 */
#include "engine/graphics/Shader.h"

#include "engine/graphics/ShaderVariation.h"
#include "engine/io/Deserializer.h"
#include "engine/io/FileSystem.h"
#include "engine/io/Log.h"
#include "engine/resource/ResourceCache.h"

#include <algorithm>

namespace Urho3D
{

namespace
{

// The shader's own file has depth 0, so depth 16 is still accepted and 17 fails. This ends the
// recursion when files include each other.
const int MAX_INCLUDE_DEPTH = 16;

// Reads from the current position to the end; a short read shrinks the text to the bytes received.
String ReadAll(Deserializer& source)
{
    const unsigned size = source.GetSize() > source.GetPosition() ? source.GetSize() - source.GetPosition() : 0;
    String text;
    text.Resize(size);
    if (size)
        text.Resize(source.Read(&text[0], size));
    return text;
}

}

Shader::Shader(Context* context) : Resource(context) {}

Shader::~Shader() = default;

bool Shader::BeginLoad(Deserializer& source)
{
    // Expanded into a local string so that a failed load keeps the old source, time stamp and
    // variations.
    String code;
    if (!ProcessSource(code, source, 0))
        return false;
    sourceCode_ = code;
    // Must rise before the releases below: ShaderVariation::Release compares stamps to decide
    // whether a failed variation may be tried again.
    ++timeStamp_;
    // Variations made from the old source compile again on next use.
    for (auto& entry : vsVariations_)
        entry.second->Release();
    for (auto& entry : psVariations_)
        entry.second->Release();
    SetMemoryUse(sourceCode_.Length());
    return true;
}

bool Shader::EndLoad()
{
    return true;
}

bool Shader::ProcessSource(String& code, Deserializer& source, int depth)
{
    if (depth > MAX_INCLUDE_DEPTH)
    {
        URHO3D_LOGERROR("Shader includes nested too deep in " + source.GetName());
        return false;
    }
    ResourceCache* cache = GetSubsystem<ResourceCache>();
    const String text = ReadAll(source);
    // Taken from the shader's name, not from the source being read, so nested includes also
    // resolve against the top shader's folder.
    const String folder = GetPath(GetName());
    const StringVector lines = text.Split('\n', true);
    for (const String& rawLine : lines)
    {
        String line = rawLine;
        if (line.Back() == '\r')
            line.Resize(line.Length() - 1);
        const String trimmed = line.Trimmed();
        if (trimmed.StartsWith("#include"))
        {
            const unsigned open = trimmed.Find('"');
            const unsigned close = open == String::NPOS ? String::NPOS : trimmed.Find('"', open + 1);
            if (open == String::NPOS || close == String::NPOS)
            {
                URHO3D_LOGERROR("Malformed include in shader " + source.GetName() + ": " + trimmed);
                return false;
            }
            const String includeName = folder + trimmed.Substring(open + 1, close - open - 1);
            SharedPtr<File> file = cache ? cache->GetFile(includeName) : SharedPtr<File>();
            if (!file)
            {
                URHO3D_LOGERROR("Shader include " + includeName + " of " + source.GetName() + " not found");
                return false;
            }
            if (!ProcessSource(code, *file, depth + 1))
                return false;
            continue;
        }
        // The version line is the compiler's business: Graphics writes its own.
        if (trimmed.StartsWith("#version"))
        {
            // The empty line stands in for the version line, so it doesn't shift the numbers of
            // the lines after it.
            code += "\n";
            continue;
        }
        code += line;
        code += "\n";
    }
    return true;
}

ShaderVariation* Shader::GetVariation(ShaderType type, const String& defines)
{
    const String normalized = NormalizeDefines(defines);
    const StringHash key(normalized);
    auto& variations = type == VS ? vsVariations_ : psVariations_;
    auto it = variations.find(key);
    if (it != variations.end())
        return it->second;
    // The map shares ownership, so the plain pointer returned stays valid while this shader lives,
    // even across reloads.
    SharedPtr<ShaderVariation> variation(new ShaderVariation(this, type));
    variation->SetName(GetFileName(GetName()));
    variation->SetDefines(normalized);
    variations[key] = variation;
    return variation;
}

String Shader::NormalizeDefines(const String& defines)
{
    // Sorting comes first because unique only drops equal neighbours: "B A B" becomes A, B, B and
    // then "A B", the same key as "A B".
    StringVector list = defines.Replaced('\t', ' ').Split(' ');
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return String::Join(list, " ");
}

}
