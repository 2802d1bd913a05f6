/*
 * Gives the rendering code its shared vocabulary: state enums, vertex element descriptions, bit
 * masks, limits and shader parameter names. A vertex layout is a list of VertexElement values; the
 * type gives the byte size, while the semantic and index choose the shader attribute location.
 * Legacy masks reach the same description through a table with one element per bit. Several enums
 * double as array indices or have fixed numeric values, so inserting or reordering entries affects
 * the tables and arrays that depend on them.
 */
#pragma once

#include "engine/core/StringHash.h"

#include <vector>

namespace Urho3D
{

enum PrimitiveType
{
    // Lists use separate vertices for each primitive, while strips and fans share them: six
    // vertices make two triangles as a list but four as a strip or fan.
    TRIANGLE_LIST = 0,
    LINE_LIST,
    POINT_LIST,
    TRIANGLE_STRIP,
    LINE_STRIP,
    TRIANGLE_FAN
};

enum GeometryType
{
    GEOM_STATIC = 0,
    GEOM_SKINNED = 1,
    GEOM_INSTANCED = 2,
    GEOM_BILLBOARD = 3,
    GEOM_DIRBILLBOARD = 4,
    GEOM_TRAIL_FACE_CAMERA = 5,
    GEOM_TRAIL_BONE = 6,
    // Counts the types 0 to 6. GEOM_STATIC_NOINSTANCING has the same value, 7, so it lies outside
    // an array of MAX_GEOMETRYTYPES entries and must not be used to index one.
    MAX_GEOMETRYTYPES = 7,
    GEOM_STATIC_NOINSTANCING = 7
};

enum BlendMode
{
    BLEND_REPLACE = 0,
    BLEND_ADD,
    BLEND_MULTIPLY,
    BLEND_ALPHA,
    BLEND_ADDALPHA,
    BLEND_PREMULALPHA,
    BLEND_INVDESTALPHA,
    BLEND_SUBTRACT,
    BLEND_SUBTRACTALPHA,
    MAX_BLENDMODES
};

enum CompareMode
{
    CMP_ALWAYS = 0,
    CMP_EQUAL,
    CMP_NOTEQUAL,
    CMP_LESS,
    CMP_LESSEQUAL,
    CMP_GREATER,
    CMP_GREATEREQUAL,
    MAX_COMPAREMODES
};

enum CullMode
{
    CULL_NONE = 0,
    CULL_CCW,
    CULL_CW,
    MAX_CULLMODES
};

enum FillMode
{
    FILL_SOLID = 0,
    FILL_WIREFRAME,
    FILL_POINT
};

enum StencilOp
{
    OP_KEEP = 0,
    OP_ZERO,
    OP_REF,
    OP_INCR,
    OP_DECR
};

enum LockState
{
    LOCK_NONE = 0,
    LOCK_HARDWARE,
    LOCK_SHADOW,
    LOCK_SCRATCH
};

enum VertexElementType
{
    // The values index ELEMENT_TYPESIZES, so a new type needs a size at the same position. Both
    // UBYTE4 types take four bytes; the legacy table uses the normalised one for colours and the
    // plain one for blend indices.
    TYPE_INT = 0,
    TYPE_FLOAT,
    TYPE_VECTOR2,
    TYPE_VECTOR3,
    TYPE_VECTOR4,
    TYPE_UBYTE4,
    TYPE_UBYTE4_NORM,
    MAX_VERTEX_ELEMENT_TYPES
};

enum VertexElementSemantic
{
    SEM_POSITION = 0,
    SEM_NORMAL,
    SEM_BINORMAL,
    SEM_TANGENT,
    SEM_TEXCOORD,
    SEM_COLOR,
    SEM_BLENDWEIGHTS,
    SEM_BLENDINDICES,
    SEM_OBJECTINDEX,
    MAX_VERTEX_ELEMENT_SEMANTICS
};

/// One attribute of a vertex; the offset is filled in by the vertex buffer.
struct VertexElement
{
    VertexElement() = default;
    VertexElement(VertexElementType type, VertexElementSemantic semantic, unsigned char index = 0,
        bool perInstance = false)
        : type_(type), semantic_(semantic), index_(index), perInstance_(perInstance)
    {
    }

    // Leaves out offset_, so a requested element equals the same element after a vertex buffer has
    // filled in its offset. Comparing elements therefore says nothing about whether their byte
    // positions agree.
    bool operator==(const VertexElement& rhs) const
    {
        return type_ == rhs.type_ && semantic_ == rhs.semantic_ && index_ == rhs.index_ &&
            perInstance_ == rhs.perInstance_;
    }
    bool operator!=(const VertexElement& rhs) const { return !(*this == rhs); }

