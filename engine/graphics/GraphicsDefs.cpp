/*
 * Defines the lookup tables and shader parameter names that the header declares. The two vertex
 * tables are read by position: the size table by element type, the legacy table by mask bit
 * number, so their order must follow the enums. GetVertexAttributeLocation then turns an element's
 * semantic and index into the shader input slot it feeds. The hashed names are the keys under
 * which parameter values are set on Graphics. The include is required for linkage too, since a
 * namespace-level const without a prior extern declaration would be private to this source file.
 */
#include "engine/graphics/GraphicsDefs.h"

namespace Urho3D
{

// Indexed by VertexElementType, so the entries must keep the enum's order. With 4-byte int and
// float the sizes are 4, 4, 8, 12, 16, 4 and 4. A type added to the enum without an entry here
// would silently get size 0.
const unsigned ELEMENT_TYPESIZES[MAX_VERTEX_ELEMENT_TYPES] = {
    sizeof(int),
    sizeof(float),
    2 * sizeof(float),
    3 * sizeof(float),
    4 * sizeof(float),
    4 * sizeof(unsigned char),
    4 * sizeof(unsigned char),
};

// Entry n describes mask bit 1 << n: MASK_TANGENT is 0x80, bit 7, and entry 7 is the tangent. Mask
// 0x9 therefore selects entries 0 and 3, a 12-byte position and an 8-byte texture coordinate, 20
// bytes in all. Entries 10 to 12 are per-instance and together take 48 bytes per instance.
const VertexElement LEGACY_VERTEXELEMENTS[MAX_LEGACY_VERTEX_ELEMENTS] = {
    VertexElement(TYPE_VECTOR3, SEM_POSITION, 0, false),
    VertexElement(TYPE_VECTOR3, SEM_NORMAL, 0, false),
    VertexElement(TYPE_UBYTE4_NORM, SEM_COLOR, 0, false),
    VertexElement(TYPE_VECTOR2, SEM_TEXCOORD, 0, false),
    VertexElement(TYPE_VECTOR2, SEM_TEXCOORD, 1, false),
    VertexElement(TYPE_VECTOR3, SEM_TEXCOORD, 2, false),
    VertexElement(TYPE_VECTOR3, SEM_TEXCOORD, 3, false),
    VertexElement(TYPE_VECTOR4, SEM_TANGENT, 0, false),
    VertexElement(TYPE_VECTOR4, SEM_BLENDWEIGHTS, 0, false),
    VertexElement(TYPE_UBYTE4, SEM_BLENDINDICES, 0, false),
    VertexElement(TYPE_VECTOR4, SEM_TEXCOORD, 4, true),
    VertexElement(TYPE_VECTOR4, SEM_TEXCOORD, 5, true),
    VertexElement(TYPE_VECTOR4, SEM_TEXCOORD, 6, true),
    VertexElement(TYPE_INT, SEM_OBJECTINDEX, 0, false),
};

// Only texture coordinates have more than one slot; other semantics accept index 0 alone. Callers
// must test for -1 before using the result as a location.
int GetVertexAttributeLocation(VertexElementSemantic semantic, unsigned char index)
{
    switch (semantic)
    {
    case SEM_POSITION: return index == 0 ? ATTR_POSITION : -1;
    case SEM_NORMAL: return index == 0 ? ATTR_NORMAL : -1;
    case SEM_COLOR: return index == 0 ? ATTR_COLOR : -1;
    case SEM_TANGENT: return index == 0 ? ATTR_TANGENT : -1;
    case SEM_BINORMAL: return index == 0 ? ATTR_BINORMAL : -1;
    case SEM_BLENDWEIGHTS: return index == 0 ? ATTR_BLENDWEIGHTS : -1;
    case SEM_BLENDINDICES: return index == 0 ? ATTR_BLENDINDICES : -1;
    case SEM_OBJECTINDEX: return index == 0 ? ATTR_OBJECTINDEX : -1;
    case SEM_TEXCOORD:
        switch (index)
        {
        case 0: return ATTR_TEXCOORD;
        case 1: return ATTR_TEXCOORD1;
        // Indices 2 and 3 are the cube coordinates and 4 to 6 the instance matrix, so the result
        // is not base plus index: index 1 gives 4, but index 2 gives 8 and index 4 gives 10.
        case 2: return ATTR_CUBETEXCOORD;
        case 3: return ATTR_CUBETEXCOORD1;
        case 4: return ATTR_INSTANCEMATRIX1;
        case 5: return ATTR_INSTANCEMATRIX2;
        case 6: return ATTR_INSTANCEMATRIX3;
        default: return -1;
        }
    default: return -1;
    }
}

// Each string must match the GLSL uniform without its "c" prefix, so "AmbientStartColor" reaches
// cAmbientStartColor.
const StringHash VSP_AMBIENTSTARTCOLOR("AmbientStartColor");
const StringHash VSP_AMBIENTENDCOLOR("AmbientEndColor");
const StringHash VSP_BILLBOARDROT("BillboardRot");
const StringHash VSP_CAMERAPOS("CameraPos");
const StringHash VSP_CLIPPLANE("ClipPlane");
const StringHash VSP_NEARCLIP("NearClip");
const StringHash VSP_FARCLIP("FarClip");
const StringHash VSP_DEPTHMODE("DepthMode");
const StringHash VSP_DELTATIME("DeltaTime");
const StringHash VSP_ELAPSEDTIME("ElapsedTime");
const StringHash VSP_FRUSTUMSIZE("FrustumSize");
const StringHash VSP_GBUFFEROFFSETS("GBufferOffsets");
const StringHash VSP_LIGHTDIR("LightDir");
const StringHash VSP_LIGHTPOS("LightPos");
const StringHash VSP_NORMALOFFSETSCALE("NormalOffsetScale");
const StringHash VSP_MODEL("Model");
const StringHash VSP_VIEW("View");
const StringHash VSP_VIEWINV("ViewInv");
const StringHash VSP_VIEWPROJ("ViewProj");
const StringHash VSP_UOFFSET("UOffset");
const StringHash VSP_VOFFSET("VOffset");
const StringHash VSP_ZONE("Zone");
const StringHash VSP_LIGHTMATRICES("LightMatrices");
const StringHash VSP_SKINMATRICES("SkinMatrices");
const StringHash VSP_VERTEXLIGHTS("VertexLights");
// A parameter that exists for both stages has the suffix "PS" here. Stored values are keyed by
// hash alone, so the suffix keeps the two values apart.
const StringHash PSP_AMBIENTCOLOR("AmbientColor");
const StringHash PSP_CAMERAPOS("CameraPosPS");
const StringHash PSP_DELTATIME("DeltaTimePS");
const StringHash PSP_DEPTHRECONSTRUCT("DepthReconstruct");
const StringHash PSP_ELAPSEDTIME("ElapsedTimePS");
const StringHash PSP_FOGCOLOR("FogColor");
const StringHash PSP_FOGPARAMS("FogParams");
const StringHash PSP_GBUFFERINVSIZE("GBufferInvSize");
const StringHash PSP_LIGHTCOLOR("LightColor");
const StringHash PSP_LIGHTDIR("LightDirPS");
const StringHash PSP_LIGHTPOS("LightPosPS");
const StringHash PSP_NORMALOFFSETSCALE("NormalOffsetScalePS");
const StringHash PSP_MATDIFFCOLOR("MatDiffColor");
const StringHash PSP_MATEMISSIVECOLOR("MatEmissiveColor");
const StringHash PSP_MATENVMAPCOLOR("MatEnvMapColor");
const StringHash PSP_MATSPECCOLOR("MatSpecColor");
const StringHash PSP_NEARCLIP("NearClipPS");
const StringHash PSP_FARCLIP("FarClipPS");
const StringHash PSP_SHADOWCUBEADJUST("ShadowCubeAdjust");
const StringHash PSP_SHADOWDEPTHFADE("ShadowDepthFade");
const StringHash PSP_SHADOWINTENSITY("ShadowIntensity");
const StringHash PSP_SHADOWMAPINVSIZE("ShadowMapInvSize");
const StringHash PSP_SHADOWSPLITS("ShadowSplits");
const StringHash PSP_LIGHTMATRICES("LightMatricesPS");
const StringHash PSP_VSMSHADOWPARAMS("VSMShadowParams");
const StringHash PSP_ROUGHNESS("Roughness");
const StringHash PSP_METALLIC("Metallic");
const StringHash PSP_LIGHTRAD("LightRad");
const StringHash PSP_LIGHTLENGTH("LightLength");
const StringHash PSP_ZONEMIN("ZoneMin");
const StringHash PSP_ZONEMAX("ZoneMax");

}
