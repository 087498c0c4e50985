#!/usr/bin/env python3
"""Draws the game's flat sprites into content/sprites/ as PNG files.

Standard library only (zlib + struct). Every shape is a signed distance function (negative
inside, in pixels), painted with a one-pixel soft edge so the art stays crisp when the UI
scales it down to a phone-sized window. Run from the repository root:

    python3 tools/make_sprites.py [output-folder]

Element glyphs keep their element colour; monster portraits, frames, plates and rings are
drawn white (with a dark outline where it helps) so that an Image's colour tints them.
"""
import math
import os
import struct
import sys
import zlib

NAVY = (0x1E, 0x2A, 0x44)
OFFWHITE = (0xF7, 0xF3, 0xE8)
GOLD = (0xF2, 0xB2, 0x33)
WHITE = (255, 255, 255)
ELEMENTS = {
    "Earth": (0x8A, 0x6A, 0x3B),
    "Air": (0x9F, 0xD8, 0xF0),
    "Darkness": (0x5B, 0x3A, 0x8E),
    "Fire": (0xF2, 0x66, 0x2E),
    "Water": (0x2F, 0x7D, 0xE1),
    "Default": (0x9A, 0xA0, 0xA6),
}


# ---- distance functions -------------------------------------------------------------------

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry):
    # Approximate distance: good enough for soft edges.
    def d(x, y):
        nx, ny = (x - cx) / rx, (y - cy) / ry
        k = math.hypot(nx, ny)
        return (k - 1) * min(rx, ry)
    return d


def rounded_box(cx, cy, hw, hh, r):
    def d(x, y):
        qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d


def segment(ax, ay, bx, by, r):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - r
    return d


def polyline(points, r):
    parts = [segment(*points[i], *points[i + 1], r) for i in range(len(points) - 1)]
    return lambda x, y: min(p(x, y) for p in parts)


