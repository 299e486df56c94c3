// The floor for memory figures: an SDL window with a GL context drawing one triangle, the
// same libraries and context the game opens, nothing of the game. Runs `--frames N` frames.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/sdl/SdlWindow.h"
#include "engine/render/internal/Gl.h"
#include "engine/render/internal/Shaders.h"

int main(int argc, char** argv) {
  int frames = 300;
  for (int i = 1; i + 1 < argc; i += 2)
    if (!std::strcmp(argv[i], "--frames")) frames = std::atoi(argv[i + 1]);
  eng::WindowOptions wo;
  wo.allowOffscreen = true;
  std::string error;
  auto window = eng::SdlWindow::Create(wo, &error);
  const char* missing = nullptr;
  if (!window || !eng::gl::Load(&eng::SdlWindow::GetProcAddress, &missing)) {
    std::fprintf(stderr, "bench_bare_triangle: %s\n",
                 window ? (missing ? missing : "?") : error.c_str());
    return 1;
  }
  const std::string pre = eng::shaders::Preamble(window->gles());
  const std::string vs =
      pre +
      "const vec2 p[3] = vec2[3](vec2(-0.5, -0.5), vec2(0.5, -0.5), vec2(0.0, 0.5));\n"
      "void main() { gl_Position = vec4(p[gl_VertexID], 0.0, 1.0); }\n";
  const std::string fs = pre + "out vec4 c; void main() { c = vec4(1.0, 0.5, 0.2, 1.0); }\n";
  const GLuint prog = eng::gl::CreateProgram();
  for (const auto& [type, src] :
       {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
    const GLuint s = eng::gl::CreateShader(type);
    const char* text = src.c_str();
    eng::gl::ShaderSource(s, 1, &text, nullptr);
    eng::gl::CompileShader(s);
    eng::gl::AttachShader(prog, s);
  }
  eng::gl::LinkProgram(prog);
  GLuint vao = 0;
  eng::gl::GenVertexArrays(1, &vao);
  for (int i = 0; i < frames; ++i) {
    int w = 0, h = 0;
    window->DrawableSize(w, h);
    eng::gl::Viewport(0, 0, w, h);
    eng::gl::ClearColor(0.2f, 0.3f, 0.5f, 1);
    eng::gl::Clear(GL_COLOR_BUFFER_BIT);
    eng::gl::UseProgram(prog);
    eng::gl::BindVertexArray(vao);
    eng::gl::DrawArrays(GL_TRIANGLES, 0, 3);
    window->Swap();
  }
  return 0;
}
