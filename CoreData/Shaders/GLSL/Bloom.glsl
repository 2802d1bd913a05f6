#include "PostProcess.glsl"

#ifdef COMPILEPS
in vec2 vScreenPos;
out vec4 fragColor;
uniform sampler2D sDiffMap;
uniform sampler2D sNormalMap;
uniform float cBloomThreshold;
// x: weight of the original image, y: weight of the glow.
uniform vec2 cBloomMix;

const float weights[5] = float[](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);

vec3 Blur(vec2 step)
{
    vec3 sum = texture(sDiffMap, vScreenPos).rgb * weights[0];
    for (int i = 1; i < 5; ++i)
    {
        sum += texture(sDiffMap, vScreenPos + step * float(i)).rgb * weights[i];
        sum += texture(sDiffMap, vScreenPos - step * float(i)).rgb * weights[i];
    }
    return sum;
}

void main()
{
#if defined(BRIGHT)
    vec3 color = texture(sDiffMap, vScreenPos).rgb;
    fragColor = vec4(max(color - vec3(cBloomThreshold), vec3(0.0)) / max(1.0 - cBloomThreshold, 0.001), 1.0);
#elif defined(BLURH)
    fragColor = vec4(Blur(vec2(cGBufferInvSize.x, 0.0)), 1.0);
#elif defined(BLURV)
    fragColor = vec4(Blur(vec2(0.0, cGBufferInvSize.y)), 1.0);
#else
    vec3 original = texture(sDiffMap, vScreenPos).rgb;
    vec3 glow = texture(sNormalMap, vScreenPos).rgb;
    fragColor = vec4(original * cBloomMix.x + glow * cBloomMix.y, 1.0);
#endif
}
#endif
