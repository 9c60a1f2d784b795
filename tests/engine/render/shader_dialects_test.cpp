// Every program the renderer builds compiles in both of its dialects: GLSL 3.30 core (the desktop
// window) and GLSL ES 3.00 (WebGL2 in the browser), each text behind its dialect's first lines. ES
// is the stricter (no int to float, precisions asked for), and a program that fails there only
// shows in a browser, as a surface drawn with the plain program. Checked with glslangValidator,
// the reference compiler (Debian's glslang-tools, which scripts/bootstrap installs).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/graphics/mesh_builder.h"
#include "engine/render/gl_api.h"
#include "engine/render/scene_shaders.h"
#include "engine/render/ui_shaders.h"

namespace engine {
namespace {

struct Shader {
  std::string name;  // with the stage as its extension: .vert or .frag
  std::string source;
};

// What SceneRenderer and UIRenderer build, as they build it.
std::vector<Shader> EveryShader() {
  using namespace scene_shaders;
  std::vector<Shader> all = {{"lit.vert", kLitVertex},         {"flat.frag", kFlatFragment},
                             {"depth.vert", kDepthVertex},     {"depth.frag", kDepthFragment},
                             {"ui.vert", ui_shaders::kVertex}, {"ui.frag", ui_shaders::kFragment}};
  for (int surface = 0; surface < kSurfaceKinds; ++surface) {
    for (int variant = 0; variant < 4; ++variant)
      all.push_back({"lit_" + std::to_string(surface) + "_" + std::to_string(variant) + ".frag",
                     LitFragment(surface, variant)});
    if (const char* pattern = BakedPattern(surface)) {
      all.push_back({std::string("baked_") + pattern + ".vert", Baked(kBakedVertex, pattern)});
      all.push_back({std::string("baked_") + pattern + ".frag", Baked(kBakedFragment, pattern)});
    }
  }
  return all;
}

std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return out;
  }
  char chunk[4096];
  size_t n = 0;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
  status = pclose(pipe);
  return out;
}

TEST(ShaderDialects, EveryProgramCompilesAsGlsl330CoreAndAsGlslEs300) {
  int status = 0;
  RunCommand("command -v glslangValidator >/dev/null 2>&1", status);
  if (status != 0)
    GTEST_SKIP() << "no glslangValidator (Debian's glslang-tools): the dialects are not checked";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("sortsmash-shaders-" + std::to_string(getpid()));
  const struct {
    const char* dialect;
    const char* prologue;
  } dialects[] = {{"desktop", gl::kDesktopShaderPrologue}, {"es", gl::kEsShaderPrologue}};
  const std::vector<Shader> shaders = EveryShader();
  ASSERT_GT(shaders.size(), 60u);
  for (const auto& d : dialects) {
    std::filesystem::create_directories(dir / d.dialect);
    std::string command = "cd '" + (dir / d.dialect).string() + "' && glslangValidator";
    for (const Shader& s : shaders) {
      std::ofstream(dir / d.dialect / s.name) << d.prologue << s.source;
      command += " " + s.name;
    }
    const std::string out = RunCommand(command + " 2>&1", status);
    EXPECT_EQ(status, 0) << d.dialect << ": " << out;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