def polygon(points):
    n = len(points)

    def d(x, y):
        best = float("inf")
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            vx, vy, px, py = bx - ax, by - ay, x - ax, y - ay
            t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy or 1)))
            best = min(best, math.hypot(px - vx * t, py - vy * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return -best if inside else best
    return d


def arc(cx, cy, radius, a0, a1, r):
    """A thick arc from angle a0 to a1 (degrees, counter-clockwise, y down on screen)."""
    steps = 24
    pts = [(cx + radius * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
            cy + radius * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]
    return polyline(pts, r)


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def grow(f, by):
    return lambda x, y: f(x, y) - by


def teardrop(cx, cy, r, tip, up=True):
    """A round bottom with a point `tip` pixels from the centre (up or down)."""
    s = -1 if up else 1
    # The tip, then the circle's far side between the two tangent points.
    pts = [(cx, cy + s * tip)]
    arc_from = math.acos(r / tip)
    for i in range(41):
        a = arc_from + (2 * math.pi - 2 * arc_from) * i / 40
        # Angle measured from the direction of the tip.
        dx, dy = math.sin(a) * r, math.cos(a) * r * s
        pts.append((cx + dx, cy + dy))
    return polygon(pts)


# ---- painting ------------------------------------------------------------------------------

class Canvas:
    def __init__(self, size):
        self.w = self.h = size
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]

    def paint(self, f, rgb, alpha=1.0, box=None):
        """Source-over of a shape; `box` (x0, y0, x1, y1) limits the pixels visited."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        r, g, b = (c / 255.0 for c in rgb)
        for y in range(max(0, int(y0)), min(self.h, int(y1) + 1)):
            row = y * self.w
            for x in range(max(0, int(x0)), min(self.w, int(x1) + 1)):
                cov = 0.5 - f(x + 0.5, y + 0.5)
                if cov <= 0:
                    continue
                a = min(1.0, cov) * alpha
                p = self.px[row + x]
                out = a + p[3] * (1 - a)
                if out <= 0:
                    continue
                for i, c in enumerate((r, g, b)):
                    p[i] = (c * a + p[i] * p[3] * (1 - a)) / out
                p[3] = out

    def outlined(self, f, rgb, outline=NAVY, width=4, alpha=1.0):
        self.paint(grow(f, width), outline)
        self.paint(f, rgb, alpha)

    def save(self, path):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                p = self.px[y * self.w + x]
                raw.extend(int(round(max(0.0, min(1.0, v)) * 255)) for v in p)

        def chunk(kind, data):
            c = kind + data
            return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


# ---- element glyphs (128 px) ---------------------------------------------------------------

def glyph(name):
    c = Canvas(128)
    col = ELEMENTS[name]
    if name == "Earth":
        block = rounded_box(64, 64, 42, 42, 10)
        crack = polyline([(52, 20), (68, 46), (54, 66), (74, 88), (64, 108)], 4)
        c.outlined(subtract(block, crack), col, OFFWHITE, 4)
    elif name == "Air":
        for i, (r, a0, a1) in enumerate(((40, 200, 360), (28, 190, 350), (16, 180, 340))):
            c.outlined(arc(64, 70 - i * 2, r, a0, a1, 6), col, NAVY, 3)
        c.paint(polyline([(24, 70), (14, 90)], 5), col)
    elif name == "Darkness":
        moon = subtract(circle(64, 64, 44), circle(84, 52, 36))
        c.outlined(moon, col, OFFWHITE, 4)
    elif name == "Fire":
        # a flame: a round base rising into three tongues, the middle one tallest, so that it
        # never reads as a smooth drop
        base = [(64 + 32 * math.cos(math.pi * i / 20), 84 + 32 * math.sin(math.pi * i / 20))
                for i in range(21)]
        tongues = [(31, 66), (34, 42), (46, 58), (50, 34), (64, 8), (78, 34), (82, 58),
                   (94, 42), (97, 66)]
        c.outlined(polygon(base + tongues), col, OFFWHITE, 4)
        c.paint(teardrop(64, 94, 14, 30, up=True), GOLD)
    elif name == "Water":
        # a falling drop: smooth, pointed at the top, round and heavy below, with a shine (a
        # shape pointed below reads as a map pin)
        c.outlined(teardrop(64, 76, 34, 64, up=True), col, OFFWHITE, 4)
        c.paint(ellipse(51, 84, 6, 11), OFFWHITE, 0.85)
    else:
        c.outlined(circle(64, 64, 40), col, OFFWHITE, 4)
    return c


# ---- monster portraits (192 px, white so the element colour tints them) ------------------

def eyes(c, xs, y, r=9):
    for x in xs:
        c.paint(circle(x, y, r), NAVY)
        c.paint(circle(x + 3, y - 3, r * 0.35), WHITE)


def portrait(name):
    c = Canvas(192)
    if name == "Vuvov":  # stout rounded cube on two short legs
        for x in (66, 126):
            c.outlined(rounded_box(x, 160, 16, 18, 8), WHITE, NAVY, 5)
        c.outlined(rounded_box(96, 96, 64, 58, 22), WHITE, NAVY, 5)
        eyes(c, (72, 120), 86, 11)
        c.paint(rounded_box(96, 124, 22, 5, 5), NAVY)
    elif name == "Tinki":  # slim body, long antenna ending in a spark
        c.outlined(polyline([(96, 92), (108, 46), (126, 22)], 4), WHITE, NAVY, 4)
        star = polygon([(126 + (16 if i % 2 == 0 else 6) * math.cos(math.radians(i * 36 - 90)),
                         22 + (16 if i % 2 == 0 else 6) * math.sin(math.radians(i * 36 - 90))) for i in range(10)])
        c.outlined(star, GOLD, NAVY, 3)
        c.outlined(ellipse(96, 130, 30, 52), WHITE, NAVY, 5)
        eyes(c, (84, 108), 116, 8)
    elif name == "Sparky":  # ball covered in short spikes
        n = 14
        pts = []
        for i in range(2 * n):
            r = 80 if i % 2 == 0 else 58
            a = math.pi * i / n
            pts.append((96 + r * math.cos(a), 100 + r * math.sin(a)))
        c.outlined(polygon(pts), WHITE, NAVY, 5)
        c.paint(circle(96, 100, 50), WHITE)
        eyes(c, (78, 114), 92, 10)
        c.paint(polyline([(80, 124), (96, 116), (112, 124)], 4), NAVY)
    elif name == "Bable":  # large translucent bubble with a core
        c.paint(grow(circle(96, 96, 82), 5), NAVY, 0.9)
        c.paint(circle(96, 96, 82), WHITE, 0.45)
        c.outlined(circle(96, 104, 30), WHITE, NAVY, 5)
        eyes(c, (86, 106), 100, 6)
        c.paint(arc(96, 96, 64, 200, 250, 6), WHITE, 0.9)
    elif name == "Slev":  # low wide slime blob with drips
        blob = union(ellipse(96, 120, 84, 40), circle(96, 96, 34))
        drips = union(segment(46, 140, 46, 170, 9), segment(104, 150, 104, 182, 10), segment(146, 140, 146, 164, 8))
        c.outlined(union(blob, drips), WHITE, NAVY, 5)
        eyes(c, (78, 114), 104, 9)
    return c


# ---- interface pictures: card backgrounds, panel backgrounds, stat icons, biomes ---------

def shade(rgb, k):
    """The colour darkened (k < 1) or lightened towards white (k > 1)."""
    if k <= 1:
        return tuple(int(c * k) for c in rgb)
    t = k - 1
    return tuple(int(c + (255 - c) * t) for c in rgb)


def card_background(rgb):
    # Portrait card, 128x192: a dark plate with an element-coloured border and top band, so the
    # element reads from the card's colour as well as from its ribbon and glyph.
    c = Canvas(192)
    c.w = 128
    c.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(c.w * c.h)]
    c.paint(rounded_box(64, 96, 63, 95, 16), rgb)
    c.paint(rounded_box(64, 96, 56, 88, 11), NAVY)
    c.paint(rounded_box(64, 62, 50, 50, 9), shade(rgb, 0.55))
    return c


def panel_background(rgb, stripes):
    # Collection panel backgrounds, drawn nine-sliced (border 32): a navy plate inside a crisp
    # coloured frame 8 px thick with corners of radius 28, so the frame keeps its width and its
    # round corners on a panel of any size. The stripes in the corners tell a small collection
    # (0) from a growing one (1).
    c = Canvas(96)
    c.paint(rounded_box(48, 48, 47.5, 47.5, 28), rgb)
    c.paint(rounded_box(48, 48, 39.5, 39.5, 20), NAVY)
    for i in range(stripes):
        c.paint(segment(14 + i * 6, 30, 30, 14 + i * 6, 1.5), rgb, 0.5)
    return c


def chevron(right):
    # Scroll cue beside a row that goes on past its edge: a rounded chevron, white to tint.
    c = Canvas(64)
    s = 1 if right else -1
    c.paint(polyline([(32 - 9 * s, 12), (32 + 11 * s, 32), (32 - 9 * s, 52)], 6), WHITE)
    return c


def biome_picture(kind):
    # 256x160 landscape thumbnails of the three biomes (Forest, Desert, DarkForest).
    c = Canvas(256)
    c.h = 160
    c.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(c.w * c.h)]
    frame = rounded_box(128, 80, 127, 79, 18)
    sky, ground = {
        "Forest": ((0x8F, 0xD3, 0xF4), (0x4C, 0xA6, 0x3C)),
        "Desert": ((0xF7, 0xD9, 0x9A), (0xE2, 0xB0, 0x5C)),
        "DarkForest": ((0x2A, 0x24, 0x4A), (0x2E, 0x4A, 0x30)),
    }[kind]
    c.paint(frame, sky)
    inside = lambda f: (lambda x, y: max(f(x, y), frame(x, y)))
    c.paint(inside(lambda x, y: 100 - y), ground)
    if kind == "Forest":
        c.paint(circle(206, 34, 16), (0xFF, 0xE0, 0x70))
        for x, s in ((46, 1.0), (96, 1.3), (160, 1.1), (214, 0.9)):
            c.paint(segment(x, 112, x, 112 - 30 * s, 5), (0x6B, 0x44, 0x23))
            c.outlined(circle(x, 112 - 44 * s, 24 * s), (0x2F, 0x8F, 0x3A), NAVY, 3)
    elif kind == "Desert":
        c.paint(circle(64, 40, 20), (0xFF, 0xF2, 0xB0))
        c.paint(inside(ellipse(70, 130, 110, 40)), (0xD4, 0x9A, 0x48))
        c.paint(inside(ellipse(200, 128, 90, 34)), (0xEC, 0xC0, 0x72))
        cactus = union(segment(180, 120, 180, 64, 9), polyline([(180, 96), (160, 96), (160, 78)], 6),
                       polyline([(180, 86), (198, 86), (198, 70)], 6))
        c.outlined(cactus, (0x3C, 0x9A, 0x4C), NAVY, 3)
    else:
        c.paint(subtract(circle(200, 36, 18), circle(210, 30, 15)), (0xE8, 0xE4, 0xFF))
        for x, s in ((40, 1.1), (100, 1.4), (168, 1.2), (226, 1.0)):
            c.outlined(polygon([(x, 112 - 80 * s), (x - 26 * s, 118), (x + 26 * s, 118)]),
                       (0x1F, 0x3A, 0x2A), (0x5B, 0x3A, 0x8E), 3)
        for x, y in ((70, 96), (136, 88), (196, 100)):
            c.paint(circle(x, y, 3), (0xC8, 0xF0, 0x60))
    c.paint(subtract(grow(frame, 0), grow(frame, -4)), NAVY)
    return c


def interface_sprites(out):
    for name in ("Earth", "Air", "Darkness", "Fire", "Water", "Default"):
        card_background(ELEMENTS[name]).save(os.path.join(out, "card_" + name.lower() + ".png"))
    panel_background((0x3C, 0xCB, 0x5A), 0).save(os.path.join(out, "collection_bg_0.png"))
    panel_background(GOLD, 3).save(os.path.join(out, "collection_bg_1.png"))
    chevron(True).save(os.path.join(out, "chevron_right.png"))
    chevron(False).save(os.path.join(out, "chevron_left.png"))
    for kind in ("Forest", "Desert", "DarkForest"):
        biome_picture(kind).save(os.path.join(out, "biome_" + kind.lower() + ".png"))
    heart = Canvas(64)
    heart.outlined(union(circle(22, 24, 14), circle(42, 24, 14),
                         polygon([(9, 30), (55, 30), (32, 56)])), (0xE5, 0x48, 0x4D), NAVY, 3)
    heart.save(os.path.join(out, "heart.png"))
    sword = Canvas(64)
    sword.outlined(union(segment(18, 46, 50, 12, 5), segment(12, 36, 28, 52, 4),
                         segment(10, 54, 16, 48, 4)), (0xD8, 0xDE, 0xE8), NAVY, 3)
    sword.save(os.path.join(out, "sword.png"))
    for side, roof in (("player", (0x33, 0x73, 0xEB)), ("enemy", (0xE5, 0x48, 0x4D))):
        tower = Canvas(96)  # a side's tower on the battle progress bar
        body = rounded_box(48, 64, 17, 27, 3)
        tower.outlined(body, (0xD8, 0xDE, 0xE8), NAVY, 4)
        tower.paint(rounded_box(48, 80, 7, 11, 3), NAVY)
        tower.paint(rounded_box(48, 52, 4, 6, 2), NAVY)
        tower.outlined(polygon([(22, 38), (74, 38), (48, 4)]), roof, NAVY, 4)
        tower.save(os.path.join(out, "tower_" + side + ".png"))
    dot = Canvas(64)  # biome progress point, white to tint
    dot.outlined(circle(32, 32, 26), WHITE, NAVY, 4)
    dot.save(os.path.join(out, "dot.png"))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content", "sprites")
    os.makedirs(out, exist_ok=True)
    for name in ELEMENTS:
        glyph(name).save(os.path.join(out, "element_" + name.lower() + ".png"))
    for name in ("Vuvov", "Tinki", "Sparky", "Bable", "Slev"):
        portrait(name).save(os.path.join(out, "monster_" + name.lower() + ".png"))

    frame = Canvas(128)  # card frame: a rounded border, white to tint
    frame.paint(subtract(rounded_box(64, 64, 62, 62, 18), rounded_box(64, 64, 52, 52, 10)), WHITE)
    frame.save(os.path.join(out, "card_frame.png"))
    plate = Canvas(64)  # rounded plate behind text and panels
    plate.paint(rounded_box(32, 32, 31, 31, 14), WHITE)
    plate.save(os.path.join(out, "plate.png"))
    white = Canvas(8)
    white.paint(lambda x, y: -10, WHITE)
    white.save(os.path.join(out, "white.png"))
    ring = Canvas(128)  # board slot marker
    ring.paint(subtract(circle(64, 64, 60), circle(64, 64, 48)), WHITE)
    ring.save(os.path.join(out, "ring.png"))
    hand = Canvas(128)  # tutorial pointer: index finger up from a fist
    hand_shape = union(segment(58, 20, 58, 70, 11), rounded_box(70, 88, 32, 26, 12), segment(92, 70, 104, 58, 8))
    hand.outlined(hand_shape, WHITE, NAVY, 5)
    hand.save(os.path.join(out, "hand.png"))
    coin = Canvas(96)
    coin.outlined(circle(48, 48, 42), GOLD, (0xB0, 0x7A, 0x12), 4)
    coin.paint(subtract(circle(48, 48, 30), circle(48, 48, 24)), (0xFF, 0xD8, 0x6B))
    coin.paint(rounded_box(48, 48, 6, 14, 3), (0xFF, 0xD8, 0x6B))
    coin.save(os.path.join(out, "coin.png"))
    interface_sprites(out)


if __name__ == "__main__":
    main()
