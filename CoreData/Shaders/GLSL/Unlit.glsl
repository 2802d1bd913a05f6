#include "Common.glsl"
#include "Surface.glsl"

#ifdef COMPILEVS
void main()
{
    SurfaceVertex();
}
#endif

#ifdef COMPILEPS
void main()
{
    vec4 diffColor = SurfaceDiffuse();
    fragColor = vec4(ApplyFog(diffColor.rgb, vDepth), diffColor.a);
}
#endif
