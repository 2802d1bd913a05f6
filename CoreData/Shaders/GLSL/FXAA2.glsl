#include "PostProcess.glsl"

#ifdef COMPILEPS
in vec2 vScreenPos;
out vec4 fragColor;
uniform sampler2D sDiffMap;
// x: subpixel shift, y: span limit in pixels, z: reduce multiplier.
uniform vec3 cFXAAParams;

float Luma(vec3 color)
{
    return dot(color, vec3(0.299, 0.587, 0.114));
}

// Blends along the local edge direction, found from the luma of the four diagonal neighbours.
void main()
{
    vec2 texel = cGBufferInvSize;
    vec3 rgbNW = texture(sDiffMap, vScreenPos + vec2(-1.0, -1.0) * texel).rgb;
    vec3 rgbNE = texture(sDiffMap, vScreenPos + vec2(1.0, -1.0) * texel).rgb;
    vec3 rgbSW = texture(sDiffMap, vScreenPos + vec2(-1.0, 1.0) * texel).rgb;
    vec3 rgbSE = texture(sDiffMap, vScreenPos + vec2(1.0, 1.0) * texel).rgb;
    vec4 center = texture(sDiffMap, vScreenPos);
    float lumaNW = Luma(rgbNW);
    float lumaNE = Luma(rgbNE);
    float lumaSW = Luma(rgbSW);
    float lumaSE = Luma(rgbSE);
    float lumaM = Luma(center.rgb);
    float lumaMin = min(lumaM, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
    float lumaMax = max(lumaM, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));

    vec2 dir = vec2(-((lumaNW + lumaNE) - (lumaSW + lumaSE)), (lumaNW + lumaSW) - (lumaNE + lumaSE));
    float reduceMul = cFXAAParams.z > 0.0 ? cFXAAParams.z : 0.125;
    float spanMax = cFXAAParams.y > 0.0 ? cFXAAParams.y : 8.0;
    float dirReduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * 0.25 * reduceMul, 1.0 / 128.0);
    float rcpDirMin = 1.0 / (min(abs(dir.x), abs(dir.y)) + dirReduce);
    dir = clamp(dir * rcpDirMin, vec2(-spanMax), vec2(spanMax)) * texel;

    vec3 rgbA = 0.5 * (texture(sDiffMap, vScreenPos + dir * (1.0 / 3.0 - 0.5)).rgb +
        texture(sDiffMap, vScreenPos + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 rgbB = rgbA * 0.5 + 0.25 * (texture(sDiffMap, vScreenPos - dir * 0.5).rgb +
        texture(sDiffMap, vScreenPos + dir * 0.5).rgb);
    float lumaB = Luma(rgbB);
    fragColor = vec4((lumaB < lumaMin || lumaB > lumaMax) ? rgbA : rgbB, center.a);
}
#endif