    // A default-constructed element is a three-float, per-vertex position with index 0.
    VertexElementType type_{TYPE_VECTOR3};
    VertexElementSemantic semantic_{SEM_POSITION};
    unsigned char index_{};
    bool perInstance_{};
    // Stays 0 after construction, whatever the element's place in the list. Packed position,
    // normal and texture coordinate elements would get offsets 0, 12 and 24.
    unsigned offset_{};
};

/// Byte sizes of the element types.
extern const unsigned ELEMENT_TYPESIZES[MAX_VERTEX_ELEMENT_TYPES];
/// The elements the legacy element mask bits stand for, in bit order.
extern const VertexElement LEGACY_VERTEXELEMENTS[];
// Needed because the table is declared without a bound, so other source files cannot take its
// size. It covers bits 0 to 13, the last being MASK_OBJECTINDEX (1 << 13 = 0x2000), and must grow
// together with the table and the mask enum.
static const unsigned MAX_LEGACY_VERTEX_ELEMENTS = 14;

enum TextureFilterMode
{
    FILTER_NEAREST = 0,
    FILTER_BILINEAR,
    FILTER_TRILINEAR,
    FILTER_ANISOTROPIC,
    FILTER_NEAREST_ANISOTROPIC,
    // Stands for the mode held in Graphics, not a filter of its own, so it has to be resolved
    // before a sampler is set up. It still counts towards MAX_FILTERMODES.
    FILTER_DEFAULT,
    MAX_FILTERMODES
};

enum TextureAddressMode
{
    ADDRESS_WRAP = 0,
    ADDRESS_MIRROR,
    ADDRESS_CLAMP,
    ADDRESS_BORDER,
    MAX_ADDRESSMODES
};

enum TextureCoordinate
{
    COORD_U = 0,
    COORD_V,
    COORD_W,
    MAX_COORDS
};

enum TextureUsage
{
    TEXTURE_STATIC = 0,
    TEXTURE_DYNAMIC,
    TEXTURE_RENDERTARGET,
    TEXTURE_DEPTHSTENCIL
};

enum CubeMapFace
{
    // The order matches OpenGL's consecutive cube face targets, so a face value can serve as an
    // offset from the positive X target.
    FACE_POSITIVE_X = 0,
    FACE_NEGATIVE_X,
    FACE_POSITIVE_Y,
    FACE_NEGATIVE_Y,
    FACE_POSITIVE_Z,
    FACE_NEGATIVE_Z,
    MAX_CUBEMAP_FACES
};

enum RenderSurfaceUpdateMode
{
    SURFACE_MANUALUPDATE = 0,
    SURFACE_UPDATEVISIBLE,
    SURFACE_UPDATEALWAYS
};

enum ShaderType
{
    VS = 0,
    PS,
};

/// Who set a group of shader parameters last, so that unchanged groups are not set again.
enum ShaderParameterGroup
{
    // The groups index the source array in Graphics, which has MAX_SHADER_PARAMETER_GROUPS
    // entries; new groups belong before that constant.
    SP_FRAME = 0,
    SP_CAMERA,
    SP_ZONE,
    SP_LIGHT,
    SP_MATERIAL,
    SP_OBJECT,
    SP_CUSTOM,
    MAX_SHADER_PARAMETER_GROUPS
};

enum TextureUnit
{
    // Units 0 and 1 have two names each, so a diffuse texture and the albedo buffer cannot be
    // bound at the same time, nor can a normal map and the normal buffer.
    TU_DIFFUSE = 0,
    TU_ALBEDOBUFFER = 0,
    TU_NORMAL = 1,
    TU_NORMALBUFFER = 1,
    TU_SPECULAR = 2,
    TU_EMISSIVE = 3,
    TU_ENVIRONMENT = 4,
    TU_VOLUMEMAP = 5,
    TU_CUSTOM1 = 6,
    TU_CUSTOM2 = 7,
    TU_SHADOWMAP = 8,
    TU_LIGHTRAMP = 9,
    TU_LIGHTSHAPE = 10,
    TU_FACESELECT = 11,
    TU_INDIRECTION = 12,
    TU_DEPTHBUFFER = 13,
    TU_LIGHTBUFFER = 14,
    TU_ZONE = 15,
    // Units 0 to 7 are for materials; 8 to 15, from TU_SHADOWMAP on, are for the renderer.
    MAX_MATERIAL_TEXTURE_UNITS = 8,
    // Also the "no such unit" result of Graphics::GetTextureUnit, so check for it before indexing
    // an array of units.
    MAX_TEXTURE_UNITS = 16
};

enum LightType
{
    LIGHT_DIRECTIONAL = 0,
    LIGHT_SPOT,
    LIGHT_POINT
};

enum ShadowQuality
{
    SHADOWQUALITY_SIMPLE_16BIT = 0,
    SHADOWQUALITY_SIMPLE_24BIT,
    SHADOWQUALITY_PCF_16BIT,
    SHADOWQUALITY_PCF_24BIT,
    SHADOWQUALITY_VSM,
    SHADOWQUALITY_BLUR_VSM
};

/// Legacy vertex element mask bits, also the bits the binary model format stores.
enum VertexMask : unsigned
{
    // Bit n selects entry n of LEGACY_VERTEXELEMENTS, and since model files store these bits,
    // existing values must not change. The names count texture coordinates from one but the
    // elements from zero: MASK_TEXCOORD2 is index 1, which feeds ATTR_TEXCOORD1.
    MASK_NONE = 0x0,
    MASK_POSITION = 0x1,
    MASK_NORMAL = 0x2,
    MASK_COLOR = 0x4,
    MASK_TEXCOORD1 = 0x8,
    MASK_TEXCOORD2 = 0x10,
    MASK_CUBETEXCOORD1 = 0x20,
    MASK_CUBETEXCOORD2 = 0x40,
    MASK_TANGENT = 0x80,
    MASK_BLENDWEIGHTS = 0x100,
    MASK_BLENDINDICES = 0x200,
    MASK_INSTANCEMATRIX1 = 0x400,
    MASK_INSTANCEMATRIX2 = 0x800,
    MASK_INSTANCEMATRIX3 = 0x1000,
    MASK_OBJECTINDEX = 0x2000
};

// Flags for Graphics::Clear, combined with bitwise or: 0x1 | 0x2 | 0x4 = 0x7 clears all three
// buffers.
static const unsigned CLEAR_COLOR = 0x1;
static const unsigned CLEAR_DEPTH = 0x2;
static const unsigned CLEAR_STENCIL = 0x4;

static const int QUALITY_LOW = 0;
static const int QUALITY_MEDIUM = 1;
static const int QUALITY_HIGH = 2;
// A top value, not a count: it is 15 although the named levels end at 2.
static const int QUALITY_MAX = 15;

static const unsigned DRAWABLE_UNDEFINED = 0x0;
static const unsigned DRAWABLE_GEOMETRY = 0x1;
static const unsigned DRAWABLE_LIGHT = 0x2;
static const unsigned DRAWABLE_ZONE = 0x4;
static const unsigned DRAWABLE_GEOMETRY2D = 0x8;
// Covers eight bits, though only four are named, so a type added within the low byte is included
// without a change here.
static const unsigned DRAWABLE_ANY = 0xff;

// With all bits set, a bitwise and with any non-zero mask is non-zero; a mask of 0 matches
// nothing, even these defaults.
static const unsigned DEFAULT_VIEWMASK = 0xffffffffu;
static const unsigned DEFAULT_LIGHTMASK = 0xffffffffu;
static const unsigned DEFAULT_SHADOWMASK = 0xffffffffu;
static const unsigned DEFAULT_ZONEMASK = 0xffffffffu;

// The framebuffer cache key in Graphics holds five pointers, room for four colour targets and one
// depth-stencil, so raising this limit means widening the key too.
static const int MAX_RENDERTARGETS = 4;
static const int MAX_VERTEX_STREAMS = 4;

/// Vertex attribute locations the shaders' inputs are bound to, by name.
enum VertexAttributeLocation
{
    // Locations are numbered independently of the legacy mask bits: the tangent is bit 7 but
    // location 5. GetVertexAttributeLocation does the translation.
    ATTR_POSITION = 0,      // iPos
    ATTR_NORMAL = 1,        // iNormal
    ATTR_COLOR = 2,         // iColor
    ATTR_TEXCOORD = 3,      // iTexCoord
    ATTR_TEXCOORD1 = 4,     // iTexCoord1
    ATTR_TANGENT = 5,       // iTangent
    ATTR_BLENDWEIGHTS = 6,  // iBlendWeights
    ATTR_BLENDINDICES = 7,  // iBlendIndices
    ATTR_CUBETEXCOORD = 8,  // iCubeTexCoord
    ATTR_CUBETEXCOORD1 = 9, // iCubeTexCoord1
    ATTR_INSTANCEMATRIX1 = 10,
    ATTR_INSTANCEMATRIX2 = 11,
    ATTR_INSTANCEMATRIX3 = 12,
    ATTR_OBJECTINDEX = 13,
    ATTR_BINORMAL = 14,
    // Locations 0 to 14 are taken, leaving 15 free. OpenGL 3.3 guarantees at least 16.
    MAX_VERTEX_ATTRIBUTES = 16
};

/// The attribute location an element feeds, or -1 when no shader input takes it.
int GetVertexAttributeLocation(VertexElementSemantic semantic, unsigned char index);

// Shader parameter names used by the engine's shaders (without the uniform's "c" prefix).
extern const StringHash VSP_AMBIENTSTARTCOLOR;
// A new name needs both a declaration here and a definition in the source file; a use of one that
// is only declared fails at link time.
extern const StringHash VSP_AMBIENTENDCOLOR;
extern const StringHash VSP_BILLBOARDROT;
extern const StringHash VSP_CAMERAPOS;
extern const StringHash VSP_CLIPPLANE;
extern const StringHash VSP_NEARCLIP;
extern const StringHash VSP_FARCLIP;
extern const StringHash VSP_DEPTHMODE;
extern const StringHash VSP_DELTATIME;
extern const StringHash VSP_ELAPSEDTIME;
extern const StringHash VSP_FRUSTUMSIZE;
extern const StringHash VSP_GBUFFEROFFSETS;
extern const StringHash VSP_LIGHTDIR;
extern const StringHash VSP_LIGHTPOS;
extern const StringHash VSP_NORMALOFFSETSCALE;
extern const StringHash VSP_MODEL;
extern const StringHash VSP_VIEW;
extern const StringHash VSP_VIEWINV;
extern const StringHash VSP_VIEWPROJ;
extern const StringHash VSP_UOFFSET;
extern const StringHash VSP_VOFFSET;
extern const StringHash VSP_ZONE;
// Matrix arrays such as this and the skin matrices go through SetShaderParameterMatrix3x4Array, at
// 12 floats per matrix.
extern const StringHash VSP_LIGHTMATRICES;
extern const StringHash VSP_SKINMATRICES;
extern const StringHash VSP_VERTEXLIGHTS;
// Setting a vertex parameter does not set its pixel counterpart: VSP_CAMERAPOS and PSP_CAMERAPOS
// are different uniforms, and a program that uses both needs both set.
extern const StringHash PSP_AMBIENTCOLOR;
extern const StringHash PSP_CAMERAPOS;
extern const StringHash PSP_DELTATIME;
extern const StringHash PSP_DEPTHRECONSTRUCT;
extern const StringHash PSP_ELAPSEDTIME;
extern const StringHash PSP_FOGCOLOR;
extern const StringHash PSP_FOGPARAMS;
extern const StringHash PSP_GBUFFERINVSIZE;
extern const StringHash PSP_LIGHTCOLOR;
extern const StringHash PSP_LIGHTDIR;
extern const StringHash PSP_LIGHTPOS;
extern const StringHash PSP_NORMALOFFSETSCALE;
extern const StringHash PSP_MATDIFFCOLOR;
extern const StringHash PSP_MATEMISSIVECOLOR;
extern const StringHash PSP_MATENVMAPCOLOR;
extern const StringHash PSP_MATSPECCOLOR;
extern const StringHash PSP_NEARCLIP;
extern const StringHash PSP_FARCLIP;
extern const StringHash PSP_SHADOWCUBEADJUST;
extern const StringHash PSP_SHADOWDEPTHFADE;
extern const StringHash PSP_SHADOWINTENSITY;
extern const StringHash PSP_SHADOWMAPINVSIZE;
extern const StringHash PSP_SHADOWSPLITS;
extern const StringHash PSP_LIGHTMATRICES;
extern const StringHash PSP_VSMSHADOWPARAMS;
extern const StringHash PSP_ROUGHNESS;
extern const StringHash PSP_METALLIC;
extern const StringHash PSP_LIGHTRAD;
extern const StringHash PSP_LIGHTLENGTH;
extern const StringHash PSP_ZONEMIN;
extern const StringHash PSP_ZONEMAX;

}
