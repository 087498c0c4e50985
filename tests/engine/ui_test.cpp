// The UI canvas: widget placement from anchors and pivots, layout groups, raycasts, button
// clicks and scroll drags, through a content scene at the default 540x960 window (scale 0.5).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

class ShopScript : public Script {
public:
    std::vector<int> bought;
    void Buy(int which) { bought.push_back(which); }
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ComponentRegistry::Global().add<ShopScript>("ShopScript");
        RegisterUiMethod<ShopScript>("Buy", &ShopScript::Buy);
        EngineConfig cfg;
        cfg.contentDir = std::string(MERGEFRONT_TEST_CONTENT_DIR) + "/ui";
        cfg.dataDir = ::testing::TempDir() + "/ui_test";
        cfg.consoleLog = false;
        engine = std::make_unique<Engine>(cfg);
        InstallUi(*engine);
        ASSERT_TRUE(engine->loadSceneNow("Ui"));
        engine->frame(1 / 60.0f);
        shop = scene().find("Shop")->getComponent<ShopScript>();
    }
    Scene& scene() { return *engine->scene(); }
    RectTransform& rt(const std::string& path) {
        SceneObject* o = scene().findByPath("Canvas/" + path);
        EXPECT_NE(o, nullptr) << path;
        return *o->getComponent<RectTransform>();
    }
    // One frame with the pointer pressed, moved or released at a screen point.
    void press(Vec2 p) { pointer(p, true, true, false); }
    void moveTo(Vec2 p) { pointer(p, true, false, false); }
    void release(Vec2 p) { pointer(p, false, false, true); }
    void pointer(Vec2 p, bool pressed, bool down, bool up) {
        auto& raw = engine->pointer().raw;
        raw.position = p;
        raw.pressed = pressed;
        raw.pressEvent = down;
        raw.releaseEvent = up;
        engine->frame(1 / 60.0f);
    }
    Vec2 centre(const std::string& path) { return rt(path).screenRect().center(); }

    std::unique_ptr<Engine> engine;
    ShopScript* shop = nullptr;
};

void ExpectRect(const Rect& r, Vec2 min, Vec2 size, const std::string& what) {
    EXPECT_NEAR(r.min.x, min.x, 0.01f) << what;
    EXPECT_NEAR(r.min.y, min.y, 0.01f) << what;
    EXPECT_NEAR(r.size.x, size.x, 0.01f) << what;
    EXPECT_NEAR(r.size.y, size.y, 0.01f) << what;
}

TEST_F(UiTest, AnchorsPivotsAndLayoutGroupsPlaceWidgetsOnScreen) {
    struct Case {
        const char* path;
        Vec2 min, size;  // screen pixels
    } cases[] = {
        {"Corner", {485, 925}, {50, 25}},  // pinned to the upper-right, pivot at its own corner
        {"Stretch",
         {10, 0},
         {520, 480}},                     // stretched over the lower half, 20 units in at each side
        {"Buy", {120, 430}, {100, 100}},  // centre-anchored, offset left
        {"Row/A", {2.5f, 22.5f}, {50, 25}},   // row: padding, then each child's own size
        {"Row/B", {57.5f, 17.5f}, {40, 30}},  // the inactive child between them takes no room
        {"Grid/G0", {420, 150}, {50, 50}},    // two columns fit in the grid's width
        {"Grid/G1", {480, 150}, {50, 50}},
        {"Grid/G2", {420, 95}, {50, 50}},
        {"Scroll/Content/Item", {50, 885}, {100, 50}},
    };
    for (const auto& c : cases) ExpectRect(rt(c.path).screenRect(), c.min, c.size, c.path);
    // The world position of a widget is its pivot's screen position.
    EXPECT_EQ(Vec2(rt("Corner").transform().position()), Vec2(535, 950));
    // Scripted input finds widgets at the centre of their rectangle.
    EXPECT_EQ(engine->screenPositionOf(rt("Buy").object()), std::optional<Vec2>(Vec2(170, 480)));
}

