// The scene renderer's GLSL. The lit pass is one program per surface kind (engine::Surface), each
// straight-line code for its own detail, since the software renderer pays for every branch it
// is given: the light and its shadow map, a sky-and-ground ambient, and the kind's grain, streaks
// or print. Noise comes from a small random texture made at start-up. Also the flat program for
// contact shades and trails, and the depth-only program that fills the shadow map. One source for
// GLSL 3.30 core and GLSL ES 3.00: each text starts without a version line, which GlProgram puts
// before it with the dialect's precisions (gl_api.h).
#pragma once

#include <string>

namespace engine::scene_shaders {

inline constexpr const char* kLitVertex = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform mat4 uShadowMatrix;  // world to the shadow map's texture space (0 to 1)
out vec3 vNormal;
out vec4 vColor;
out vec2 vUV;
out vec3 vWorld;
out vec3 vLocal;
out vec4 vShadow;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vLocal = aPos;
  vNormal = uNormalMatrix * aNormal;
  vColor = aColor;
  vUV = aUV;
  vShadow = uShadowMatrix * world;
  gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kLitHead = R"(in vec3 vNormal;
in vec4 vColor;
in vec2 vUV;
in vec3 vWorld;
in vec3 vLocal;
in vec4 vShadow;
uniform vec4 uTint;
uniform int uPattern;     // 1: the belt's slats
uniform vec2 uUVOffset;
uniform vec2 uUVScale;
uniform vec3 uLightDir;   // towards the light
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uCameraPos;
uniform vec2 uBaseY;      // the mesh's lowest y and 1 / the height of the shade at its foot
uniform sampler2DShadow uShadowMap;
uniform sampler2D uNoise; // 256 x 256 random values, repeating
uniform sampler2D uDetail; // the painted detail patterns (detail_textures.h)
out vec4 fragColor;

// Value noise, one lattice cell a unit, and a random value per cell.
float Noise(vec2 p) { return texture(uNoise, p * (1.0 / 256.0)).r; }
float Hash(vec2 p) { return texture(uNoise, (floor(p) + 0.5) * (1.0 / 256.0)).r; }

// What a glossy surface mirrors: a pale sky above the horizon with the window's glare, the floor below.
vec3 Environment(vec3 r) {
  vec3 env = mix(uGround * 0.8, uSky * 1.25, smoothstep(-0.15, 0.3, r.y));
  return env + uLightColor * pow(max(dot(r, uLightDir), 0.0), 16.0);
}

void main() {
  vec3 base = vColor.rgb * uTint.rgb;
  float alpha = uTint.a;
  vec3 n = normalize(vNormal);
  vec3 v = normalize(uCameraPos - vWorld);
  float shine = vColor.a;  // 0 matte .. 1 glossy
  float specular = shine * 0.5;
  float metal = 0.0;       // how much of the colour is what it mirrors
  float occlusion = 1.0;
)";

// The end of every lit program: light, shadow, ambient, highlight, mirror.
inline constexpr const char* kLitTail = R"(
#ifndef SPEC_SQUARINGS
#define SPEC_SQUARINGS 5
#endif
  float facing = dot(n, uLightDir);
  float diffuse = max(facing, 0.0);
#ifdef SHADOWED
  // The shadow map's coordinates come ready from the vertex shader (an orthographic light);
  // outside the map its border reads as lit.
  diffuse *= texture(uShadowMap, vec3(vShadow.xy, min(vShadow.z, 1.0)));
#endif
#ifdef FOOT
  // The foot of a prop sits in the shade of what it stands on.
  occlusion *= 0.6 + 0.4 * clamp((vLocal.y - uBaseY.x) * uBaseY.y, 0.0, 1.0);
#endif
  vec3 ambient = (uGround + (uSky - uGround) * (n.y * 0.5 + 0.5)) * occlusion;
  vec3 colour = base * (ambient + uLightColor * diffuse);
#ifdef MIRRORS
  colour = mix(colour, Environment(reflect(-v, n)) * mix(vec3(1.0), base, 0.6), metal);
#endif
#ifndef NO_SPEC
  // A highlight: the half-way cosine raised to a power by squaring (2^SPEC_SQUARINGS).
  float s = max(dot(n, normalize(uLightDir + v)), 0.0);
  for (int i = 0; i < SPEC_SQUARINGS; ++i) s *= s;
  colour += uLightColor * (s * specular * min(diffuse * 3.0, 1.0));
#endif
  fragColor = vec4(colour, alpha);
}
)";

