#!/usr/bin/env python3
"""Writes the play scenes from content/levels.json. Standard library only.

    python3 tools/make_levels.py [--stand-in]

content/levels.json lists the biomes (their BiomType value and picture) and the levels in play
order, each with its scene name and biome:

    {"biomes": {"Forest": {"type": 1, "sprite": "biome_forest"}, ...},
     "levels": [{"scene": "Level_01", "biome": "Forest"}, ...]}

For every level this writes content/scenes/<scene>.json holding the start-up object (with the
three records), the shared "Interface" template, and the battlefield objects. The battlefield
comes from battle_objects(scene_name, biome) in tools/levels_battle.py when that module exists;
without it (or with --stand-in) a plain camera, light and ground stand in, so that every level
still renders.

It also rewrites the "scenes" build list of content/project.json (the boot scene stays first,
the layers are kept as they are) and the biome tables of content/records/InterfaceConfigs.json
(StartBiomLevels, StartBiomTypes, BiomsSprites), so that the biome panel always agrees with the
build list. A biome's levels must be consecutive: the panel knows a biome only by the build
index of its first scene.
"""
import json
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
CONTENT = os.path.join(ROOT, "content")
BOOT = "Boot"

# Ground colours of the stand-in battlefield, by biome (art direction: grass, sand, dark moss).
GROUND = {"Forest": [0.30, 0.65, 0.24, 1], "Desert": [0.89, 0.72, 0.42, 1],
          "DarkForest": [0.18, 0.29, 0.19, 1]}


def fail(message):
    sys.exit("make_levels: " + message)


def read_json(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        fail("cannot read %s: %s" % (os.path.relpath(path, ROOT), e))


def write_json(path, data):
    text = json.dumps(data, indent=2, ensure_ascii=False) + "\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def write_scene_list(path, names):
    # Only the "scenes" member changes; the rest of the file (the layer table above all) keeps
    # its text exactly as the designers wrote it.
    with open(path, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r'"scenes"\s*:\s*\[[^\]]*\]', text)
    if not m:
        fail("content/project.json has no \"scenes\" list to rewrite")
    lines, line = [], ""
    for n in names:
        item = json.dumps(n) + ", "
        if len(line) + len(item) > 84:
            lines.append(line.rstrip())
            line = ""
        line += item
    lines.append(line.rstrip(", "))
    new = '"scenes": [' + ("\n" + " " * 13).join(lines) + "]"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text[:m.start()] + new + text[m.end():])


def read_levels():
    data = read_json(os.path.join(CONTENT, "levels.json"))
    biomes, levels = data.get("biomes", {}), data.get("levels", [])
    if not levels:
        fail("content/levels.json lists no levels; add {\"scene\": ..., \"biome\": ...} entries")
    seen, order = set(), []
    for i, level in enumerate(levels):
        scene, biome = level.get("scene"), level.get("biome")
        where = "content/levels.json: level %d" % (i + 1)
        if not isinstance(scene, str) or not scene or "/" in scene:
            fail(where + ": \"scene\" must be a scene name such as \"Level_01\"")
        if scene == BOOT or scene in seen:
            fail(where + ": scene name '%s' is used twice (or is the boot scene)" % scene)
        if biome not in biomes:
            fail(where + " (%s): biome '%s' is not one of %s" % (scene, biome, ", ".join(biomes)))
        seen.add(scene)
        if order and order[-1] == biome:
            continue
        if biome in order:
            fail(where + " (%s): the levels of biome '%s' must be consecutive" % (scene, biome))
        order.append(biome)
    if len(order) < 2:
        fail("content/levels.json: the biome panel needs at least two biomes")
    return biomes, levels, order


def battle_module():
    if "--stand-in" in sys.argv[1:]:
        return None
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    try:
        import levels_battle
    except ModuleNotFoundError as e:
        if e.name != "levels_battle":
            raise
        return None
    return levels_battle


def stand_in_battlefield(biome):
    return [
        {"name": "CameraHolder", "children": [
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 6, -10],
             "rotation": [25, 0, 0],
             "components": [{"type": "Camera", "fieldOfView": 60,
                             "background": [0.53, 0.75, 0.92, 1]},
                            {"type": "CameraMB", "AnimationCurve": {"keys": [[0, 0], [1, 1]]}}]}]},
        {"name": "Sun", "rotation": [50, -30, 0],
         "components": [{"type": "DirectionalLight", "intensity": 0.8}]},
        {"name": "Ground", "layer": "Ground", "position": [0, 0, 8],
         "components": [{"type": "MeshRenderer", "shape": "plane", "color": GROUND[biome],
                         "size": [10, 1, 40]}]},
    ]


def scene_objects(scene, biome, battle):
    objects = [{
        "name": "EcsStartup",
        "components": [{"type": "EcsStartup", "_monsterStorage": "MonsterCatalogue",
                        "_effectsPool": "EffectsPool", "_interfaceConfigs": "InterfaceConfigs"}],
    }]
    field = battle.battle_objects(scene, biome) if battle else stand_in_battlefield(biome)
    if not isinstance(field, list):
        fail("levels_battle.battle_objects(%r, %r) must return a list of objects" % (scene, biome))
    objects += field
    objects.append({"template": "Interface", "name": "Interface"})
    return {"objects": objects}


def main():
    biomes, levels, order = read_levels()
    battle = battle_module()
    scenes_dir = os.path.join(CONTENT, "scenes")
    for level in levels:
        path = os.path.join(scenes_dir, level["scene"] + ".json")
        write_json(path, scene_objects(level["scene"], level["biome"], battle))

    project_path = os.path.join(CONTENT, "project.json")
    read_json(project_path)  # a broken project file stops here, before it is rewritten
    names = [BOOT] + [level["scene"] for level in levels]
    write_scene_list(project_path, names)

    configs_path = os.path.join(CONTENT, "records", "InterfaceConfigs.json")
    configs = read_json(configs_path)
    configs["StartBiomLevels"] = [names.index(next(l["scene"] for l in levels if l["biome"] == b))
                                  for b in order]
    configs["StartBiomTypes"] = [biomes[b]["type"] for b in order]
    configs["BiomsSprites"] = [biomes[b]["sprite"] for b in order]
    write_json(configs_path, configs)

    # Play scenes that are no longer listed would linger unseen: name them.
    listed = set(names)
    for f in sorted(os.listdir(scenes_dir)):
        if f.endswith(".json") and f[:-5] not in listed:
            print("make_levels: note: content/scenes/%s is not in the build list" % f)
    print("make_levels: %d levels in %d biomes (%s), battlefield from %s" %
          (len(levels), len(order), ", ".join(order),
           "tools/levels_battle.py" if battle else "the stand-in camera and ground"))


if __name__ == "__main__":
    main()
