/*
 * Compiles one stage of a shader with one set of defines into a GL shader object. Create builds
 * the text from a generated preamble and the owner's expanded source, compiles it and keeps the
 * log. The owner's time stamp noted at that point lets Release tell whether the source has
 * changed, which is what clears an earlier failure. Release also has Graphics clean up the
 * programs that use this variation.
 */
#include "engine/graphics/ShaderVariation.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Shader.h"
#include "engine/io/Log.h"

#include <epoxy/gl.h>

namespace Urho3D
{

// The owner is held weakly and also supplies Graphics; with a null owner there is no Graphics and
// Create fails.
ShaderVariation::ShaderVariation(Shader* owner, ShaderType type)
    : GPUObject(owner ? owner->GetSubsystem<Graphics>() : nullptr), owner_(owner), type_(type)
{
}

ShaderVariation::~ShaderVariation()
{
    Release();
}

Shader* ShaderVariation::GetOwner() const
{
    return owner_.Get();
}

String ShaderVariation::GetFullName() const
{
    return defines_.Empty() ? name_ : name_ + "(" + defines_ + ")";
}

String ShaderVariation::GetSourceForCompile() const
{
    // GLSL wants the version directive first, which is why Shader strips those found in the
    // source.
    String text = "#version 330 core\n";
    text += type_ == VS ? "#define COMPILEVS\n" : "#define COMPILEPS\n";
    text += "#define GL3\n#define DESKTOP_GRAPHICS\n";
    // "A B=2" gives "#define A" and "#define B 2"; only the first equals sign splits.
    for (const String& define : defines_.Split(' '))
    {
        const unsigned equals = define.Find('=');
        if (equals != String::NPOS)
            text += "#define " + define.Substring(0, equals) + " " + define.Substring(equals + 1) + "\n";
        else
            text += "#define " + define + "\n";
    }
    // Restarts the count after the preamble, so line numbers in compiler messages refer to the
    // expanded source.
    text += "#line 1\n";
    if (Shader* owner = owner_.Get())
        text += owner->GetSourceCode();
    return text;
}

bool ShaderVariation::Create()
{
    Release();
    Graphics* graphics = graphics_.Get();
    Shader* owner = owner_.Get();
    // This exit doesn't set failed_, since nothing was compiled and a later attempt may succeed.
    if (!graphics || !graphics->IsInitialized() || !owner)
    {
        compilerOutput_ = "No graphics subsystem or shader source";
        return false;
    }
    // Noted after Release, which still needs the stamp of the previous compile for its comparison.
    compiledTimeStamp_ = owner->GetTimeStamp();

    object_ = glCreateShader(type_ == VS ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    if (!object_)
    {
        compilerOutput_ = "Could not create shader object";
        failed_ = true;
        URHO3D_LOGERROR("Failed to create shader " + GetFullName());
        return false;
    }
    const String source = GetSourceForCompile();
    // Points into source, which must stay alive until glShaderSource has copied the text.
    const char* text = source.CString();
    glShaderSource(object_, 1, &text, nullptr);
    glCompileShader(object_);

    GLint compiled = GL_FALSE;
    glGetShaderiv(object_, GL_COMPILE_STATUS, &compiled);
    GLint logLength = 0;
    glGetShaderiv(object_, GL_INFO_LOG_LENGTH, &logLength);
    compilerOutput_.Clear();
    if (logLength > 1)
    {
        compilerOutput_.Resize(static_cast<unsigned>(logLength));
        GLsizei written = 0;
        glGetShaderInfoLog(object_, logLength, &written, &compilerOutput_[0]);
        compilerOutput_.Resize(static_cast<unsigned>(written));
    }
    if (!compiled)
    {
        glDeleteShader(object_);
        object_ = 0;
        failed_ = true;
        URHO3D_LOGERROR(String(type_ == VS ? "Failed to compile vertex shader " : "Failed to compile pixel shader ") +
            GetFullName() + " (" + owner->GetName() + "):\n" + compilerOutput_);
        return false;
    }
    failed_ = false;
    return true;
}

void ShaderVariation::Release()
{
    Graphics* graphics = graphics_.Get();
    // Runs even when there is no shader object, and before the object is deleted.
    if (graphics)
        graphics->CleanupShaderPrograms(this);
    if (object_)
    {
        if (graphics && graphics->IsInitialized())
            glDeleteShader(object_);
        object_ = 0;
    }
    // A changed source may compile where the old one did not.
    if (Shader* owner = owner_.Get(); owner && owner->GetTimeStamp() != compiledTimeStamp_)
        failed_ = false;
}

}