// Each surface kind's detail, between the head and the tail; MIRRORS where it reflects.
inline std::string SurfaceDetail(int surface) {
  switch (surface) {
    case 1:  // wood: the grain of the detail texture along the part's uv (metres); oiled, not glossy
      return R"(#define NO_SPEC
  base *= texture(uDetail, vUV).g * 1.99;
)";
    case 2:  // brushed metal: fine streaks round the part, mirror-like
      return R"(#define MIRRORS
  base *= mix(0.9, 1.06, Noise(vec2(vUV.x * 30.0, vUV.y * 160.0)));
#define SPEC_SQUARINGS 6
  specular = 0.9;
  metal = 0.5;
)";
    case 3:  // rubber: dark and finely pitted; the belt's slats scroll on it
      return R"(
#define NO_SPEC
  base *= mix(0.82, 1.1, Noise(vUV * vec2(300.0, 300.0)));
  if (uPattern == 1) {
    float t = fract((vUV.y * 0.5 * uUVScale.y + uUVOffset.y) * 20.0);
    float slat = smoothstep(0.0, 0.06, t) * (1.0 - smoothstep(0.8, 0.86, t));
    float edge = smoothstep(0.42, 0.45, abs(fract(vUV.x * 2.0 * uUVScale.x + uUVOffset.x) - 0.5));
    base *= mix(0.5, 1.25, slat) * mix(1.0, 0.78, edge);
    occlusion = mix(0.7, 1.0, slat);
  }
)";
    case 4:  // a printed wrap, uv 0..1 round it and up it: a light wave, rims and small print
      return R"(
  float wave = 0.52 + 0.16 * sin(vUV.x * 12.566 + 0.6);
  float band = 1.0 - smoothstep(0.045, 0.065, abs(vUV.y - wave));
  float rim = step(vUV.y, 0.08) + step(0.92, vUV.y);
  // Light print on a dark wrap, dark print on a light one.
  vec3 ink = dot(base, vec3(0.333)) > 0.7 ? vec3(0.14, 0.17, 0.26) : vec3(0.96);
  base = mix(base, ink, max(band, rim * 0.9));
  float side = step(0.58, fract(vUV.x)) * step(fract(vUV.x), 0.86) * step(0.15, vUV.y) * step(vUV.y, 0.34);
  float letters = step(0.45, Hash(vec2(vUV.x * 140.0, vUV.y * 40.0))) * step(0.3, fract(vUV.y * 40.0)) *
                  step(fract(vUV.x * 140.0), 0.72);
  base = mix(base, ink, side * letters * 0.85);
#define SPEC_SQUARINGS 5
  specular = 0.35;
)";
    case 5:  // glass: see-through, brighter and mirror-like at grazing angles
      return R"(#define MIRRORS
  float fresnel = pow(1.0 - abs(dot(n, v)), 3.0);
  alpha = mix(0.42, 0.95, fresnel) * uTint.a;
  metal = 0.15 + fresnel * 0.55;
#define SPEC_SQUARINGS 7
  specular = 1.1;
)";
    case 6:  // clear plastic: more see-through, a softer gloss
      return R"(#define MIRRORS
  float fresnel = pow(1.0 - abs(dot(n, v)), 3.0);
  alpha = mix(0.22, 0.85, fresnel) * uTint.a;
  metal = 0.1 + fresnel * 0.45;
#define SPEC_SQUARINGS 6
  specular = 0.7;
)";
    case 7:  // plastic: a soft sheen
      return R"(
#define SPEC_SQUARINGS 5
  specular = 0.35;
)";
    case 8:  // fruit skin: fine speckles, waxy
      return R"(
  float speck = step(0.88, Hash(vLocal.xz * 420.0 + vLocal.y * 300.0));
  base *= mix(mix(0.88, 1.05, Noise(vLocal.xy * 60.0 + vLocal.z * 40.0)), 1.3, speck);
#define SPEC_SQUARINGS 6
  specular = 0.45;
)";
    case 9:  // fur: streaks along the body, matte
      return R"(#define NO_SPEC
  base *= mix(0.72, 1.14, Noise(vec2(vLocal.x * 500.0 + vLocal.y * 300.0, vLocal.z * 60.0)));
#define SPEC_SQUARINGS 3
  specular = 0.04;
)";
    case 14:  // glazed ceramic
      return R"(#define MIRRORS
