/*
 * Compiles a vertex and a fragment shader, links them into one program and hands out uniform
 * locations from a cache. Build comes first, with a GL context current; Use and Uniform work on
 * the program it made. Messages from the driver are logged under the name given to Build.
 */
#include "engine/render/gl_program.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/render/gl_api.h"

namespace engine {

namespace {

// Returns 0 after logging when the source does not compile, and Build then stops before it creates
// a program.
GLuint Compile(const char* name, GLenum type, const char* source) {
  GLuint s = glCreateShader(type);
  // The dialect's version line (and ES's precisions) first, then the shader's own text.
  const char* parts[2] = {gl::kShaderPrologue, source};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed byte, so the message is a valid empty string when the driver has no log.
    std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1));
    glGetShaderInfoLog(s, length, nullptr, text.data());
    Log::Error(std::string("Shader ") + name + " does not compile: " + text.data());
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource) {
  GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
  GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
  if (!vs || !fs) return false;
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // Attached shaders are only marked for deletion here and go away with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char text[1024] = {};
    glGetProgramInfoLog(id_, sizeof text, nullptr, text);
    Log::Error(std::string("Shader ") + name + " does not link: " + text);
    return false;
  }
  return true;
}

void GlProgram::Use() const {
  glUseProgram(id_);
}

int GlProgram::Uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  int location = glGetUniformLocation(id_, name);
  // A name the program lacks is cached as -1, which glUniform calls ignore.
  uniforms_.emplace(name, location);
  return location;
}

}  // namespace engine
