#include "Common.glsl"
#include "Surface.glsl"
#ifdef PERPIXEL
#include "Lighting.glsl"
#endif

#ifdef COMPILEVS
in vec3 iNormal;

out vec3 vWorldPos;
out vec3 vNormal;

void main()
{
    vec4 worldPos = SurfaceVertex();
    vWorldPos = worldPos.xyz;
    vNormal = mat3(GetModelMatrix()) * iNormal;
}
#endif

#ifdef COMPILEPS
in vec3 vWorldPos;
in vec3 vNormal;

void main()
{
    vec4 diffColor = SurfaceDiffuse();

    vec3 normal = length(vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0, 1.0, 0.0);
    vec3 color = vec3(0.0);
#ifdef AMBIENT
    color += cAmbientColor.rgb * diffColor.rgb + cMatEmissiveColor.rgb;
#endif
#ifdef PERPIXEL
    vec3 lightDir;
    float attenuation = GetLightTerm(vWorldPos, lightDir);
#ifdef SHADOW
    attenuation *= GetShadow(vWorldPos, normal, vDepth);
#endif
    float diffuse = max(dot(normal, lightDir), 0.0);
    color += diffuse * attenuation * cLightColor.rgb * diffColor.rgb;
#ifdef SPECULAR
    vec3 toEye = normalize(cCameraPos - vWorldPos);
    vec3 halfVector = normalize(lightDir + toEye);
    float specular = pow(max(dot(normal, halfVector), 0.0), max(cMatSpecColor.a, 1.0)) * cLightColor.a;
    color += specular * attenuation * cLightColor.rgb * cMatSpecColor.rgb;
#endif
#endif
    fragColor = vec4(ApplyFog(color, vDepth), diffColor.a);
}
#endif