TEST_F(UiTest, ScreenResizeKeepsAnchorsAndCanvasFitsTheSmallerRatio) {
    engine->setScreenSize(1080, 1000);  // landscape-ish: height limits the scale
    engine->frame(1 / 60.0f);
    auto* canvas = scene().find("Canvas")->getComponent<Canvas>();
    EXPECT_NEAR(canvas->scaleFactor(), 1000.0f / 1920.0f, 1e-5f);
    const Rect r = rt("Corner").screenRect();
    EXPECT_NEAR(r.max().x, 1080 - 10 * canvas->scaleFactor(), 0.01f);
    EXPECT_NEAR(r.max().y, 1000 - 20 * canvas->scaleFactor(), 0.01f);
}

// A window of another shape than a portrait phone's shows the game in a portrait column in its
// middle: the interface is laid out for the column, so nothing lands beyond its edges.
TEST_F(UiTest, WindowOfAnotherShapePlaysInAPortraitColumn) {
    struct Case {
        int w, h;
        Rect column;  // in the window, pixels
    };
    const Case cases[] = {
        {540, 960, {{0, 0}, {540, 960}}},       // 9:16, the whole window
        {540, 1260, {{0, 0}, {540, 1260}}},     // 9:21, the whole window
        {1920, 1080, {{656, 0}, {608, 1080}}},  // landscape: bars left and right
        {1000, 1000, {{218, 0}, {563, 1000}}},  // square
        {540, 1500, {{0, 120}, {540, 1260}}},   // taller than 9:21: bars above and below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        engine->setWindowSize(c.w, c.h);
        EXPECT_EQ(engine->screenInWindow().min, c.column.min);
        EXPECT_EQ(engine->screenSize(), c.column.size);
        EXPECT_EQ(engine->windowSize(), Vec2(c.w, c.h));
        engine->frame(1 / 60.0f);
        // The upper-right corner widget sits 10 x 20 reference units in from the column's corner.
        const float unit = scene().find("Canvas")->getComponent<Canvas>()->scaleFactor();
        const Rect r = rt("Corner").screenRect();
        EXPECT_NEAR(r.max().x, c.column.size.x - 10 * unit, 0.01f);
        EXPECT_NEAR(r.max().y, c.column.size.y - 20 * unit, 0.01f);
    }
}

TEST_F(UiTest, WidgetMovedByCodeStaysWhereItWasPut) {
    // A dragged card: code sets its world position to the pointer's; layout must not undo it.
    RectTransform& buy = rt("Buy");
    buy.transform().setPosition({300, 200, 0});
    engine->frame(1 / 60.0f);
    engine->frame(1 / 60.0f);
    EXPECT_EQ(Vec2(buy.transform().position()), Vec2(300, 200));
    EXPECT_NEAR(buy.anchoredPosition.x, (300 - 270) * 2.0f,
                1e-3f);  // derived back, in reference units
    // Re-parenting keeps the world position too.
    buy.transform().setParent(&rt("Front").transform(), true);
    engine->frame(1 / 60.0f);
    EXPECT_EQ(Vec2(buy.transform().position()), Vec2(300, 200));
}

// A widget found in place frame after frame is not looked at again until its transform changes:
// every later move by code, back to an earlier place too, is still adopted.
TEST_F(UiTest, AWidgetThatStoodStillAdoptsEveryLaterMoveByCode) {
    RectTransform& buy = rt("Buy");
    for (int i = 0; i < 3; ++i) engine->frame(1 / 60.0f);
    for (Vec3 at : {Vec3(300, 200, 0), Vec3(310, 200, 0), Vec3(300, 200, 0)}) {
        buy.transform().setPosition(at);
        for (int i = 0; i < 3; ++i) engine->frame(1 / 60.0f);
        EXPECT_EQ(Vec2(buy.transform().position()), Vec2(at));
        EXPECT_NEAR(buy.anchoredPosition.x, (at.x - 270) * 2.0f, 1e-3f);
    }
}

