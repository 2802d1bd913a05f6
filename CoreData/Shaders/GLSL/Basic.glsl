// Unlit geometry: a colour, optionally times vertex colours and a diffuse texture.
#ifdef COMPILEVS
in vec3 iPos;
#ifdef VERTEXCOLOR
in vec4 iColor;
out vec4 vColor;
#endif
#ifdef DIFFMAP
in vec2 iTexCoord;
out vec2 vTexCoord;
#endif

uniform mat4x3 cModel;
uniform mat4 cViewProj;

void main()
{
    vec3 worldPos = cModel * vec4(iPos, 1.0);
    gl_Position = cViewProj * vec4(worldPos, 1.0);
#ifdef VERTEXCOLOR
    vColor = iColor;
#endif
#ifdef DIFFMAP
    vTexCoord = iTexCoord;
#endif
}
#endif

#ifdef COMPILEPS
uniform vec4 cMatDiffColor;
#ifdef DIFFMAP
uniform sampler2D sDiffMap;
in vec2 vTexCoord;
#endif
#ifdef VERTEXCOLOR
in vec4 vColor;
#endif
out vec4 fragColor;

void main()
{
    vec4 color = cMatDiffColor;
#ifdef VERTEXCOLOR
    color *= vColor;
#endif
#ifdef DIFFMAP
    color *= texture(sDiffMap, vTexCoord);
#endif
    fragColor = color;
}
#endif
