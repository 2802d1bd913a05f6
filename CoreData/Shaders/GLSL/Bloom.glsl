#include "PostProcess.glsl"

#ifdef COMPILEPS
in vec2 vScreenPos;
out vec4 fragColor;
uniform sampler2D sDiffMap;
uniform sampler2D sNormalMap;
uniform float cBloomThreshold;
// x: weight of the original image, y: weight of the glow.
uniform vec2 cBloomMix;

vec3 Bright(vec2 position)
{
    vec3 color = texture(sDiffMap, position).rgb;
    return max(color - vec3(cBloomThreshold), vec3(0.0)) / max(1.0 - cBloomThreshold, 0.001);
}

// A Gaussian of nine texels at whole-texel steps, read as five bilinear taps: each pair of neighbours
// is one tap placed between them by their weights (0.1945946 and 0.1216216; 0.054054 and 0.016216).
vec3 Blur(vec2 step)
{
    vec3 sum = texture(sDiffMap, vScreenPos).rgb * 0.227027;
    sum += (texture(sDiffMap, vScreenPos + step * 1.3846154).rgb +
        texture(sDiffMap, vScreenPos - step * 1.3846154).rgb) * 0.3162162;
    sum += (texture(sDiffMap, vScreenPos + step * 3.2307692).rgb +
        texture(sDiffMap, vScreenPos - step * 3.2307692).rgb) * 0.0702703;
    return sum;
}

void main()
{
#if defined(BRIGHT)
    // The bright part of each 2x2 block of the picture (a bilinear tap between four pixels), averaged
    // over the 4x4 pixels one texel of a quarter-size target covers.
    vec2 offset = cGBufferInvSize * 0.25;
    vec3 sum = Bright(vScreenPos + vec2(-offset.x, -offset.y)) + Bright(vScreenPos + vec2(offset.x, -offset.y)) +
        Bright(vScreenPos + vec2(-offset.x, offset.y)) + Bright(vScreenPos + vec2(offset.x, offset.y));
    fragColor = vec4(sum * 0.25, 1.0);
#elif defined(BLURH)
    fragColor = vec4(Blur(vec2(cGBufferInvSize.x, 0.0)), 1.0);
#elif defined(BLURV)
    fragColor = vec4(Blur(vec2(0.0, cGBufferInvSize.y)), 1.0);
#else
    // The picture is read texel for texel, without the filtering a full-size read does not need; only
    // the glow is scaled up.
    vec3 original = texelFetch(sDiffMap, ivec2(vScreenPos * vec2(textureSize(sDiffMap, 0))), 0).rgb;
    vec3 glow = texture(sNormalMap, vScreenPos).rgb;
    fragColor = vec4(original * cBloomMix.x + glow * cBloomMix.y, 1.0);
#endif
}
#endif
