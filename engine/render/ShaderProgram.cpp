/*
 * Compiles and links a vertex and fragment pair into one owned GL program and sets its uniforms by
 * name. Build must succeed first, and Use must come before Set, because glUniform calls act on the
 * program currently in use.
 */
#include "engine/render/ShaderProgram.h"

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Gl.h"

namespace hc {

namespace {
// Returns 0 on failure, with the shader deleted and the driver's message in `log`, cut to 2047
// characters.
GLuint Compile(GLenum type, const char* source, std::string& log) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = {};
        glGetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
        log = buffer;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}  // namespace

ShaderProgram::~ShaderProgram() {
    if (id_) glDeleteProgram(id_);
}

bool ShaderProgram::Build(const std::string& name, const char* vertexSource,
                          const char* fragmentSource) {
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, log);
    if (!vs) {
        error_ = name + " vertex shader: " + log;
        return false;
    }
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!fs) {
        glDeleteShader(vs);
        error_ = name + " fragment shader: " + log;
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion, so they go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = {};
        glGetProgramInfoLog(program, sizeof buffer, nullptr, buffer);
        error_ = name + " link: " + buffer;
        glDeleteProgram(program);
        return false;
    }
    // The old program is replaced only after a successful link, so a failed rebuild leaves it
    // usable.
    if (id_) glDeleteProgram(id_);
    id_ = program;
    return true;
}

void ShaderProgram::Use() const {
    glUseProgram(id_);
}
// Gives -1 for a name the linked program does not use; glUniform calls ignore that location
// silently.
int ShaderProgram::Location(const char* name) const {
    return glGetUniformLocation(id_, name);
}
void ShaderProgram::Set(const char* name, int v) const {
    glUniform1i(Location(name), v);
}
void ShaderProgram::Set(const char* name, float v) const {
    glUniform1f(Location(name), v);
}
void ShaderProgram::Set(const char* name, const Vec2& v) const {
    glUniform2fv(Location(name), 1, glm::value_ptr(v));
}
void ShaderProgram::Set(const char* name, const Vec3& v) const {
    glUniform3fv(Location(name), 1, glm::value_ptr(v));
}
void ShaderProgram::Set(const char* name, const Vec4& v) const {
    glUniform4fv(Location(name), 1, glm::value_ptr(v));
}
void ShaderProgram::Set(const char* name, const Mat4& v) const {
    // GL_FALSE because glm already stores matrices by column, as GL expects.
    glUniformMatrix4fv(Location(name), 1, GL_FALSE, glm::value_ptr(v));
}

}  // namespace hc
