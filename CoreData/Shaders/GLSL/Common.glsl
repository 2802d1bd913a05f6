// Uniforms and helpers shared by the scene shaders.
uniform mat4 cModel;
uniform mat4 cViewProj;
uniform mat4 cView;
uniform vec3 cCameraPos;
uniform vec4 cUOffset;
uniform vec4 cVOffset;

uniform vec4 cMatDiffColor;
uniform vec4 cMatEmissiveColor;
uniform vec4 cMatSpecColor;
uniform vec4 cAmbientColor;
uniform vec4 cFogColor;
uniform vec2 cFogParams;

#ifdef COMPILEVS
#ifdef INSTANCED
// Rows of each instance's world transform, from the renderer's instance buffer.
in vec4 iInstanceMatrix1;
in vec4 iInstanceMatrix2;
in vec4 iInstanceMatrix3;
#endif

mat4 GetModelMatrix()
{
#ifdef INSTANCED
    return transpose(mat4(iInstanceMatrix1, iInstanceMatrix2, iInstanceMatrix3, vec4(0.0, 0.0, 0.0, 1.0)));
#else
    return cModel;
#endif
}
#endif

vec2 GetTexCoord(vec2 texCoord)
{
    return vec2(dot(texCoord, cUOffset.xy) + cUOffset.w, dot(texCoord, cVOffset.xy) + cVOffset.w);
}

// Fog start and end may coincide: everything past that distance is then fully fogged.
float GetFogFactor(float depth)
{
    float range = cFogParams.y - cFogParams.x;
    if (range <= 0.0001)
        return depth >= cFogParams.y ? 1.0 : 0.0;
    return clamp((depth - cFogParams.x) / range, 0.0, 1.0);
}

// Additive passes fade toward black, so that their sum with the fogged base stays the fog colour.
vec3 ApplyFog(vec3 color, float depth)
{
    float fogFactor = GetFogFactor(depth);
#ifdef ADDITIVE
    return color * (1.0 - fogFactor);
#else
    return mix(color, cFogColor.rgb, fogFactor);
#endif
}
