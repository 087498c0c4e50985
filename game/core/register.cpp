/*
 * Fills two separate tables: record types go into the asset store of the engine passed in, while
 * scene scripts go into the global component registry, which is reached without that engine.
 */
#include "game/core/register.h"

#include "engine/content/assets.h"
#include "engine/runtime/engine.h"
#include "engine/scene/registry.h"
#include "game/core/records.h"
#include "game/core/resources_mb.h"
#include "game/core/scripts.h"
#include "game/core/startup.h"

namespace game {

void RegisterCore(engine::Engine& engine) {
    auto& assets = engine.assets();
    // The string is the lookup key and is independent of the C++ type, so a type can be renamed
    // here while its string stays unchanged.
    assets.registerRecord<GetMonster>("GetMonster");
    assets.registerRecord<MonsterStorage>("MonsterStorage");
    assets.registerRecord<EffectsPool>("EffectsPool");
    assets.registerRecord<InterfaceConfigs>("InterfaceConfigs");

    auto& r = engine::ComponentRegistry::Global();
    r.add<GameStart>("GameStart");
    r.add<EcsStartup>("EcsStartup");
    r.add<CardInfo>("CardInfo");
    r.add<BaseTagMB>("BaseTagMB");
    r.add<CameraMB>("CameraMB");
    r.add<FirePointMB>("FirePointMB");
    r.add<UnitTagMB>("UnitTagMB");
    r.add<TutorialPanelMB>("TutorialPanelMB");
    r.add<TutorialHandMB>("TutorialHandMB");
    r.add<TutorialFocusMB>("TutorialFocusMB");
    r.add<TutorialMessageMB>("TutorialMessageMB");
    r.add<BaseModelMB>("BaseModelMB");
    r.add<UnitModelMB>("UnitModelMB");
    r.add<BoardRagMB>("BoardRagMB");
    r.add<HideMB>("HideMB");
    r.add<ResourcesMB>("ResourcesMB");
}

}  // namespace game
