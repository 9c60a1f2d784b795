// The UI renderer's GLSL: one program for sprites, text and rounded panels. One source for GLSL
// 3.30 core and GLSL ES 3.00: the texts start without a version line (gl_api.h gives it).
#pragma once

namespace engine::ui_shaders {

inline constexpr const char* kVertex = R"(layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
out vec4 vParams;
void main() {
  vUV = aUV;
  vColor = aColor;
  vParams = aParams;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Modes: 0 sprite, 1 SDF text (p0: outline), 2 rounded rect (p0, p1: half size, p2: radius),
// 3 the same with a soft edge (drop shadows), 4 text from a strike (coverage, then the outline's,
// p0: outline). Rect modes carry the offset from the centre in uv.
inline constexpr const char* kFragment = R"(in vec2 vUV;
in vec4 vColor;
in vec4 vParams;
uniform sampler2D uSprite;
uniform sampler2D uAtlas;
uniform sampler2D uStrikes;
out vec4 fragColor;
void main() {
  int mode = int(vParams.w + 0.5);
  if (mode == 0) {
    fragColor = texture(uSprite, vUV) * vColor;
  } else if (mode == 1) {
    float d = texture(uAtlas, vUV).r;
    float w = max(fwidth(d), 0.02);
    float fill = smoothstep(0.5 - w, 0.5 + w, d);
    if (vParams.x > 0.5) {
      float edge = smoothstep(0.5 - 0.22 - w, 0.5 - 0.22 + w, d);
      vec4 outline = vec4(0.04, 0.05, 0.08, 0.8 * vColor.a);
      vec3 rgb = mix(outline.rgb, vColor.rgb, fill);
      float a = max(fill * vColor.a, edge * outline.a);
      fragColor = vec4(rgb, a);
    } else {
      fragColor = vec4(vColor.rgb, vColor.a * fill);
    }
  } else if (mode == 4) {
    vec2 c = texture(uStrikes, vUV).rg;
    if (vParams.x > 0.5) {
      vec4 outline = vec4(0.04, 0.05, 0.08, 0.8 * vColor.a);
      fragColor = vec4(mix(outline.rgb, vColor.rgb, c.r), max(c.r * vColor.a, c.g * outline.a));
    } else {
      fragColor = vec4(vColor.rgb, vColor.a * c.r);
    }
  } else {
    vec2 q = abs(vUV) - vParams.xy + vParams.z;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vParams.z;
    float a = mode == 3 ? 1.0 - smoothstep(-vParams.z * 0.6 - 1.0, vParams.z * 0.6 + 1.0, d)
                        : clamp(0.5 - d, 0.0, 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * a);
  }
}
)";

}  // namespace engine::ui_shaders