TEST_F(UiTest, RaycastReturnsTargetsFrontMostFirst) {
    auto hits = GraphicRaycaster::RaycastAll(scene(), centre("Front"));
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(h.graphic->object().name());
    // Ghost lies on top but is no raycast target; Back fills the screen behind everything.
    EXPECT_EQ(names, (std::vector<std::string>{"Front", "Back"}));
    rt("Front").object().setActive(false);
    hits = GraphicRaycaster::RaycastAll(scene(), centre("Front"));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].graphic->object().name(), "Back");
}

TEST_F(UiTest, ButtonClicksOnlyOnPressAndReleaseOverTheSameInteractableButton) {
    struct Case {
        const char* what;
        const char* pressOn;
        const char* releaseOn;
        std::vector<int> bought;
    } cases[] = {
        {"same button, pressed on its label", "Buy/Label", "Buy", {2}},
        {"released elsewhere", "Buy", "Front", {}},
        {"pressed elsewhere", "Front", "Buy", {}},
        {"not interactable", "Locked", "Locked", {}},
    };
    for (const auto& c : cases) {
        shop->bought.clear();
        press(centre(c.pressOn));
        release(centre(c.releaseOn));
        EXPECT_EQ(shop->bought, c.bought) << c.what;
    }
    // A tap within one frame counts too.
    shop->bought.clear();
    pointer(centre("Buy"), false, true, true);
    EXPECT_EQ(shop->bought, std::vector<int>{2});
}

TEST_F(UiTest, UnknownButtonMethodIsReportedAtLoad) {
    const auto errors = engine->log().texts(LogLevel::Error);
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string& e) {
        return e.find("button 'Canvas/Broken' onClick[0]: ShopScript has no UI method 'Nope'") !=
               std::string::npos;
    }));
}

TEST_F(UiTest, DragScrollsContentWithinItsViewportAndCancelsTheClick) {
    const Vec2 item = centre("Scroll/Content/Item");
    press(item);
    moveTo(item + Vec2(0, 50));
    release(item + Vec2(0, 50));
    EXPECT_TRUE(shop->bought.empty());
    EXPECT_NEAR(centre("Scroll/Content/Item").y, item.y + 50, 0.01f);
    // Dragging down past the top is held at the viewport's edge.
    press(item);
    moveTo(item - Vec2(0, 200));
    release(item - Vec2(0, 200));
    EXPECT_NEAR(centre("Scroll/Content/Item").y, item.y, 0.01f);
    // Outside the viewport its content cannot be hit.
    rt("Scroll/Content").setAnchoredPosition({0, 700});
    engine->frame(1 / 60.0f);
    const Vec2 moved = centre("Scroll/Content/Item");
    ASSERT_GT(moved.y, 960 - 200);  // above the viewport's top edge in screen terms
    for (auto& h : GraphicRaycaster::RaycastAll(scene(), moved))
        EXPECT_NE(h.graphic->object().name(), "Item");
}

// A row longer than its container scrolls to its last child, and the cues show which way more
// of it lies: a shelf 400 wide holding four 100-wide items, 10 apart with 10 of padding (450).
TEST_F(UiTest, RowLongerThanItsContainerScrollsToItsEndAndCuesShowWhereMoreLies) {
    auto* shelf = scene().findByPath("Canvas/Shelf")->getComponent<ScrollView>();
    auto shown = [&](const char* cue) {
        return scene().findByPath(std::string("Canvas/Shelf/") + cue)->activeSelf();
    };
    EXPECT_FALSE(shown("Before"));
    EXPECT_TRUE(shown("After"));

    shelf->scrollBy({-1000, 0});  // as far as it goes
    engine->frame(1 / 60.0f);
    const Rect view = rt("Shelf").screenRect();
    EXPECT_NEAR(rt("Shelf/Items/I3").screenRect().max().x, view.max().x - 10 * 0.5f, 0.01f)
        << "the last item, with the row's end padding, at the viewport's right edge";
    EXPECT_TRUE(shown("Before"));
    EXPECT_FALSE(shown("After"));

    // Two items fewer: the row fits, goes back to the start and no cue shows.
    scene().findByPath("Canvas/Shelf/Items/I2")->setActive(false);
    scene().findByPath("Canvas/Shelf/Items/I3")->setActive(false);
    engine->frame(1 / 60.0f);
    shelf->scrollBy({0, 0});
    engine->frame(1 / 60.0f);
    EXPECT_NEAR(rt("Shelf/Items/I0").screenRect().min.x, view.min.x + 10 * 0.5f, 0.01f);
    EXPECT_FALSE(shown("Before"));
    EXPECT_FALSE(shown("After"));
}

