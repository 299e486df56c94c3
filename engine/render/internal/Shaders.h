#pragma once
// Shader bodies shared by GL 3.3 core and GL ES 3.0: only the preamble differs.
// Keep to the common subset: layout locations on vertex inputs, no integer tricks,
// explicit precision in the ES preamble.

#include <string>

namespace eng::shaders {

inline std::string Preamble(bool gles) {
  return gles ? "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\nprecision "
                "highp sampler2DShadow;\n"
              : "#version 330 core\n";
}

// Lighting is worked out per vertex: the bodies are lit by a sun, the sky and a rim, none of
// which needs more than a face's worth of detail, and a software rasteriser pays for every
// instruction once per pixel. The pixel keeps the texture, the shadow lookup and the fog.
// SHADOWED builds the variant that reads the shadow map; the other is for pixels it misses.
inline const char* kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColour;
layout(location = 8) in float aAo;
layout(location = 9) in float aTile;
uniform mat4 uViewProj;
uniform vec3 uCamera;
uniform vec3 uCameraForward;
uniform vec2 uFog;
uniform vec3 uLightDir;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
uniform vec3 uSkyAmbient;
uniform float uRim;
#ifdef SHADOWED
uniform mat4 uShadowMatrix;
uniform float uShadowOffset;
out vec3 vShadow;
#endif
out vec2 vUv;
out vec4 vColour;   // the instance's colour; its alpha is the surface's
out vec3 vAmbient;  // colour times sky light, bounce and occlusion
out vec3 vSun;      // colour times direct sunlight, before the shadow
out vec3 vRim;
out float vFog;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPos, 1.0);
  // Exact for rotation times scale: divide by the squared axis scales.
  vec3 s2 = vec3(dot(aModel0.xyz, aModel0.xyz), dot(aModel1.xyz, aModel1.xyz),
                 dot(aModel2.xyz, aModel2.xyz));
  vec3 n = normalize(mat3(model) * (aNormal / max(s2, vec3(1e-8))));
  vUv = aUv;
  if (aTile > 0.0) {
    // Texture laid by the face's size on the object: the mesh's point scaled by the
    // object's axes, projected along the face's main axis.
    vec3 p = aPos * sqrt(s2) / aTile;
    vec3 an = abs(aNormal);
    vUv = an.x >= max(an.y, an.z) ? p.zy : (an.y >= an.z ? p.xz : p.xy);
  }
  vColour = aColour;
  // Sky light from above, a darker bounce from below, both held back in creases.
  vAmbient = aColour.rgb * mix(uAmbient * 0.55, uSkyAmbient, n.y * 0.5 + 0.5) * aAo;
  vSun = aColour.rgb * uLightColour * max(dot(n, -uLightDir), 0.0);
  // A rim of sky light on edges turned away from the viewer shows the form.
  // Not on faces turned up to the sky, which the eye meets at a slant (the ground).
  float facing = 1.0 - max(dot(n, normalize(uCamera - world.xyz)), 0.0);
  vRim = uSkyAmbient * (facing * facing * facing * uRim * (1.0 - max(n.y, 0.0)) * (0.35 + 0.65 * aAo));
  // Fog by view depth: linear in the position, so it interpolates exactly across even
  // the largest triangle and the fragment shader only clamps it.
  vFog = (dot(world.xyz - uCamera, uCameraForward) - uFog.x) / (uFog.y - uFog.x);
#ifdef SHADOWED
  // Looked up a little off the surface along its normal: no self-shadowing speckle.
  vShadow = (uShadowMatrix * vec4(world.xyz + n * uShadowOffset, 1.0)).xyz;
#endif
  gl_Position = uViewProj * world;
}
)";

// Texture alpha is glow: 1 is an ordinary surface, 0 shines in its own colour (neon strips),
// and the instance colour's alpha alone makes a surface see-through.
inline const char* kLitFs = R"(
in vec2 vUv;
in vec4 vColour;
in vec3 vAmbient;
in vec3 vSun;
in vec3 vRim;
in float vFog;
uniform sampler2D uTex;
uniform vec3 uFogColour;
#ifdef SHADOWED
in vec3 vShadow;
uniform sampler2DShadow uShadow;
#endif
out vec4 fragColour;

