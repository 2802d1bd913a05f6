#include "Common.glsl"

#ifdef COMPILEVS
in vec3 iPos;
in vec2 iTexCoord;
#ifdef VERTEXCOLOR
in vec4 iColor;
#endif

out vec2 vTexCoord;
out vec4 vColor;
out float vDepth;

void main()
{
    vec4 worldPos = cModel * vec4(iPos, 1.0);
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
    fragColor = vec4(ApplyFog(diffColor.rgb, vDepth), diffColor.a);
}
#endif
