// Screen-space UI quads: pixel positions with the origin at the top left, a vertex colour and one texture
// (a white texel for flat rectangles), drawn with alpha blending.
uniform vec2 cUIScreenSize;

#ifdef COMPILEVS
in vec3 iPos;
in vec4 iColor;
in vec2 iTexCoord;

out vec4 vColor;
out vec2 vTexCoord;

void main()
{
    vec2 ndc = vec2(iPos.x / cUIScreenSize.x * 2.0 - 1.0, 1.0 - iPos.y / cUIScreenSize.y * 2.0);
    gl_Position = vec4(ndc, 0.0, 1.0);
    vColor = iColor;
    vTexCoord = iTexCoord;
}
#endif

#ifdef COMPILEPS
in vec4 vColor;
in vec2 vTexCoord;

out vec4 fragColor;

uniform sampler2D sDiffMap;

void main()
{
    fragColor = vColor * texture(sDiffMap, vTexCoord);
}
#endif
