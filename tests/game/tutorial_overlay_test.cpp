// The tutorial overlay placed on phone screens (540x960, 720x1280, 1080x1920) over targets where the game's
// screens have them, with the hand, ring and message box the shipped interface gives them: the
// ring's hole takes in the whole target, the hand points from beside it without lying on it
// (below where there is room, else to a side), and the message box stays on screen, off the
// target, the ring, the hand and what the stage keeps clear.
#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "game/tutorial/components.h"
#include "game/tutorial/overlay.h"
#include "tests/game/interface_fixture.h"

namespace game::test {
namespace {

using engine::Rect;
using engine::Vec2;

float Overlap(const Rect& a, const Rect& b) {
    const Vec2 lo = glm::max(a.min, b.min), hi = glm::min(a.max(), b.max());
    return std::max(0.0f, hi.x - lo.x) * std::max(0.0f, hi.y - lo.y);
}

// Less than a square pixel in common: side by side, up to rounding.
bool Apart(const Rect& a, const Rect& b) {
    return Overlap(a, b) < 1.0f;
}

bool Inside(const Rect& r, const Rect& screen, float margin) {
    return r.min.x >= screen.min.x + margin - 0.5f && r.min.y >= screen.min.y + margin - 0.5f &&
           r.max().x <= screen.max().x - margin + 0.5f &&
           r.max().y <= screen.max().y - margin + 0.5f;
}

enum class Side { Below, Right, Left };

// Rectangles in reference pixels of the 1080x1920 canvas, lower-left corner and size.
struct Case {
    const char* name;
    Vec2 at, size;
    Vec2 pivot;          // the stage's message pivot
    bool deckBelow;      // the deck panel lies under the target and is kept clear
    Side hand;           // where the hand ends up
};

class OverlayPlacement : public InterfaceFixture {
protected:
    void SetUp() override {
        InterfaceFixture::SetUp();
        Tutorial::CurrentStage = Tutorial::Stage::TutorialsOver;
        start();
        canvas = &object("Interface/Canvas").transform();
        // As the shipped interface has them.
        panel = widget("Panel", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        hand = widget("Hand", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.35f, 0.85f}, {0, 0},
                      {180, 180});
        focus = widget("Focus", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                       {360, 360});
        message = widget("Message", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0}, {0, 0},
                         {460, 180});
        t.Panel = panel;
        t.Hand = hand;
        t.Focus = focus;
        t.Message = message;
        t.MessageRectTransform = message->object().getComponent<engine::RectTransform>();
        t.MessageText = &message->object().addComponent<engine::Text>();
    }
    engine::Transform* widget(const std::string& name, engine::Transform* parent, Vec2 anchorMin,
                              Vec2 anchorMax, Vec2 pivot, Vec2 at, Vec2 size) {
        engine::SceneObject& o = engine->scene()->createObject(name, parent);
        auto& r = o.addComponent<engine::RectTransform>();
        r.anchorMin = anchorMin;
        r.anchorMax = anchorMax;
        r.pivot = pivot;
        r.sizeDelta = size;
        r.setAnchoredPosition(at);
        return &o.transform();
    }
    // A widget laid out from the screen's lower-left corner; its rectangle on screen.
    Rect place(const std::string& name, Vec2 at, Vec2 size) {
        engine::Transform* w = widget(name, panel, {0, 0}, {0, 0}, {0, 0}, at, size);
        engine->frame(1.0f / 60);
        return ScreenRectOf(*w);
    }
    static Rect Of(engine::Transform* node) {
        return node->object().getComponent<engine::RectTransform>()->screenRect();
    }

