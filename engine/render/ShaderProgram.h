#pragma once
// A linked GLSL program (needs a current GL context). Compile errors are kept, not thrown.
#include "engine/math/Math.h"

#include <string>

namespace hc {

class ShaderProgram {
  public:
    ShaderProgram() = default;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    ~ShaderProgram();

    // Compiles and links; false with Error() holding the driver's log (named by `name`).
    bool Build(const std::string& name, const char* vertexSource, const char* fragmentSource);
    void Use() const;
    bool Valid() const { return id_ != 0; }
    const std::string& Error() const { return error_; }
    unsigned Id() const { return id_; }

    // Uniform setters on the program in use; unknown names are ignored.
    void Set(const char* name, int v) const;
    void Set(const char* name, float v) const;
    void Set(const char* name, const Vec2& v) const;
    void Set(const char* name, const Vec3& v) const;
    void Set(const char* name, const Vec4& v) const;
    void Set(const char* name, const Mat4& v) const;

  private:
    int Location(const char* name) const;
    unsigned id_ = 0;
    std::string error_;
};

// Colour as a vec3 / vec4 for shaders.
inline Vec3 Rgb(const Color& c) {
    return {c.r, c.g, c.b};
}
inline Vec4 Rgba(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

}  // namespace hc
