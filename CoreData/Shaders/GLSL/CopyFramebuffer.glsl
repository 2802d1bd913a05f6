#include "PostProcess.glsl"

#ifdef COMPILEPS
in vec2 vScreenPos;
out vec4 fragColor;
uniform sampler2D sDiffMap;

void main()
{
    fragColor = texture(sDiffMap, vScreenPos);
}
#endif
