/*
 * The programs here split by where their vertices come from. The mesh and shadow stages place a
 * shared shape through a matrix fetched from the instance buffer, the sky stage makes its own
 * triangle from the vertex number, and the effect and debug stages take positions already in world
 * space. The shadow stage fills the depth image that the mesh stage compares against, so both need
 * the same light matrix in a frame. Mesh and effect stages work out fog with one formula, so
 * particles and the objects beside them fade at the same rate.
 */
#pragma once
// GLSL sources of the 3D renderer (internal to Renderer.cpp). The mesh program reads the sun's
// shadow map only when built with SUN_SHADOWS defined: without a shadow map the light-space
// position is not worked out per vertex nor carried to the pixels.

namespace hc::shaders {

// Instances live in a buffer texture, six texels each (model matrix columns, colour, emissive),
// so a whole pass goes up in one upload. Each mesh is stored several times over with a copy
// number per vertex, and one GL instance draws `uCopies` objects: small meshes need few GL
// instances.
#define HC_INSTANCE_INPUTS                                                             \
    "layout(location = 3) in float aCopy;\n"                                           \
    "uniform samplerBuffer uInstances;\n"                                              \
    "uniform int uFirst;\n"                                                            \
    "uniform int uCopies;\n"                                                           \
    "int InstanceIndex() {\n"                                                          \
    "    return (uFirst + gl_InstanceID * uCopies + int(aCopy + 0.5)) * 6;\n"          \
    "}\n"                                                                              \
    "mat4 InstanceModel(int i) {\n"                                                    \
    "    return mat4(texelFetch(uInstances, i), texelFetch(uInstances, i + 1),\n"      \
    "                texelFetch(uInstances, i + 2), texelFetch(uInstances, i + 3));\n" \
    "}\n"

// Index example: with uFirst 10, uCopies 4, GL instance 2 and copy 1, the object is 10 + 2 * 4 + 1
// = 19, so its texels start at 114: matrix at 114 to 117, colour at 118, emissive at 119. The
// alpha of emissive carries the window spacing. The seed comes from the object's x and z position,
// so it is constant across a building and stays the same between frames while the building stands
// still. A SUN_SHADOWS define has to go in after the #version line, which GLSL requires to come
// first, and both stages need it for vLight to match.
inline const char* kMeshVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec3 aPosition;\n"
    "layout(location = 1) in vec3 aNormal;\n"
    "layout(location = 2) in vec4 aColour;\n" HC_INSTANCE_INPUTS R"(
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColour;
// The same for every vertex of an instance: flat, so the driver sets up nothing to blend.
flat out vec4 vEmissive;
#ifdef SUN_SHADOWS
out vec4 vLight;
#endif
flat out float vSeed;
void main() {
    int index = InstanceIndex();
    mat4 model = InstanceModel(index);
    vec4 world = model * vec4(aPosition, 1.0);
    // Inverse-transpose of a rotation-and-scale matrix without the inverse: divide by the
    // squared column lengths (exact for translate * rotate * scale matrices).
    mat3 m3 = mat3(model);
    vNormal = m3 * (aNormal / vec3(dot(m3[0], m3[0]), dot(m3[1], m3[1]), dot(m3[2], m3[2])));
    vWorld = world.xyz;
    vColour = aColour * texelFetch(uInstances, index + 4);
    vEmissive = texelFetch(uInstances, index + 5);
#ifdef SUN_SHADOWS
    vLight = uLightViewProjection * world;
#endif
    vSeed = fract(sin(dot(model[3].xz, vec2(12.9898, 78.233))) * 43758.5453);
    gl_Position = uViewProjection * world;
}
)";

// Window spacing 3 gives storeys 3 * 1.15 = 3.45 m high, and step(1.0, uv.y) leaves the lowest one
// blank. The far values are the averages of the near pattern: panes fill 0.56 * 0.55, about 0.3 of
// a cell, and 0.45 of them are lit, so brightness holds as the grid fades out. Shadow bias grows
// from 0.0008 facing the sun to 0.0028 at grazing angles, to keep surfaces from shadowing
// themselves. Points outside the map count as sunlit, and that test also keeps texelFetch within
// the image. A wall 1.5 m above uGround gets ao 0.775.
inline const char* kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColour;
flat in vec4 vEmissive;
#ifdef SUN_SHADOWS
in vec4 vLight;
#endif
flat in float vSeed;
uniform vec3 uToSun;
uniform vec3 uSunColour;
uniform vec3 uAmbient;
uniform vec3 uFogColour;
uniform float uFogDensity;
uniform vec3 uCameraPosition;
uniform float uLightsOn;
uniform float uGround;
uniform int uUseShadows;
uniform float uShadowSize;
uniform float uPixelSize;
uniform sampler2D uShadowMap;
out vec4 oColour;

