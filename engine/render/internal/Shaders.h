/*
 * Holds the GLSL sources as string constants, in vertex and fragment pairs for lit meshes, sky,
 * particles, lines and interface. A body has no version line of its own, so the text from Preamble
 * has to go in front of it before compiling. Within a pair, the outputs of the vertex stage must
 * match the inputs of the fragment stage by name and type, and the layout locations must match the
 * vertex attributes the renderer sets up.
 */
#pragma once
// Shader bodies shared by GL 3.3 core and GL ES 3.0: only the preamble differs.
// Keep to the common subset: layout locations on vertex inputs, no integer tricks,
// explicit precision in the ES preamble.

#include <string>

namespace eng::shaders {

// GLSL wants the version directive ahead of any other code, so this text goes first. ES fragment
// shaders have no default precision for floats, hence the extra lines there.
inline std::string Preamble(bool gles) {
  return gles ? "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n"
              : "#version 330 core\n";
}

// The model matrix arrives as four column attributes. Normals need the inverse scale: with an x
// scale of 2, the normal's x is divided by 4 and then multiplied by 2, giving the required half.
// The lower bound avoids dividing by zero on a flattened axis. With uFog at (50, 150), a depth of
// 100 gives a fog of 0.5.
inline const char* kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColour;
uniform mat4 uViewProj;
uniform vec3 uCamera;
uniform vec3 uCameraForward;
uniform vec2 uFog;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColour;
out float vFog;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPos, 1.0);
  // Exact for rotation times scale: divide by the squared axis scales.
  vec3 s2 = vec3(dot(aModel0.xyz, aModel0.xyz), dot(aModel1.xyz, aModel1.xyz),
                 dot(aModel2.xyz, aModel2.xyz));
  vNormal = mat3(model) * (aNormal / max(s2, vec3(1e-8)));
  vUv = aUv;
  vColour = aColour;
  // Fog by view depth: linear in the position, so it interpolates exactly across even
  // the largest triangle and the fragment shader only clamps it.
  vFog = (dot(world.xyz - uCamera, uCameraForward) - uFog.x) / (uFog.y - uFog.x);
  gl_Position = uViewProj * world;
}
)";

// The normal is normalised here because scaling and interpolation change its length. uLightDir is
// the way the light travels, so it is negated; faces turned away keep the ambient part only. Fog
// changes the colour but not the alpha.
inline const char* kLitFs = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColour;
in float vFog;
uniform sampler2D uTex;
uniform vec3 uLightDir;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
uniform vec3 uFogColour;
out vec4 fragColour;
void main() {
  vec4 base = texture(uTex, vUv) * vColour;
  float diffuse = max(dot(normalize(vNormal), -uLightDir), 0.0);
  vec3 colour = base.rgb * (uAmbient + uLightColour * diffuse);
  fragColour = vec4(mix(colour, uFogColour, clamp(vFog, 0.0, 1.0)), base.a);
}
)";

// The sky's colour is worked out per vertex of a screen grid and interpolated: no
// per-pixel work beyond writing the colour, which a software rasteriser feels.
inline const char* kSkyVs = R"(
layout(location = 0) in vec2 aNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCamera;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
out vec3 vColour;
void main() {
  vec4 far = uInvViewProj * vec4(aNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCamera);
  float t = dir.y;
  vColour = t >= 0.0 ? mix(uHorizon, uTop, pow(t, 0.6)) : mix(uHorizon, uBottom, pow(-t, 0.6));
  gl_Position = vec4(aNdc, 1.0, 1.0);
}
)";

// The noise depends on the pixel position alone, so it stays still from frame to frame.
inline const char* kSkyFs = R"(
in vec3 vColour;
out vec4 fragColour;
void main() {
  // Half a step of noise per pixel keeps the long, slow gradient free of 8-bit bands.
  float n = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
  fragColour = vec4(vColour + (n - 0.5) / 255.0, 1.0);
}
)";

// Builds a quad spanned by uRight and uUp around the particle's centre. With corners at plus and
// minus 0.5, aPosSize.w is the full side length and vCorner runs from -1 to 1.
inline const char* kParticleVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aPosSize;
layout(location = 2) in vec4 aColour;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColour;
void main() {
  vec3 world = aPosSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * aPosSize.w;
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
