#include "Common.glsl"
#ifdef PERPIXEL
#include "Lighting.glsl"
#endif

#ifdef COMPILEVS
in vec3 iPos;
in vec3 iNormal;
in vec2 iTexCoord;
#ifdef VERTEXCOLOR
in vec4 iColor;
#endif

out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vTexCoord;
out vec4 vColor;
out float vDepth;

void main()
{
    vec4 worldPos = cModel * vec4(iPos, 1.0);
    vWorldPos = worldPos.xyz;
    vNormal = mat3(cModel) * iNormal;
    vTexCoord = GetTexCoord(iTexCoord);
#ifdef VERTEXCOLOR
    vColor = iColor;
#else
    vColor = vec4(1.0);
#endif
    vDepth = (cView * worldPos).z;
    gl_Position = cViewProj * worldPos;
}
#endif

#ifdef COMPILEPS
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vTexCoord;
in vec4 vColor;
in float vDepth;

out vec4 fragColor;

#ifdef DIFFMAP
uniform sampler2D sDiffMap;
#endif

void main()
{
    vec4 diffColor = cMatDiffColor * vColor;
#ifdef DIFFMAP
    vec4 diffInput = texture(sDiffMap, vTexCoord);
#ifdef ALPHAMASK
    if (diffInput.a < 0.5)
        discard;
#endif
    diffColor *= diffInput;
#endif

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
