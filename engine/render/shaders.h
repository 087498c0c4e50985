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
out vec3 vWorld;
void main() {
    vNormal = mat3(uModel) * aNormal;
    vWorld = (uModel * vec4(aPos, 1.0)).xyz;
    gl_Position = uMvp * vec4(aPos, 1.0);
})";

inline constexpr const char* kMeshFs = R"(
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uLightDir;   // direction the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;        // camera position, world space
uniform float uRim;       // strength of the light rim along the silhouette (0: none)
out vec4 oColor;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDir), 0.0);
    vec3 lit = uColor.rgb * (uAmbient + diffuse * uLightColor);
    // Brightest where the surface turns away from the eye, inside the dark outline: the shape
    // stands off dark ground as the outline makes it stand off light ground.
    float edge = 1.0 - abs(dot(n, normalize(uEye - vWorld)));
    lit += uRim * pow(edge, 3.0) * vec3(0.55, 0.55, 0.5);
    oColor = vec4(lit, uColor.a);
})";

// The dark outline round a model: its back faces pushed out along their normals by a fixed
// number of pixels and drawn in one colour before the model, which then covers all of them but
// the rim. Faces turned towards the eye are dropped, so that nothing is drawn over the model.
inline constexpr const char* kOutlineVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;  // inverse transpose of uModel's upper 3x3
uniform vec3 uEye;        // camera position, world space
uniform vec2 uScreen;     // pixels
uniform float uWidth;     // pixels
out float vFacing;
void main() {
    vec3 world = (uModel * vec4(aPos, 1.0)).xyz;
    vec3 n = normalize(uNormalMat * aNormal);
    vFacing = dot(n, normalize(uEye - world));
    vec4 clip = uViewProj * vec4(world, 1.0);
    vec4 ahead = uViewProj * vec4(world + n * 0.05, 1.0);
    vec2 dir = (ahead.xy / ahead.w - clip.xy / clip.w) * uScreen;
    if (dot(dir, dir) > 1e-8) clip.xy += normalize(dir) * (2.0 * uWidth / uScreen) * clip.w;
    gl_Position = clip;
})";

inline constexpr const char* kOutlineFs = R"(
in float vFacing;
uniform vec4 uColor;
out vec4 oColor;
void main() {
    if (vFacing > 0.0) discard;
    oColor = uColor;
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
inline constexpr std::array<Source, 6> kAll{{{"mesh.vert", false, kMeshVs},
                                             {"mesh.frag", true, kMeshFs},
                                             {"outline.vert", false, kOutlineVs},
                                             {"outline.frag", true, kOutlineFs},
                                             {"ui.vert", false, kUiVs},
                                             {"ui.frag", true, kUiFs}}};

}  // namespace engine::shaders
