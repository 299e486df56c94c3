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
uniform mat4 uShadowMatrix;
uniform float uShadowOffset;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColour;
out float vFog;
out vec3 vToCamera;
out vec3 vShadow;
out float vAo;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPos, 1.0);
  // Exact for rotation times scale: divide by the squared axis scales.
  vec3 s2 = vec3(dot(aModel0.xyz, aModel0.xyz), dot(aModel1.xyz, aModel1.xyz),
                 dot(aModel2.xyz, aModel2.xyz));
  vNormal = mat3(model) * (aNormal / max(s2, vec3(1e-8)));
  vUv = aUv;
  if (aTile > 0.0) {
    // Texture laid by the face's size on the object: the mesh's point scaled by the
    // object's axes, projected along the face's main axis.
    vec3 p = aPos * sqrt(s2) / aTile;
    vec3 an = abs(aNormal);
    vUv = an.x >= max(an.y, an.z) ? p.zy : (an.y >= an.z ? p.xz : p.xy);
  }
  vColour = aColour;
  vAo = aAo;
  vToCamera = uCamera - world.xyz;
  // Fog by view depth: linear in the position, so it interpolates exactly across even
  // the largest triangle and the fragment shader only clamps it.
  vFog = (dot(world.xyz - uCamera, uCameraForward) - uFog.x) / (uFog.y - uFog.x);
  // Looked up a little off the surface along its normal: no self-shadowing speckle.
  vec3 n = normalize(vNormal);
  vShadow = (uShadowMatrix * vec4(world.xyz + n * uShadowOffset, 1.0)).xyz;
  gl_Position = uViewProj * world;
}
)";

// Texture alpha is glow: 1 is an ordinary surface, 0 shines in its own colour (neon strips),
// and the instance colour's alpha alone makes a surface see-through.
inline const char* kLitFs = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColour;
in float vFog;
in vec3 vToCamera;
in vec3 vShadow;
in float vAo;
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
uniform vec3 uLightDir;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
uniform vec3 uSkyAmbient;
uniform vec3 uFogColour;
// x: one shadow-map texel in map units, y: 1 with shadows, z: rim strength
uniform vec3 uShadowParams;
out vec4 fragColour;

float Sunlit() {
  if (uShadowParams.y < 0.5) return 1.0;
  vec3 p = vShadow;
  vec2 edge = abs(p.xy - 0.5) * 2.0;
  float fade = smoothstep(0.85, 1.0, max(edge.x, edge.y));
  if (fade >= 1.0 || p.z >= 1.0) return 1.0;
  // Two bilinear comparisons a texel apart: a soft edge of about three texels.
  float t = uShadowParams.x * 0.5;
  float s = texture(uShadow, vec3(p.xy + vec2(-t, t), p.z)) + texture(uShadow, vec3(p.xy + vec2(t, -t), p.z));
  return mix(s * 0.5, 1.0, fade);
}

void main() {
  vec4 tex = texture(uTex, vUv);
  vec3 base = tex.rgb * vColour.rgb;
  vec3 n = normalize(vNormal);
  vec3 v = normalize(vToCamera);
  float diffuse = max(dot(n, -uLightDir), 0.0);
  if (diffuse > 0.0) diffuse *= Sunlit();
  // Sky light from above, a darker bounce from below, both held back in creases.
  vec3 ambient = mix(uAmbient * 0.55, uSkyAmbient, n.y * 0.5 + 0.5) * vAo;
  vec3 colour = base * (ambient + uLightColour * diffuse);
  // A rim of sky light on edges turned away from the viewer shows the form.
  // Not on faces turned up to the sky, which the eye meets at a slant (the ground).
  float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * uShadowParams.z * (1.0 - max(n.y, 0.0));
  colour += uSkyAmbient * rim * (0.35 + 0.65 * vAo);
  colour = mix(base * 1.15, colour, tex.a);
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
uniform sampler2D uCloudTex;  // tiling noise: two lookups are far cheaper than noise worked out here
out vec4 fragColour;
void main() {
  vec3 colour = vColour;
  float toSun = dot(normalize(vDir), uSunDir);
  if (toSun > 0.97) {
    colour += uSunColour * pow(toSun, 90.0) * 0.5;
    colour = mix(colour, uSunColour * 1.4, smoothstep(0.9985, 0.9992, toSun));
  }
  if (vCloud.z > 0.001) {
    float n = texture(uCloudTex, vCloud.xy).r * 0.65 + texture(uCloudTex, vCloud.xy * 2.7 + 0.3).r * 0.35;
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
