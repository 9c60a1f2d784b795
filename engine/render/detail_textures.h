// The renderer's detail textures, painted in code at start-up (there are no image files): four
// repeating grey patterns in the channels of one 512 x 512 texture, each a multiplier of 1 at
// mid-grey (128) for the colour of the surface that uses it.
//   r: floor planks, 3.6 metres a repeat: twenty rows of boards, each its own tone, with grain,
//      dark seams and staggered ends
//   g: wood grain, one metre a repeat along a part's uv, grain lines running along v
//   b: plaster, four metres a repeat: faint blotches
//   a: woven fabric, a quarter metre a repeat
// Sampled once a pixel, they cost far less than working the same noise out in the shader.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

inline constexpr int kDetailTextureSize = 512;
inline constexpr float kPlanksRepeat = 3.6f;   // metres
inline constexpr float kPlasterRepeat = 4.0f;  // metres
inline constexpr float kFabricRepeat = 0.25f;  // metres

// RGBA rows of the four patterns, kDetailTextureSize a side. The same every run.
std::vector<uint8_t> PaintDetailTexture();

}  // namespace engine
