// The renderer's list of meshes, without a window: meshes join and leave as their objects come
// and go, and after any run of changes to the tree the list holds what a walk of the scene
// finds, in the walk's order (the order translucent shapes blend in), each mesh with the
// animator a walk up its parents would pose it with.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/render/draw_list.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/runtime/engine.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

// A renderer that only keeps the list.
class ListingRenderer : public Renderer {
public:
    bool capture(PixelImage&) override { return false; }
    void add(MeshRenderer& m) override { list.add(m); }
    void remove(MeshRenderer& m) override { list.remove(m); }
    DrawList list;
};

class DrawListTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineConfig cfg;
        cfg.contentDir = MERGEFRONT_TEST_CONTENT_DIR;
        cfg.dataDir = ::testing::TempDir() + "/draw_list_test";
        cfg.consoleLog = false;
        engine = std::make_unique<Engine>(cfg);
        InstallUi(*engine);
        InstallAnimation(*engine);
        renderer = &engine->addService<ListingRenderer>();
        ASSERT_TRUE(engine->loadSceneNow("Sample"));
        controller.states = {{"Idle", {"idle", 1, true, {}}, 1}};
        controller.resolve();
    }
    Scene& scene() { return *engine->scene(); }

    // What the frame used to find: every enabled mesh of an active object in a walk of the
    // scene, and the nearest playing animator above each.
    static const Animator* Walked(const MeshRenderer& m) {
        for (const Transform* t = &m.transform(); t; t = t->parent())
            if (const Animator* a = t->object().getComponent<Animator>();
                a && a->controller() && a->isActiveAndEnabled())
                return a;
        return nullptr;
    }
    void expectAsTheWalkFinds(const std::string& when) {
        DrawList& list = renderer->list;
        list.refresh();
        std::vector<MeshRenderer*> walked;
        for (MeshRenderer* m : scene().findObjectsOfType<MeshRenderer>())
            if (m->enabled()) walked.push_back(m);
        std::vector<MeshRenderer*> listed;
        for (const DrawList::Item& item : list.items()) listed.push_back(item.mesh);
        ASSERT_EQ(listed, walked) << when;
        ASSERT_EQ(list.size(), walked.size()) << when;
        // One model per animator, shared by its meshes.
        std::vector<const Animator*> byModel(list.modelSlots(), nullptr);
        for (const DrawList::Item& item : list.items()) {
            ASSERT_EQ(item.animator, Walked(*item.mesh))
                << when << ": " << item.mesh->object().name();
            if (!item.animator) {
                EXPECT_EQ(item.model, -1) << when;
                continue;
            }
            ASSERT_GE(item.model, 0) << when;
            ASSERT_LT(size_t(item.model), byModel.size()) << when;
            const Animator*& owner = byModel[size_t(item.model)];
            if (!owner) {
                for (const Animator* other : byModel)
                    ASSERT_TRUE(other != item.animator || &other == &owner) << when;
                owner = item.animator;
            }
            EXPECT_EQ(owner, item.animator) << when << ": two animators share a model";
        }
    }

    std::unique_ptr<Engine> engine;
    ListingRenderer* renderer = nullptr;
    AnimatorController controller;
};

TEST_F(DrawListTest, ALoadedSceneIsListedInItsOrder) {
    expectAsTheWalkFinds("after the load");
    EXPECT_EQ(renderer->list.size(), 7u);
}

