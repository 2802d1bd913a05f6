#include "PostProcess.glsl"

#ifdef COMPILEPS
in vec2 vScreenPos;
out vec4 fragColor;
uniform sampler2D sDiffMap;

void main()
{
    vec4 color = texture(sDiffMap, vScreenPos);
    fragColor = vec4(pow(max(color.rgb, vec3(0.0)), vec3(1.0 / 2.2)), color.a);
}
#endif
