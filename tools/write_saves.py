#!/usr/bin/env python3
"""Writes a deck and a collection into a data folder, as the game saves them, for screenshots
and trying things out:

    tools/write_saves.py DATA_DIR --deck Tinki,Sparky,Bable --collection Vuvov,Slev,Tinki:2

A card is a monster name from content/records/monsters, with ":N" for a card level above 1
(the level adds nothing to the numbers: the game grows them as it upgrades a card). A deck has
three places; "-" leaves one empty. The level and the tutorial stage are set with the game's
own --level and --tutorial-stage.
"""
import argparse
import itertools
import json
import os
import struct
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def nrbf_string(text):
    """A .NET binary serialisation stream holding one string, as the game writes its saves."""
    data = text.encode("utf-8")
    out = bytearray(b"\x00") + struct.pack("<iiii", 1, -1, 1, 0)  # header: root 1, version 1.0
    out += b"\x06" + struct.pack("<i", 1)  # the string object, id 1
    n = len(data)
    while n >= 0x80:
        out.append((n & 0x7F) | 0x80)
        n >>= 7
    out.append(n)
    return bytes(out + data + b"\x0b")  # message end


def card(content, entry, unique):
    if entry == "-":
        return {"LevelCard": 0, "UniqueID": 0, "MonsterID": 0, "Damage": 0.0, "Health": 0.0,
                "MoveSpeed": 0.0, "Cost": 0, "Sprite": None, "VisualAndAnimations": [],
                "Prefabs": [], "Elemental": 0}
    name, _, level = entry.partition(":")
    path = os.path.join(content, "records", "monsters", name + ".json")
    try:
        with open(path) as f:
            m = json.load(f)
    except OSError:
        sys.exit(f"write_saves: no monster '{name}' ({path} cannot be read)")
    return {"LevelCard": int(level or 1) - 1, "UniqueID": unique, "MonsterID": m["MonsterID"],
            "Damage": float(m["Damage"]), "Health": float(m["Health"]),
            "MoveSpeed": float(m["MoveSpeed"]), "Cost": m["Cost"], "Sprite": m["Sprite"],
            "VisualAndAnimations": m["VisualAndAnimations"], "Prefabs": m.get("Prefabs", []),
            "Elemental": m["Elemental"]}


def write(folder, name, record):
    path = os.path.join(folder, name)
    with open(path + ".tmp", "wb") as f:
        f.write(nrbf_string(json.dumps(record, indent=4)))
    os.replace(path + ".tmp", path)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("data_dir")
    ap.add_argument("--deck", required=True, help="three cards, comma-separated")
    ap.add_argument("--collection", default="", help="cards, comma-separated")
    ap.add_argument("--content", default=os.path.join(ROOT, "content"))
    a = ap.parse_args()
    deck = a.deck.split(",")
    if len(deck) != 3:
        sys.exit(f"write_saves: --deck needs three cards ('-' for an empty place), got {len(deck)}")
    collection = [c for c in a.collection.split(",") if c]
    os.makedirs(a.data_dir, exist_ok=True)
    unique = itertools.count(1)
    write(a.data_dir, "Deck.Save",
          {"DeckPlayer": [card(a.content, c, 0 if c == "-" else next(unique)) for c in deck]})
    write(a.data_dir, "Collection.Save",
          {"CollectionUnits": [card(a.content, c, next(unique)) for c in collection]})


if __name__ == "__main__":
    main()
