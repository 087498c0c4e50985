#pragma once
// Scene scripts that hold editor values (cards, bases, the camera, fire points, units) and the
// marker scripts that set-up code looks for to find an object. Their field lists are in
// scripts.cpp.
#include <string>
#include <vector>

#include "engine/animation/curve.h"
#include "engine/scene/script.h"
#include "game/core/records.h"

namespace engine {
class SceneObject;
class Sprite;
class Template;
class Transform;
}  // namespace engine

namespace game {

// What a card shows, worked out from its data (UpdateCardInfo puts it on the widgets).
struct CardFace {
    std::string name;    // the monster's name
    std::string health;  // shortest decimal form of the float ("120", "7.5")
    std::string damage;
    std::string cost;
    engine::Sprite* picture = nullptr;
    // 0 to 4 for Earth to Water (the index into the element arrays); -1 for Default or any
    // value outside the enumeration: background, element image and icons stay as they are.
    int element = -1;
};

// On every card object of the interface: buy cards, deck and collection cards, the reward card.
// The data fields mirror UnitData; the display references are set in the editor.
class CardInfo : public engine::Script {
public:
    int LevelCard = 0;
    int UniqueID = 0;
    engine::Sprite* Sprite = nullptr;
    int Cost = 0;
    float Damage = 0;
    float Health = 0;
    float MoveSpeed = 0;
    std::vector<engine::Template*> Prefabs;
    MonstersID::Value MonsterID = MonstersID::Value::Default;
    ElementalType Elemental = ElementalType::Default;
    std::vector<MonsterVisualAndAnimations> VisualAndAnimations;

    // Objects holding the name text, picture image, health, damage and cost text widgets.
    engine::SceneObject* nameCard = nullptr;
    engine::SceneObject* unitImage = nullptr;
    engine::SceneObject* healthAmount = nullptr;
    engine::SceneObject* damageAmount = nullptr;
    engine::SceneObject* cost = nullptr;
    // Five element icons in element order Earth, Air, Darkness, Fire, Water.
    std::vector<engine::SceneObject*> elementalType;
    engine::SceneObject* Background = nullptr;      // object of the background image widget
    engine::SceneObject* Element = nullptr;         // object of the element image widget
    std::vector<engine::Sprite*> sprites;           // five element sprites, same order
    std::vector<engine::Sprite*> backgroundSprite;  // five card backgrounds, same order

    CardFace Face() const;
    // Refreshes the display from the data fields. Element arrays shorter than five entries are
    // an error in the log naming the card; the rest of the display is still refreshed.
    void UpdateCardInfo();

    // Copies to and from the card record.
    void SetData(const UnitData& d);
    UnitData Data() const;

    static void Fields(engine::FieldList<CardInfo>& f);
};

// One enemy squad: every monster of it is bought at MonstersLevel.
struct MonstersSquad {
    std::string Name = "Squad_";
    int MonstersLevel = 1;
    std::vector<MonsterStorage*> Monsters;

    static void Fields(engine::FieldList<MonstersSquad>& f);
};

// On every base object.
class BaseTagMB : public engine::Script {
public:
    bool isFriendly = false;  // the player's base
    int BaseHealth = 10;      // starting health
    int GoldAddingModifier = 0;
    engine::Transform* SpawnPoint = nullptr;    // where this enemy base's squads appear
    std::vector<MonstersSquad> MonstersSquads;  // in spawn order

    static void Fields(engine::FieldList<BaseTagMB>& f);
};

// On the camera: the curve the camera and board moves follow (time in seconds, value the
// fraction of the way travelled).
class CameraMB : public engine::Script {
public:
    engine::AnimationCurve AnimationCurve;

    static void Fields(engine::FieldList<CameraMB>& f);
};

// On ranged models: where ranged attacks start.
class FirePointMB : public engine::Script {
public:
    engine::Transform* _firePointTransform = nullptr;

    // The fire point; when it is not set, logs an error naming the object and returns null.
    engine::Transform* GetFirePoint();

    static void Fields(engine::FieldList<FirePointMB>& f);
};

// On every unit object; set-up finds the units placed in a scene by it.
class UnitTagMB : public engine::Script {
public:
    bool IsFriendly = false;

    static void Fields(engine::FieldList<UnitTagMB>& f);
};

// Markers: no fields; set-up code finds the object that carries them.
class TutorialPanelMB : public engine::Script {};
class TutorialHandMB : public engine::Script {};
class TutorialFocusMB : public engine::Script {};
class TutorialMessageMB : public engine::Script {};
class BaseModelMB : public engine::Script {};  // the visual model child of a base
class UnitModelMB : public engine::Script {};  // the visual model child of a unit
class BoardRagMB : public engine::Script {};   // the board (buy slots)
class HideMB : public engine::Script {};       // the interface's hidden holder

}  // namespace game
