// The sky model around the camera, at the far plane.
uniform mat4 cModel;
uniform mat4 cViewProj;
uniform vec4 cMatDiffColor;

#ifdef COMPILEVS
in vec3 iPos;
in vec2 iTexCoord;
out vec3 vDirection;
out vec2 vTexCoord;

void main()
{
    vec4 clipPos = cViewProj * (cModel * vec4(iPos, 1.0));
    gl_Position = clipPos.xyww;
    vDirection = iPos;
    vTexCoord = iTexCoord;
}
#endif

#ifdef COMPILEPS
in vec3 vDirection;
in vec2 vTexCoord;
out vec4 fragColor;
#ifdef DIFFMAP
uniform sampler2D sDiffMap;
#else
uniform samplerCube sDiffCubeMap;
#endif

// The sky's texels are larger than the screen's pixels at any usual field of view, so the top level is
// what a mipmapped lookup would take anyway; naming it spares the software rasteriser the per-pixel
// derivatives and level choice, which cost more than the lookup itself.
void main()
{
#ifdef DIFFMAP
    fragColor = cMatDiffColor * textureLod(sDiffMap, vTexCoord, 0.0);
#else
    fragColor = cMatDiffColor * textureLod(sDiffCubeMap, vDirection, 0.0);
#endif
}
#endif
