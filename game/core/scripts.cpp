/*
 * Binds the fields of scene scripts to their content names and carries unit data through a card
 * onto its widgets. SetData copies the values in, Face turns them into display strings and a
 * zero-based element index, and UpdateCardInfo writes that result into the widgets. SetData does
 * not redraw, so a changed card shows its new values only after UpdateCardInfo runs.
 */
#include "game/core/scripts.h"

#include <fmt/core.h>

#include "engine/content/assets.h"
#include "engine/content/fields.h"
#include "engine/content/template.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/sprite.h"
#if __has_include("engine/ui/widgets.h")
#include "engine/ui/widgets.h"
#define MERGEFRONT_HAVE_WIDGETS 1
#endif

namespace game {

void CardInfo::Fields(engine::FieldList<CardInfo>& f) {
    // Some names differ by case alone: "Cost" is the number, "cost" the object whose text shows
    // it.
    f("LevelCard", &CardInfo::LevelCard)("UniqueID", &CardInfo::UniqueID)(
        "Sprite", &CardInfo::Sprite)("Cost", &CardInfo::Cost)("Damage", &CardInfo::Damage)(
        "Health", &CardInfo::Health)("MoveSpeed", &CardInfo::MoveSpeed)(
        "Prefabs", &CardInfo::Prefabs)("MonsterID", &CardInfo::MonsterID)(
        "Elemental", &CardInfo::Elemental)("VisualAndAnimations", &CardInfo::VisualAndAnimations)(
        "nameCard", &CardInfo::nameCard)("unitImage", &CardInfo::unitImage)(
        "healthAmount", &CardInfo::healthAmount)("damageAmount", &CardInfo::damageAmount)(
        "cost", &CardInfo::cost)("elementalType", &CardInfo::elementalType)(
        "Background", &CardInfo::Background)("Element", &CardInfo::Element)(
        "sprites", &CardInfo::sprites)("backgroundSprite", &CardInfo::backgroundSprite);
}

void MonstersSquad::Fields(engine::FieldList<MonstersSquad>& f) {
    f("Name", &MonstersSquad::Name)("MonstersLevel", &MonstersSquad::MonstersLevel)(
        "Monsters", &MonstersSquad::Monsters);
}

void BaseTagMB::Fields(engine::FieldList<BaseTagMB>& f) {
    f("isFriendly", &BaseTagMB::isFriendly)("BaseHealth", &BaseTagMB::BaseHealth)(
        "GoldAddingModifier", &BaseTagMB::GoldAddingModifier)("SpawnPoint", &BaseTagMB::SpawnPoint)(
        "MonstersSquads", &BaseTagMB::MonstersSquads);
}

void CameraMB::Fields(engine::FieldList<CameraMB>& f) {
    f("AnimationCurve", &CameraMB::AnimationCurve);
}

void FirePointMB::Fields(engine::FieldList<FirePointMB>& f) {
    f("_firePointTransform", &FirePointMB::_firePointTransform);
}

void UnitTagMB::Fields(engine::FieldList<UnitTagMB>& f) {
    f("IsFriendly", &UnitTagMB::IsFriendly);
}

namespace {

// The shortest decimal text that reads back as the same float ("120", "7.5").
std::string FloatText(float f) {
    return fmt::format("{}", f);
}

#ifdef MERGEFRONT_HAVE_WIDGETS
void SetText(engine::SceneObject* holder, const std::string& text) {
    if (!holder) return;
    if (auto* t = holder->getComponentInChildren<engine::Text>(true)) t->text = text;
}
void SetImage(engine::SceneObject* holder, engine::Sprite* sprite) {
    if (!holder) return;
    if (auto* i = holder->getComponentInChildren<engine::Image>(true)) i->sprite = sprite;
}
#else
// Same signatures without the widgets header, so UpdateCardInfo builds unchanged and its text and
// image calls do nothing.
void SetText(engine::SceneObject*, const std::string&) {}
void SetImage(engine::SceneObject*, engine::Sprite*) {}
#endif

}  // namespace

CardFace CardInfo::Face() const {
    CardFace f;
    f.name = MonsterName(MonsterID);
    f.health = FloatText(Health);
    f.damage = FloatText(Damage);
    f.cost = std::to_string(Cost);
    f.picture = Sprite;
    const int k = static_cast<int>(Elemental);
    // Values 1 to 5 become array indices 0 to 4, so 3 gives 2; everything else, 0 included, gives
    // -1, meaning no element to show.
    f.element = (k >= 1 && k <= 5) ? k - 1 : -1;
    return f;
}

void CardInfo::UpdateCardInfo() {
    const CardFace f = Face();
    SetText(nameCard, f.name);
    SetImage(unitImage, f.picture);
    SetText(healthAmount, f.health);
    SetText(damageAmount, f.damage);
    SetText(cost, f.cost);
    // Texts and picture are already written by now; a card with no element keeps whatever
    // background and element image it had.
    if (f.element < 0) return;
    const size_t k = size_t(f.element);
    // The highest index is 4, hence five entries. All three arrays are checked before the first is
    // used, so a short one leaves the element visuals untouched rather than half updated.
    if (backgroundSprite.size() < 5 || sprites.size() < 5 || elementalType.size() < 5) {
        engine().log().error(fmt::format(
            "CardInfo on '{}': the element arrays need five entries each (backgroundSprite has "
            "{}, sprites {}, elementalType {}); fill them in the card's content",
            object().name(), backgroundSprite.size(), sprites.size(), elementalType.size()));
        return;
    }
    SetImage(Background, backgroundSprite[k]);
    SetImage(Element, sprites[k]);
    // Walks the whole array so that the entry of an earlier element is switched off: with k = 2,
    // entry 2 turns active and the others inactive. Null entries are skipped.
    for (size_t i = 0; i < elementalType.size(); ++i)
        if (elementalType[i]) elementalType[i]->setActive(i == k);
}

// The card fields are those CardInfo and UnitData share by name.
void CardInfo::SetData(const UnitData& d) {
    engine::CopyFields(d, *this);
}

UnitData CardInfo::Data() const {
    // Fields of UnitData with no counterpart in the card keep their defaults.
    UnitData d;
    engine::CopyFields(*this, d);
    return d;
}

engine::Transform* FirePointMB::GetFirePoint() {
    // A missing point is logged and null is still returned, so callers must check the result.
    if (!_firePointTransform)
        engine().log().error(fmt::format(
            "{} dont have information about their «FirePoint». Check Inspector.", object().name()));
    return _firePointTransform;
}

}  // namespace game
