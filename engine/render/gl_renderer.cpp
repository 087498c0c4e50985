// OpenGL 3.3 core renderer: lit primitive meshes through the main camera, then the UI canvases
// as textured quads (sprites, and text rasterised by SDL_ttf into cached textures).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>

#include "engine/animation/animator.h"
#include "engine/render/draw_list.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/pose.h"
#include "engine/render/renderer.h"
#include "engine/render/shaders.h"
#include "engine/runtime/engine.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

#ifdef MERGEFRONT_GLES
// Compile hands this to GL as the first of two source strings, ahead of each shader body, so one
// set of bodies serves both the ES and the desktop build.
constexpr const char* kShaderHeader = shaders::kEsHeader;
#else
constexpr const char* kShaderHeader = shaders::kDesktopHeader;
#endif
using shaders::kMeshFs;
using shaders::kMeshVs;
using shaders::kOutlineFs;
using shaders::kOutlineVs;
using shaders::kUiFs;
using shaders::kUiVs;

// Uploaded to the vertex buffer as it lies in memory. The attribute pointers in Impl::mesh() read
// p at offset 0 and n at sizeof(Vec3), so a change in field order or type must be matched there.
struct Vertex3 {
    Vec3 p, n;
};

// A vao of 0 marks a shape that is not built yet; count is the number of vertices, not of
// triangles.
struct Mesh {
    GLuint vao = 0, vbo = 0;
    GLsizei count = 0;
};

void AddTri(std::vector<Vertex3>& v, Vec3 a, Vec3 b, Vec3 c, Vec3 na, Vec3 nb, Vec3 nc) {
    v.push_back({a, na});
    v.push_back({b, nb});
    v.push_back({c, nc});
}

// Splits the quad along its a-c diagonal, so the four corners must be given in order around the
// edge. All six vertices get the same normal, which makes the face look flat.
void AddQuad(std::vector<Vertex3>& v, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    AddTri(v, a, b, c, n, n, n);
    AddTri(v, a, c, d, n, n, n);
}

// A surface of revolution around y: profile points (radius, y) from bottom to top, with the
// normal of each profile point given as (radial, y).
void Lathe(std::vector<Vertex3>& v, const std::vector<Vec2>& profile,
           const std::vector<Vec2>& normals, int segments) {
    const float tau = 6.2831853f;
    for (int s = 0; s < segments; ++s) {
        // With 24 segments each slice spans 15 degrees. The last slice ends at tau, back at the
        // first one's start, which closes the surface.
        const float a0 = tau * s / segments, a1 = tau * (s + 1) / segments;
        const Vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
        // Written as i + 1 < size() because size() - 1 would wrap round to a huge number for an
        // empty profile.
        for (size_t i = 0; i + 1 < profile.size(); ++i) {
            auto P = [&](const Vec3& d, size_t k) {
                return d * profile[k].x + Vec3(0, profile[k].y, 0);
            };
            auto N = [&](const Vec3& d, size_t k) {
                return glm::normalize(d * normals[k].x + Vec3(0, normals[k].y, 0));
            };
            // Each band between two profile points becomes two triangles. Where the radius is 0,
            // as at a sphere's pole or a cone's tip, one of them has no area and draws nothing.
            AddTri(v, P(d0, i), P(d1, i), P(d1, i + 1), N(d0, i), N(d1, i), N(d1, i + 1));
            AddTri(v, P(d0, i), P(d1, i + 1), P(d0, i + 1), N(d0, i), N(d1, i + 1), N(d0, i + 1));
        }
    }
}