    engine::Transform* canvas = nullptr;
    engine::Transform* panel = nullptr;
    engine::Transform* hand = nullptr;
    engine::Transform* focus = nullptr;
    engine::Transform* message = nullptr;
    TutorialComponent t;
};

class OverlayPlacementAt : public OverlayPlacement, public ::testing::WithParamInterface<Vec2> {};

TEST_P(OverlayPlacementAt, NothingCoversTheTarget) {
    engine->setScreenSize(int(GetParam().x), int(GetParam().y));
    engine->frame(1.0f / 60);
    const Case cases[] = {
        // The first buy card, on the tray at the bottom edge: no room below it.
        {"buy card", {65, 70}, {297, 452}, {1, 0}, false, Side::Right},
        // The hub's collection button, low in the middle.
        {"collection button", {320, 200}, {440, 160}, {1, 1}, false, Side::Below},
        // The collection's first card with the deck under it.
        {"new card", {90, 1350}, {290, 444}, {0.5f, 1}, true, Side::Right},
        // A card at the right edge with the deck under it.
        {"card at the edge", {740, 1350}, {290, 444}, {0.5f, 1}, true, Side::Left},
    };
    const Vec2 deckAt{40, 704}, deckSize{1000, 576};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect target = place(std::string(c.name), c.at, c.size);
        const Rect deck = place(std::string(c.name) + " deck", deckAt, deckSize);
        const Rect screen = Of(panel);
        const float scale = panel->lossyScale().x;
        ASSERT_NEAR(screen.size.x, GetParam().x, 0.5f);
        const std::vector<Rect> kept = c.deckBelow ? std::vector<Rect>{deck} : std::vector<Rect>{};
        if (c.deckBelow)
            PointAt(t, target, {deck});
        else
            PointAt(t, target);

        // The ring's hole (three quarters of the sprite across) takes in all four corners.
        const Rect ring = Of(focus);
        EXPECT_NEAR(glm::distance(ring.center(), target.center()), 0.0f, 0.5f);
        const Vec2 hole = ring.size * 0.75f * 0.5f;
        for (const Vec2 corner : {target.min, target.max(), Vec2(target.min.x, target.max().y),
                                  Vec2(target.max().x, target.min.y)}) {
            const Vec2 d = (corner - target.center()) / hole;
            EXPECT_LE(glm::dot(d, d), 1.0f) << corner.x << "," << corner.y;
        }

        // The hand on screen, off the target and the deck, its fingertip at the target's edge
        // on the side expected.
        const Rect h = Of(hand);
        const Vec2 tip(hand->position());
        EXPECT_TRUE(Inside(h, screen, 0));
        EXPECT_TRUE(Apart(h, target));
        for (const Rect& k : kept) EXPECT_TRUE(Apart(h, k));
        switch (c.hand) {
            case Side::Below:
                EXPECT_NEAR(h.max().y, target.min.y, 0.5f);
                EXPECT_NEAR(tip.x, target.center().x, 0.5f);
                break;
            case Side::Right:
                EXPECT_NEAR(h.min.x, target.max().x, 0.5f);
                break;
            case Side::Left:
                EXPECT_NEAR(h.max().x, target.min.x, 0.5f);
                break;
        }
        EXPECT_GT(tip.y, target.min.y - h.size.y * 0.2f);
        EXPECT_LT(tip.y, target.max().y);

        // The message box, on screen away from the edges, covers none of it.
        SetMessageText(t, "Two lines\nof hint");
        if (c.deckBelow)
            PlaceMessage(t, target.center(), c.pivot, {target, deck});
        else
            PlaceMessage(t, target.center(), c.pivot, {target});
        const Rect m = Of(message);
        EXPECT_TRUE(Inside(m, screen, 60.0f * scale));
        EXPECT_TRUE(Apart(m, target));
        EXPECT_TRUE(Apart(m, h));
        EXPECT_TRUE(Apart(m, ring));
        for (const Rect& k : kept) EXPECT_TRUE(Apart(m, k));

        // The battle stages' ring, back at its own size on a point.
        PlaceHandAndFocus(t, screen.center());
        EXPECT_NEAR(Of(focus).size.x, 360.0f * scale, 0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Phones, OverlayPlacementAt,
                         ::testing::Values(Vec2(540, 960), Vec2(720, 1280), Vec2(1080, 1920)),
                         [](const auto& info) {
                             return std::to_string(int(info.param.x)) + "x" +
                                    std::to_string(int(info.param.y));
                         });

}  // namespace
}  // namespace game::test
