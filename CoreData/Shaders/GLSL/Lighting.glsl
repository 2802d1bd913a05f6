// Per-pixel light and shadow terms.
uniform vec4 cLightColor;
uniform vec3 cLightDir;
uniform vec4 cLightPos;
uniform float cSpotCutoff;

#ifdef SHADOW
uniform sampler2DShadow sShadowMap;
uniform mat4 cShadowMatrix0;
uniform mat4 cShadowMatrix1;
uniform mat4 cShadowMatrix2;
uniform mat4 cShadowMatrix3;
uniform vec4 cShadowSplits;
uniform float cShadowIntensity;
uniform vec2 cShadowDepthFade;
uniform vec2 cShadowMapInvSize;
uniform float cNormalOffsetScale;

float GetShadow(vec3 worldPos, vec3 normal, float depth)
{
    vec4 position = vec4(worldPos + normal * cNormalOffsetScale, 1.0);
    vec4 coord;
    if (depth < cShadowSplits.x)
        coord = cShadowMatrix0 * position;
    else if (depth < cShadowSplits.y)
        coord = cShadowMatrix1 * position;
    else if (depth < cShadowSplits.z)
        coord = cShadowMatrix2 * position;
    else if (depth < cShadowSplits.w)
        coord = cShadowMatrix3 * position;
    else
        return 1.0;
    coord.xyz /= coord.w;
    if (coord.z >= 1.0)
        return 1.0;
#ifdef PCF_SHADOW
    vec2 offset = cShadowMapInvSize * 0.5;
    float lit = (texture(sShadowMap, vec3(coord.xy + vec2(-offset.x, -offset.y), coord.z)) +
        texture(sShadowMap, vec3(coord.xy + vec2(offset.x, -offset.y), coord.z)) +
        texture(sShadowMap, vec3(coord.xy + vec2(-offset.x, offset.y), coord.z)) +
        texture(sShadowMap, vec3(coord.xy + vec2(offset.x, offset.y), coord.z))) * 0.25;
#else
    float lit = texture(sShadowMap, coord.xyz);
#endif
    float shadow = cShadowIntensity + (1.0 - cShadowIntensity) * lit;
    float fade = clamp((depth - cShadowDepthFade.x) * cShadowDepthFade.y, 0.0, 1.0);
    return mix(shadow, 1.0, fade);
}
#endif

// Direction to the light and its attenuation at a world position.
float GetLightTerm(vec3 worldPos, out vec3 lightDir)
{
#ifdef DIRLIGHT
    lightDir = normalize(cLightDir);
    return 1.0;
#else
    vec3 toLight = cLightPos.xyz - worldPos;
    float distance = length(toLight);
    lightDir = toLight / max(distance, 0.00001);
    float ratio = clamp(distance * cLightPos.w, 0.0, 1.0);
    float attenuation = 1.0 - ratio * ratio;
    attenuation *= attenuation;
#ifdef SPOTLIGHT
    float cosAngle = dot(lightDir, normalize(cLightDir));
    attenuation *= smoothstep(cSpotCutoff, mix(cSpotCutoff, 1.0, 0.2), cosAngle);
#endif
    return attenuation;
#endif
}
