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

void main()
{
#ifdef DIFFMAP
    fragColor = cMatDiffColor * texture(sDiffMap, vTexCoord);
#else
    fragColor = cMatDiffColor * texture(sDiffCubeMap, vDirection);
#endif
}
#endif