// Builds a shape as a plain triangle list with no index buffer. Shapes are centred on the origin
// and at most 1 unit along each axis, so the size that modelMatrix() scales by is the drawn size
// in the object's own units.
std::vector<Vertex3> BuildShape(MeshRenderer::Shape shape) {
    using S = MeshRenderer::Shape;
    std::vector<Vertex3> v;
    const float h = 0.5f;
    switch (shape) {
        case S::Box:
            AddQuad(v, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
            AddQuad(v, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
            AddQuad(v, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
            AddQuad(v, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
            AddQuad(v, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
            AddQuad(v, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
            break;
        case S::Plane:
            AddQuad(v, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}, {0, 1, 0});
            break;
        case S::Sphere:
        case S::Capsule: {
            // Sphere: a half-circle profile. Capsule: the same split at the equator with a
            // straight middle, caps a quarter of the height each.
            const bool capsule = shape == S::Capsule;
            // The capsule's caps of 0.25 plus a straight half of 0.25 reach y = 0.5, the same as
            // the sphere's cap of 0.5 with no middle. Both shapes are therefore 1 unit high.
            const float capH = capsule ? 0.25f : 0.5f, mid = capsule ? 0.25f : 0.0f;
            std::vector<Vec2> prof, norm;
            const int rings = 12;
            for (int i = 0; i <= rings; ++i) {
                const float t = -1.5707963f + 3.1415926f * i / rings;
                // t runs from the bottom pole at -90 degrees to the top pole at +90. The caps move
                // down or up by mid, so for the capsule t = -90 degrees gives y = -0.25 - 0.25 =
                // -0.5.
                const float y = std::sin(t) * capH + (t < 0 ? -mid : t > 0 ? mid : 0);
                prof.push_back({std::cos(t) * 0.5f, y});
                norm.push_back({std::cos(t), std::sin(t)});
                // Ring 6 of 12 is the equator. It is pinned to the lower end of the straight part
                // and a second point is added at the upper end, so the capsule has 14 profile
                // points against the sphere's 13. Setting y outright also makes the rounding of t
                // near 0 harmless.
                if (capsule && i == rings / 2) {
                    prof.back().y = -mid;
                    prof.push_back({0.5f, mid});
                    norm.push_back({1, 0});
                }
            }
            Lathe(v, prof, norm, 24);
            break;
        }
        case S::Cylinder:
            // Bottom, side and top are separate lathes, so the rim points are repeated with
            // different normals. Sharing them would blend the normals and round off the hard
            // edges.
            Lathe(v, {{0, -h}, {h, -h}}, {{0, -1}, {0, -1}}, 24);
            Lathe(v, {{h, -h}, {h, h}}, {{1, 0}, {1, 0}}, 24);
            Lathe(v, {{h, h}, {0, h}}, {{0, 1}, {0, 1}}, 24);
            break;
        case S::Cone:
            Lathe(v, {{0, -h}, {h, -h}}, {{0, -1}, {0, -1}}, 24);
            // The side falls 1 unit while the radius grows by 0.5, so its normal is (1, 0.5)
            // scaled to unit length: 1 / 1.118 = 0.894 and 0.5 / 1.118 = 0.447.
            Lathe(v, {{h, -h}, {0, h}}, {{0.894f, 0.447f}, {0.894f, 0.447f}}, 24);
            break;
    }
    return v;
}

// A compile failure is only logged and the shader handle is returned all the same. Program() then
// attaches it, and the failed link is logged as well.
GLuint Compile(GLenum type, const char* body, Log& log) {
    GLuint s = glCreateShader(type);
    const char* parts[] = {kShaderHeader, body};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char msg[1024];
        glGetShaderInfoLog(s, sizeof msg, nullptr, msg);
        log.error(std::string("renderer: shader does not compile: ") + msg);
    }
    return s;
}

GLuint Program(const char* vs, const char* fs, Log& log) {
    GLuint p = glCreateProgram();
    GLuint a = Compile(GL_VERTEX_SHADER, vs, log), b = Compile(GL_FRAGMENT_SHADER, fs, log);
    glAttachShader(p, a);
    glAttachShader(p, b);
    glLinkProgram(p);
    // While attached to the program the shaders are only marked for deletion, so they live as long
    // as the program and need no handle of their own.
    glDeleteShader(a);
    glDeleteShader(b);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char msg[1024];
        glGetProgramInfoLog(p, sizeof msg, nullptr, msg);
        log.error(std::string("renderer: shader program does not link: ") + msg);
    }
    return p;
}

// Makes a texture from tightly packed RGBA bytes and leaves it bound to the active texture unit.
// The caller owns the returned name. The first row of the data lands at texture coordinate v = 0.
GLuint Upload(int w, int h, const void* rgba, bool mipmaps) {
    GLuint t;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // One of the two branches must set the minifying filter: GL's default expects mipmaps, and a
    // texture without them would count as incomplete and not sample properly.
    if (mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return t;
}

}  // namespace

// Holds all GL objects and caches, plus the per-frame lists. draw() runs a whole frame:
// drawScene() fills the mesh lists through collectPoses() and draws from them, then drawUi()
// paints the canvases over the result. The GL names are released in ~GlRenderer, not by this
// struct.
struct GlRenderer::Impl {
    Engine& engine;
    GLuint meshProgram = 0, outlineProgram = 0, uiProgram = 0;
    // Uniform locations, looked up once per program.
    struct {
        // The constructor fills this struct, and the two below, with a brace list in field order.
        // Every field is a GLint, so a swapped pair would still compile and send values to the
        // wrong uniforms.
        GLint lightDir, lightColor, ambient, eye, mvp, model, color, rim;
    } meshU{};
    struct {
        GLint viewProj, eye, screen, width, model, normal, color;
    } outlineU{};
    struct {
        GLint screen, tex, tint;
    } uiU{};
    // By shape, each built when first drawn.
    std::array<Mesh, size_t(MeshRenderer::Shape::Plane) + 1> meshes{};
    // One small buffer of six vertices, which drawQuad() rewrites for each interface quad.
    GLuint quadVao = 0, quadVbo = 0;
    // A single white pixel, used for images without a sprite or without pixels so that they take
    // the same path as textured ones.
    GLuint white = 0;
    // Filled on first use by spriteTexture() and keyed by the sprite's address. Entries stay until
    // the renderer is destroyed; unlike texts they are not evicted.
    std::unordered_map<const Sprite*, GLuint> sprites;
    bool ttfReady = false;
    // Keyed by path and pixel size. A font that failed to open is stored as null, so it is not
    // tried again for every draw.
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    struct TextTexture {
        GLuint tex = 0;
        int w = 0, h = 0;
        uint64_t lastUsed = 0;
    };
    using TextKey = std::tuple<std::string, std::string, int, int, int>;
    // The key is text, font path, pixel size, wrap width (0 for none) and alignment. It must stay
    // a map whose iterators survive other insertions and erasures, because TextSeen keeps
    // iterators into it.
    std::map<TextKey, TextTexture> texts;
    // Each text's last texture, so that a text drawn as it was finds it without building a key.
    struct TextSeen {
        TextKey key;
        std::map<TextKey, TextTexture>::iterator texture;
        // 0 means never drawn, in which case key and texture are not set yet and must not be used.
        // draw() raises the frame number before drawing, so a real frame is at least 1.
        uint64_t lastUsed = 0;
    };
    std::unordered_map<const Text*, TextSeen> textsSeen;
    uint64_t frame = 0;
    std::vector<UiDrawItem> items;
    // drawEachFrame holds back render() only; capture() still draws. With textsShown off, texts
    // are neither drawn nor listed in drawnTexts.
    bool drawEachFrame = true, textsShown = true;
    std::vector<GlRenderer::DrawnText> drawnTexts;
    // The last font path reported as missing, so that a font asked for in several sizes in a row
    // gives one message rather than one per size.
    std::string missingFont;

    // The meshes drawn, in scene order, and the lights that shine, as they joined.
    DrawList drawList;
    // Borrowed pointers: a light has to be taken out through GlRenderer::remove() before it is
    // destroyed.
    std::vector<DirectionalLight*> lights;

    // The posed models, by the draw list's model index: set up for a frame when its first mesh
    // is met. The state's pose kind and hit time are kept while the animator stays in it
    // (the clip identifies the state; controllers' states do not change once loaded).
    struct Posed {
        const Animator* animator = nullptr;
        Mat4 toWorld, fromWorld;
        float height = 0;
        Mat4 pose;  // world-space: objectToWorld * ProceduralPose * worldToObject
        // The frame this entry was set up for. A value other than the current frame tells
        // collectPoses() to reset the transforms, height and pose.
        uint64_t frame = 0;
        const Animator* kindOf = nullptr;
        const AnimationClip* clip = nullptr;
        const std::string* state = nullptr;
        PoseKind kind = PoseKind::Rest;
        float hitTime = 0.5f;
    };
    // One mesh to draw this frame. It holds an index rather than a pointer, which stays right if
    // the posed vector is resized.
    struct MeshDraw {
        MeshRenderer* mesh;
        int posed;  // index into `posed`, or -1
    };
    std::vector<Posed> posed;
    std::vector<int> posedThisFrame;
    std::vector<MeshDraw> meshDraws;

    explicit Impl(Engine& e) : engine(e) {}

    const Mesh& mesh(MeshRenderer::Shape s) {
        Mesh& m = meshes[size_t(s)];
        // Building happens only on first use. This early return binds nothing, so callers bind the
        // vertex array themselves before drawing.
        if (m.vao) return m;
        auto verts = BuildShape(s);
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        // The vertex array must be bound before the attribute calls below, since it is what
        // records them together with the buffer they read from.
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vertex3)), verts.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex3), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex3), (void*)sizeof(Vec3));
        m.count = GLsizei(verts.size());
        return m;
    }

    TTF_Font* font(const std::string& path, int size) {
        // SDL_ttf is started only when the first text needs a font. If it fails the flag stays
        // false, so the destructor does not call TTF_Quit and the next new text tries again.
        if (!ttfReady) {
            if (TTF_Init() != 0) {
                engine.log().error(std::string("renderer: SDL_ttf does not start: ") +
                                   TTF_GetError());
                return nullptr;
            }
            ttfReady = true;
        }
        auto key = std::make_pair(path, size);
        if (auto it = fonts.find(key); it != fonts.end()) return it->second;
        TTF_Font* f = TTF_OpenFont(path.c_str(), size);
        if (!f && missingFont != path) {
            missingFont = path;
            engine.log().error("renderer: font '" + path + "' cannot be opened (" + TTF_GetError() +
                               "); install fonts-dejavu-core or set the Text's font");
        }
        // Stores null as well, which makes the lookup above answer at once for a font that cannot
        // be opened.
        return fonts[key] = f;
    }

    // Corners: lower-left, upper-left, upper-right, lower-right. `lo` and `hi` pick the part of
    // the picture shown, as fractions from its lower-left corner (textures' first row is the
    // top, hence the flip).
    void drawQuad(const std::array<Vec2, 4>& c, GLuint tex, const Color& tint, Vec2 lo = {0, 0},
                  Vec2 hi = {1, 1}) {
        // Example: lo.y = 0.25 skips the bottom quarter of the picture, and in texture rows
        // counted from the top that edge is b = 0.75.
        const float b = 1 - lo.y, t = 1 - hi.y;
        // Two triangles, corners 0-1-2 and 0-2-3, with x, y, u, v per vertex. The layout and the
        // 24 floats must match the buffer and attributes set up in the constructor, as
        // glBufferSubData cannot grow the buffer.
        const float v[] = {c[0].x, c[0].y, lo.x, b, c[1].x, c[1].y, lo.x, t,
                           c[2].x, c[2].y, hi.x, t, c[0].x, c[0].y, lo.x, b,
                           c[2].x, c[2].y, hi.x, t, c[3].x, c[3].y, hi.x, b};
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof v, v);
        glBindTexture(GL_TEXTURE_2D, tex);
        glUniform4f(uiU.tint, tint.r, tint.g, tint.b, tint.a);
        glDrawArrays(GL_TRIANGLES, 0, 6);
    }

    // A bordered sprite as nine quads: corners at one sprite pixel per reference unit, edges
    // stretched along their side, the centre both ways. Borders wider than the rectangle shrink
    // in proportion, so the two sides meet and nothing folds over.
    void drawSliced(const UiDrawItem& item, GLuint tex) {
        const Sprite& s = *item.sprite;
        const Vec2 o = item.corners[0];
        // The rectangle is measured along its own edges rather than the screen axes, so rotated
        // items are sliced correctly too.
        const Vec2 ax = item.corners[3] - o, ay = item.corners[1] - o;
        const float w = glm::length(ax), h = glm::length(ay);
        // Guards the divisions below by the rectangle's and the sprite's sizes.
        if (w <= 0 || h <= 0 || s.width() <= 0 || s.height() <= 0) return;
        const Vec4 b = glm::max(item.border, Vec4(0));
        const float scale = item.pixelScale;
        // Example: left and right borders of 20 at scale 1 on a rectangle 30 wide give kx = 30 /
        // 40 = 0.75. The cuts fall at 0, 15, 15 and 30, so the middle column has no width and is
        // skipped. The 1e-6 avoids dividing by zero when there is no border.
        const float kx = std::min(1.0f, w / std::max((b.x + b.z) * scale, 1e-6f));
        const float ky = std::min(1.0f, h / std::max((b.y + b.w) * scale, 1e-6f));
        // Cuts across the rectangle (pixels from its lower-left) and across the picture.
        const float xs[4] = {0, b.x * scale * kx, w - b.z * scale * kx, w};
        const float ys[4] = {0, b.y * scale * ky, h - b.w * scale * ky, h};
        const float sw = float(s.width()), sh = float(s.height());
        // The cuts in the picture are not shrunk by kx, so a squeezed corner still shows its full
        // artwork. A border of 8 on each side of a sprite 32 wide gives 0, 0.25, 0.75 and 1.
        const float us[4] = {0, std::min(b.x / sw, 1.0f), std::max(1 - b.z / sw, 0.0f), 1};
        const float vs[4] = {0, std::min(b.y / sh, 1.0f), std::max(1 - b.w / sh, 0.0f), 1};
        const Vec2 ux = ax / w, uy = ay / h;
        for (int j = 0; j < 3; ++j) {
            // A side without a border makes an empty strip, which needs no draw call.
            if (ys[j + 1] - ys[j] <= 0) continue;
            for (int i = 0; i < 3; ++i) {
                if (xs[i + 1] - xs[i] <= 0) continue;
                auto at = [&](int x, int y) { return o + ux * xs[x] + uy * ys[y]; };
                drawQuad({at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)}, tex, item.color,
                         {us[i], vs[j]}, {us[i + 1], vs[j + 1]});
            }
        }
    }

    // Returns the cached texture, uploading the sprite on first use. Mipmaps are made because
    // sprites may be drawn much smaller than their pixels.
    GLuint spriteTexture(const Sprite* s) {
        if (!s || s->pixels.rgba.empty()) return white;
        auto it = sprites.find(s);
        if (it != sprites.end()) return it->second;
        return sprites[s] = Upload(s->width(), s->height(), s->pixels.rgba.data(), true);
    }

    void drawText(const UiDrawItem& item) {
        const Text& t = *item.text;
        // Rasterised at the size it has on screen instead of being scaled: a font size of 24 at a
        // pixel scale of 1.5 opens the font at 36. The floor of 1 keeps tiny text from asking for
        // size 0.
        const int size = std::max(1, int(std::lround(t.fontSize * item.pixelScale)));
        const Vec2 ax = item.corners[3] - item.corners[0], ay = item.corners[1] - item.corners[0];
        const float w = glm::length(ax), h = glm::length(ay);
        if (w <= 0 || h <= 0) return;
        const std::string& path =
            !t.font.empty() ? t.font : (t.bold ? engine.project().boldFont : engine.project().font);
        const Vec2 frac = AnchorFraction(t.alignment);
        // A wrap width of 0 tells SDL_ttf to break at newlines only, so wrapping in a box less
        // than a pixel wide has to use 1 instead.
        const int wrapPx = t.wrap ? std::max(1, int(w)) : 0;
        // Turns the horizontal fractions 0, 0.5 and 1 into 0, 1 and 2, an exact whole number for
        // the key. Vertical alignment is left out because it moves the quad but does not change
        // the texture.
        const int align = int(frac.x * 2);
        TextSeen& seen = textsSeen[&t];
        const TextKey& was = seen.key;
        // lastUsed is tested first because a fresh entry holds no valid iterator. If all five
        // parts still match, the texture is reused without copying two strings into a lookup key.
        auto it = seen.lastUsed && std::get<0>(was) == t.text && std::get<1>(was) == path &&
                          std::get<2>(was) == size && std::get<3>(was) == wrapPx &&
                          std::get<4>(was) == align
                      ? seen.texture
                      : texts.find(std::make_tuple(t.text, path, size, wrapPx, align));
        if (it == texts.end()) {
            TTF_Font* f = font(path, size);
            if (!f) return;
            // The font object is shared by all texts of this path and size, so its alignment must
            // be set again before each rendering.
            TTF_SetFontWrappedAlign(f, frac.x == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                       : frac.x == 1 ? TTF_WRAPPED_ALIGN_RIGHT
                                                     : TTF_WRAPPED_ALIGN_CENTER);
            // Rendered in white, with the item's colour applied as the tint in drawQuad(). Colour
            // is therefore not part of the key, and a text that fades or changes colour keeps its
            // texture.
            SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(
                f, t.text.c_str(), SDL_Color{255, 255, 255, 255}, Uint32(wrapPx));
            if (!s) return;
            // On little-endian machines this format lies in memory as R, G, B, A bytes, the order
            // Upload() passes to GL.
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
            SDL_FreeSurface(s);
            if (!rgba) return;
            TextTexture tt;
            // Rows may be padded: copy them tightly.
            std::vector<uint8_t> px(size_t(rgba->w) * rgba->h * 4);
            for (int y = 0; y < rgba->h; ++y)
                std::memcpy(&px[size_t(y) * rgba->w * 4],
                            static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch,
                            size_t(rgba->w) * 4);
            tt.tex = Upload(rgba->w, rgba->h, px.data(), false);
            tt.w = rgba->w;
            tt.h = rgba->h;
            SDL_FreeSurface(rgba);
            it = texts.emplace(std::make_tuple(t.text, path, size, wrapPx, align), tt).first;
        }
        // Keys are copied only when the text is new or has moved to another texture. The lastUsed
        // test must come first, since a fresh entry's iterator may not be compared.
        if (!seen.lastUsed || it != seen.texture) {
            seen.key = it->first;
            seen.texture = it;
        }
        // Both stamps are set together, so a texture's stamp is never older than that of a text
        // pointing to it. evictTexts() relies on this.
        seen.lastUsed = frame;
        it->second.lastUsed = frame;
        const TextTexture& tt = it->second;
        const Vec2 ux = ax / w, uy = ay / h;
        // Shares out the spare room by alignment: a texture 120 wide centred in a box of 200
        // starts at 80 * 0.5 = 40. If the text is larger than its box the offset is negative, and
        // centred text sticks out equally on both sides.
        const float x = (w - float(tt.w)) * frac.x, y = (h - float(tt.h)) * frac.y;
        // The offset is rounded to whole pixels because linear filtering would blur the glyphs at
        // a fractional one.
        const Vec2 o = item.corners[0] + ux * std::round(x) + uy * std::round(y);
        const Vec2 dx = ux * float(tt.w), dy = uy * float(tt.h);
        drawQuad({o, o + dy, o + dx + dy, o + dx}, tt.tex, item.color);
        // Recorded only after the quad is drawn, so texts that returned early above are not
        // listed.
        drawnTexts.push_back(
            {&t, {o, o + dy, o + dx + dy, o + dx}, item.clipped, item.clip, size, item.color});
    }

    void evictTexts() {
        // Counters and timers change text often: drop textures unused for a few seconds. A
        // text seen since then has used its texture since then, so it keeps it.
        for (auto it = textsSeen.begin(); it != textsSeen.end();) {
            // draw() calls this every 60 frames, so an entry goes 241 to 300 frames after its last
            // use. This limit must not be longer than the one for textures below, or a kept entry
            // could hold an iterator to an erased texture.
            if (frame - it->second.lastUsed > 240)
                it = textsSeen.erase(it);
            else
                ++it;
        }
        for (auto it = texts.begin(); it != texts.end();) {
            if (frame - it->second.lastUsed > 240) {
                glDeleteTextures(1, &it->second.tex);
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Pairs each listed mesh with its animator's pose for this frame. A model's height is the
    // top of its meshes' boxes in the animated object's space (its feet are at the origin).
    void collectPoses() {
        // Must come first: the slot count and the items read below are those of the refreshed
        // list.
        drawList.refresh();
        // Only ever grows, so the pose kind cached in each slot carries over from frame to frame.
        if (posed.size() < drawList.modelSlots()) posed.resize(drawList.modelSlots());
        posedThisFrame.clear();
        meshDraws.clear();
        for (const DrawList::Item& item : drawList.items()) {
            MeshRenderer* m = item.mesh;
            const int index = item.animator ? item.model : -1;
            if (index >= 0) {
                Posed& p = posed[size_t(index)];
                // The first mesh of a model in this frame resets the entry; later meshes of the
                // same model only raise its height.
                if (p.frame != frame) {
                    const Transform& t = item.animator->transform();
                    p.animator = item.animator;
                    p.toWorld = t.localToWorld();
                    p.fromWorld = t.worldToLocal();
                    p.height = 0;
                    p.pose = Mat4(1);
                    p.frame = frame;
                    posedThisFrame.push_back(index);
                }
                // Takes the mesh's own space through the world into the animated object's space,
                // where height is measured along y whatever way the model stands in the world.
                const Mat4 toObject = p.fromWorld * m->transform().localToWorld();
                // The three bits of c choose the side on x, y and z. c = 5, binary 101, is the
                // corner at +x, -y, +z.
                for (int c = 0; c < 8; ++c) {
                    const Vec3 corner = m->center + Vec3((c & 1 ? 0.5f : -0.5f) * m->size.x,
                                                         (c & 2 ? 0.5f : -0.5f) * m->size.y,
                                                         (c & 4 ? 0.5f : -0.5f) * m->size.z);
                    p.height = std::max(p.height, (toObject * Vec4(corner, 1)).y);
                }
            }
            meshDraws.push_back({m, index});
        }
        // A second loop, because the pose depends on the model's height and that is known only
        // after all its meshes have been visited.
        for (const int index : posedThisFrame) {
            Posed& p = posed[size_t(index)];
            const AnimationClip* clip = p.animator->currentClip();
            const std::string& state = p.animator->currentStateName();
            if (p.kindOf != p.animator || p.clip != clip || p.state != &state) {
                p.kindOf = p.animator;
                p.clip = clip;
                p.state = &state;
                p.kind =
                    PoseKindFor(state, clip ? std::string_view(clip->name) : std::string_view());
                p.hitTime = HitFraction(clip);
            }
            // The pose was reset to the identity above, so a resting model is drawn exactly where
            // its transforms put it.
            if (p.kind == PoseKind::Rest) continue;
            PoseInput in;
            in.kind = p.kind;
            in.normalizedTime = p.animator->normalizedTime();
            in.stateTime = p.animator->stateTime();
            // A model with nothing above its origin has height 0; 1 is used so the pose still gets
            // a positive height.
            in.height = p.height > 0 ? p.height : 1;
            in.hitTime = p.hitTime;
            // Read from right to left: world to the animated object's space, the pose applied
            // there, then back to the world. Every mesh of the model shares this matrix and so
            // moves as one body.
            p.pose = p.toWorld * ProceduralPose(in) * p.fromWorld;
        }
    }

    Mat4 modelMatrix(const MeshDraw& d) const {
        const MeshRenderer* m = d.mesh;
        // The unit shape is scaled, moved to its centre, then taken to the world. With size y = 2
        // and centre y = 1, its -0.5..0.5 becomes -1..1 and then 0..2, standing on the object's
        // origin.
        Mat4 model = glm::scale(glm::translate(m->transform().localToWorld(), m->center), m->size);
        // The pose works on world positions, so it has to be multiplied on the left, after the
        // mesh's own placement.
        if (d.posed >= 0) model = posed[size_t(d.posed)].pose * model;
        return model;
    }

    // Outlined opaque meshes, before the meshes themselves (see kOutlineVs). About 3.5 pixels
    // at the reference height of 1920, never thinner than 1.5.
    void drawOutlines(const Mat4& vp, const Vec3& eye, int w, int h) {
        glUseProgram(outlineProgram);
        glUniformMatrix4fv(outlineU.viewProj, 1, GL_FALSE, &vp[0][0]);
        glUniform3fv(outlineU.eye, 1, &eye[0]);
        glUniform2f(outlineU.screen, float(w), float(h));
        // At a height of 1080 this gives about 1.97 pixels; at 720 it would be 1.31, so the floor
        // of 1.5 applies.
        glUniform1f(outlineU.width, std::max(1.5f, 3.5f * float(h) / 1920.0f));
        const GLint uModel = outlineU.model, uNormal = outlineU.normal, uColor = outlineU.color;
        for (const MeshDraw& d : meshDraws) {
            const MeshRenderer* m = d.mesh;
            // Uses the same 0.999 limit as the opaque pass in drawScene(), so a mesh drawn as
            // translucent gets no outline.
            if (m->outline.a <= 0 || m->color.a < 0.999f) continue;
            const Mat4 model = modelMatrix(d);
            // A size of 0 on some axis, as a plane may have, leaves a matrix with no inverse, and
            // the normal matrix below needs one.
            if (std::abs(glm::determinant(glm::mat3(model))) < 1e-12f) continue;  // flat
            // The inverse transpose keeps normals at right angles to the surface when the size
            // differs between axes; the model matrix itself would tilt them.
            const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
            glUniformMatrix4fv(uModel, 1, GL_FALSE, &model[0][0]);
            glUniformMatrix3fv(uNormal, 1, GL_FALSE, &normal[0][0]);
            glUniform4fv(uColor, 1, &m->outline[0]);
            const Mesh& mesh = this->mesh(m->shapeKind());
            glBindVertexArray(mesh.vao);
            glDrawArrays(GL_TRIANGLES, 0, mesh.count);
        }
    }

    // The first shining light in scene order, or null.
    const DirectionalLight* sun() {
        // The vector is in joining order, which can differ from scene order, so every light is
        // compared instead of taking the front one.
        const DirectionalLight* first = nullptr;
        for (const DirectionalLight* l : lights)
            if (!first || drawList.before(*l, *first)) first = l;
        return first;
    }

    void drawScene(Scene& scene, int w, int h) {
        Camera* cam = Camera::Main(scene);
        const Color bg = cam ? cam->background : Color(0.12f, 0.16f, 0.27f, 1);
        glClearColor(bg.r, bg.g, bg.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Without a camera the scene part ends with the cleared background; draw() still goes on
        // to the interface.
        if (!cam) return;
        const Mat4 vp = cam->projection(float(w) / float(h)) * cam->view();
        // A default light, used only when no directional light is shining.
        Vec3 lightDir = glm::normalize(Vec3(-0.35f, -1.0f, 0.6f));
        Vec3 lightColor(1), ambient(0.45f, 0.45f, 0.5f);
        if (const DirectionalLight* l = sun()) {
            lightDir = l->transform().forward();
            lightColor = Vec3(l->color) * l->intensity;
            ambient = Vec3(l->ambient);
        }
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);  // the view matrix flips z, and with it the winding
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(meshProgram);
        glUniform3fv(meshU.lightDir, 1, &lightDir[0]);
        glUniform3fv(meshU.lightColor, 1, &lightColor[0]);
        glUniform3fv(meshU.ambient, 1, &ambient[0]);
        const GLint uMvp = meshU.mvp, uModel = meshU.model, uColor = meshU.color, uRim = meshU.rim;
        const Vec3 eye = cam->transform().position();
        glUniform3fv(meshU.eye, 1, &eye[0]);
        // Has to run before the outlines and both passes, since all of them read the meshDraws and
        // poses it prepares.
        collectPoses();
        drawOutlines(vp, eye, w, h);
        // drawOutlines() switched to its own program. The light, ambient and eye values set
        // earlier belong to meshProgram and are still there once it is bound again.
        glUseProgram(meshProgram);
        // Opaque first, then translucent ones, so those blend over what is behind them.
        for (int pass = 0; pass < 2; ++pass) {
            // Translucent meshes are tested against depth but do not write it, so one of them
            // cannot hide another that is drawn later and lies behind it.
            glDepthMask(pass == 0 ? GL_TRUE : GL_FALSE);
            for (const MeshDraw& d : meshDraws) {
                MeshRenderer* m = d.mesh;
                // With alpha 0.5 the left side is true, so the mesh is skipped in pass 0 and drawn
                // in pass 1. Each mesh is drawn in exactly one pass.
                if ((m->color.a < 0.999f) != (pass == 1)) continue;
                const Mat4 model = modelMatrix(d);
                const Mat4 mvp = vp * model;
                glUniformMatrix4fv(uMvp, 1, GL_FALSE, &mvp[0][0]);
                glUniformMatrix4fv(uModel, 1, GL_FALSE, &model[0][0]);
                glUniform4fv(uColor, 1, &m->color[0]);
                // Outlined shapes (the monsters) also get the light rim inside their outline.
                glUniform1f(uRim, m->outline.a > 0 ? 1.0f : 0.0f);
                const Mesh& mesh = this->mesh(m->shapeKind());
                glBindVertexArray(mesh.vao);
                glDrawArrays(GL_TRIANGLES, 0, mesh.count);
            }
        }
        // The mask also governs glClear, so if it were left off the next frame could not clear its
        // depth buffer.
        glDepthMask(GL_TRUE);
    }

    UiService* ui = nullptr;
    std::vector<Canvas*> canvasesFound;  // without a UI service

    void drawUi(Scene& scene, int w, int h) {
        // Interface items cover each other in drawing order alone, so depth left by the scene must
        // not reject them.
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        // Alpha has its own factors so that it builds up as coverage. Alpha 0.5 over an opaque
        // pixel gives 0.5 + 0.5 = 1, where the scene's factors would give 0.25 + 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(uiProgram);
        glUniform2f(uiU.screen, float(w), float(h));
        glUniform1i(uiU.tex, 0);
        glActiveTexture(GL_TEXTURE0);
        // drawQuad() binds neither the program nor a vertex array, so both must be set here; the
        // scene leaves the last mesh's array bound.
        glBindVertexArray(quadVao);
        // The UI service knows the canvases; found once, not looked up every frame.
        if (!ui) ui = UiService::Of(engine);
        if (!ui) canvasesFound = Canvas::All(scene);
        for (Canvas* c : ui ? ui->canvases() : canvasesFound) {
            // The vector is a member so that its memory is reused from canvas to canvas and frame
            // to frame.
            items.clear();
            c->buildDrawList(items);
            for (const UiDrawItem& it : items) {
                // Nothing of the interface spills out of the game's screen onto the bars.
                scissorScreen(it.clipped ? it.clip : Rect{{0, 0}, {float(w), float(h)}});
                // Only an image with both a sprite and a border is sliced. One without a sprite
                // falls to the plain quad and the white texture.
                if (it.kind == UiDrawItem::Kind::Image && it.sprite && it.border != Vec4(0))
                    drawSliced(it, spriteTexture(it.sprite));
                else if (it.kind == UiDrawItem::Kind::Image)
                    drawQuad(it.corners, spriteTexture(it.sprite), it.color);
                else if (textsShown)
                    drawText(it);
            }
        }
    }

    // The game's screen inside the window (the portrait column), window pixels.
    int originX = 0, originY = 0, screenW = 1, screenH = 1;

    // Scissor to a rectangle of the game's screen (screen pixels).
    void scissorScreen(const Rect& r) const {
        // glScissor takes window pixels and ignores the viewport's offset, so the column's origin
        // has to be added by hand.
        glScissor(originX + GLint(std::floor(r.min.x)), originY + GLint(std::floor(r.min.y)),
                  GLsizei(std::ceil(r.size.x)), GLsizei(std::ceil(r.size.y)));
    }

    // Draws one frame into the current framebuffer without presenting it. render() and capture()
    // both come through here.
    void draw() {
        ++frame;
        drawnTexts.clear();
        const Rect area = engine.screenInWindow();
        const Vec2 window = engine.windowSize();
        originX = int(area.min.x), originY = int(area.min.y);
        // At least 1 by 1, so the aspect ratio in drawScene() never divides by zero.
        screenW = std::max(1, int(area.size.x)), screenH = std::max(1, int(area.size.y));
        // The bars beside (or above and below) the column, in the deepest interface navy.
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, std::max(1, int(window.x)), std::max(1, int(window.y)));
        glClearColor(0.05f, 0.07f, 0.12f, 1);
        // Runs with the scissor off so that it covers the whole window. The scissor set afterwards
        // confines later clears to the column, which leaves the bars untouched.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glViewport(originX, originY, screenW, screenH);
        glEnable(GL_SCISSOR_TEST);
        scissorScreen({{0, 0}, {float(screenW), float(screenH)}});
        Scene* scene = engine.scene();
        if (!scene) {
            glClearColor(0.12f, 0.16f, 0.27f, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            drawScene(*scene, screenW, screenH);
            drawUi(*scene, screenW, screenH);
        }
        glDisable(GL_SCISSOR_TEST);
        // Done after drawing, when every text visible in this frame already carries the current
        // frame number.
        if (frame % 60 == 0) evictTexts();
    }
};

// Needs a current GL context, as it compiles the programs and creates the shared quad and the
// white texture. Meshes, sprites, fonts and texts are left to be made on first use.
GlRenderer::GlRenderer(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
    Impl& i = *impl_;
    i.meshProgram = Program(kMeshVs, kMeshFs, engine.log());
    i.outlineProgram = Program(kOutlineVs, kOutlineFs, engine.log());
    i.uiProgram = Program(kUiVs, kUiFs, engine.log());
    auto at = [](GLuint program, const char* name) { return glGetUniformLocation(program, name); };
    i.meshU = {at(i.meshProgram, "uLightDir"), at(i.meshProgram, "uLightColor"),
               at(i.meshProgram, "uAmbient"),  at(i.meshProgram, "uEye"),
               at(i.meshProgram, "uMvp"),      at(i.meshProgram, "uModel"),
               at(i.meshProgram, "uColor"),    at(i.meshProgram, "uRim")};
    i.outlineU = {at(i.outlineProgram, "uViewProj"), at(i.outlineProgram, "uEye"),
                  at(i.outlineProgram, "uScreen"),   at(i.outlineProgram, "uWidth"),
                  at(i.outlineProgram, "uModel"),    at(i.outlineProgram, "uNormalMat"),
                  at(i.outlineProgram, "uColor")};
    i.uiU = {at(i.uiProgram, "uScreen"), at(i.uiProgram, "uTex"), at(i.uiProgram, "uTint")};
    glGenVertexArrays(1, &i.quadVao);
    glGenBuffers(1, &i.quadVbo);
    glBindVertexArray(i.quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, i.quadVbo);
    // Reserves 6 vertices of 4 floats, 96 bytes, without contents; drawQuad() fills it for each
    // quad.
    glBufferData(GL_ARRAY_BUFFER, 6 * 4 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), (void*)(2 * sizeof(float)));
    const uint8_t white[4] = {255, 255, 255, 255};
    i.white = Upload(1, 1, white, false);
    // A renderer added after a scene loaded takes in what is already drawn (once, not a frame's
    // work): from here on meshes and lights join it themselves.
    if (Scene* scene = engine.scene())
        scene->forEachObject([&](SceneObject& o) {
            for (const auto& c : o.components()) {
                // Disabled components are passed over, so only what is active now joins the lists.
                if (!c->isActiveAndEnabled()) continue;
                if (auto* m = dynamic_cast<MeshRenderer*>(c.get())) this->add(*m);
                if (auto* l = dynamic_cast<DirectionalLight*>(c.get())) this->add(*l);
            }
        });
}

// The GL context must still be current here, because every GL object is deleted by name.
GlRenderer::~GlRenderer() {
    Impl& i = *impl_;
    for (auto& [k, f] : i.fonts)
        if (f) TTF_CloseFont(f);
    for (auto& [k, t] : i.texts) glDeleteTextures(1, &t.tex);
    for (auto& [k, t] : i.sprites) glDeleteTextures(1, &t);
    for (Mesh& m : i.meshes)
        if (m.vao) {
            glDeleteBuffers(1, &m.vbo);
            glDeleteVertexArrays(1, &m.vao);
        }
    glDeleteTextures(1, &i.white);
    glDeleteBuffers(1, &i.quadVbo);
    glDeleteVertexArrays(1, &i.quadVao);
    glDeleteProgram(i.meshProgram);
    glDeleteProgram(i.outlineProgram);
    glDeleteProgram(i.uiProgram);
    if (i.ttfReady) TTF_Quit();
}

void GlRenderer::render() {
    if (impl_->drawEachFrame) impl_->draw();
}

void GlRenderer::add(MeshRenderer& m) {
    impl_->drawList.add(m);
}

void GlRenderer::remove(MeshRenderer& m) {
    impl_->drawList.remove(m);
}

void GlRenderer::add(DirectionalLight& l) {
    // A light may be reported more than once; the search keeps it in the list a single time, so
    // one remove() is enough.
    if (std::find(impl_->lights.begin(), impl_->lights.end(), &l) == impl_->lights.end())
        impl_->lights.push_back(&l);
}

void GlRenderer::remove(DirectionalLight& l) {
    // Removing a light that is not in the list does nothing.
    std::erase(impl_->lights, &l);
}

void GlRenderer::setDrawEachFrame(bool on) {
    impl_->drawEachFrame = on;
}

void GlRenderer::setTextsShown(bool shown) {
    impl_->textsShown = shown;
}

// The list belongs to the last frame drawn. The next render() or capture() that draws clears and
// refills it, so callers should copy what they want to keep.
const std::vector<GlRenderer::DrawnText>& GlRenderer::drawnTexts() const {
    return impl_->drawnTexts;
}

// Draws a new frame even when setDrawEachFrame(false) is in force, and reads it back before any
// buffer swap. It counts as a frame for the text caches too.
bool GlRenderer::capture(PixelImage& out) {
    impl_->draw();
    glFinish();
    // The whole window, bars and all, as the player sees it.
    const Vec2 size = impl_->engine.windowSize();
    const int w = std::max(1, int(size.x)), h = std::max(1, int(size.y));
    std::vector<uint8_t> px(size_t(w) * h * 4);
    // Makes GL write rows without padding, matching the w * 4 bytes per row that the copy below
    // assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    out.width = w;
    out.height = h;
    out.rgba.resize(px.size());
    // GL's first row is the bottom; pictures start at the top.
    for (int y = 0; y < h; ++y)
        std::memcpy(&out.rgba[size_t(y) * w * 4], &px[size_t(h - 1 - y) * w * 4], size_t(w) * 4);
    for (size_t p = 3; p < out.rgba.size(); p += 4) out.rgba[p] = 255;  // the frame is opaque
    return true;
}

std::string GlRenderer::description() const {
    auto str = [](GLenum e) {
        // glGetString returns null on an error, and a std::string must not be built from null, so
        // "?" is shown instead.
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return str(GL_VERSION) + " on " + str(GL_RENDERER);
}

}  // namespace engine
