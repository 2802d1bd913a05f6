/*
 * Links a compiled vertex and pixel shader into a GL program and records what the program needs
 * from Graphics. Link starts from a released state, fixes the attribute locations, links, then
 * walks the active uniforms once. Uniforms with the prefix "c" go into the parameter map, while
 * those with "s" are tied to a texture unit. Both shaders must already have GPU objects, and
 * Release drops everything gathered except the linker log.
 */
#include "engine/graphics/ShaderProgram.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/ShaderVariation.h"
#include "engine/io/Log.h"

#include <epoxy/gl.h>

#include <unordered_map>

namespace Urho3D
{

namespace
{

// The index in this table is the attribute location: iPos is 0, iNormal 1 and iBinormal 14.
// Reordering it moves the locations in every program linked afterwards.
const char* const attributeNames[] = {"iPos", "iNormal", "iColor", "iTexCoord", "iTexCoord1", "iTangent",
    "iBlendWeights", "iBlendIndices", "iCubeTexCoord", "iCubeTexCoord1", "iInstanceMatrix1", "iInstanceMatrix2",
    "iInstanceMatrix3", "iObjectIndex", "iBinormal"};

}

// The shader pointers are not counted, so a program doesn't keep its shaders alive.
// ShaderVariation::Release calls Graphics::CleanupShaderPrograms before its shader object goes.
ShaderProgram::ShaderProgram(Graphics* graphics, ShaderVariation* vertexShader, ShaderVariation* pixelShader)
    : GPUObject(graphics), vertexShader_(vertexShader), pixelShader_(pixelShader)
{
}

ShaderProgram::~ShaderProgram()
{
    Release();
}

void ShaderProgram::Release()
{
    if (object_)
    {
        // Without an initialized Graphics no GL call is made and the handle is just forgotten.
        Graphics* graphics = graphics_.Get();
        if (graphics && graphics->IsInitialized())
            glDeleteProgram(object_);
        object_ = 0;
    }
    linked_ = false;
    // Pointers handed out by GetParameter dangle from here on.
    parameters_.clear();
    for (bool& used : useTextureUnits_)
        used = false;
}

int ShaderProgram::GetSamplerUnit(const String& samplerName)
{
    // Several names may share a unit, such as the 2D and cube variants sDiffMap and sDiffCubeMap.
    static const std::unordered_map<String, int> units = {
        {"sDiffMap", TU_DIFFUSE},
        {"sDiffCubeMap", TU_DIFFUSE},
        {"sAlbedoBuffer", TU_ALBEDOBUFFER},
        {"sNormalMap", TU_NORMAL},
        {"sNormalBuffer", TU_NORMALBUFFER},
        {"sSpecMap", TU_SPECULAR},
        {"sEmissiveMap", TU_EMISSIVE},
        {"sEnvMap", TU_ENVIRONMENT},
        {"sEnvCubeMap", TU_ENVIRONMENT},
        {"sVolumeMap", TU_VOLUMEMAP},
        {"sCustomMap1", TU_CUSTOM1},
        {"sCustomMap2", TU_CUSTOM2},
        {"sShadowMap", TU_SHADOWMAP},
        {"sLightRampMap", TU_LIGHTRAMP},
        {"sLightSpotMap", TU_LIGHTSHAPE},
        {"sLightCubeMap", TU_LIGHTSHAPE},
        {"sFaceSelectCubeMap", TU_FACESELECT},
        {"sIndirectionCubeMap", TU_INDIRECTION},
        {"sDepthBuffer", TU_DEPTHBUFFER},
        {"sLightBuffer", TU_LIGHTBUFFER},
        {"sZoneCubeMap", TU_ZONE},
        {"sZoneVolumeMap", TU_ZONE},
    };
    auto it = units.find(samplerName);
    if (it != units.end())
        return it->second;
    // Otherwise "s" + a unit name of material and render path files, e.g. "sDiffuse" or "sDepth".
    if (samplerName.Length() > 1 && samplerName[0] == 's')
    {
        // "sDepth" is looked up as "depth"; a result of MAX_TEXTURE_UNITS or more counts as
        // unknown.
        const TextureUnit unit = Graphics::GetTextureUnit(samplerName.Substring(1).ToLower());
        if (unit < MAX_TEXTURE_UNITS)
            return unit;
    }
    return -1;
}

bool ShaderProgram::Link()
{
    Release();
    Graphics* graphics = graphics_.Get();
    if (!graphics || !graphics->IsInitialized() || !vertexShader_ || !pixelShader_ ||
        !vertexShader_->GetGPUObjectName() || !pixelShader_->GetGPUObjectName())
    {
        linkerOutput_ = "Shaders are not compiled";
        return false;
    }

    object_ = glCreateProgram();
    if (!object_)
    {
        linkerOutput_ = "Could not create shader program";
        return false;
    }
    // Locations bound by name take effect only at the next link, so this has to precede
    // glLinkProgram.
    for (GLuint i = 0; i < sizeof(attributeNames) / sizeof(attributeNames[0]); ++i)
        glBindAttribLocation(object_, i, attributeNames[i]);
    glAttachShader(object_, vertexShader_->GetGPUObjectName());
    glAttachShader(object_, pixelShader_->GetGPUObjectName());
    glLinkProgram(object_);

    GLint linked = GL_FALSE;
    glGetProgramiv(object_, GL_LINK_STATUS, &linked);
    linkerOutput_.Clear();
    GLint logLength = 0;
    glGetProgramiv(object_, GL_INFO_LOG_LENGTH, &logLength);
    // The reported length includes the terminating null, so 1 means an empty log. The string is
    // sized for the null and then cut to the characters written.
    if (logLength > 1)
    {
        linkerOutput_.Resize(static_cast<unsigned>(logLength));
        GLsizei written = 0;
        glGetProgramInfoLog(object_, logLength, &written, &linkerOutput_[0]);
        linkerOutput_.Resize(static_cast<unsigned>(written));
    }
    // Detached whether or not the link worked: GL keeps a deleted shader alive while it is
    // attached to a program.
    glDetachShader(object_, vertexShader_->GetGPUObjectName());
    glDetachShader(object_, pixelShader_->GetGPUObjectName());
    if (!linked)
    {
        glDeleteProgram(object_);
        object_ = 0;
        return false;
    }

    // glUniform1i writes to the current program, so this one must be in use before the sampler
    // units are set. It remains current after Link returns.
    glUseProgram(object_);
    GLint uniformCount = 0;
    glGetProgramiv(object_, GL_ACTIVE_UNIFORMS, &uniformCount);
    char nameBuffer[256];
    for (GLint i = 0; i < uniformCount; ++i)
    {
        GLsizei nameLength = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(object_, static_cast<GLuint>(i), sizeof(nameBuffer), &nameLength, &size, &type, nameBuffer);
        String name(nameBuffer, static_cast<unsigned>(nameLength));
        // The location is queried with the full reported name, before the array suffix is cut off.
        // The loop index is not a location.
        const GLint location = glGetUniformLocation(object_, name.CString());
        const unsigned bracket = name.Find('[');
        if (bracket != String::NPOS)
            name = name.Substring(0, bracket);
        // Uniforms inside uniform blocks have no location and are skipped, as are names too short
        // to hold a prefix and a name.
        if (location < 0 || name.Length() < 2)
            continue;

        // An array of 4 reported as "cExample[0]" is stored under the hash of "Example" with
        // arraySize_ 4. Names with neither prefix are ignored.
        if (name[0] == 'c')
        {
            ShaderParameter parameter;
            parameter.name_ = name.Substring(1);
            parameter.location_ = location;
            parameter.glType_ = type;
            parameter.arraySize_ = size;
            parameters_[StringHash(parameter.name_)] = parameter;
        }
        else if (name[0] == 's')
        {
            const int unit = GetSamplerUnit(name);
            if (unit >= 0)
            {
                // The unit is program state, so setting it once per link is enough.
                glUniform1i(location, unit);
                useTextureUnits_[unit] = true;
            }
            else
                URHO3D_LOGWARNING("Sampler " + name + " of " + vertexShader_->GetName() + " has no texture unit");
        }
    }
    linked_ = true;
    return true;
}

// The pointer goes straight into the map, so the caller can update uploadedVersion_ in place.
ShaderParameter* ShaderProgram::GetParameter(StringHash param)
{
    auto it = parameters_.find(param);
    return it != parameters_.end() ? &it->second : nullptr;
}

}