#ifdef SUN_SHADOWS
float SunVisibility(float ndl) {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // A plain texel read and compare: cheaper than a filtered lookup on software GL.
    ivec2 texel = ivec2(p.xy * uShadowSize);
    return step(p.z - 0.0008 - 0.002 * (1.0 - ndl), texelFetch(uShadowMap, texel, 0).r);
}
#endif

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 base = vColour.rgb;
    vec3 emissive = vEmissive.rgb;
    float spacing = vEmissive.a;
    float distance = length(vWorld - uCameraPosition);
    if (spacing > 0.0 && abs(n.y) < 0.5) {
        // Facade windows in world space, so a building of any size gets the same storeys.
        vec2 along = normalize(vec2(-n.z, n.x));
        vec2 uv = vec2(dot(vWorld.xz, along) / spacing, (vWorld.y - uGround) / (spacing * 1.15));
        vec2 cell = floor(uv);
        vec2 f = uv - cell;
        float window = step(0.22, f.x) * step(f.x, 0.78) * step(0.3, f.y) * step(f.y, 0.85);
        // Far away the grid averages out instead of shimmering: where a pixel spans more
        // than about a fifth of the spacing.
        float far = clamp(distance * uPixelSize * 2.0 / spacing - 0.4, 0.0, 1.0);
        window = mix(window, 0.3, far) * step(1.0, uv.y);
        float lit = mix(step(0.55, fract((cell.x * 0.7548 + cell.y * 0.5698 + vSeed) * 17.31)), 0.45, far);
        base = mix(base, vec3(0.2, 0.26, 0.34), window * 0.75);
        emissive += window * lit * uLightsOn * vec3(1.0, 0.8, 0.48) * 1.15;
    }
    float ndl = max(dot(n, uToSun), 0.0);
    // A real branch, not a select: walls facing away from the sun skip the lookup entirely.
    float sun = 1.0;
#ifdef SUN_SHADOWS
    if (ndl > 0.0 && uUseShadows == 1) sun = SunVisibility(ndl);
#endif
    // Contact darkening: walls get darker toward the ground.
    float ao = n.y > 0.5 ? 1.0 : mix(0.55, 1.0, clamp((vWorld.y - uGround) / 3.0, 0.0, 1.0));
    vec3 ambient = uAmbient * (0.8 + 0.2 * n.y) * ao;
    vec3 colour = base * (ambient + uSunColour * ndl * sun) + emissive;
    float d = distance * uFogDensity;
    float fog = 1.0 - exp(-d * d);
    oColour = vec4(mix(colour, uFogColour, fog), vColour.a);
}
)";

// Attribute 3 and the instance lookup match the mesh program, so the same vertex layout serves
// both; normals and colours are simply not read. The matrix product must stay equivalent to vLight
// in the mesh stage, or the compared depths drift apart.
inline const char* kShadowVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec3 aPosition;\n" HC_INSTANCE_INPUTS R"(
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * InstanceModel(InstanceIndex()) * vec4(aPosition, 1.0);
}
)";

// Empty on purpose: the rasteriser writes depth by itself, and the mesh stage reads only that.
inline const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// Vertices 0, 1 and 2 land on (-1,-1), (3,-1) and (-1,3), one triangle that covers the whole
// viewport with no vertex attributes and no diagonal seam. Since its depth equals the far plane, a
// depth test of GL_LESS against a buffer cleared to 1 would reject it; GL_LEQUAL lets it fill
// whatever nothing nearer has covered.
inline const char* kSkyVertex = R"(#version 330 core
uniform mat4 uInverseViewProjection;
out vec4 vNear;
out vec4 vFar;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    // Homogeneous points interpolate linearly across the screen, so only the divide is left
    // for each pixel.
    vNear = uInverseViewProjection * vec4(p, -1.0, 1.0);
    vFar = uInverseViewProjection * vec4(p, 1.0, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane
}
)";

// The view ray runs from the near point to the far point of the pixel, so it needs no camera
// position. Below the horizon the colour reaches the fog colour at up = -1/6, about 10 degrees
// down, which lets fogged ground merge into the sky. The power of 900 makes a sun disc that falls
// to half at roughly 2 degrees, and the power of 12 a faint halo that does so at about 19; both
// rely on uToSun having unit length.
inline const char* kSkyFragment = R"(#version 330 core
in vec4 vNear;
in vec4 vFar;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uFogColour;
uniform vec3 uToSun;
uniform vec3 uSunColour;
out vec4 oColour;
void main() {
    vec3 dir = normalize(vFar.xyz / vFar.w - vNear.xyz / vNear.w);
    float up = dir.y;
    vec3 colour = up > 0.0 ? mix(uSkyHorizon, uSkyTop, pow(up, 0.55))
                           : mix(uSkyHorizon, uFogColour, clamp(-up * 6.0, 0.0, 1.0));
    float sun = max(dot(dir, uToSun), 0.0);
    colour += uSunColour * (pow(sun, 900.0) * 2.0 + pow(sun, 12.0) * 0.18);
    oColour = vec4(colour, 1.0);
}
)";

