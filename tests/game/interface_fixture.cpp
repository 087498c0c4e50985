/*
 * Builds a new engine over the interface test content with clean tutorial state, brings a scene
 * through its first frame, and looks up its objects and log lines. A test that wants another
 * tutorial stage sets it after SetUp, which resets it, and before start().
 */
#include "tests/game/interface_fixture.h"

#include "engine/scene/scene.h"
#include "game/core/tutorial.h"

namespace game::test {

void InterfaceFixture::SetUp() {
    GameFixture::SetUp();
    Tutorial::ResetForTests();
    MakeEngine(kInterfaceContent);
}

void InterfaceFixture::TearDown() {
    Tutorial::ResetForTests();
    GameFixture::TearDown();
}

void InterfaceFixture::start(int buildIndex) {
    ASSERT_TRUE(engine->loadSceneNow(buildIndex));
    engine->frame(1.0f / 60);
    startup = engine->scene()->findObjectOfType<EcsStartup>();
    ASSERT_NE(startup, nullptr);
    ASSERT_NE(startup->state(), nullptr);
}

engine::SceneObject& InterfaceFixture::object(const std::string& path) {
    engine::SceneObject* o = engine->scene()->findByPath(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
}

std::vector<std::string> InterfaceFixture::warnings() const {
    return engine->log().texts(engine::LogLevel::Warning);
}

int InterfaceFixture::levelStarts() const {
    int n = 0;
    // An entry counts once, however often it holds the text.
    for (auto& e : engine->log().entries())
        n += e.text.find("\"event\":\"level_start\"") != std::string::npos;
    return n;
}

}  // namespace game::test
