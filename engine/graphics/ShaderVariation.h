#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/Str.h"
#include "engine/graphics/GPUObject.h"
#include "engine/graphics/GraphicsDefs.h"

namespace Urho3D
{

class Shader;

/// One stage of a shader compiled with one set of defines.
class ShaderVariation : public RefCounted, public GPUObject
{
public:
    ShaderVariation(Shader* owner, ShaderType type);
    ~ShaderVariation() override;

    /// Compiles the owner's source; false with the compiler log in GetCompilerOutput().
    bool Create();
    void Release() override;

    void SetName(const String& name) { name_ = name; }
    void SetDefines(const String& defines) { defines_ = defines; }

    Shader* GetOwner() const;
    ShaderType GetShaderType() const { return type_; }
    /// The shader's name, e.g. "Basic".
    const String& GetName() const { return name_; }
    const String& GetDefines() const { return defines_; }
    /// Name and defines, for logs.
    String GetFullName() const;
    const String& GetCompilerOutput() const { return compilerOutput_; }
    /// True once a compile was tried and failed; not retried until the source changes.
    bool IsFailed() const { return failed_; }
    /// The full text handed to the compiler.
    String GetSourceForCompile() const;

private:
    WeakPtr<Shader> owner_;
    ShaderType type_;
    String name_;
    String defines_;
    String compilerOutput_;
    unsigned compiledTimeStamp_{};
    bool failed_{};
};

}