// The draw list and raycasts walk the canvas's own list of its widgets: parts added at run time
// are drawn and hit from the next frame on, and a widget switched off, hidden or freed is not.
TEST_F(UiTest, WidgetsChangedAtRunTimeAreDrawnAndHitAsTheyAreNow) {
    const auto* canvas = scene().find("Canvas")->getComponent<Canvas>();
    const Color marked{0.9f, 0.1f, 0.8f, 1};
    auto drawn = [&] {
        std::vector<UiDrawItem> items;
        canvas->buildDrawList(items);
        std::vector<UiDrawItem::Kind> out;
        for (const auto& it : items)
            if (it.color == marked) out.push_back(it.kind);
        return out;
    };
    auto hitFirst = [&](Vec2 p) {
        auto hits = GraphicRaycaster::RaycastAll(scene(), p);
        return hits.empty() ? std::string() : hits.front().graphic->object().name();
    };
    using K = UiDrawItem::Kind;
    const Vec2 corner = centre("Corner");
    EXPECT_EQ(hitFirst(corner), "Back");  // Corner has no graphic of its own yet
    auto& image = rt("Corner").object().addComponent<Image>();
    image.color = marked;
    auto& label = rt("Corner").object().addComponent<Text>();
    label.text = "new";
    label.color = marked;
    engine->frame(1 / 60.0f);
    EXPECT_EQ(drawn(), (std::vector<K>{K::Image, K::Text}));
    EXPECT_EQ(hitFirst(corner), "Corner");

    image.setEnabled(false);
    EXPECT_EQ(drawn(), std::vector<K>{K::Text});
    EXPECT_EQ(hitFirst(corner), "Back");
    image.setEnabled(true);
    rt("Corner").object().setActive(false);
    EXPECT_TRUE(drawn().empty());
    EXPECT_EQ(hitFirst(corner), "Back");

    // Freed at the end of the frame, after the frame's layout: neither drawn nor hit after it.
    rt("Corner").object().setActive(true);
    engine->frame(1 / 60.0f);
    ASSERT_EQ(hitFirst(corner), "Corner");
    scene().destroy(rt("Corner").object());
    engine->frame(1 / 60.0f);
    EXPECT_TRUE(drawn().empty());
    EXPECT_EQ(hitFirst(corner), "Back");
}

