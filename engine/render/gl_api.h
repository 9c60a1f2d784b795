// The OpenGL the renderer draws with, one source for both of its homes: OpenGL 3.3 core on the
// desktop (through libepoxy) and OpenGL ES 3.0 in the browser (WebGL2, emscripten's GLES3). The
// few calls ES lacks go through the helpers here, each with its ES form beside the desktop's.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#define SORTSMASH_GLES 1
#else
#include <epoxy/gl.h>
#endif

namespace engine::gl {

// The first lines of every shader, by dialect. ES asks every shader for its precisions; the
// shadow sampler has no default one.
inline constexpr const char* kDesktopShaderPrologue = "#version 330 core\n";
inline constexpr const char* kEsShaderPrologue =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp sampler2DShadow;\n";
#ifdef SORTSMASH_GLES
inline constexpr bool kEs = true;
inline constexpr const char* kShaderPrologue = kEsShaderPrologue;
#else
inline constexpr bool kEs = false;
inline constexpr const char* kShaderPrologue = kDesktopShaderPrologue;
#endif

// The bound framebuffer has no colour buffer to draw into (a depth-only shadow map).
inline void DrawIntoNoColourBuffer() {
#ifdef SORTSMASH_GLES
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
#else
  glDrawBuffer(GL_NONE);
#endif
}

// Lookups beyond the edge of the bound depth texture read the farthest depth. The desktop gives the
// texture a border of it; ES has no borders, so it clamps to the edge and the depth pass keeps the
// outermost texels at the farthest depth (ShadowEdgeScissor).
inline void ClampDepthToFarthest() {
#ifdef SORTSMASH_GLES
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
#else
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  const float farthest[4] = {1, 1, 1, 1};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, farthest);
#endif
}

// Around the drawing of a depth texture of `size` texels a side, after it was cleared: where
// there is no border, the outermost ring of texels is left as cleared (the farthest depth).
inline void BeginShadowEdge(int size) {
  if (!kEs) return;
  glEnable(GL_SCISSOR_TEST);
  glScissor(1, 1, size - 2, size - 2);
}
inline void EndShadowEdge() {
  if (kEs) glDisable(GL_SCISSOR_TEST);
}

// Waits until the GPU has drawn everything asked of it (benchmarks time whole frames). WebGL's
// finish returns at once; reading back a pixel waits for the drawing before it.
inline void WaitForGpu() {
#ifdef SORTSMASH_GLES
  unsigned char pixel[4];
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
#else
  glFinish();
#endif
}

}  // namespace engine::gl