// Particles, ropes and beams share one premultiplied-alpha program: alpha 0 adds light.
inline const char* kEffectVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec2 aParams;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
out vec2 vUv;
out vec4 vColour;
out vec2 vParams;
out float vDistance;
void main() {
    vUv = aUv;
    vColour = aColour;
    vParams = aParams;
    vDistance = length(aPosition - uCameraPosition);
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Kinds 2 to 7 follow the order of BillboardKind plus two; 0, 1 and 8 are lines, beams and ground
// shadows. The output suits blending with GL_ONE, GL_ONE_MINUS_SRC_ALPHA. For example, white at a
// = 0.5 in fog 0.2 gives 0.4 with alpha 0 when additive, so fog dims a glow instead of tinting it,
// while smoke takes on fog colour and keeps alpha 0.5. Noise stays within 0 to 1, so fire's body
// factor ranges from 0.7 to 1.3 and its rim turns ragged, yet body is 0 from r = 1 outward and the
// quad's corners are discarded.
inline const char* kEffectFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColour;
in vec2 vParams;
in float vDistance;
uniform vec3 uFogColour;
uniform float uFogDensity;
out vec4 oColour;
float Noise(vec2 p, float seed) {
    return 0.5 + 0.25 * sin(p.x * 5.1 + seed * 6.3) * sin(p.y * 4.3 + seed * 2.9)
               + 0.25 * sin((p.x + p.y) * 9.7 + seed * 11.0);
}
void main() {
    int kind = int(vParams.x + 0.5);
    float seed = vParams.y;
    float r = length(vUv);
    vec3 rgb = vColour.rgb;
    float a = vColour.a;
    bool additive = true;
    if (kind == 8) {          // ground shadow: darkens what lies under it, soft to the rim
        a *= 1.0 - smoothstep(0.25, 1.0, r);
        float fd = vDistance * uFogDensity;
        a *= exp(-fd * fd);
        if (a <= 0.003) discard;
        oColour = vec4(0.0, 0.0, 0.0, a);
        return;
    }
    if (kind == 0) {          // line: solid strip with soft edges
        a *= 1.0 - smoothstep(0.75, 1.0, abs(vUv.y));
        additive = false;
    } else if (kind == 1) {   // beam: white core in a coloured glow
        float across = abs(vUv.y);
        float core = 1.0 - smoothstep(0.1, 0.3, across);
        float glow = exp(-across * 2.5) * (1.0 - across);
        rgb = rgb * (glow * 2.2 + core) + vec3(1.0, 0.9, 0.85) * core;
        a *= clamp(glow + core, 0.0, 1.0);
    } else if (kind == 2) {   // flash
        float rays = max(0.0, 1.0 - abs(vUv.x * vUv.y) * 25.0) * (1.0 - r);
        a *= clamp(pow(max(1.0 - r, 0.0), 1.6) + rays * 0.6, 0.0, 1.0);
        rgb = mix(rgb, vec3(1.0), pow(max(1.0 - r, 0.0), 4.0)) * 1.5;
    } else if (kind == 3) {   // spark
        a *= pow(max(1.0 - r, 0.0), 2.5);
        rgb = mix(rgb, vec3(1.0), pow(max(1.0 - r, 0.0), 6.0)) * 1.8;
    } else if (kind == 4 || kind == 7) {  // fire, explosion
        float n = Noise(vUv * (kind == 7 ? 1.6 : 1.0), seed);
        float body = clamp((1.0 - r) * (0.7 + 0.6 * n), 0.0, 1.0);
        a *= smoothstep(0.0, 0.5, body);
        rgb = mix(rgb, vec3(1.0, 0.95, 0.7), smoothstep(0.45, 0.9, body)) * 1.3;
    } else {                  // smoke, dust
        float n = Noise(vUv, seed);
        a *= smoothstep(1.0, 0.25, r) * (0.65 + 0.35 * n) * (kind == 6 ? 0.6 : 1.0);
        additive = false;
    }
    if (a <= 0.003) discard;
    float d = vDistance * uFogDensity;
    float fog = 1.0 - exp(-d * d);
    if (additive) {
        oColour = vec4(rgb * a * (1.0 - fog), 0.0);
    } else {
        rgb = mix(rgb, uFogColour, fog);
        oColour = vec4(rgb * a, a);
    }
}
)";

// Positions need no model matrix, so box corners must be rotated and placed before upload.
inline const char* kDebugVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColour;
uniform mat4 uViewProjection;
out vec4 vColour;
void main() {
    vColour = aColour;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// No light or fog is applied, which keeps debug lines readable at any distance.
inline const char* kDebugFragment = R"(#version 330 core
in vec4 vColour;
out vec4 oColour;
void main() { oColour = vColour; }
)";

#undef HC_INSTANCE_INPUTS

}  // namespace hc::shaders
