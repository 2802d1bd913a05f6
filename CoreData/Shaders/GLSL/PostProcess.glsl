// Full-screen quad: positions are already in clip space.
uniform vec2 cGBufferInvSize;

#ifdef COMPILEVS
in vec3 iPos;
out vec2 vScreenPos;

void main()
{
    gl_Position = vec4(iPos.xy, 0.0, 1.0);
    vScreenPos = iPos.xy * 0.5 + 0.5;
}
#endif