float Sunlit() {
#ifdef SHADOWED
  // One bilinear comparison: a soft edge a texel wide. A second lookup would soften it
  // further but costs a software rasteriser a fifth of the frame.
  float s = texture(uShadow, vShadow);
  // Faded out towards the map's border, and lit beyond it and past its far end.
  vec2 edge = abs(vShadow.xy - 0.5) * 2.0;
  float fade = clamp(max(edge.x, edge.y) * 6.67 - 5.67, 0.0, 1.0);
  return vShadow.z >= 1.0 ? 1.0 : mix(s, 1.0, fade);
#else
  return 1.0;
#endif
}

void main() {
  vec4 tex = texture(uTex, vUv);
  vec3 lit = tex.rgb * (vAmbient + vSun * Sunlit()) + vRim;
  vec3 colour = mix(tex.rgb * vColour.rgb * 1.15, lit, tex.a);
  fragColour = vec4(mix(colour, uFogColour, clamp(vFog, 0.0, 1.0)), vColour.a);
}
)";

// Depth only, from the light: the shadow map.
inline const char* kShadowVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uLightViewProj;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  gl_Position = uLightViewProj * (model * vec4(aPos, 1.0));
}
)";

inline const char* kShadowFs = R"(
out vec4 fragColour;
void main() { fragColour = vec4(1.0); }
)";

// The sky's gradient is worked out per vertex of a screen grid and interpolated; the sun
// and the clouds per pixel, only where no mesh covers the sky.
inline const char* kSkyVs = R"(
layout(location = 0) in vec2 aNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCamera;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec3 uSunDir;     // towards the sun
uniform vec3 uSunColour;
uniform vec4 uCloud;      // colour, cover (0: none)
out vec3 vColour;
out vec3 vDir;
out vec3 vCloud;          // the cloud layer's texture place and how much of it shows
void main() {
  vec4 far = uInvViewProj * vec4(aNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCamera);
  float t = dir.y;
  vec3 colour = t >= 0.0 ? mix(uHorizon, uTop, pow(t, 0.6)) : mix(uHorizon, uBottom, pow(-t, 0.6));
  // The sun's wide glow is smooth enough for the grid; only its disc is worked out per pixel.
  colour += uSunColour * pow(max(dot(dir, uSunDir), 0.0), 8.0) * 0.25;
  vColour = colour;
  vDir = dir;
  // A cloud layer 220 units up, drifting past as the camera travels; the place on it is
  // interpolated across the grid, which its soft shapes hide.
  float up = max(dir.y, 0.02);
  vCloud = vec3((uCamera.xz + dir.xz * (220.0 - uCamera.y) / up) * 0.0012, smoothstep(0.02, 0.2, dir.y) * uCloud.a);
  gl_Position = vec4(aNdc, 1.0, 1.0);
}
)";

inline const char* kSkyFs = R"(
in vec3 vColour;
in vec3 vDir;
in vec3 vCloud;
uniform vec3 uSunDir;
uniform vec3 uSunColour;
uniform vec4 uCloud;
uniform sampler2D uCloudTex;  // tiling noise: a lookup is far cheaper than noise worked out here
out vec4 fragColour;
void main() {
  vec3 colour = vColour;
  float toSun = dot(normalize(vDir), uSunDir);
  if (toSun > 0.97) {
    colour += uSunColour * pow(toSun, 90.0) * 0.5;
    colour = mix(colour, uSunColour * 1.4, smoothstep(0.9985, 0.9992, toSun));
  }
  if (vCloud.z > 0.001) {
    float n = texture(uCloudTex, vCloud.xy).r;
    float c = smoothstep(1.0 - uCloud.a, 1.05 - uCloud.a * 0.6, n) * vCloud.z / max(uCloud.a, 0.001);
    colour = mix(colour, uCloud.rgb * (0.85 + 0.3 * max(toSun, 0.0)), c * 0.9);
  }
  // Half a step of noise per pixel keeps the long, slow gradient free of 8-bit bands.
  float d = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
  fragColour = vec4(colour + (d - 0.5) / 255.0, 1.0);
}
)";

