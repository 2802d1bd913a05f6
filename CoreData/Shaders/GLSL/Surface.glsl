// The vertex and diffuse colour parts every scene surface shares; include after Common.glsl.
#ifdef COMPILEVS
in vec3 iPos;
in vec2 iTexCoord;
#ifdef VERTEXCOLOR
in vec4 iColor;
#endif

out vec2 vTexCoord;
out vec4 vColor;
out float vDepth;

// Places the vertex and passes on texture coordinate, colour and view depth; returns the world position.
vec4 SurfaceVertex()
{
    vec4 worldPos = GetModelMatrix() * vec4(iPos, 1.0);
    vTexCoord = GetTexCoord(iTexCoord);
#ifdef VERTEXCOLOR
    vColor = iColor;
#else
    vColor = vec4(1.0);
#endif
    vDepth = (cView * worldPos).z;
    gl_Position = cViewProj * worldPos;
    return worldPos;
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

// Material colour times vertex colour and diffuse map; alpha-masked texels are discarded here.
vec4 SurfaceDiffuse()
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
    return diffColor;
}
#endif
