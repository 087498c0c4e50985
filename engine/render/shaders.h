#pragma once
// The renderer's shaders. Each body is written once and compiled behind one of two headers:
// GLSL 3.30 core on desktop, GLSL ES 3.00 on phones (tests check that both compile).
#include <array>

namespace engine::shaders {

inline constexpr const char* kDesktopHeader = "#version 330 core\n";
inline constexpr const char* kEsHeader = "#version 300 es\nprecision mediump float;\n";

inline constexpr const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat4 uModel;
out vec3 vNormal;
void main() {
    vNormal = mat3(uModel) * aNormal;
    gl_Position = uMvp * vec4(aPos, 1.0);
})";

inline constexpr const char* kMeshFs = R"(
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uLightDir;   // direction the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 oColor;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDir), 0.0);
    oColor = vec4(uColor.rgb * (uAmbient + diffuse * uLightColor), uColor.a);
})";

inline constexpr const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;   // screen pixels, origin bottom-left
layout(location = 1) in vec2 aUv;
uniform vec2 uScreen;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
})";

inline constexpr const char* kUiFs = R"(
in vec2 vUv;
uniform sampler2D uTex;
uniform vec4 uTint;
out vec4 oColor;
void main() { oColor = texture(uTex, vUv) * uTint; })";

struct Source {
    const char* name;
    bool fragment;
    const char* body;
};
inline constexpr std::array<Source, 4> kAll{{{"mesh.vert", false, kMeshVs},
                                             {"mesh.frag", true, kMeshFs},
                                             {"ui.vert", false, kUiVs},
                                             {"ui.frag", true, kUiFs}}};

}  // namespace engine::shaders
