// Depth only, into a shadow map.
uniform mat4 cModel;
uniform mat4 cViewProj;
uniform vec4 cUOffset;
uniform vec4 cVOffset;

#ifdef COMPILEVS
in vec3 iPos;
in vec2 iTexCoord;
out vec2 vTexCoord;
#ifdef INSTANCED
// Rows of each instance's world transform, from the renderer's instance buffer.
in vec4 iInstanceMatrix1;
in vec4 iInstanceMatrix2;
in vec4 iInstanceMatrix3;
#endif

void main()
{
    vTexCoord = vec2(dot(iTexCoord, cUOffset.xy) + cUOffset.w, dot(iTexCoord, cVOffset.xy) + cVOffset.w);
#ifdef INSTANCED
    mat4 model = transpose(mat4(iInstanceMatrix1, iInstanceMatrix2, iInstanceMatrix3, vec4(0.0, 0.0, 0.0, 1.0)));
#else
    mat4 model = cModel;
#endif
    gl_Position = cViewProj * (model * vec4(iPos, 1.0));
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
