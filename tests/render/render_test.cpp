// The OpenGL renderer in a real window (Xvfb and Mesa's software renderer on CI): a content
// scene with 3D primitives and a canvas is drawn, read back, and sampled where things should be.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/animation/animator.h"
#include "engine/platform/window.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

struct Rgb {
    int r, g, b;
};

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
        EngineConfig cfg;
        cfg.contentDir = MERGEFRONT_TEST_CONTENT_DIR;
        cfg.dataDir = ::testing::TempDir() + "/render_test";
        cfg.consoleLog = false;
        engine = std::make_unique<Engine>(cfg);
        std::string why;
        window = PlatformWindow::Open(*engine, "render test", 540, 960, why);
        ASSERT_TRUE(window) << why;
        InstallUi(*engine);
        renderer = &engine->addService<GlRenderer>(*engine);
        ASSERT_TRUE(engine->loadSceneNow("Sample"));
        engine->frame(1 / 60.0f);
        ASSERT_TRUE(renderer->capture(shot));
        std::string err;
        WritePng(::testing::TempDir() + "/render_test.png", shot, err);
    }
    void TearDown() override {
        engine.reset();  // the renderer goes before its GL context
        window.reset();
    }
    // Pixel at a screen point (origin bottom-left, like the pointer).
    Rgb at(Vec2 p) const {
        auto c = shot.at(int(p.x), shot.height - 1 - int(p.y));
        return {c.r, c.g, c.b};
    }
    Rect widget(const std::string& path) {
        SceneObject* o = engine->scene()->findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o->getComponent<RectTransform>()->screenRect();
    }
    Vec2 project(const std::string& name) {
        return Vec2(Camera::Main(*engine->scene())
                        ->worldToScreenPoint(engine->scene()->find(name)->transform().position()));
    }

    std::unique_ptr<Engine> engine;
    std::unique_ptr<PlatformWindow> window;
    GlRenderer* renderer = nullptr;
    PixelImage shot;
    AnimatorController controller;
};