// Layout runs once a frame, and only for a canvas something it depends on has changed in.
TEST_F(UiTest, LayoutRunsOnlyWhenSomethingItDependsOnChanged) {
    auto* canvas = scene().find("Canvas")->getComponent<Canvas>();
    auto x = [&](const char* path) { return rt(path).screenRect().min.x; };
    float rowSpot = 0;
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> check;
        unsigned layouts;
    };
    const Case cases[] = {
        {"nothing", [] {}, [] {}, 0},
        {"a row child grows",
         [&] { rt("Row/A").sizeDelta.x = 200; },
         [&] { EXPECT_NEAR(x("Row/B"), 2.5f + 100 + 5, 0.01f); }, 1},  // padding, A, spacing
        {"a row child appears",
         [&] { rt("Row/Off").object().setActive(true); },
         [&] { EXPECT_GT(x("Row/B"), x("Row/Off")); }, 1},
        {"row children swap",
         [&] { rt("Row/B").transform().setSiblingIndex(0); },
         [&] { EXPECT_LT(x("Row/B"), x("Row/A")); }, 1},
        {"the grid takes one column",
         [&] { rt("Grid").object().getComponent<GridLayoutGroup>()->columns = 1; },
         [&] { EXPECT_NEAR(x("Grid/G1"), x("Grid/G0"), 0.01f); }, 1},
        {"a widget is added",
         [&] {
             SceneObject& o = scene().createObject("New", &canvas->transform());
             auto& r = o.addComponent<RectTransform>();
             r.anchorMin = r.anchorMax = {0, 0};
             r.pivot = {0, 0};
             r.anchoredPosition = {100, 100};
         },
         [&] { EXPECT_EQ(Vec2(scene().find("New")->transform().position()), Vec2(50, 50)); },
         1},
        {"a widget is moved by code",
         [&] { rt("Buy").transform().setPosition({310, 210, 0}); },
         [&] {
             EXPECT_EQ(Vec2(rt("Buy").transform().position()), Vec2(310, 210));
             EXPECT_NEAR(rt("Buy").anchoredPosition.x, (310 - 270) * 2.0f, 1e-3f);
         },
         0},
        {"a row child is moved by code",
         [&] {
             rowSpot = x("Row/B");
             rt("Row/B").transform().setPosition({900, 900, 0});
         },
         [&] { EXPECT_NEAR(x("Row/B"), rowSpot, 0.01f); }, 1},  // the row puts it back
        {"the window turns",
         [&] { engine->setScreenSize(960, 540); },
         [&] { EXPECT_NEAR(canvas->scaleFactor(), 540.0f / 1920.0f, 1e-5f); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine->frame(1 / 60.0f);
        const unsigned before = canvas->layoutCount();
        c.change();
        engine->frame(1 / 60.0f);
        EXPECT_EQ(canvas->layoutCount() - before, c.layouts);
        c.check();
        engine->frame(1 / 60.0f);
        EXPECT_EQ(canvas->layoutCount() - before, c.layouts) << "laid out again unchanged";
    }
}

// Subtrees whose owner reports its changes (health bars) are compared only when told, the rest
// of the canvas as before: each change below is drawn from the next frame on.
TEST_F(UiTest, ReportedSubtreesAreLaidOutWhenToldAndTheRestAsAlways) {
    Canvas& canvas = *scene().find("Canvas")->getComponent<Canvas>();
    // Two bars built as health bars are: a plain holder with the report, a frame 200 wide with a
    // slider, its fill and a hidden extra part.
    struct Bar {
        ReportedSubtree* reports;
        RectTransform* frame;
        Slider* slider;
        RectTransform* fill;
        SceneObject* extra;
    };
    auto widget = [&](const char* name, Transform& parent, Vec2 at, Vec2 size) -> RectTransform& {
        auto& r = scene().createObject(name, &parent).addComponent<RectTransform>();
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        r.anchoredPosition = at;
        r.sizeDelta = size;
        return r;
    };
    auto bar = [&](const char* name, float y) {
        SceneObject& holder = scene().createObject(name, &canvas.transform());
        Bar b{&holder.addComponent<ReportedSubtree>(), nullptr, nullptr, nullptr, nullptr};
        b.frame = &widget("Frame", holder.transform(), {100, y}, {200, 20});
        b.fill = &widget("Fill", b.frame->transform(), {0, 0}, {0, 0});
        b.fill->anchorMax.y = 1;
        b.slider = &b.frame->object().addComponent<Slider>();
        b.slider->fill = &b.fill->object().addComponent<Image>();
        b.extra = &widget("Extra", b.frame->transform(), {0, 0}, {10, 10}).object();
        widget("Inside", b.extra->transform(), {0, 0}, {5, 5});
        b.extra->setActive(false);
        return b;
    };
    Bar bars[] = {bar("Bar0", 100), bar("Bar1", 200)};
    engine->frame(1 / 60.0f);
    // Screen pixels at the 540x960 window's scale of 0.5.
    auto fillWidth = [](const Bar& b) { return b.fill->screenRect().size.x; };

    struct Case {
        const char* what;
        std::function<void()> change;
        std::array<float, 2> fills;
    };
    const Case cases[] = {
        {"a reported value",
         [&] {
             bars[1].slider->value = 0.25f;
             bars[1].reports->changed();
         },
         {100, 25}},
        // The second bar's widgets come later in the canvas's list after the first one grew.
        {"a part shown in the first bar without a report, a value reported by the second's slider",
         [&] {
             bars[0].extra->setActive(true);
             bars[1].slider->value = 0.5f;
             bars[1].reports->changed(bars[1].frame->object());
         },
         {100, 50}},
        {"a widget added to the first bar, a value reported by the second's slider",
         [&] {
             widget("New", bars[0].frame->transform(), {0, 0}, {10, 10});
             bars[1].slider->value = 0.75f;
             bars[1].reports->changed(bars[1].frame->object());
         },
         {100, 75}},
        {"a value reported while the canvas was switched off",
         [&] {
             canvas.setEnabled(false);
             bars[0].slider->value = 0.5f;
             bars[0].reports->changed();
             engine->frame(1 / 60.0f);
             canvas.setEnabled(true);
         },
         {50, 75}},
        {"both bars report in one frame, one of them twice",
         [&] {
             bars[0].slider->value = 1;
             bars[0].reports->changed(bars[0].frame->object());
             bars[1].slider->value = 0.1f;
             bars[1].reports->changed();
             bars[0].reports->changed(bars[0].frame->object());
         },
         {100, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        engine->frame(1 / 60.0f);
        EXPECT_NEAR(fillWidth(bars[0]), c.fills[0], 0.01f);
        EXPECT_NEAR(fillWidth(bars[1]), c.fills[1], 0.01f);
    }
    // Bars moved by their owner keep their new places, whatever order the reports come in: the
    // second bar's (moved and refilled), then the first's.
    bars[1].frame->transform().setPosition({60, 110, 0});
    bars[1].slider->value = 0.2f;
    bars[1].reports->changed(bars[1].frame->object());
    bars[0].frame->transform().setPosition({70, 40, 0});
    bars[0].reports->changed(bars[0].frame->object());
    engine->frame(1 / 60.0f);
    EXPECT_EQ(bars[1].frame->anchoredPosition, Vec2(120, 220));
    EXPECT_EQ(bars[0].frame->anchoredPosition, Vec2(140, 80));
    EXPECT_NEAR(fillWidth(bars[1]), 20, 0.01f);
    // The shown part is placed in its bar, and a widget outside the bars is still seen when its
    // field is written directly.
    EXPECT_NEAR(bars[0].extra->transform().position().x, 70, 0.01f);
    rt("Corner").sizeDelta.x = 300;
    engine->frame(1 / 60.0f);
    EXPECT_NEAR(rt("Corner").screenRect().size.x, 150, 0.01f);
    // A bar freed after its report costs the canvas nothing more.
    bars[1].reports->changed();
    scene().destroy(bars[1].reports->object());
    engine->frame(1 / 60.0f);
    engine->frame(1 / 60.0f);
    EXPECT_EQ(scene().find("Bar1"), nullptr);
    EXPECT_NEAR(fillWidth(bars[0]), 100, 0.01f);
}

// A reported subtree inside another: what either owner reports is laid out, the inner one's
// reports included.
TEST_F(UiTest, ReportsOfASubtreeNestedInAnotherAreLaidOut) {
    Canvas& canvas = *scene().find("Canvas")->getComponent<Canvas>();
    SceneObject& outer = scene().createObject("Outer", &canvas.transform());
    ReportedSubtree& outerReports = outer.addComponent<ReportedSubtree>();
    SceneObject& inner = scene().createObject("Inner", &outer.transform());
    ReportedSubtree& innerReports = inner.addComponent<ReportedSubtree>();
    SceneObject& frame = scene().createObject("Frame", &inner.transform());
    auto& frameRect = frame.addComponent<RectTransform>();
    frameRect.anchorMin = frameRect.anchorMax = frameRect.pivot = {0, 0};
    frameRect.anchoredPosition = {100, 100};
    frameRect.sizeDelta = {200, 20};
    SceneObject& fill = scene().createObject("Fill", &frame.transform());
    auto& fillRect = fill.addComponent<RectTransform>();
    fillRect.anchorMin = fillRect.pivot = {0, 0};
    fillRect.anchorMax = {1, 1};
    fillRect.sizeDelta = {0, 0};
    Slider& slider = frame.addComponent<Slider>();
    slider.fill = &fill.addComponent<Image>();
    engine->frame(1 / 60.0f);
    engine->frame(1 / 60.0f);
    ASSERT_NEAR(fillRect.screenRect().size.x, 100, 0.01f);  // 200 wide at the scale of 0.5

    struct Case {
        const char* what;
        float value;
        std::function<void()> report;
    };
    const Case cases[] = {
        {"the inner subtree, by its own owner", 0.25f, [&] { innerReports.changed(); }},
        {"the inner subtree's slider, by its own owner", 0.5f,
         [&] { innerReports.changed(frame); }},
        {"the inner subtree's slider, by the outer owner", 0.75f,
         [&] { outerReports.changed(frame); }},
        {"the whole outer subtree", 0.1f, [&] { outerReports.changed(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        slider.value = c.value;
        c.report();
        engine->frame(1 / 60.0f);
        EXPECT_NEAR(fillRect.screenRect().size.x, 200 * 0.5f * c.value, 0.01f);
    }
}

TEST_F(UiTest, CanvasesAndEventSystemsJoinTheUiServiceWhileActive) {
    UiService& ui = *UiService::Of(*engine);
    auto* main = scene().find("Canvas")->getComponent<Canvas>();
    SceneObject& popup = scene().createObject("Popup");
    auto& top = popup.addComponent<Canvas>();
    top.sortingOrder = 5;
    popup.addComponent<GraphicRaycaster>();
    SceneObject& under = scene().createObject("Under");
    under.addComponent<Canvas>().sortingOrder = -1;
    SceneObject& cover = scene().createObject("Cover", &popup.transform());
    cover.addComponent<RectTransform>().sizeDelta = {2000, 4000};
    cover.addComponent<Image>();
    engine->frame(1 / 60.0f);
    auto names = [&] {
        std::vector<std::string> out;
        for (Canvas* c : ui.canvases()) out.push_back(c->object().name());
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Under", "Canvas", "Popup"}));
    // The popup's raycaster answers first.
    auto hits = GraphicRaycaster::RaycastAll(scene(), centre("Buy"));
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().graphic->object().name(), "Cover");
    // Deactivated it leaves, and the buy button is hit and clicked again.
    popup.setActive(false);
    EXPECT_EQ(names(), (std::vector<std::string>{"Under", "Canvas"}));
    press(centre("Buy"));
    release(centre("Buy"));
    EXPECT_EQ(shop->bought, std::vector<int>{2});
    // Sorting orders are read every time.
    main->sortingOrder = -2;
    EXPECT_EQ(names(), (std::vector<std::string>{"Canvas", "Under"}));
    scene().destroy(under);
    engine->frame(1 / 60.0f);
    EXPECT_EQ(names(), (std::vector<std::string>{"Canvas"}));
    // Without an active event system nothing is clicked.
    SceneObject* events = scene().find("EventSystem");
    events->setActive(false);
    EXPECT_EQ(EventSystem::Current(scene()), nullptr);
    press(centre("Buy"));
    release(centre("Buy"));
    EXPECT_EQ(shop->bought, std::vector<int>{2});
    events->setActive(true);
    EXPECT_EQ(EventSystem::Current(scene()), events->getComponent<EventSystem>());
}

}  // namespace
