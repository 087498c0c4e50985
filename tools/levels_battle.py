"""The battlefield objects of every level, for tools/make_levels.py. Standard library only.

    battle_objects(scene_name, biome) -> list of scene objects (docs/content.md format)

Every level places the same pieces (content/templates/battle/): the sun, the field with its lane
along x = 0, the biome's scenery, the camera rig (holder, main camera at the hub pose, the board
riding below the camera's view), the landing mark, the drop marker, the player's base and one to three enemy
bases. What differs per level comes from content/battles.json:

    {"biomes": {"Forest": {"ground": RGBA, "lane": RGBA, "sky": RGBA}, ...},
     "levels": {"Level_01": {"player": {"health": 20, "income": 1},
                             "enemies": [{"health": 8, "income": 0, "position": [x, y, z],
                                          "squads": [[1, "Vuvov", "Vuvov"], ...]}, ...]}}}

A squad is its monster level followed by catalogue names (content/records/monsters/<Name>.json).
The first enemy base is the one the battle activates, whose income counts and whose fall wins;
it stands at the end of the lane unless "position" says otherwise. Later bases need a
"position". Bad data stops with a message naming content/battles.json, the level and the entry.
"""
import json
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
CONTENT = os.path.join(ROOT, "content")
DATA = os.path.join(CONTENT, "battles.json")

MAIN_ENEMY_POSITION = [0, -3, 25]  # world units: the far end of the lane, on the ground (y -3), below the top bar
PLAYER_POSITION = [0, -3, 10]      # just beyond the board's far edge, in view from the battle pose
LANDING_POSITION = [0, -3, 17]     # where units dropped over the board walk out from, clear of the base


def _fail(message):
    sys.exit("levels_battle: content/battles.json: " + message)


def _data():
    try:
        with open(DATA, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        _fail("cannot read it: %s" % e)


def _colour(value, where):
    if not (isinstance(value, list) and len(value) == 4 and all(isinstance(v, (int, float)) for v in value)):
        _fail("%s: expected an RGBA colour [r, g, b, a] with values 0 to 1" % where)
    return value


def _squads(entries, where):
    squads = []
    for i, entry in enumerate(entries or []):
        at = "%s: squad %d" % (where, i + 1)
        if not (isinstance(entry, list) and len(entry) >= 2 and isinstance(entry[0], int)):
            _fail(at + ": write it as [level, \"Monster\", ...] with at least one monster")
        level, names = entry[0], entry[1:]
        if not 1 <= level <= 4:
            _fail(at + ": level %r is not 1 to 4" % level)
        for name in names:
            if not os.path.isfile(os.path.join(CONTENT, "records", "monsters", "%s.json" % name)):
                _fail(at + ": no monster '%s' in content/records/monsters/" % name)
        squads.append({"Name": "Squad_%d" % (i + 1), "MonstersLevel": level,
                       "Monsters": ["monsters/" + n for n in names]})
    return squads


def _base_fields(entry, where, friendly):
    for key in ("health", "income"):
        if not isinstance(entry.get(key), int):
            _fail("%s: \"%s\" must be a whole number" % (where, key))
    if entry["health"] < 1:
        _fail("%s: \"health\" must be at least 1" % where)
    fields = {"type": "BaseTagMB", "isFriendly": friendly, "BaseHealth": entry["health"],
              "GoldAddingModifier": entry["income"]}
    if not friendly:
        fields["MonstersSquads"] = _squads(entry.get("squads"), where)
    return fields


def battle_objects(scene_name, biome):
    data = _data()
    level = data.get("levels", {}).get(scene_name)
    if level is None:
        _fail("no entry for level '%s'; add one under \"levels\"" % scene_name)
    look = data.get("biomes", {}).get(biome)
    if look is None:
        _fail("no look for biome '%s' (level %s); add it under \"biomes\"" % (biome, scene_name))
    enemies = level.get("enemies") or []
    if not 1 <= len(enemies) <= 3:
        _fail("%s: a level has one to three enemy bases, not %d" % (scene_name, len(enemies)))

    paint = lambda c, where: {"components": [{"type": "MeshRenderer", "color": _colour(c, where)}]}
    objects = [
        {"template": "battle/Sun", "name": "Sun"},
        {"template": "battle/Field", "name": "Ground", "position": [0, -3.5, 20],
         "overrides": {".": paint(look.get("ground"), biome + ": ground"),
                       "Lane": paint(look.get("lane"), biome + ": lane")}},
        {"template": "battle/Decor_" + biome, "name": "Decor"},
        {"template": "battle/CameraRig", "name": "CameraHolder",
         "overrides": {"Main Camera": {"components": [
             {"type": "Camera", "background": _colour(look.get("sky"), biome + ": sky")}]}}},
        {"template": "battle/ForLanding", "name": "ForLanding", "position": LANDING_POSITION},
        {"template": "battle/DropMarker", "name": "DropMarker"},
        {"template": "battle/PlayerBase", "name": "PlayerBase", "position": PLAYER_POSITION,
         "components": [_base_fields(level.get("player") or {}, scene_name + ": player", True)]},
    ]
    for i, enemy in enumerate(enemies):
        where = "%s: enemy base %d" % (scene_name, i + 1)
        position = enemy.get("position", MAIN_ENEMY_POSITION if i == 0 else None)
        if not (isinstance(position, list) and len(position) == 3):
            _fail(where + ": \"position\" [x, y, z] is needed for every base after the first")
        objects.append({"template": "battle/EnemyBase",
                        "name": "EnemyBase" if i == 0 else "EnemyBase_%d" % (i + 1),
                        "position": position, "components": [_base_fields(enemy, where, False)]})
    return objects