inline const char* kParticleVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aPosSize;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec4 aStretch;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColour;
void main() {
  vec3 world = aPosSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * aPosSize.w;
  // A streak: the quad's long side along the motion as seen on screen, its ends kept round.
  vec3 s = aStretch.xyz - dot(aStretch.xyz, cross(uRight, uUp)) * cross(uRight, uUp);
  float len = length(s);
  if (len > 1e-4) {
    vec3 along = s / len;
    vec3 across = normalize(cross(cross(uRight, uUp), along));
    world = aPosSize.xyz + along * aCorner.x * (len + aPosSize.w) + across * aCorner.y * aPosSize.w;
  }
  vCorner = aCorner * 2.0;
  vColour = aColour;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Makes the quad a soft disc: full alpha up to radius 0.55, half at 0.775, none from 1.0 on.
// Nearly clear pixels are discarded, the quad's corners among them.
inline const char* kParticleFs = R"(
in vec2 vCorner;
in vec4 vColour;
out vec4 fragColour;
void main() {
  float r = length(vCorner);
  float a = vColour.a * (1.0 - smoothstep(0.55, 1.0, r));
  if (a <= 0.003) discard;
  fragColour = vec4(vColour.rgb, a);
}
)";

// Positions are already in world space, so there is no model matrix.
inline const char* kLineVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColour;
uniform mat4 uViewProj;
out vec4 vColour;
void main() {
  vColour = aColour;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

inline const char* kLineFs = R"(
in vec4 vColour;
out vec4 fragColour;
void main() { fragColour = vColour; }
)";

// Maps pixels with y down to clip space with y up: on an 800 by 600 screen, (400, 150) becomes (0,
// 0.5).
inline const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in vec2 aParams;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColour;
out vec4 vOutline;
out vec2 vParams;
void main() {
  vUv = aUv;
  vColour = aColour;
  vOutline = aOutline;
  vParams = aParams;
  vec2 ndc = vec2(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0);
  gl_Position = vec4(ndc, 0.0, 1.0);
}
)";

inline const char* kUiPictureFs = R"(
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTex;
out vec4 fragColour;
void main() { fragColour = texture(uTex, vUv) * vColour; }
)";

// vParams.x selects the mode: 0 for a plain textured quad, 1 for a distance-field glyph, 2 for a
// gradient. For glyphs vParams.y is the outline width in distance units, so 0.2 moves the outer
// edge from 0.5 to 0.3. The softness w follows the screen-space rate of change, which keeps edges
// equally sharp at any size, and its minimum stops smoothstep from getting two equal edges.
inline const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColour;
in vec4 vOutline;
in vec2 vParams;
uniform sampler2D uTex;
out vec4 fragColour;
void main() {
  vec4 t = texture(uTex, vUv);
  if (vParams.x < 0.5) {
    fragColour = t * vColour;
    return;
  }
  if (vParams.x > 1.5) {
    // Gradients: under half a step of noise per pixel, so 8-bit output shows no bands.
    float n = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    fragColour = vec4((t * vColour).rgb + (n - 0.5) / 255.0, t.a * vColour.a);
    return;
  }
  // Distance-field glyphs: 0.5 is the edge; the outline widens it outwards.
  float d = t.a;
  float w = max(fwidth(d), 1e-4) * 0.7;
  float fill = smoothstep(0.5 - w, 0.5 + w, d);
  float edge = 0.5 - vParams.y;
  float outer = vParams.y > 0.0 ? smoothstep(edge - w, edge + w, d) : fill;
  vec3 rgb = mix(vOutline.rgb, vColour.rgb, vParams.y > 0.0 ? fill : 1.0);
  float a = vParams.y > 0.0 ? max(fill * vColour.a, outer * vOutline.a) : fill * vColour.a;
  fragColour = vec4(rgb, a);
}
)";

}  // namespace eng::shaders