// Each change is one a battle makes (effects come and go, models are swapped, units are
// reparented and reordered, meshes are switched off); several are made between two refreshes,
// as between two frames.
TEST_F(DrawListTest, AnyRunOfChangesKeepsTheWalksOrderAndAnimators) {
    std::mt19937 rng(5);
    auto pick = [&](size_t n) {
        return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng));
    };
    std::vector<SceneObject*> objects;  // made here, still alive
    int made = 0;
    auto make = [&](Transform* parent) {
        SceneObject& o = scene().createObject("Made" + std::to_string(made++), parent);
        o.addComponent<MeshRenderer>();
        if (pick(3) == 0) o.addComponent<MeshRenderer>();  // two on one object
        objects.push_back(&o);
        return &o;
    };
    auto any = [&]() -> SceneObject* {
        return objects.empty() ? nullptr : objects[pick(objects.size())];
    };
    for (int i = 0; i < 8; ++i) make(nullptr);

    for (int step = 0; step < 400; ++step) {
        const int changes = 1 + int(pick(4));
        for (int c = 0; c < changes; ++c) {
            SceneObject* o = any();
            switch (pick(9)) {
                case 0:
                    make(nullptr);
                    break;
                case 1:
                    if (o) make(&o->transform());
                    break;
                case 2:
                    if (SceneObject* to = any(); o && to)
                        o->transform().setParent(&to->transform());
                    break;
                case 3:
                    if (o) o->transform().setParent(nullptr);
                    break;
                case 4:  // roots too: a root's move stamps nothing
                    if (o) o->transform().setSiblingIndex(int(pick(6)));
                    break;
                case 5:
                    if (o) o->setActive(!o->activeSelf());
                    break;
                case 6:
                    if (o) {
                        auto* m = o->getComponent<MeshRenderer>();
                        m->setEnabled(!m->enabled());
                    }
                    break;
                case 7:
                    if (o) {
                        if (auto* a = o->getComponent<Animator>())
                            a->setEnabled(!a->enabled());
                        else
                            o->addComponent<Animator>().setController(pick(4) ? &controller
                                                                              : nullptr);
                    }
                    break;
                case 8:
                    if (o && objects.size() > 4) {
                        // By id: the pointers of the freed objects must not be read again.
                        std::vector<std::pair<SceneObject*, decltype(o->id())>> known;
                        for (SceneObject* x : objects) known.emplace_back(x, x->id());
                        scene().destroy(*o);
                        engine->frame(1 / 60.0f);  // freed at the frame's end
                        objects.clear();
                        for (const auto& [x, id] : known)
                            if (scene().findById(id) == x && !x->destroyPending())
                                objects.push_back(x);
                    }
                    break;
            }
        }
        expectAsTheWalkFinds("step " + std::to_string(step));
        if (HasFatalFailure()) return;
    }
}

TEST_F(DrawListTest, AMeshLeavesWithItsObjectAndTheSceneEmptiesTheList) {
    SceneObject& o = scene().createObject("Effect");
    o.addComponent<MeshRenderer>();
    expectAsTheWalkFinds("an effect made");
    EXPECT_EQ(renderer->list.size(), 8u);
    scene().destroy(o);
    engine->frame(1 / 60.0f);
    expectAsTheWalkFinds("the effect freed");
    EXPECT_EQ(renderer->list.size(), 7u);
    ASSERT_TRUE(engine->loadSceneNow("Sample"));
    expectAsTheWalkFinds("the scene loaded again");
    EXPECT_EQ(renderer->list.size(), 7u);
}

// The main camera is found among the cameras that are on, as the walk found it.
TEST_F(DrawListTest, TheMainCameraIsTheFirstTaggedCameraThatIsOn) {
    Camera* main = Camera::Main(scene());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->object().name(), "Main Camera");
    main->setEnabled(false);
    EXPECT_EQ(Camera::Main(scene()), nullptr);
    main->setEnabled(true);
    SceneObject& second = scene().createObject("Second Camera");
    second.setTag("MainCamera");
    Camera& other = second.addComponent<Camera>();
    EXPECT_EQ(Camera::Main(scene()), main) << "the first in scene order";
    main->object().setActive(false);
    EXPECT_EQ(Camera::Main(scene()), &other);
    second.setTag("Untagged");
    EXPECT_EQ(Camera::Main(scene()), nullptr);
}

// A camera whose object is being destroyed is not the main camera for the rest of its frame,
// whether it is the only one tagged or the first of several.
TEST_F(DrawListTest, ACameraBeingDestroyedIsNotTheMainCamera) {
    Camera* main = Camera::Main(scene());
    ASSERT_NE(main, nullptr);
    SceneObject& second = scene().createObject("Second Camera");
    second.setTag("MainCamera");
    Camera& other = second.addComponent<Camera>();
    ASSERT_EQ(Camera::Main(scene()), main);
    scene().destroy(main->object());
    EXPECT_EQ(Camera::Main(scene()), &other) << "the first of two, destroyed this frame";
    engine->frame(1 / 60.0f);
    EXPECT_EQ(Camera::Main(scene()), &other);
    scene().destroy(second);
    EXPECT_EQ(Camera::Main(scene()), nullptr) << "the only one, destroyed this frame";
}

}  // namespace
