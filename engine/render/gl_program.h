// A linked GLSL program with its uniform locations looked up by name and cached.
#pragma once

#include <string>
#include <unordered_map>

namespace engine {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles and links; on failure logs the driver's message and returns false. The sources start
  // without a version line: the dialect's own (gl_api.h) goes before them.
  bool Build(const char* name, const char* vertexSource, const char* fragmentSource);
  void Use() const;
  int Uniform(const char* name);
  unsigned id() const { return id_; }

 private:
  unsigned id_ = 0;
  std::unordered_map<std::string, int> uniforms_;
};

}  // namespace engine
