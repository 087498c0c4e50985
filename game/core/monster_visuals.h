#pragma once
// The visuals of one monster level, on its own: units' components hold them, and so do cards
// and the catalogue (game/core/records.h).
#include <string>

namespace engine {
class Avatar;
class AnimatorController;
class Template;
template <class R>
class FieldList;
}  // namespace engine

namespace game {

// Visuals of one monster level; kept inside cards and saved with them.
struct MonsterVisualAndAnimations {
    std::string Name = "Level_";
    engine::Avatar* Avatar = nullptr;
    engine::AnimatorController* RuntimeAnimatorController = nullptr;
    engine::Template* ModelPrefab = nullptr;  // the model placed into the unit template

    static void Fields(engine::FieldList<MonsterVisualAndAnimations>& f);  // records.cpp
};

}  // namespace game