#define SPEC_SQUARINGS 7
  specular = 0.8;
  metal = 0.12;
)";
    case 15:  // cardboard: faint flutes
      return R"(#define NO_SPEC
  base *= 0.93 + 0.07 * sin(vUV.y * 500.0) + 0.06 * (Noise(vUV * 80.0) - 0.5);
#define SPEC_SQUARINGS 3
  specular = 0.04;
)";
    default:  // 0 paint, 12 glow (never lit: drawn flat)
      return "";
  }
}

// Variants of a lit program: what it receives.
inline constexpr int kShadowed = 1;  // the light's shadow map
inline constexpr int kFoot = 2;      // the shade at a prop's foot

// The lit program of a surface kind, with the variant's defines first.
inline std::string LitFragment(int surface, int variant) {
  std::string defines;
  if (variant & kShadowed) defines += "#define SHADOWED\n";
  if (variant & kFoot) defines += "#define FOOT\n";
  return defines + kLitHead + SurfaceDetail(surface) + kLitTail;
}

// The room's big flat surfaces (floor planks, plaster walls, the rug): lit once a vertex, which
// is exact on a plane, and patterned from the detail texture, one lookup a pixel. PLANKS,
// PLASTER or FABRIC chooses the pattern.
inline constexpr const char* kBakedVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
out vec3 vLight;
out vec3 vColor;
out vec2 vDetail;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vec3 n = normalize(uNormalMatrix * aNormal);
  float occlusion = 1.0;
#if defined(PLANKS)
  vDetail = world.xz * (1.0 / 3.6);
#elif defined(PLASTER)
  vDetail = vec2(world.x + world.z, world.y) * (1.0 / 4.0);
  occlusion = mix(0.74, 1.0, clamp(aPos.y / 1.6, 0.0, 1.0));  // darker towards the floor
#else
  vDetail = aUV * (1.0 / 0.25);
#endif
  // The light, and a weak bounce of it off the room from the other side.
  vec3 bounce = normalize(vec3(-uLightDir.x, 0.3, -uLightDir.z));
  vLight = (uGround + (uSky - uGround) * (n.y * 0.5 + 0.5)) * occlusion + uLightColor * max(dot(n, uLightDir), 0.0) +
           uLightColor * 0.22 * max(dot(n, bounce), 0.0);
  vColor = aColor.rgb;
  gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kBakedFragment = R"(
in vec3 vLight;
in vec3 vColor;
in vec2 vDetail;
uniform vec4 uTint;
uniform sampler2D uDetail;
out vec4 fragColor;
void main() {
#if defined(PLANKS)
  float detail = texture(uDetail, vDetail).r;
#elif defined(PLASTER)
  float detail = texture(uDetail, vDetail).b;
#else
  float detail = texture(uDetail, vDetail).a;
#endif
  fragColor = vec4(vColor * uTint.rgb * vLight * (detail * 1.99), uTint.a);
}
)";

// Whether a surface is drawn by the baked program, and its define.
inline const char* BakedPattern(int surface) {
  return surface == 11 ? "PLANKS" : surface == 10 ? "PLASTER" : surface == 13 ? "FABRIC" : nullptr;
}
inline std::string Baked(const char* source, const char* pattern) {
  return std::string("#define ") + pattern + "\n" + source;
}

// Contact shades (a soft disc), trails (vertex alpha) and everything unlit or glowing.
inline constexpr const char* kFlatFragment = R"(in vec3 vNormal;
in vec4 vColor;
in vec2 vUV;
in vec3 vWorld;
in vec3 vLocal;
in vec4 vShadow;
uniform vec4 uTint;
uniform int uPattern;  // 3 soft disc, 4 vertex alpha, else the colour as it is
out vec4 fragColor;
void main() {
  if (uPattern == 3) {
    fragColor = vec4(0.0, 0.0, 0.0, uTint.a * (1.0 - smoothstep(0.3, 1.0, vUV.x)));
  } else if (uPattern == 4) {
    fragColor = vec4(vColor.rgb * uTint.rgb, uTint.a * vColor.a);
  } else {
    fragColor = vec4(vColor.rgb * uTint.rgb, uTint.a);
  }
}
)";

inline constexpr const char* kDepthVertex = R"(layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (uModel * vec4(aPos, 1.0)); }
)";

inline constexpr const char* kDepthFragment = R"(void main() {}
)";

}  // namespace engine::scene_shaders
