// Depth only, into a shadow map.
uniform mat4 cModel;
uniform mat4 cViewProj;
uniform vec4 cUOffset;
uniform vec4 cVOffset;

#ifdef COMPILEVS
in vec3 iPos;
in vec2 iTexCoord;
out vec2 vTexCoord;

void main()
{
    vTexCoord = vec2(dot(iTexCoord, cUOffset.xy) + cUOffset.w, dot(iTexCoord, cVOffset.xy) + cVOffset.w);
    gl_Position = cViewProj * (cModel * vec4(iPos, 1.0));
}
#endif

#ifdef COMPILEPS
in vec2 vTexCoord;
#ifdef ALPHAMASK
uniform sampler2D sDiffMap;
#endif

void main()
{
#ifdef ALPHAMASK
    if (texture(sDiffMap, vTexCoord).a < 0.5)
        discard;
#endif
}
#endif