void ExpectNear(Rgb got, Rgb want, int tolerance, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

TEST_F(RenderTest, SceneAndCanvasAppearWhereTheyAre) {
    ASSERT_EQ(shot.width, 540);
    ASSERT_EQ(shot.height, 960);
    // A plain red image, drawn exactly in its colour.
    ExpectNear(at(widget("Canvas/Swatch").center()), {229, 72, 77}, 3, "red swatch");
    // The slider's fill covers 70% of its bar: green before that, the dark bar after.
    const Rect bar = widget("Canvas/TopPlate/Health");
    const float y = bar.center().y;
    ExpectNear(at({bar.min.x + bar.size.x * 0.6f, y}), {60, 203, 90}, 3, "slider fill");
    ExpectNear(at({bar.min.x + bar.size.x * 0.8f, y}), {89, 26, 31}, 3,
               "slider bar past the value");
    // The title is off-white glyphs on the navy plate: both appear inside its rectangle.
    const Rect title = widget("Canvas/TopPlate/Title");
    int light = 0, navy = 0;
    for (int py = int(title.min.y); py < int(title.max().y); ++py)
        for (int px = int(title.min.x); px < int(title.max().x); ++px) {
            Rgb c = at({px + 0.5f, py + 0.5f});
            if (c.r > 220 && c.g > 220 && c.b > 200) ++light;
            if (std::abs(c.r - 30) < 6 && std::abs(c.g - 42) < 6 && std::abs(c.b - 68) < 6) ++navy;
        }
    EXPECT_GT(light, 300) << "title text";
    EXPECT_GT(navy, 1000) << "plate behind the title";
    // The plate is nine-sliced: its rounded corners keep their size on the wide rectangle, so
    // a point just inside a corner is plate (stretched, the corner's curve would leave it sky)
    // and the very corner is still sky.
    const Rect plate = widget("Canvas/TopPlate");
    const float unit = engine->scene()->findByPath("Canvas")->getComponent<Canvas>()->scaleFactor();
    ExpectNear(at({plate.min.x + 8 * unit, plate.max().y - 8 * unit}), {30, 42, 68}, 6,
               "inside the plate's upper-left corner");
    ExpectNear(at({plate.max().x - 8 * unit, plate.min.y + 8 * unit}), {30, 42, 68}, 6,
               "inside the plate's lower-right corner");
    ExpectNear(at({plate.min.x + 1, plate.max().y - 1}), {135, 191, 235}, 12,
               "outside the curve of the upper-left corner");
    // 3D: the lit red box is red, the gold cylinder gold, the ground green, the sky above it.
    // (Sampled below their centres, which the hint plate covers.)
    const Rgb box = at(project("RedBox") + Vec2(0, -50));
    EXPECT_GT(box.r, 120);
    EXPECT_LT(box.g, box.r / 2);
    const Rgb cyl = at(project("GoldCylinder") + Vec2(0, -50));
    EXPECT_GT(cyl.r, 150);
    EXPECT_GT(cyl.g, 100);
    EXPECT_LT(cyl.b, cyl.g / 2);
    const Rgb ground = at(project("BlueSphere") + Vec2(0, -140));
    EXPECT_GT(ground.g, ground.r + 30);
    EXPECT_GT(ground.g, ground.b + 30);
    ExpectNear(at({270, 730}), {135, 191, 235}, 3, "sky");
}

// An outlined shape gets a dark rim just outside its silhouette and a light one just inside it,
// and its face is left as it was.
TEST_F(RenderTest, AnOutlineRimsTheShapeAndLeavesItsFaceAlone) {
    auto* sphere = engine->scene()->find("BlueSphere")->getComponent<MeshRenderer>();
    const Vec2 centre = project("BlueSphere") + Vec2(0, -50);
    auto blue = [](Rgb c) { return c.b > c.r + 60 && c.b > c.g + 30; };
    // The silhouette's left edge on a row through the sphere, without an outline.
    int edge = int(centre.x);
    while (edge > 0 && blue(at({float(edge - 1) + 0.5f, centre.y}))) --edge;
    ASSERT_LT(edge, int(centre.x) - 20) << "no sphere on the sampled row";
    const Rgb outside = at({edge - 2.5f, centre.y});
    const Rgb face = at(centre);
    const Rgb limb = at({edge + 3.5f, centre.y});

    sphere->outline = Color(0.05f, 0.05f, 0.1f, 1);
    ASSERT_TRUE(renderer->capture(shot));
    const Rgb rim = at({edge - 0.5f, centre.y});
    EXPECT_LT(rim.r + rim.g + rim.b, 120) << "no dark rim just outside the sphere";
    EXPECT_LT(rim.g, outside.g - 60) << "the rim is not darker than the ground beside it";
    ExpectNear(at(centre), face, 8, "the sphere's face under its outline");
    // Inside the outline the turning-away surface catches a light rim.
    const Rgb lit = at({edge + 3.5f, centre.y});
    EXPECT_GT(lit.r + lit.g + lit.b, limb.r + limb.g + limb.b + 60) << "no light rim inside";
    ExpectNear(at({edge - 12.5f, centre.y}), outside, 2, "the ground a little further out");
}

// A dying object sinks and shrinks where it is drawn, while its transform, which the game
// reads, stays put.
TEST_F(RenderTest, AnimatorStatePosesTheDrawnModelOnly) {
    SceneObject* box = engine->scene()->find("RedBox");
    ASSERT_NE(box, nullptr);
    const Vec3 top = box->transform().position() + Vec3(0, 0.8f, 0);
    auto topPixel = [&] {
        return at(Vec2(Camera::Main(*engine->scene())->worldToScreenPoint(top)));
    };
    const Rgb before = topPixel();
    ASSERT_GT(before.r, 120);
    ASSERT_LT(before.g, before.r / 2);

    controller.states = {{"Idle", {"idle", 1, true, {}}, 1},
                         {"Death", {"death", 0.5f, false, {}}, 1}};
    controller.resolve();
    InstallAnimation(*engine);
    auto& animator = box->addComponent<Animator>();
    animator.setController(&controller);
    animator.advance(0);
    animator.play("Death");
    animator.advance(1);
    ASSERT_EQ(animator.currentStateName(), "Death");
    const Vec3 position = box->transform().position();
    ASSERT_TRUE(renderer->capture(shot));
    const Rgb after = topPixel();
    EXPECT_FALSE(after.r > 120 && after.g < after.r / 2) << "the box's top still drawn in place";
    EXPECT_EQ(box->transform().position(), position);
    EXPECT_EQ(box->transform().localScale(), Vec3(1));
}

}  // namespace

// A window dragged to landscape while the game runs shows it in a portrait column in the middle,
// with dark bars beside it: the scene and the canvas are drawn inside the column only.
TEST_F(RenderTest, LandscapeWindowShowsThePortraitColumnBetweenBars) {
    window->resize(1280, 720);
    for (int i = 0; i < 100 && engine->windowSize() != Vec2(1280, 720); ++i) {
        window->pumpEvents();
        engine->frame(1 / 60.0f);
        window->swap();  // the drawable takes the window's new size with a swap
    }
    ASSERT_EQ(engine->windowSize(), Vec2(1280, 720)) << "the window did not take its new size";
    ASSERT_EQ(engine->screenInWindow().min, Vec2(437, 0));
    ASSERT_EQ(engine->screenSize(), Vec2(405, 720));
    engine->frame(1 / 60.0f);
    window->swap();
    ASSERT_TRUE(renderer->capture(shot));
    std::string err;
    WritePng(::testing::TempDir() + "/render_test_landscape.png", shot, err);
    ASSERT_EQ(shot.width, 1280);
    const Rgb bar{13, 18, 31};
    for (int x : {5, 430, 850, 1275}) ExpectNear(at({x + 0.5f, 360}), bar, 3, "a bar");
    // The swatch, at its place in the column; the sky right inside the column's edges.
    ExpectNear(at(widget("Canvas/Swatch").center() + Vec2(437, 0)), {229, 72, 77}, 3,
               "red swatch in the column");
    ExpectNear(at({437 + 3, 700}), {135, 191, 235}, 12, "sky at the column's left edge");
    ExpectNear(at({437 + 402, 700}), {135, 191, 235}, 12, "sky at the column's right edge");
}
