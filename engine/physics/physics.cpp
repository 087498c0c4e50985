#include "engine/physics/physics.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletCollisionCommon.h>

#include "engine/physics/collider.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {

btVector3 Bt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
Vec3 Glm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// Smallest size a shape is given, so that a zero-sized collider stays a valid shape.
constexpr float kMinExtent = 1e-4f;
// Bullet's default collision margin; boxes smaller than this get a smaller one, so that the
// margin never eats the box.
constexpr float kBoxMargin = 0.04f;

bool InMask(int layer, unsigned mask) {
    if (mask == Physics::kAllLayers) return true;
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

}  // namespace

namespace {

// What a pair test reads of a shape in world space: a sphere's or a box's centre (a == b), a
// capsule's segment from a to b; the sphere's or capsule's radius.
struct Core {
    Vec3 a{0};
    float radius = 0;
    Vec3 b{0};
};

// Kinds in the order a pair is tested: sphere < capsule < box.
enum : std::uint8_t { kSphere, kCapsule, kBox };

std::uint8_t KindByte(Collider::Kind k) {
    return k == Collider::Kind::Sphere ? kSphere : k == Collider::Kind::Capsule ? kCapsule : kBox;
}

// A layer as pair tests read it: its index in the collision matrix, or -1 for one outside it
// (which meets every layer).
std::int8_t MatrixLayer(int layer) {
    return layer >= 0 && layer < 32 ? static_cast<std::int8_t>(layer) : std::int8_t{-1};
}
// The matrix is symmetric (Project keeps a pair only when both rows allow it), so one side's
// row decides.
bool Meets(unsigned meets, std::int8_t layer) {
    return layer < 0 || ((meets >> layer) & 1u);
}

// What the step reads of a collider's shape, by slot: one cache line each.
struct alignas(64) Hot {
    Core core;
    unsigned meets = ~0u;  // the layers it meets (its row of the collision matrix)
    Vec3 lo{0}, hi{0};     // bounds of the shape
    std::int8_t layer = 0;
    std::uint8_t kind = kSphere;
    bool trigger = false;
    // False while the slot is free, before the first sync, and while the pose is not finite:
    // such a collider pairs with nothing.
    bool valid = false;
};

// What every sync reads and compares, by slot: the collider, and what the world last saw of its
// own fields. The fields are read again only once the collider told of a change (its setters
// put the slot on the step's list), so a sync of a collider that only moved reads its transform
// and nothing of the collider. Its object is not read: a layer change is told by the object
// (SceneObject::SetLayerHook).
struct Poll {
    Collider* collider = nullptr;  // null while the slot is free
    // Its object's transform (a collider never changes objects): a sync of a collider that only
    // moved reads the transform and nothing of the collider.
    const Transform* transform = nullptr;
    // The shape's own fields in local units (sphere radius in x; box size; capsule radius and
    // height), as last read: they are read again only once the collider told of a change.
    Vec3 raw{0};
    Vec3 center{0};
    std::uint8_t kind = kSphere;
    bool trigger = false;
    bool synced = false;
    bool valid = false;       // the slot's Hot is valid: what the step's pass asks first
    bool layerStale = true;   // the object's layer changed since it was last read, or never was
};

// What the sync reads of a collider only once something of it changed, by slot.
struct Seen {
    const Transform* parent = nullptr;  // the body is worked out again when this changes
    Vec3 scaled{0};                     // Collider::scaledSize as of the last sync
    int layer = 0;
    bool bulletStale = true;  // Bullet's copy lags behind the pose
};

// Collider::scaledSize from the shape's own fields (RawSize) and its transform.
Vec3 ScaledSize(std::uint8_t kind, const Vec3& raw, const Transform& t) {
    const Collider::Kind k = kind == kSphere    ? Collider::Kind::Sphere
                             : kind == kCapsule ? Collider::Kind::Capsule
                                                : Collider::Kind::Box;
    return Collider::ScaledShape(k, raw, glm::abs(t.lossyScale()));
}

Vec3 RawSize(const Collider& c, std::uint8_t kind) {
    switch (kind) {
        case kSphere:
            return {static_cast<const SphereCollider&>(c).radius(), 0, 0};
        case kCapsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            return {cap.radius(), cap.height(), 0};
        }
        default:
            return static_cast<const BoxCollider&>(c).size();
    }
}

// What a look for moved colliders reads, by slot: the transform's place in the version table
// (Transform::versionSlot, the transform's for its life, and a collider never changes objects)
// and its version as last synced (0: not synced yet, since no transform has version 0). Kept
// apart from Poll so that a query's look reads a third of the memory.
struct Watch {
    unsigned long long version = 0;
    std::uint32_t versionSlot = 0;
    bool used = false;  // false while the slot is free
};

// A valid collider's bounds over x and z, by slot: all that the step's pass reads of one to put
// it in its cells.
struct Flat {
    float lox = 0, loz = 0, hix = 0, hiz = 0;
};

// The shape's centre and rotation in world space, by slot, of boxes and capsules (Bullet's copy
// and GJK start here; a sphere's is its Hot centre).
struct Pose {
    Quat rot{1, 0, 0, 0};
    Vec3 pos{0};
};

// A solid collider in one grid cell, copied from its Hot, so that a trigger's look at the cells
// around it reads consecutive memory. Spheres and capsules go straight to the exact test; the
// bounds of a box are looked up first.
struct alignas(16) BodyItem {
    Core core;
    std::uint32_t slot;
    unsigned long long body;
    std::int8_t layer;
    std::uint8_t kind;
    std::uint8_t flags;  // kFirstColumn, kFirstRow
};

// Where a trigger's partners of the last step are: a run of the partner arena.
struct Run {
    std::uint32_t begin = 0, count = 0;
};

// What a trigger that looks at its cells tests its candidates with.
struct TriggerShape {
    Core core;
    std::uint32_t slot;
    unsigned long long body;
    unsigned meets;
    std::uint8_t kind;
};

// A trigger as the step's pass over the triggers reads it: its cells, kept in `triggers` while
// it stands (put in the order of its grid row by each new sort of the grid, so that
// consecutive triggers look at neighbouring cells), written only when the trigger changed.
// Its shape as of its last change is beside it in `triggerShapes`, read only by a trigger that
// changed (its Hot was just written by the sync); an unchanged one's is read from its Hot only
// when it has to look at its cells, which most triggers of a standing fight need not. Its
// partners are read from the world's runs by its slot.
struct TriggerItem {
    int x0, z0, x1, z1;  // the grid cells its bounds cover over x and z
    std::uint32_t slot;
    bool changed;  // its pose, shape, layer or body changed since the last step
};

static_assert(sizeof(Hot) == 64 && alignof(Hot) == 64, "a Hot is one whole cache line");
static_assert(sizeof(Poll) == 48, "what every sync reads: a new field costs every sync");
static_assert(sizeof(Watch) == 16, "four Watch to a cache line: a query's look reads only these");
static_assert(sizeof(Flat) == 16, "four Flat to a cache line: the step's pass reads them all");
static_assert(sizeof(BodyItem) == 48 && alignof(BodyItem) == 16,
              "three body items to two cache lines");
static_assert(sizeof(TriggerItem) == 24, "what the pass over every trigger reads of each");

// The cell is the body's first in x (column) or in z (row). A pair is taken in the first cell
// that both the trigger and the body cover, so that it is met once.
constexpr std::uint8_t kFirstColumn = 1, kFirstRow = 2;

}  // namespace

// One collider as the world holds it, apart from the per-slot arrays the step reads.
struct Entry {
    Collider* collider = nullptr;
    std::uint64_t serial = 0;
    // Colliders with the same body id never pair (same object, or same Rigidbody tree).
    unsigned long long bodyId = 0;
    std::uint32_t slot = 0;  // in Impl's per-slot arrays; stable while it is in the world
    // A box's half extents and axes (columns) in world space.
    Vec3 half{0};
    glm::mat3 axes{1.0f};
    // Bullet's copy serves the queries (raycasts, sphere overlaps) and the box pairs' GJK
    // shapes; its pose is brought up to date when a query needs it, not at every step.
    bool inBullet = false;
    btCollisionObject object;
    std::unique_ptr<btConvexShape> shape;
    // The scripts of its object, found again only when the object's component list grows
    // (components are never removed from a living object).
    std::vector<Script*> scripts;
    size_t scannedComponents = static_cast<size_t>(-1);
};

namespace {

Entry* EntryOf(const btCollisionObject* o) {
    return o ? static_cast<Entry*>(o->getUserPointer()) : nullptr;
}

// Bullet's pair cache is not used (trigger pairs are found by the grid below); refusing every
// pair keeps it empty should anything ask Bullet to pair.
struct NoPairs : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy*, btBroadphaseProxy*) const override {
        return false;
    }
};

// ---- closed-form tests ----

// Closest point to p on the segment a..b.
Vec3 ClosestOnSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    if (len2 <= 0) return a;
    const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

// Squared distance between the segments p1..q1 and p2..q2 (Ericson, Real-Time Collision
// Detection, 5.1.9).
float SegmentSegmentDist2(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2) {
    const Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    constexpr float eps = 1e-12f;
    float s = 0, t = 0;
    if (a <= eps && e <= eps) return glm::dot(r, r);
    if (a <= eps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= eps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2), denom = a * e - b * b;
            s = denom > eps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const Vec3 d = (p1 + d1 * s) - (p2 + d2 * t);
    return glm::dot(d, d);
}

// Squared distance from p to the box centred at `at` (zero inside).
float PointBoxDist2(const Vec3& p, const Vec3& at, const Entry& box) {
    const Vec3 local = glm::transpose(box.axes) * (p - at);
    const Vec3 out = local - glm::clamp(local, -box.half, box.half);
    return glm::dot(out, out);
}

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool BoundsOverlap(const Vec3& alo, const Vec3& ahi, const Vec3& blo, const Vec3& bhi) {
    return alo.x <= bhi.x && blo.x <= ahi.x && alo.y <= bhi.y && blo.y <= ahi.y &&
           alo.z <= bhi.z && blo.z <= ahi.z;
}

// Grid cell coordinate of a world coordinate; the bounds are finite and kept within range.
// Rounds down by hand: std::floor is a library call on the baseline x86-64 the build targets,
// and a step takes a few cells for every collider.
inline int Cell(float v, float inv) {
    const float c = std::clamp(v * inv, -1e8f, 1e8f);
    const int i = static_cast<int>(c);  // towards zero
    return i - (c < static_cast<float>(i));
}

// A grid cell as the tables of occupied cells key it (the step's hashed grid, the query grid).
inline std::uint64_t CellKey(int x, int z) {
    return (std::uint64_t(std::uint32_t(x)) << 32) | std::uint32_t(z);
}
// Fibonacci hashing of a cell key: its high bits are well mixed.
constexpr std::uint64_t kCellHash = 0x9E3779B97F4A7C15ull;
// Where a key's probe starts in a table of `mask + 1` entries, a power of two.
inline std::uint32_t HomeIndex(std::uint64_t key, std::uint32_t mask) {
    return static_cast<std::uint32_t>((key * kCellHash) >> 32) & mask;
}
// Open addressing with linear probing over a table of a power of two entries, at least one of
// them free (`isFree(i)`): the index that holds `key`, or else the free one where it would go.
template <class IsFree>
std::uint32_t Probe(const std::vector<std::uint64_t>& keys, std::uint64_t key, IsFree&& isFree) {
    const auto mask = static_cast<std::uint32_t>(keys.size() - 1);
    std::uint32_t i = HomeIndex(key, mask);
    while (!isFree(i) && keys[i] != key) i = (i + 1) & mask;
    return i;
}

// No collider slot (the end of a transform's list of colliders).
constexpr std::uint32_t kNoSlot = ~0u;

// How many slots ahead the sync asks for a collider's memory.
constexpr std::uint32_t kPrefetchAhead = 16;

// Bodies spanning more cells than this go to a list that every trigger checks directly (a
// ground plate would otherwise fill hundreds of cells).
constexpr int kMaxBodyCells = 16;

}  // namespace

// Every valid collider, triggers included, by the grid cell of its bounds' centre: what the
// sphere queries look through. It is built at the first query after the world was emptied and
// then kept current by each sync of a collider, which moves a collider to another cell only
// when its centre crossed into one. A cell's colliders are a list linked by slot, so moving one
// costs a few writes and a cell lookup, and an unmoved world costs nothing. A cell whose last
// collider leaves is taken out of the table, so that the table holds only the occupied cells
// however far the colliders of a long battle have walked.
// A query looks at the cells within its radius plus the largest half extent of any collider in
// the grid; colliders larger than a few cells (a stretched ground plate) are in a list of their
// own that every query looks at.
namespace {
struct QueryGrid {
    static constexpr std::uint32_t kNone = ~0u;
    static constexpr std::uint32_t kBig = kNone - 1;  // cellOf of a collider in `big`
    // Half extents above this many cells make a collider big.
    static constexpr float kBigCells = 4;

    bool built = false;
    size_t builtFor = 0;  // colliders in the world when it was built
    float inv = 1;        // 1 / cell size
    float maxHalf = 0;  // largest half extent over x and z of a collider in a cell; never
                        // shrinks until the grid is built again, so it only widens queries
    // Open addressing, cell key to the first collider of the cell; only occupied cells.
    std::vector<std::uint64_t> keys;
    std::vector<std::uint32_t> heads;
    std::vector<std::uint8_t> usedKey;
    std::uint32_t cells = 0;  // keys in use
    // Per slot: the cell's table index (kNone: not in the grid, kBig), and the cell's list.
    std::vector<std::uint32_t> cellOf, next, prev;
    std::vector<std::uint32_t> big;

    void reset() {
        built = false;
        keys.clear();
        heads.clear();
        usedKey.clear();
        cells = 0;
        big.clear();
        cellOf.clear();
        next.clear();
        prev.clear();
    }
    void addSlot() {
        cellOf.push_back(kNone);
        next.push_back(kNone);
        prev.push_back(kNone);
    }

    // The table index of a cell key, or the free index where it would go.
    std::uint32_t probe(std::uint64_t key) const {
        return Probe(keys, key, [&](std::uint32_t i) { return !usedKey[i]; });
    }
    // The table index of a cell, or kNone.
    std::uint32_t find(int x, int z) const {
        const std::uint32_t i = probe(CellKey(x, z));
        return usedKey[i] ? i : kNone;
    }
    std::uint32_t findOrAdd(int x, int z) {
        if (2 * (cells + 1) > keys.size()) grow();
        const std::uint64_t key = CellKey(x, z);
        const std::uint32_t i = probe(key);
        if (!usedKey[i]) {
            usedKey[i] = 1;
            keys[i] = key;
            heads[i] = kNone;
            ++cells;
        }
        return i;
    }
    // Doubles the table; the lists move with their cells.
    void grow() {
        std::vector<std::uint64_t> oldKeys = std::move(keys);
        std::vector<std::uint32_t> oldHeads = std::move(heads);
        std::vector<std::uint8_t> oldUsed = std::move(usedKey);
        const size_t size = std::max<size_t>(64, oldKeys.size() * 2);
        keys.assign(size, 0);
        heads.assign(size, kNone);
        usedKey.assign(size, 0);
        for (size_t j = 0; j < oldKeys.size(); ++j) {
            if (!oldUsed[j]) continue;
            const std::uint32_t i = probe(oldKeys[j]);  // keys are unique: a free index
            usedKey[i] = 1;
            keys[i] = oldKeys[j];
            heads[i] = oldHeads[j];
            for (std::uint32_t s = heads[i]; s != kNone; s = next[s]) cellOf[s] = i;
        }
    }

    void unlink(std::uint32_t s) {
        if (s >= cellOf.size()) return;
        const std::uint32_t c = cellOf[s];
        if (c == kNone) return;
        cellOf[s] = kNone;
        if (c == kBig) {
            auto it = std::find(big.begin(), big.end(), s);
            *it = big.back();
            big.pop_back();
            return;
        }
        if (prev[s] != kNone) next[prev[s]] = next[s];
        else heads[c] = next[s];
        if (next[s] != kNone) prev[next[s]] = prev[s];
        if (heads[c] == kNone) freeCell(c);
    }
    // Takes an emptied cell out of the table. Linear probing allows no hole on a key's way from
    // its home index: each later key of the run that may sit in the hole moves into it (its
    // colliders' cellOf with it), and the hole moves on to where that key was.
    void freeCell(std::uint32_t hole) {
        const auto mask = static_cast<std::uint32_t>(keys.size() - 1);
        for (std::uint32_t j = (hole + 1) & mask; usedKey[j]; j = (j + 1) & mask) {
            // A key whose home lies after the hole, on the way to where it is, stays.
            if (((j - HomeIndex(keys[j], mask)) & mask) < ((j - hole) & mask)) continue;
            keys[hole] = keys[j];
            heads[hole] = heads[j];
            for (std::uint32_t s = heads[hole]; s != kNone; s = next[s]) cellOf[s] = hole;
            hole = j;
        }
        usedKey[hole] = 0;
        heads[hole] = kNone;
        --cells;
    }
    void link(std::uint32_t s, std::uint32_t c) {
        cellOf[s] = c;
        prev[s] = kNone;
        next[s] = heads[c];
        if (heads[c] != kNone) prev[heads[c]] = s;
        heads[c] = s;
    }

    // Puts a slot where its bounds now are (or out, when it is not valid).
    void place(std::uint32_t s, const Hot& h) {
        if (!h.valid) {
            unlink(s);
            return;
        }
        const float hx = 0.5f * (h.hi.x - h.lo.x), hz = 0.5f * (h.hi.z - h.lo.z);
        if (std::max(hx, hz) * inv > kBigCells) {
            if (cellOf[s] == kBig) return;
            unlink(s);
            cellOf[s] = kBig;
            big.push_back(s);
            return;
        }
        maxHalf = std::max({maxHalf, hx, hz});
        const int x = Cell(0.5f * (h.lo.x + h.hi.x), inv);
        const int z = Cell(0.5f * (h.lo.z + h.hi.z), inv);
        const std::uint32_t c = cellOf[s];
        if (c != kNone && c != kBig && keys[c] == CellKey(x, z)) return;
        unlink(s);
        link(s, findOrAdd(x, z));
    }

    // Builds the grid over every valid slot, its cells as large as the colliders' mean half
    // extent (a query of about that radius then looks at a few cells).
    void build(const std::vector<Hot>& hot) {
        reset();
        cellOf.assign(hot.size(), kNone);
        next.assign(hot.size(), kNone);
        prev.assign(hot.size(), kNone);
        double extent = 0;
        size_t valid = 0;
        for (const Hot& h : hot)
            if (h.valid) {
                extent += double(h.hi.x - h.lo.x) + double(h.hi.z - h.lo.z);
                ++valid;
            }
        inv = valid ? 1.0f / std::clamp(float(extent / (4.0 * valid)), 0.25f, 64.0f) : 1.0f;
        maxHalf = 0;
        keys.assign(64, 0);
        heads.assign(64, kNone);
        usedKey.assign(64, 0);
        built = true;
        for (std::uint32_t s = 0; s < hot.size(); ++s)
            if (hot[s].valid) place(s, hot[s]);
    }

    // Calls f(slot) once for every collider whose cell is near enough to the sphere to overlap
    // it.
    template <class F>
    void forEachNear(const Vec3& c, float r, F&& f) const {
        for (std::uint32_t s : big) f(s);
        if (!cells) return;
        const float reach = r + maxHalf;
        const int x0 = Cell(c.x - reach, inv), x1 = Cell(c.x + reach, inv);
        const int z0 = Cell(c.z - reach, inv), z1 = Cell(c.z + reach, inv);
        if ((static_cast<long long>(x1) - x0 + 1) * (static_cast<long long>(z1) - z0 + 1) >
            static_cast<long long>(cells)) {
            // Wider than the occupied cells: every cell once.
            for (size_t i = 0; i < keys.size(); ++i)
                if (usedKey[i])
                    for (std::uint32_t s = heads[i]; s != kNone; s = next[s]) f(s);
            return;
        }
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                const std::uint32_t i = find(x, z);
                if (i == kNone) continue;
                for (std::uint32_t s = heads[i]; s != kNone; s = next[s]) f(s);
            }
    }
};
}  // namespace

using PairKey = std::pair<std::uint64_t, std::uint64_t>;  // serials, lower first

struct Physics::Impl {
    explicit Impl(Engine& e)
        : engine(e), dispatcher(&config), world(&dispatcher, &broadphase, &config) {
        project = &e.project();
        world.getPairCache()->setOverlapFilterCallback(&noPairs);
        // Proxies are only ever queried, never paired: no pair search as they move.
        broadphase.m_deferedcollide = true;
        // Room for a battle of a couple of hundred units' trigger pairs and a busy step's
        // changes, so that a fight whose pair count keeps rising does not grow them mid-battle.
        arena.reserve(4096);
        nextArena.reserve(4096);
        entered.reserve(1024);
        left.reserve(1024);
    }
    ~Impl() { clear(); }

    // Empties the world at once (scene tear-down reports nothing).
    void clear() {
        for (auto& e : slots) {
            if (!e) continue;
            if (e->inBullet) world.removeCollisionObject(&e->object);
            e->collider->world_ = nullptr;
        }
        slots.clear();
        freeSlots.clear();
        live = 0;
        ++removals;
        poll.clear();
        seen.clear();
        watch.clear();
        byTransform.clear();
        nextOnTransform.clear();
        flat.clear();
        hot.clear();
        poses.clear();
        bodyOfSlot.clear();
        serialOf.clear();
        mark.clear();
        changed.clear();
        movedNow.clear();
        inLayout.clear();
        layoutRect.clear();
        layoutChanged = true;
        dirtyCells.clear();
        cellsOverflow = bigChanged = false;
        partners.clear();
        arena.clear();
        bySerial.clear();
        bulletStale.clear();
        joined.clear();
        grid.reset();
        pairCount = 0;
        touched.clear();
        touchedFlag.clear();
        changedSlots.clear();
        movedList.clear();
        changedTriggers.clear();
        triggers.clear();
        triggerShapes.clear();
        triggerAt.clear();
        garbage = 0;
        triggerExtent.clear();
        extentSum = 0;
        role.clear();
        pending.clear();
        bigItems.clear();
        bodiesStale = true;
    }

    Engine& engine;
    const Project* project = nullptr;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
    NoPairs noPairs;

    // Colliders in the world, by slot. A free slot has no entry, an invalid Hot and no
    // partners; the last freed slot is handed out first.
    std::vector<std::unique_ptr<Entry>> slots;
    std::vector<std::uint32_t> freeSlots;
    size_t live = 0;
    std::vector<Poll> poll;
    std::vector<Seen> seen;
    std::vector<Watch> watch;
    // By transform version place: the first collider slot on that transform (kNoSlot: none);
    // by collider slot: the next one on the same transform.
    std::vector<std::uint32_t> byTransform;
    std::vector<std::uint32_t> nextOnTransform;
    std::vector<Flat> flat;
    std::vector<Hot> hot;
    std::vector<Pose> poses;
    std::vector<unsigned long long> bodyOfSlot;
    std::vector<std::uint64_t> serialOf;
    // Scratch of the partner diff, 4 bytes a slot: a trigger's look reads it at random.
    std::vector<std::uint32_t> mark;
    // Per slot: a sync (a step's or a query's) found a change since the last step; and, for
    // the step under way, whether it had. The slots with `changed` set are listed in
    // `changedSlots` (each once), those with `movedNow` set in `movedList` (unless
    // `movedEverywhere`: a pass over every slot set them), so that a step visits them and clears
    // them without a pass over every slot.
    std::vector<std::uint8_t> changed, movedNow;
    std::vector<std::uint32_t> changedSlots, movedList;
    bool movedEverywhere = false;
    // Colliders that told the world of a change of their own fields or their object's layer
    // since the last step (each once, `touchedFlag` set): synced at the next step.
    std::vector<std::uint32_t> touched;
    std::vector<std::uint8_t> touchedFlag;
    void touch(std::uint32_t slot) {
        if (touchedFlag[slot]) return;
        touchedFlag[slot] = 1;
        touched.push_back(slot);
    }
    void noteChanged(std::uint32_t slot) {
        if (changed[slot]) return;
        changed[slot] = 1;
        if (listChanges) changedSlots.push_back(slot);
    }
    // False while a step's pass over every slot syncs them: it visits each one it finds changed
    // at once, so none needs listing.
    bool listChanges = true;
    // What each slot is as of its last visit by a step: what a pass over the bodies asks.
    enum : std::uint8_t { kNothing, kTrigger, kSolid };  // kSolid: a valid body
    std::vector<std::uint8_t> role;
    // Each trigger's partners as of the last step: the solid colliders overlapping it, as a
    // run of slots in `arena`. A trigger whose partners a step looks at again writes its run
    // afresh at the arena's end; the others keep theirs where they are. Once more than half
    // of the arena is runs left behind (`garbage` entries), the step copies the runs still in
    // use into `nextArena`, and the two
    // swap; a collider leaving the world is taken out of the runs in place.
    std::vector<Run> partners;
    std::vector<std::uint32_t> arena, nextArena;
    size_t garbage = 0;

    std::unordered_map<std::uint64_t, Entry*> bySerial;
    // Colliders taken out of the world so far (every one at a tear-down): a report that sees it
    // unchanged knows that the entries it found before still stand.
    std::uint64_t removals = 0;
    std::vector<std::uint32_t> bulletStale;  // slots whose Bullet copy lags
    int pairCount = 0;                       // trigger overlaps as of the last step
    bool unloading = false;
    // Set when the last step's answer may no longer hold: a collider joined, or a sync (a
    // step's or a query's) found one changed. A step with this false does nothing.
    bool dirty = true;

    // ---- per-step scratch, kept to reuse its memory ----
    struct Pending {  // a body in one cell, before the cells are counted
        int x, z;
        std::uint32_t slot;
        std::uint32_t cell;
        std::uint8_t flags;
    };
    std::vector<Pending> pending;
    // Every valid trigger, by grid row as of the last sort of a dense grid, a trigger that came
    // since at the end (one that stops being one gives its place to the last); by slot, its
    // place in the list (kNoSlot: none). The step visits them in this order: from a sort to the
    // next the triggers stay about where they were, so the list stays about in row order and
    // the next sort moves little. Which order changes no result: the reports are sorted by
    // pair before they go out.
    std::vector<TriggerItem> triggers;
    std::vector<TriggerShape> triggerShapes;  // by the same place as `triggers`
    std::vector<std::uint32_t> triggerAt;
    std::vector<TriggerItem> sortedTriggers;  // scratch of the sort
    std::vector<TriggerShape> sortedShapes;
    // The triggers whose item the last step marked changed (all of them may be when
    // `movedEverywhere`).
    std::vector<std::uint32_t> changedTriggers;
    // The triggers' sizes over x and z added up, in 1/1024 world units so that a sum kept by
    // adding and taking away each change is exact: by slot, what each trigger adds (at most a
    // million units each: cells are never larger than 64).
    std::vector<std::int32_t> triggerExtent;
    long long extentSum = 0;
    static constexpr double kExtentUnit = 1024;
    static std::int32_t ExtentOf(const Flat& f) {
        const double e = double(f.hix - f.lox) + double(f.hiz - f.loz);
        return static_cast<std::int32_t>(std::clamp(e, 0.0, 1e6) * kExtentUnit + 0.5);
    }
    // The bodies' cells, the big bodies and the grid's rectangle (pending, bigItems, gx0..gz1)
    // no longer hold: a body left the world since they were gathered.
    bool bodiesStale = true;
    std::vector<std::uint32_t> endingSlots;   // colliders with partners that no longer trigger
    std::vector<BodyItem> bigItems;           // bodies too large for the grid
    std::vector<BodyItem> items;              // grid contents, by cell
    std::vector<std::uint32_t> cellStart;     // items of cell c: cellStart[c]..cellStart[c+1]
    // The grid is dense over the rectangle of cells the bodies cover when that rectangle is
    // small next to the bodies, and a hash of the occupied cells otherwise.
    bool dense = true;
    int gx0 = 0, gz0 = 0, gx1 = -1, gz1 = -1;
    long long gridWidth = 0;
    std::uint32_t cellCount = 0;
    std::vector<std::uint64_t> cellKeys;
    std::vector<std::uint32_t> cellIndex;  // kNoCell where free
    static constexpr std::uint32_t kNoCell = ~0u;
    // Cells are about as large as the triggers' mean half extent (a trigger then looks at about
    // 3x3 cells, and a unit's body sits in one to four). A step sizes them by the triggers of
    // the step before, so that bodies go to their cells as they are synced.
    float invCell = 1, nextInvCell = 1;
    static constexpr float kCellSlack = 1.5f;
    std::vector<PairKey> entered, left;
    // Sphere queries: colliders that joined since the last sync of every slot (placed at the
    // next query even when nothing moved), the query grid, and the found slots.
    std::vector<std::uint32_t> joined;
    QueryGrid grid;
    std::vector<std::uint32_t> queryFound;
    size_t enterCursor = 0;  // enters of `entered` before this index have been delivered
    bool delivering = false;
    std::uint32_t markCounter = 0;
    // The first of `n` consecutive marks no slot holds, for one trigger's diff: when the
    // counter would run out, every slot's mark starts again from 0.
    std::uint32_t freshMarks(std::uint32_t n) {
        if (markCounter > std::numeric_limits<std::uint32_t>::max() - n) {
            std::fill(mark.begin(), mark.end(), 0u);
            markCounter = 0;
        }
        const std::uint32_t first = markCounter + 1;
        markCounter += n;
        return first;
    }

    Collider* find(std::uint64_t serial) const {
        const Entry* e = findEntry(serial);
        return e ? e->collider : nullptr;
    }

    void rebuildShape(Entry& e, std::uint8_t kind, const Vec3& size) {
        const Vec3 s = glm::max(size, Vec3(kMinExtent));
        switch (kind) {
            case kSphere:
                e.shape = std::make_unique<btSphereShape>(s.x);
                break;
            case kBox: {
                const Vec3 half = s * 0.5f;
                auto box = std::make_unique<btBoxShape>(Bt(half));
                box->setMargin(std::min(kBoxMargin, 0.5f * std::min({half.x, half.y, half.z})));
                e.shape = std::move(box);
                break;
            }
            case kCapsule: {
                // Content gives the full height; Bullet wants the straight part between the caps.
                const float r = s.x;
                e.shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, size.y - 2 * r));
                break;
            }
        }
        e.object.setCollisionShape(e.shape.get());
    }

    static unsigned long long bodyOf(Collider& c) {
        Rigidbody* rb = c.object().getComponentInParent<Rigidbody>();
        return rb ? rb->object().id() : c.object().id();
    }

    btTransform bulletPose(std::uint32_t slot) const {
        // A sphere keeps no rotation: it looks the same whichever way it is turned.
        if (poll[slot].kind == kSphere)
            return btTransform(btQuaternion::getIdentity(), Bt(hot[slot].core.a));
        const Pose& p = poses[slot];
        return btTransform(btQuaternion(p.rot.x, p.rot.y, p.rot.z, p.rot.w), Bt(p.pos));
    }

    // World-space shape and bounds from the pose, into the slot's Hot (and, for spheres and
    // capsules, its Pose).
    void placeShape(std::uint32_t slot, const Poll& w, const Vec3& size, const Transform& t) {
        Hot& h = hot[slot];
        const Vec3 pos = t.transformPoint(w.center);
        const Vec3 s = glm::max(size, Vec3(kMinExtent));
        if (w.kind == kSphere) {
            h.core = {pos, s.x, pos};
            h.lo = pos - Vec3(s.x);
            h.hi = pos + Vec3(s.x);
            h.valid = Finite(h.lo) && Finite(h.hi);
            return;
        }
        Pose& pose = poses[slot];
        const Quat q = t.rotation();
        pose.rot = q;
        pose.pos = pos;
        switch (w.kind) {
            case kCapsule: {
                const float r = s.x;
                const float straight = std::max(0.0f, size.y * 0.5f - r);
                const Vec3 axis = q * Vec3(0, straight, 0);
                h.core = {pos - axis, r, pos + axis};
                h.lo = glm::min(h.core.a, h.core.b) - Vec3(r);
                h.hi = glm::max(h.core.a, h.core.b) + Vec3(r);
                break;
            }
            default: {
                Entry& e = *slots[slot];
                e.half = s * 0.5f;
                e.axes = glm::mat3_cast(q);
                const glm::mat3 a = glm::mat3(glm::abs(e.axes[0]), glm::abs(e.axes[1]),
                                              glm::abs(e.axes[2]));
                const Vec3 ext = a * e.half;
                h.core = {pos, 0, pos};
                h.lo = pos - ext;
                h.hi = pos + ext;
                break;
            }
        }
        h.valid = Finite(h.lo) && Finite(h.hi);
    }

    // The same, with the copies the step's pass reads.
    void place(std::uint32_t slot, const Poll& w, const Vec3& size, const Transform& t) {
        placeShape(slot, w, size, t);
        const Hot& h = hot[slot];
        poll[slot].valid = h.valid;
        flat[slot] = {h.lo.x, h.lo.z, h.hi.x, h.hi.z};
    }

    // Brings one slot up to date with its collider; true when anything changed. Of an
    // unchanged collider it reads the slot's Poll and Watch and its transform's version in the
    // dense table; the collider's own fields only once it told of a change, the transform only
    // once its version changed.
    bool sync(std::uint32_t slot) { return sync(slot, touchedFlag[slot] || !poll[slot].synced); }
    // The same, the collider's own fields read only with `readFields` (they can have changed
    // only when the collider told of it).
    bool sync(std::uint32_t slot, bool readFields) {
        Poll& p = poll[slot];
        Watch& watched = watch[slot];
        Collider& c = *p.collider;
        const Transform& t = *p.transform;
        const unsigned long long v = Transform::VersionAt(watched.versionSlot);
        const bool moved = !p.synced || v != watched.version;
        // The scale comes from the transform: unmoved, the scaled size follows the fields.
        const Vec3 raw = readFields ? RawSize(c, p.kind) : p.raw;
        bool shapeChanged = false;
        Vec3 size{0};
        if (moved || raw != p.raw) {
            p.raw = raw;
            size = ScaledSize(p.kind, raw, t);
            shapeChanged = !p.synced || size != seen[slot].scaled;
        }
        const Vec3 center = readFields ? c.center() : p.center;
        const bool trigger = readFields ? c.isTrigger() : p.trigger;
        const bool poseChanged = moved || center != p.center;
        bool filterChanged = trigger != p.trigger;
        const bool layerRead = p.layerStale;
        int layer = 0;
        if (layerRead) {
            p.layerStale = false;
            layer = c.layer();
            filterChanged = filterChanged || layer != seen[slot].layer || !p.synced;
        }
        bool bodyChanged = false;
        if (poseChanged) {
            Seen& w = seen[slot];
            const Transform* parent = t.parent();
            if (parent != w.parent) {
                w.parent = parent;
                Entry& e = *slots[slot];
                const unsigned long long body = bodyOf(c);
                bodyChanged = body != e.bodyId;
                e.bodyId = body;
                bodyOfSlot[slot] = body;
            }
        }
        if (!shapeChanged && !poseChanged && !filterChanged && !bodyChanged) return false;
        Seen& w = seen[slot];
        Hot& h = hot[slot];
        // The first change since the last step: the triggers around the cells it had as a body
        // then must look again.
        // (The Poll's copies of the Hot's flags and the Flat bounds: the Hot is only written.)
        if (!changed[slot] && p.valid && !p.trigger) markBody(flat[slot]);
        p.trigger = trigger;
        h.trigger = p.trigger;
        if (layerRead) {
            w.layer = layer;
            h.layer = MatrixLayer(layer);
            h.meets = project->meetMask(layer);
        }
        if (shapeChanged) {
            w.scaled = size;
            h.kind = p.kind;
            rebuildShape(*slots[slot], p.kind, size);
        }
        if (shapeChanged || poseChanged) {
            watched.version = v;
            p.center = center;
            place(slot, p, w.scaled, t);
            if (grid.built) grid.place(slot, h);
            if (!w.bulletStale) {
                w.bulletStale = true;
                bulletStale.push_back(slot);
            }
        }
        p.synced = true;
        dirty = true;
        noteChanged(slot);
        return true;
    }

    // The colliders lie all over the heap: asks for the ones a few slots ahead of `s`, so that
    // their cache misses overlap instead of coming one by one. A sync reads the collider's own
    // fields (from its centre on: what lies before is the component's and is not read), and
    // the object and transform only of a collider whose version changed: those are asked for
    // half as far ahead, once the collider's line (which points to its object) is on its way.
    void prefetchAhead(std::uint32_t s) const {
        const std::uint32_t far = s + kPrefetchAhead, near = s + kPrefetchAhead / 2;
        if (far < poll.size() && touchedFlag[far]) prefetchFields(far);
        if (near < poll.size()) {
            const Watch& w = watch[near];
            if (!w.used || Transform::VersionAt(w.versionSlot) == w.version) return;
            prefetchTransform(near);
        }
    }
    // The transform's first line holds its version and parent; the world values and local pose
    // the sync's reads bring up to date follow.
    void prefetchTransform(std::uint32_t s) const {
        const auto* t = reinterpret_cast<const char*>(poll[s].transform);
        __builtin_prefetch(t);
        __builtin_prefetch(t + 64);
        __builtin_prefetch(t + 128);
    }

    // A free slot has no collider: arithmetic on a null pointer is undefined, even unread.
    void prefetchFields(std::uint32_t s) const {
        if (const Collider* c = poll[s].collider) {
            const auto* fields = reinterpret_cast<const char*>(&c->center_);
            __builtin_prefetch(fields);
            __builtin_prefetch(fields + 64);
        }
    }
    // What the sync of a collider whose transform changed reads: its slot's lines, its
    // transform, and its own fields if it told of a change.
    void prefetchCollider(std::uint32_t s) const {
        __builtin_prefetch(&poll[s]);
        __builtin_prefetch(&hot[s], 1);
        if (!poll[s].collider) return;
        if (touchedFlag[s]) prefetchFields(s);
        prefetchTransform(s);
    }

    void syncAll() {
        for (std::uint32_t s = 0; s < slots.size(); ++s) {
            prefetchAhead(s);
            if (poll[s].collider) sync(s);
        }
        syncedAt = Transform::LatestVersion();
        changesRead = Transform::ChangeCount();
        joined.clear();
    }

    // Brings the poses up to date for a sphere query: every collider whose transform changed
    // since the last sync, and those that joined since. Only the slot's Watch and the version
    // table are read of an unmoved collider. A collider that told of a change of its own fields
    // and also moved is synced whole; one that only told waits for the next step.
    void syncMoved() {
        if (Transform::LatestVersion() != syncedAt) {
            const unsigned long long changes = Transform::ChangeCount();
            if (changes - changesRead <= Transform::kChangeRing) {
                syncFromRing(changes);
                syncNew(joined);
            } else {
                const auto n = static_cast<std::uint32_t>(watch.size());
                for (std::uint32_t s = 0; s < n; ++s) {
                    const Watch& w = watch[s];
                    if (w.used && Transform::VersionAt(w.versionSlot) != w.version) sync(s);
                }
            }
            changesRead = changes;
            syncedAt = Transform::LatestVersion();
        } else {
            syncNew(joined);
        }
        joined.clear();
    }
    // Calls `visit(slot)` for each collider on a transform changed since the last sync (from
    // the ring of changes) whose transform's version is not the one it last synced: one listed
    // more than once where its transform is. Stops once `visit` returns false.
    // Precondition: no more than the ring holds came since (changes - changesRead).
    template <class Visit>
    void forEachMoved(unsigned long long changes, Visit visit) const {
        for (unsigned long long i = changesRead; i < changes; ++i) {
            const std::uint32_t place = Transform::ChangedAt(i);
            if (place >= byTransform.size()) continue;
            for (std::uint32_t s = byTransform[place]; s != kNoSlot; s = nextOnTransform[s])
                if (Transform::VersionAt(place) != watch[s].version && !visit(s)) return;
        }
    }
    void syncFromRing(unsigned long long changes) {
        forEachMoved(changes, [this](std::uint32_t s) {
            sync(s);
            return true;
        });
    }
    // The same colliders listed into `out`, up to a little past `most`.
    void listMoved(unsigned long long changes, size_t most,
                   std::vector<std::uint32_t>& out) const {
        forEachMoved(changes, [&](std::uint32_t s) {
            out.push_back(s);
            return out.size() <= most;
        });
    }
    // Scratch of a step's sync: the colliders it syncs one by one.
    std::vector<std::uint32_t> toSync;
    // Syncs the colliders of `listed` still in the world that have never been synced. Such a
    // collider's Bullet copy counts as stale already, so its sync adds nothing to bulletStale,
    // which may be the list walked.
    void syncNew(const std::vector<std::uint32_t>& listed) {
        for (std::uint32_t s : listed)
            if (s < poll.size() && poll[s].collider && !poll[s].synced) sync(s);
    }
    // Transform::LatestVersion() as of the last syncAll.
    unsigned long long syncedAt = 0;
    // Transform::ChangeCount() as of the last sync of every moved collider.
    unsigned long long changesRead = 0;

    // Brings Bullet's copy up to date for a query: every collider when any transform changed
    // since the last full sync, otherwise only the ones that joined since.
    void syncBullet(bool everything = false) {
        if (everything || Transform::LatestVersion() != syncedAt) {
            syncAll();
        } else {
            syncNew(bulletStale);
        }
        for (std::uint32_t s : bulletStale) {
            Entry* e = s < slots.size() ? slots[s].get() : nullptr;
            if (!e || !seen[s].bulletStale) continue;
            seen[s].bulletStale = false;
            e->object.setWorldTransform(bulletPose(s));
            if (!e->inBullet) {
                world.addCollisionObject(&e->object);
                e->inBullet = true;
            } else {
                world.updateSingleAabb(&e->object);
            }
        }
        bulletStale.clear();
    }

    // Exact overlap of two shapes whose bounds overlap: closed forms for every pair with a
    // sphere and for two capsules; GJK for box-capsule and box-box.
    bool overlapping(std::uint8_t ka, const Core& a, std::uint32_t sa, std::uint8_t kb,
                     const Core& b, std::uint32_t sb) const {
        const Core* p = &a;
        const Core* q = &b;
        if (ka > kb) {
            std::swap(p, q);
            std::swap(ka, kb);
            std::swap(sa, sb);
        }
        if (ka == kSphere) {
            if (kb == kBox)
                return PointBoxDist2(p->a, q->a, *slots[sb]) < p->radius * p->radius;
            const Vec3 d = p->a - (kb == kSphere ? q->a : ClosestOnSegment(p->a, q->a, q->b));
            const float r = p->radius + q->radius;
            return glm::dot(d, d) < r * r;
        }
        if (ka == kCapsule && kb == kCapsule) {
            const float r = p->radius + q->radius;
            return SegmentSegmentDist2(p->a, p->b, q->a, q->b) < r * r;
        }
        // GJK on the shapes' cores (a capsule's segment, a box less its margin) with the margins
        // added back: a yes/no answer needs no penetration depth.
        const btConvexShape* shapeA = slots[sa]->shape.get();
        const btConvexShape* shapeB = slots[sb]->shape.get();
        const btTransform ta = bulletPose(sa), tb = bulletPose(sb);
        btGjkEpaSolver2::sResults res;
        if (!btGjkEpaSolver2::Distance(shapeA, ta, shapeB, tb, tb.getOrigin() - ta.getOrigin(),
                                       res))
            return true;  // the cores intersect
        return res.distance < shapeA->getMargin() + shapeB->getMargin();
    }

    // ---- the step ----

    // Brings every collider up to date and notes what changed since the last step: the list of
    // triggers, the colliders whose overlaps end, the cells of the bodies that changed, and,
    // when the grid's layout may change, every valid body's cells (or its place in the big
    // list). Only the colliders that changed are visited: those on the transforms listed in the
    // ring of changes since the last sync, those that told of a change of their own fields or
    // their object's layer, and those that joined. Only when more transforms changed than the
    // ring holds is every collider synced, in one pass over the slots that does the rest as it
    // goes.
    void gather() {
        endingSlots.clear();
        changedBodies.clear();
        movedRects.clear();
        movedBodies = 0;
        if (movedEverywhere) {
            std::fill(movedNow.begin(), movedNow.end(), std::uint8_t{0});
            for (TriggerItem& t : triggers) t.changed = false;
            movedEverywhere = false;
        } else {
            for (std::uint32_t s : movedList) movedNow[s] = 0;
            for (std::uint32_t s : changedTriggers)
                if (triggerAt[s] != kNoSlot) triggers[triggerAt[s]].changed = false;
        }
        movedList.clear();
        changedTriggers.clear();
        // Cells of another size: the last step's cells say nothing about this step's. (The
        // marks a query's sync made since the last step stay.)
        everyTrigger = invCell != cellsInvCell;
        cellsInvCell = invCell;
        if (everyTrigger) {
            layoutChanged = true;
            for (TriggerItem& t : triggers) placeTrigger(t, flat[t.slot]);
        }

        const auto n = static_cast<std::uint32_t>(slots.size());
        const unsigned long long changes = Transform::ChangeCount();
        bool overflow = changes - changesRead > Transform::kChangeRing;
        if (!overflow) {
            // The colliders to sync, from the ring and from what they told. Past a quarter as
            // many as there are colliders, a pass over every slot in order costs less.
            const size_t most = std::max(n / 4, kFewChanges);
            toSync.clear();
            if (Transform::LatestVersion() != syncedAt) listMoved(changes, most, toSync);
            for (std::uint32_t s : touched)
                if (poll[s].collider) toSync.push_back(s);
            overflow = toSync.size() > most;
            if (!overflow) {
                const auto listed = static_cast<std::uint32_t>(toSync.size());
                for (std::uint32_t i = 0; i < listed; ++i) {
                    if (i + kPrefetchAhead < listed) prefetchCollider(toSync[i + kPrefetchAhead]);
                    sync(toSync[i]);
                }
                syncNew(joined);
            }
        }
        joined.clear();
        changesRead = changes;
        syncedAt = Transform::LatestVersion();

        if (overflow || changedSlots.size() > std::max(n / 8, kFewChanges)) {
            // Many colliders changed, or may have: one pass over every slot syncs and visits
            // each and gathers the bodies as it goes.
            startBodies();
            movedEverywhere = true;
            listChanges = false;
            for (std::uint32_t s = 0; s < n; ++s) {
                if (overflow) {
                    prefetchAhead(s);
                    if (poll[s].collider) sync(s);
                }
                const bool moved = changed[s];
                const Flat& f = flat[s];
                const BodyCells cells = moved ? visit<false>(s) : role[s] == kSolid
                                                                      ? BodyCells(f, invCell)
                                                                      : BodyCells{};
                if (cells.valid) gatherBody(s, cells);
            }
            listChanges = true;
            bodiesStale = false;
        } else {
            // In slot order, as the pass over every slot visits them.
            std::sort(changedSlots.begin(), changedSlots.end());
            for (std::uint32_t s : changedSlots) visit<true>(s);
            // The bodies are gathered again only for a step that works (a step where nothing
            // changed does nothing) and whose grid will not be kept as it is.
            if (dirty && (layoutChanged || bigChanged || bodiesStale)) {
                startBodies();
                for (std::uint32_t s = 0; s < n; ++s)
                    if (role[s] == kSolid) gatherBody(s, BodyCells(flat[s], invCell));
                bodiesStale = false;
            }
        }
        changedSlots.clear();
        // Every sync above has read the fields of the colliders that told of a change.
        for (std::uint32_t s : touched) touchedFlag[s] = 0;
        touched.clear();
        everyTrigger = everyTrigger || bigChanged || cellsOverflow;
        nextInvCell = triggers.empty() ? 1.0f
                                       : 1.0f / std::clamp(float(double(extentSum) / kExtentUnit /
                                                                 (4.0 * double(triggers.size()))),
                                                           0.25f, 64.0f);
#ifndef NDEBUG
        checkGathered();
#endif
    }

#ifndef NDEBUG
    // What a pass over every slot would have found, against what the visit of the changed ones
    // left: no collider changed unheard of, every valid trigger is listed once with its cells
    // and sizes, and the bodies a step is about to sort are those of every valid body.
    void checkGathered() {
        size_t listed = 0;
        long long extent = 0;
        for (std::uint32_t s = 0; s < slots.size(); ++s) {
            const Poll& p = poll[s];
            if (!p.collider) {
                assert(triggerAt[s] == kNoSlot && role[s] == kNothing && "a free slot is nothing");
                continue;
            }
            assert(!sync(s, /*readFields=*/true) && "a collider changed without the step hearing of it");
            assert(!changed[s] && "every changed collider was visited");
            const bool trigger = p.valid && p.trigger;
            assert(role[s] == (trigger ? kTrigger : p.valid ? kSolid : kNothing));
            if (!trigger) {
                assert(triggerAt[s] == kNoSlot && "only a valid trigger is listed");
                continue;
            }
            ++listed;
            extent += ExtentOf(flat[s]);
            assert(triggerAt[s] < triggers.size() && triggers[triggerAt[s]].slot == s);
            const TriggerItem& t = triggers[triggerAt[s]];
            TriggerItem cells = t;
            placeTrigger(cells, flat[s]);
            assert(cells.x0 == t.x0 && cells.z0 == t.z0 && cells.x1 == t.x1 && cells.z1 == t.z1);
            assert(t.changed == bool(movedNow[s]));
        }
        assert(listed == triggers.size() && extent == extentSum);
        if (!dirty || bodiesStale) return;
        const std::vector<Pending> kept = pending;
        const std::vector<BodyItem> keptBig = bigItems;
        const int bounds[4] = {gx0, gz0, gx1, gz1};
        startBodies();
        for (std::uint32_t s = 0; s < slots.size(); ++s)
            if (role[s] == kSolid) gatherBody(s, BodyCells(flat[s], invCell));
        assert(kept.size() == pending.size() && keptBig.size() == bigItems.size());
        if (!pending.empty())
            assert(bounds[0] == gx0 && bounds[1] == gz0 && bounds[2] == gx1 && bounds[3] == gz1);
        for (size_t i = 0; i < kept.size(); ++i)
            assert(kept[i].x == pending[i].x && kept[i].z == pending[i].z &&
                   kept[i].slot == pending[i].slot && kept[i].flags == pending[i].flags);
        for (size_t i = 0; i < keptBig.size(); ++i)
            assert(keptBig[i].slot == bigItems[i].slot && keptBig[i].body == bigItems[i].body &&
                   keptBig[i].core.a == bigItems[i].core.a &&
                   keptBig[i].layer == bigItems[i].layer);
        (void)bounds;
    }
#endif

    // A trigger's cells from its bounds.
    void placeTrigger(TriggerItem& t, const Flat& f) const {
        t.x0 = Cell(f.lox, invCell);
        t.z0 = Cell(f.loz, invCell);
        t.x1 = Cell(f.hix, invCell);
        t.z1 = Cell(f.hiz, invCell);
    }
    // Takes a slot's trigger out of the list, if it has one there: the last one takes its place.
    void dropTrigger(std::uint32_t s) {
        const std::uint32_t at = triggerAt[s];
        if (at == kNoSlot) return;
        extentSum -= triggerExtent[s];
        triggerExtent[s] = 0;
        triggerAt[s] = kNoSlot;
        if (at + 1 != triggers.size()) {
            triggers[at] = triggers.back();
            triggerShapes[at] = triggerShapes.back();
            triggerAt[triggers[at].slot] = at;
        }
        triggers.pop_back();
        triggerShapes.pop_back();
    }

    // A body's cells from its bounds (`valid` false: no body).
    struct BodyCells {
        int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        bool valid = false;
        BodyCells() = default;
        [[gnu::always_inline]] BodyCells(const Flat& f, float inv)
            : x0(Cell(f.lox, inv)), z0(Cell(f.loz, inv)), x1(Cell(f.hix, inv)),
              z1(Cell(f.hiz, inv)), valid(true) {}
        // Too many for the grid: the body goes to the list every trigger looks at.
        bool big() const {
            return static_cast<long long>(x1 - x0 + 1) * (z1 - z0 + 1) > kMaxBodyCells;
        }
    };

    // One slot whose collider changed since the last step (or that was freed after it did);
    // returns its cells when it is a body now. `listed`: note it for the next step to clear (a
    // pass over every slot clears them all instead).
    template <bool listed>
    [[gnu::always_inline]] BodyCells visit(std::uint32_t s) {
        changed[s] = 0;
        const Poll& p = poll[s];
        if (!p.collider) return {};
        movedNow[s] = 1;
        if (listed) movedList.push_back(s);
        const Flat& f = flat[s];
        if (p.valid && p.trigger) {
            // A body made a trigger leaves the grid's layout.
            if (inLayout[s]) layoutChanged = true;
            role[s] = kTrigger;
            std::uint32_t& at = triggerAt[s];
            if (at == kNoSlot) {
                at = static_cast<std::uint32_t>(triggers.size());
                triggers.emplace_back();
                triggerShapes.emplace_back();
            } else {
                extentSum -= triggerExtent[s];
            }
            TriggerItem& t = triggers[at];
            placeTrigger(t, f);
            t.slot = s;
            t.changed = true;
            triggerShapes[at] = shapeOf(s);
            if (listed) changedTriggers.push_back(s);
            triggerExtent[s] = ExtentOf(f);
            extentSum += triggerExtent[s];
            return {};
        }
        dropTrigger(s);
        // No longer a trigger (or no longer placeable): its overlaps end.
        if (partners[s].count) endingSlots.push_back(s);
        // A changed collider that leaves the grid's layout (no longer a body, or too big for
        // the cells) changes it.
        if (!p.valid) {
            role[s] = kNothing;
            if (inLayout[s]) layoutChanged = true;
            return {};
        }
        role[s] = kSolid;
        const BodyCells cells(f, invCell);
        const int x0 = cells.x0, x1 = cells.x1, z0 = cells.z0, z1 = cells.z1;
        if (cells.big()) {
            bigChanged = true;
            if (inLayout[s]) layoutChanged = true;
            return cells;
        }
        markCells(x0, z0, x1, z1);  // where it is now
        movedRects.push_back({s, {x0, z0, x1, z1}});
        ++movedBodies;
        // Still in the cells it had, its items there are brought up to date in place.
        if (!layoutChanged) {
            if (inLayout[s] && layoutRect[s] == CellRect{x0, z0, x1, z1})
                changedBodies.push_back(s);
            else
                layoutChanged = true;
        }
        return cells;
    }

    // Changes that cost less to follow one by one than a pass over every slot, however few the
    // colliders.
    static constexpr std::uint32_t kFewChanges = 64;

    // Every valid body's cells for a new sort of the grid, and the bodies too large for it.
    void startBodies() {
        pending.clear();
        bigItems.clear();
        gx0 = gz0 = std::numeric_limits<int>::max();
        gx1 = gz1 = std::numeric_limits<int>::min();
    }
    [[gnu::always_inline]] void gatherBody(std::uint32_t s, const BodyCells& cells) {
        const int x0 = cells.x0, x1 = cells.x1, z0 = cells.z0, z1 = cells.z1;
        if (cells.big()) {
            bigItems.push_back(Item(s, hot[s], kFirstColumn | kFirstRow));
            return;
        }
        gx0 = std::min(gx0, x0);
        gz0 = std::min(gz0, z0);
        gx1 = std::max(gx1, x1);
        gz1 = std::max(gz1, z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                pending.push_back({x, z, s, 0,
                                   static_cast<std::uint8_t>((x == x0 ? kFirstColumn : 0) |
                                                             (z == z0 ? kFirstRow : 0))});
    }

    // Notes that the triggers covering these cells must look again at the next step. Past
    // half as many marks as colliders most of them would: all of them do, unmarked.
    [[gnu::always_inline]] void markCells(int x0, int z0, int x1, int z1) {
        if (cellsOverflow) return;
        const auto cells = static_cast<size_t>(x1 - x0 + 1) * static_cast<size_t>(z1 - z0 + 1);
        if (dirtyCells.size() + cells > slots.size() / 2) {
            cellsOverflow = true;
            return;
        }
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) dirtyCells.push_back(CellKey(x, z));
    }
    // The cells a body had as of the last step, from its bounds before they change.
    void markBody(const Flat& f) {
        if (cellsOverflow) return;
        const int x0 = Cell(f.lox, invCell), x1 = Cell(f.hix, invCell);
        const int z0 = Cell(f.loz, invCell), z1 = Cell(f.hiz, invCell);
        if (static_cast<long long>(x1 - x0 + 1) * (z1 - z0 + 1) > kMaxBodyCells)
            bigChanged = true;
        else
            markCells(x0, z0, x1, z1);
    }
    // A bit per hashed cell key, set for every marked cell: a trigger whose cells have no bit
    // set found nothing new around it. Two cells sharing a bit only cost a trigger a look.
    std::uint32_t dirtyBit(std::uint64_t key) const {
        return static_cast<std::uint32_t>((key * kCellHash) >> 40) & dirtyMask;
    }
    void buildDirtyBits() {
        // Over a dense grid, a table of sums: a trigger counts the marks in its cells with four
        // reads. Marks and triggers outside the grid are clamped to its edge, which keeps every
        // mark a trigger covers inside what it counts.
        dirtySums = dense && gridWidth > 0;
        if (dirtySums) {
            const size_t w = static_cast<size_t>(gridWidth) + 1;
            const size_t h = static_cast<size_t>(gz1 - gz0 + 1) + 1;
            sums.assign(w * h, 0);
            for (std::uint64_t k : dirtyCells) {
                const int x = std::clamp(static_cast<int>(static_cast<std::uint32_t>(k >> 32)), gx0, gx1);
                const int z = std::clamp(static_cast<int>(static_cast<std::uint32_t>(k)), gz0, gz1);
                ++sums[static_cast<size_t>(z - gz0 + 1) * w + static_cast<size_t>(x - gx0 + 1)];
            }
            // The changed bodies by the cells they cover now (a counting sort, in slot order
            // within a cell like the grid's items): a row of cells is then one run of them.
            movedStart.assign(static_cast<size_t>(cellCount) + 1, 0);
            for (const MovedRect& m : movedRects)
                for (int z = m.cells.z0; z <= m.cells.z1; ++z)
                    for (int x = m.cells.x0; x <= m.cells.x1; ++x) ++movedStart[denseCell(x, z) + 1];
            for (size_t i = 1; i < movedStart.size(); ++i) movedStart[i] += movedStart[i - 1];
            movedInCells.resize(movedStart.back());
            for (const MovedRect& m : movedRects)
                for (int z = m.cells.z0; z <= m.cells.z1; ++z)
                    for (int x = m.cells.x0; x <= m.cells.x1; ++x)
                        movedInCells[movedStart[denseCell(x, z)]++] = m.slot;
            for (size_t i = movedStart.size() - 1; i > 0; --i) movedStart[i] = movedStart[i - 1];
            movedStart[0] = 0;
            for (size_t z = 1; z < h; ++z)
                for (size_t x = 1; x < w; ++x)
                    sums[z * w + x] += sums[(z - 1) * w + x] + sums[z * w + x - 1] -
                                       sums[(z - 1) * w + x - 1];
            return;
        }
        size_t bits = 1024;
        while (bits < dirtyCells.size() * 32) bits *= 2;
        dirtyBits.assign(bits / 64, 0);
        dirtyMask = static_cast<std::uint32_t>(bits - 1);
        for (std::uint64_t k : dirtyCells) {
            const std::uint32_t b = dirtyBit(k);
            dirtyBits[b >> 6] |= 1ull << (b & 63);
        }
    }
    bool touchesDirty(const TriggerItem& t) const {
        if (dirtyCells.empty()) return false;
        const int x0 = t.x0, x1 = t.x1, z0 = t.z0, z1 = t.z1;
        if (dirtySums) {
            const auto w = static_cast<size_t>(gridWidth) + 1;
            const auto cx0 = static_cast<size_t>(std::clamp(x0, gx0, gx1) - gx0);
            const auto cx1 = static_cast<size_t>(std::clamp(x1, gx0, gx1) - gx0) + 1;
            const auto cz0 = static_cast<size_t>(std::clamp(z0, gz0, gz1) - gz0);
            const auto cz1 = static_cast<size_t>(std::clamp(z1, gz0, gz1) - gz0) + 1;
            return sums[cz1 * w + cx1] + sums[cz0 * w + cx0] !=
                   sums[cz0 * w + cx1] + sums[cz1 * w + cx0];
        }
        if (static_cast<long long>(x1 - x0 + 1) * (z1 - z0 + 1) >
            static_cast<long long>(dirtyCells.size())) {
            // Fewer marks than cells: look the marks up in the trigger's rectangle instead.
            for (std::uint64_t k : dirtyCells) {
                const int x = static_cast<int>(static_cast<std::uint32_t>(k >> 32));
                const int z = static_cast<int>(static_cast<std::uint32_t>(k));
                if (x >= x0 && x <= x1 && z >= z0 && z <= z1) return true;
            }
            return false;
        }
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                const std::uint32_t b = dirtyBit(CellKey(x, z));
                if (dirtyBits[b >> 6] & (1ull << (b & 63))) return true;
            }
        return false;
    }
    // Cells of bodies that changed since the last step, at their old and new places.
    std::vector<std::uint64_t> dirtyCells;
    std::vector<std::uint64_t> dirtyBits;
    std::uint32_t dirtyMask = 0;
    bool dirtySums = false;
    std::vector<std::uint32_t> sums;  // (rows + 1) x (columns + 1), a zero row and column first
    // Over a dense grid: the slots of the bodies that changed, cell by cell in the grid's order
    // (those of dense cell c at movedStart[c]..movedStart[c + 1]).
    std::vector<std::uint32_t> movedStart, movedInCells;
    bool cellsOverflow = false;  // too many to mark
    bool bigChanged = false;     // a body too large for the grid changed, or came or went
    // Every trigger looks again at this step: a big body changed, too many cells changed, or
    // the cells changed size.
    bool everyTrigger = true;
    float cellsInvCell = 0;  // the cell size of the last step

    BodyItem Item(std::uint32_t slot, const Hot& h, std::uint8_t flags) const {
        return {h.core, slot, bodyOfSlot[slot], h.layer, h.kind, flags};
    }

    // The table index of a cell key in the hashed grid, or the free index where it would go.
    std::uint32_t probeCell(std::uint64_t key) const {
        return Probe(cellKeys, key, [&](std::uint32_t i) { return cellIndex[i] == kNoCell; });
    }
    // The index of an occupied cell of the hashed grid, or kNoCell.
    std::uint32_t hashedCell(int x, int z) const {
        return cellIndex[probeCell(CellKey(x, z))];
    }
    // The dense grid's cell of a point's cell coordinates, clamped into the grid.
    std::uint32_t denseCell(int x, int z) const {
        x = std::clamp(x, gx0, gx1);
        z = std::clamp(z, gz0, gz1);
        return static_cast<std::uint32_t>((z - gz0) * gridWidth + (x - gx0));
    }

    // Sorts the pending bodies into their cells (a counting sort), copying their shapes, and
    // the triggers by the row of their lower edge. When the bodies and their cells are those of
    // the last sort, the cells stay as they are and only the changed bodies' copies are written
    // again: a standing fight reads no unchanged body's shape.
    void buildGrid() {
        if (!layoutChanged && !pending.empty()) {
            // The cells kept: most triggers keep their partners, and the few that look are not
            // worth copying every trigger in row order for.
            for (std::uint32_t s : changedBodies) refreshItems(s);
            return;
        }
        layoutChanged = false;
        cellCount = 0;
        items.resize(pending.size());
        if (pending.empty()) {
            dense = true;
            gridWidth = 0;
            cellStart.assign(1, 0);
            return;
        }
        gridWidth = static_cast<long long>(gx1) - gx0 + 1;
        const long long cells = gridWidth * (static_cast<long long>(gz1) - gz0 + 1);
        dense = cells <= 4 * static_cast<long long>(pending.size()) + 1024;
        if (dense) {
            cellCount = static_cast<std::uint32_t>(cells);
            for (Pending& p : pending) p.cell = denseCell(p.x, p.z);
        } else {
            size_t size = 64;
            while (size < pending.size() * 2) size *= 2;
            cellKeys.assign(size, 0);
            cellIndex.assign(size, kNoCell);
            for (Pending& p : pending) {
                const std::uint64_t key = CellKey(p.x, p.z);
                const std::uint32_t i = probeCell(key);
                if (cellIndex[i] == kNoCell) {
                    cellKeys[i] = key;
                    cellIndex[i] = cellCount++;
                }
                p.cell = cellIndex[i];
            }
        }
        cellStart.assign(cellCount + 1, 0);
        for (const Pending& p : pending) ++cellStart[p.cell + 1];
        for (size_t i = 1; i < cellStart.size(); ++i) cellStart[i] += cellStart[i - 1];
        // Fill by cell; cellStart[c] is the write cursor, restored afterwards. The writes land
        // all over the items: each is asked for a few bodies ahead.
        for (size_t i = 0; i < pending.size(); ++i) {
            if (i + kPrefetchAhead < pending.size())
                __builtin_prefetch(&items[cellStart[pending[i + kPrefetchAhead].cell]], 1);
            const Pending& p = pending[i];
            items[cellStart[p.cell]++] = Item(p.slot, hot[p.slot], p.flags);
        }
        for (size_t i = cellStart.size() - 1; i > 0; --i) cellStart[i] = cellStart[i - 1];
        cellStart[0] = 0;
        // Where each body is in this layout, for the next step to keep it. Not worth writing
        // down while many bodies change cells from step to step (then the next step sorts again
        // anyway), here more changed bodies than an eighth of the cell entries (a body has one
        // or a few): a body's cells are consecutive in `pending`, its first cell first and its
        // last cell last.
        if (movedBodies > pending.size() / 8) {
            layoutChanged = true;
            sortTriggers();
            return;
        }
        std::fill(inLayout.begin(), inLayout.end(), std::uint8_t{0});
        for (const Pending& p : pending) {
            CellRect& r = layoutRect[p.slot];
            if (!inLayout[p.slot]) {
                inLayout[p.slot] = 1;
                r = {p.x, p.z, p.x, p.z};
            }
            r.x1 = p.x;
            r.z1 = p.z;
        }
        sortTriggers();
    }
    // A body whose cells are those of the layout: its copies in them from its Hot.
    void refreshItems(std::uint32_t s) {
        const CellRect& r = layoutRect[s];
        for (int z = r.z0; z <= r.z1; ++z)
            for (int x = r.x0; x <= r.x1; ++x) {
                const std::uint32_t cell = dense ? denseCell(x, z) : hashedCell(x, z);
                assert(cell != kNoCell && "a body of the layout is in each of its cells");
                for (std::uint32_t i = cellStart[cell]; i < cellStart[cell + 1]; ++i)
                    if (items[i].slot == s) {
                        items[i] = Item(s, hot[s], items[i].flags);
                        break;
                    }
            }
    }
    // The triggers by grid row over a dense grid (over a hashed one they stay as they are).
    void sortTriggers() {
        if (!dense) return;
        sortedTriggers.resize(triggers.size());
        sortedShapes.resize(triggers.size());
        // The triggers by grid row (a counting sort again): the rows a trigger looks at are
        // then those its predecessors looked at, a band of the grid that stays in the cache.
        const auto rows = static_cast<size_t>(gz1 - gz0 + 1);
        triggerStart.assign(rows + 1, 0);
        triggerRows.resize(triggers.size());
        for (size_t i = 0; i < triggers.size(); ++i) {
            triggerRows[i] =
                static_cast<std::uint32_t>(std::clamp(triggers[i].z0, gz0, gz1) - gz0);
            ++triggerStart[triggerRows[i] + 1];
        }
        for (size_t i = 1; i < triggerStart.size(); ++i) triggerStart[i] += triggerStart[i - 1];
        for (size_t i = 0; i < triggers.size(); ++i) {
            const std::uint32_t to = triggerStart[triggerRows[i]]++;
            sortedTriggers[to] = triggers[i];
            sortedShapes[to] = triggerShapes[i];
        }
        triggers.swap(sortedTriggers);
        triggerShapes.swap(sortedShapes);
        for (std::uint32_t i = 0; i < triggers.size(); ++i) triggerAt[triggers[i].slot] = i;
    }
    std::vector<std::uint32_t> triggerStart, triggerRows;
    // The grid's layout as of its last sort: per slot, whether the collider is a body in it and
    // the cells it covers. A change of either (a body joined, left, went to other cells), or
    // cells of another size, makes the next step sort again.
    struct CellRect {
        int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        bool operator==(const CellRect&) const = default;
    };
    std::vector<std::uint8_t> inLayout;
    std::vector<CellRect> layoutRect;
    std::vector<std::uint32_t> changedBodies;  // changed bodies still in their cells
    struct MovedRect {
        std::uint32_t slot;
        CellRect cells;  // where it is now
    };
    std::vector<MovedRect> movedRects;  // every changed body in the grid, in slot order
    size_t movedBodies = 0;                    // bodies that changed since the last step
    // The last sort's layout is not known (or no longer holds): the next step sorts again.
    bool layoutChanged = true;

    // Calls f(item) once for every body whose cells meet the trigger's.
    template <class F>
    void forEachCandidate(const TriggerItem& t, F&& f) const {
        for (const BodyItem& b : bigItems) f(b);
        if (items.empty()) return;
        int x0 = t.x0, x1 = t.x1, z0 = t.z0, z1 = t.z1;
        // The pair is met in every cell both cover; take it in the first.
        auto visit = [&](std::uint32_t cell, int x, int z) {
            for (std::uint32_t i = cellStart[cell]; i < cellStart[cell + 1]; ++i) {
                const BodyItem& b = items[i];
                if (((b.flags & kFirstColumn) || x == x0) && ((b.flags & kFirstRow) || z == z0))
                    f(b);
            }
        };
        if (dense) {
            // Only the cells inside the grid; starting at its edge finds the same first cells,
            // since no body starts before it.
            x0 = std::max(x0, gx0);
            z0 = std::max(z0, gz0);
            x1 = std::min(x1, gx1);
            z1 = std::min(z1, gz1);
            for (int z = z0; z <= z1; ++z) {
                const long long row = (z - gz0) * gridWidth - gx0;
                for (int x = x0; x <= x1; ++x) visit(static_cast<std::uint32_t>(row + x), x, z);
            }
            return;
        }
        if (static_cast<long long>(x1 - x0 + 1) * (z1 - z0 + 1) > cellCount) {
            // Larger than the occupied cells: every body once, at its first cell.
            for (const BodyItem& b : items)
                if (b.flags == (kFirstColumn | kFirstRow)) f(b);
            return;
        }
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                const std::uint32_t cell = hashedCell(x, z);
                if (cell != kNoCell) visit(cell, x, z);
            }
    }

    PairKey key(std::uint32_t a, std::uint32_t b) const {
        return std::minmax(serialOf[a], serialOf[b]);
    }

    static void hear(bool enter, Script& s, Collider& other) {
        if (!s.isActiveAndEnabled()) return;
        if (enter)
            s.scene().invoke(s, "OnTriggerEnter", [&] { s.OnTriggerEnter(other); });
        else
            s.scene().invoke(s, "OnTriggerExit", [&] { s.OnTriggerExit(other); });
    }

    void deliver(bool enter, Collider& self, Collider& other) {
        deliver(enter, self, findEntry(self.serial()), other);
    }
    // The same with the collider's entry already found (null: it is out of the world).
    void deliver(bool enter, Collider& self, Entry* entry, Collider& other) {
        SceneObject& o = self.object();
        // The scripts there when the report starts. Copied out, since a script that hears may
        // take the collider out of the world; the objects themselves outlive the step.
        constexpr size_t kMaxCopied = 8;
        if (entry) {
            Entry& e = *entry;
            if (e.scannedComponents != o.components().size()) {
                e.scripts.clear();
                for (auto& c : o.components())
                    if (auto* sc = dynamic_cast<Script*>(c.get())) e.scripts.push_back(sc);
                e.scannedComponents = o.components().size();
            }
            if (e.scripts.size() <= kMaxCopied) {
                Script* heard[kMaxCopied];
                const size_t n = e.scripts.size();
                std::copy(e.scripts.begin(), e.scripts.end(), heard);
                for (size_t i = 0; i < n; ++i) hear(enter, *heard[i], other);
                return;
            }
        }
        // A collider already out of the world, or an object with many scripts. By index: a
        // script may add components to its object while it hears.
        for (size_t i = 0; i < o.components().size(); ++i)
            if (auto* sc = dynamic_cast<Script*>(o.components()[i].get())) hear(enter, *sc, other);
    }

    Entry* findEntry(std::uint64_t serial) const {
        auto it = bySerial.find(serial);
        return it == bySerial.end() ? nullptr : it->second;
    }

    void deliverPair(bool enter, const PairKey& k) {
        // Resolved at delivery time: an earlier report may have taken either side out.
        Entry* a = findEntry(k.first);
        Entry* b = findEntry(k.second);
        if (!a || !b) return;
        const std::uint64_t removalsBefore = removals;
        deliver(enter, *a->collider, a, *b->collider);
        // The first side's scripts may have taken either out (and put it in again): found
        // again only then.
        if (removals != removalsBefore) {
            a = findEntry(k.first);
            b = findEntry(k.second);
            if (!a || !b) return;
        }
        deliver(enter, *b->collider, b, *a->collider);
    }

    // Whether a trigger and the solid collider in slot `b` (its shape, layer and body as given)
    // make a pair: their layers meet, they are not one body, and their shapes overlap, a box's
    // bounds looked at first.
    TriggerShape shapeOf(std::uint32_t slot) const {
        const Hot& h = hot[slot];
        return {h.core, slot, bodyOfSlot[slot], h.meets, h.kind};
    }

    bool pairs(const TriggerShape& t, std::uint32_t b, const Core& core, std::uint8_t kind,
               std::int8_t layer, unsigned long long body) const {
        if (!Meets(t.meets, layer) || body == t.body) return false;
        if ((t.kind == kBox || kind == kBox) &&
            !BoundsOverlap(hot[t.slot].lo, hot[t.slot].hi, hot[b].lo, hot[b].hi))
            return false;
        return overlapping(t.kind, t.core, t.slot, kind, core, b);
    }

    // One trigger's overlaps found afresh into a new run at the arena's end, and diffed against
    // its last ones. A trigger that has not changed tests only the bodies that changed: with
    // neither side changed, a pair overlaps now exactly when it did at the last step.
    void findPartners(const TriggerItem& t, const TriggerShape& shape) {
        const std::uint32_t ts = t.slot;
        const Run run = partners[ts];
        // Diff by marks: old partners carry `was`; found again they get `now`.
        const std::uint32_t was = freshMarks(2), now = was + 1;
        for (std::uint32_t i = run.begin; i < run.begin + run.count; ++i) mark[arena[i]] = was;
        const auto begin = static_cast<std::uint32_t>(arena.size());
        const bool all = t.changed;
        forEachCandidate(t, [&](const BodyItem& b) {
            if (!all && !movedNow[b.slot]) {
                if (mark[b.slot] == was) {
                    arena.push_back(b.slot);
                    mark[b.slot] = now;
                }
                return;
            }
            if (!pairs(shape, b.slot, b.core, b.kind, b.layer, b.body)) return;
            arena.push_back(b.slot);
            if (mark[b.slot] != was) entered.push_back(key(ts, b.slot));
            mark[b.slot] = now;
        });
        for (std::uint32_t i = run.begin; i < run.begin + run.count; ++i)
            if (mark[arena[i]] == was) left.push_back(key(ts, arena[i]));
        rewrote(ts, run, begin);
    }
    // A trigger's new run, written at the arena's end from `begin` on, takes the old one's place.
    void rewrote(std::uint32_t ts, const Run& old, std::uint32_t begin) {
        const auto count = static_cast<std::uint32_t>(arena.size()) - begin;
        pairCount += static_cast<int>(count) - static_cast<int>(old.count);
        garbage += old.count;
        partners[ts] = {begin, count};
    }

    // An unchanged trigger with changed bodies around it, over a dense grid: its partners that
    // did not change stay, those that did are tested again, and only the cells a changed body
    // covers or covered are looked through for new partners (a changed body marks every cell
    // it covers now, so it is met there).
    // Precondition: the trigger itself did not change (a changed one looks through all its cells).
    void updatePartners(const TriggerItem& t) {
        assert(!t.changed);
        const std::uint32_t ts = t.slot;
        const Run run = partners[ts];
        const TriggerShape shape = shapeOf(ts);
        const std::uint32_t now = freshMarks(1);
        const auto begin = static_cast<std::uint32_t>(arena.size());
        for (std::uint32_t i = run.begin; i < run.begin + run.count; ++i) {
            const std::uint32_t p = arena[i];
            mark[p] = now;
            const Hot& h = hot[p];
            if (!movedNow[p] ||
                (h.valid && !h.trigger && pairs(shape, p, h.core, h.kind, h.layer, bodyOfSlot[p])))
                arena.push_back(p);
            else
                left.push_back(key(ts, p));
        }
        // A changed body is met in every cell under the trigger that it covers; taken at the
        // first, as the grid's items would be.
        auto consider = [&](std::uint32_t b) {
            if (mark[b] == now) return;
            mark[b] = now;
            const Hot& h = hot[b];
            if (!pairs(shape, b, h.core, h.kind, h.layer, bodyOfSlot[b])) return;
            arena.push_back(b);
            entered.push_back(key(ts, b));
        };
        // Bodies too large for the grid need no look here: a change of one makes every trigger
        // look afresh at this step, so none of them has changed when this runs.
        assert(!bigChanged && "a changed body too large for the grid makes every trigger look");
        const int x0 = std::max(t.x0, gx0), x1 = std::min(t.x1, gx1);
        const int z0 = std::max(t.z0, gz0), z1 = std::min(t.z1, gz1);
        if (x0 <= x1)
            for (int z = z0; z <= z1; ++z) {
                // The cells of a row are consecutive, and so are their changed bodies.
                const long long row = (z - gz0) * gridWidth - gx0;
                const std::uint32_t end = movedStart[static_cast<size_t>(row + x1) + 1];
                for (std::uint32_t i = movedStart[static_cast<size_t>(row + x0)]; i < end; ++i)
                    consider(movedInCells[i]);
            }
        rewrote(ts, run, begin);
    }

    // The runs still in use, copied one after another in the order of the triggers.
    void compactArena() {
        nextArena.clear();
        for (const TriggerItem& t : triggers) {
            Run& run = partners[t.slot];
            const auto begin = static_cast<std::uint32_t>(nextArena.size());
            nextArena.insert(nextArena.end(), arena.begin() + run.begin,
                             arena.begin() + run.begin + run.count);
            run.begin = begin;
        }
        arena.swap(nextArena);
        garbage = 0;
    }

    void step() {
        gather();
        if (!dirty) return;  // no pose, shape, flag or membership changed
        dirty = false;
        buildGrid();
        entered.clear();
        left.clear();
        for (std::uint32_t s : endingSlots) {
            Run& run = partners[s];
            for (std::uint32_t i = run.begin; i < run.begin + run.count; ++i)
                left.push_back(key(s, arena[i]));
            pairCount -= static_cast<int>(run.count);
            garbage += run.count;
            run = {};
        }
        if (!everyTrigger) buildDirtyBits();
        // A trigger that neither changed nor has a changed body around it keeps its partners.
        const auto count = static_cast<std::uint32_t>(triggers.size());
        for (std::uint32_t i = 0; i < count; ++i) {
            const TriggerItem& t = triggers[i];
            if (t.changed) {
                findPartners(t, triggerShapes[i]);
            } else if (everyTrigger || touchesDirty(t)) {
                if (!everyTrigger && dirtySums) updatePartners(t);
                else findPartners(t, shapeOf(t.slot));
            }
        }
        dirtyCells.clear();
        cellsOverflow = bigChanged = false;
        if (garbage > arena.size() / 2) compactArena();
        // Kept while the triggers' mean size stays within a factor of the cells': new cells
        // make every trigger look again, and a spawn or a death changes the mean a little.
        if (nextInvCell > invCell * kCellSlack || nextInvCell * kCellSlack < invCell)
            invCell = nextInvCell;
        if (entered.empty() && left.empty()) return;
        std::sort(entered.begin(), entered.end());
        std::sort(left.begin(), left.end());
        // A pair that swapped its trigger's side within the step stays as it was.
        if (!entered.empty() && !left.empty()) {
            size_t w = 0, j = 0;
            for (size_t i = 0; i < left.size(); ++i) {
                while (j < entered.size() && entered[j] < left[i]) ++j;
                if (j < entered.size() && entered[j] == left[i]) {
                    entered[j].first = 0;  // no collider has serial 0
                    continue;
                }
                left[w++] = left[i];
            }
            left.resize(w);
            std::erase_if(entered, [](const PairKey& k) { return k.first == 0; });
        }
        delivering = true;
        enterCursor = 0;
        for (const PairKey& k : left) deliverPair(false, k);
        for (; enterCursor < entered.size(); ++enterCursor) deliverPair(true, entered[enterCursor]);
        delivering = false;
    }
};

Physics::Physics(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
    // The same hook for every world: it finds each collider's own.
    SceneObject::SetLayerHook(&Physics::layerChanged);
}

void Physics::layerChanged(SceneObject& object) {
    // Rare (a unit dropped on the field, a death): a look at the object's components is fine.
    for (const auto& component : object.components()) {
        const auto* c = dynamic_cast<const Collider*>(component.get());
        if (!c || !c->world_) continue;
        Impl& w = *c->world_->impl_;
        w.poll[c->slot_].layerStale = true;
        w.touch(c->slot_);
    }
}

void Physics::changed(Collider& c) {
    if (c.world_ == this) impl_->touch(c.slot_);
}
Physics::~Physics() = default;

Physics& InstallPhysics(Engine& engine) {
    if (Physics* p = engine.service<Physics>()) return *p;
    return engine.addService<Physics>(engine);
}

int Physics::colliderCount() const {
    return static_cast<int>(impl_->live);
}
int Physics::overlapCount() const {
    return impl_->pairCount;
}
int Physics::queryGridCells() const {
    return static_cast<int>(impl_->grid.cells);
}

void Physics::add(Collider& c) {
    if (c.world_) return;
    Impl& w = *impl_;
    auto e = std::make_unique<Entry>();
    e->collider = &c;
    e->serial = c.serial();
    e->bodyId = Impl::bodyOf(c);
    e->object.setUserPointer(e.get());
    e->scripts.reserve(4);  // found at its first report, mid-fight: the room is taken now
    std::uint32_t slot;
    if (!w.freeSlots.empty()) {
        slot = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(w.slots.size());
        w.slots.emplace_back();
        w.poll.emplace_back();
        w.seen.emplace_back();
        w.watch.emplace_back();
        w.nextOnTransform.emplace_back(kNoSlot);
        w.flat.emplace_back();
        w.hot.emplace_back();
        w.poses.emplace_back();
        w.bodyOfSlot.emplace_back();
        w.serialOf.emplace_back();
        w.mark.emplace_back();
        w.changed.emplace_back();
        w.movedNow.emplace_back();
        w.touchedFlag.emplace_back();
        w.role.emplace_back();
        w.triggerAt.emplace_back(kNoSlot);
        w.triggerExtent.emplace_back();
        w.inLayout.emplace_back();
        w.layoutRect.emplace_back();
        // Room for every body to change in one step, taken as the world grows, not mid-step.
        if (w.changedBodies.capacity() < w.slots.size()) {
            const size_t room = 2 * w.slots.size();
            for (auto* list : {&w.changedBodies, &w.changedSlots, &w.movedList, &w.touched,
                               &w.changedTriggers, &w.toSync, &w.endingSlots})
                list->reserve(room);
        }
        w.partners.emplace_back();
        w.grid.addSlot();
    }
    e->slot = slot;
    Poll& poll = w.poll[slot];
    poll = Poll{};
    poll.collider = &c;
    poll.transform = &c.transform();
    poll.kind = KindByte(c.kind());  // a collider's kind is its class
    Seen& seen = w.seen[slot];
    seen = Seen{};
    seen.parent = c.transform().parent();
    w.watch[slot] = {0, c.transform().versionSlot(), true};
    {
        // First on its transform's list of colliders, which a query's sync follows from the
        // transforms that changed.
        const std::uint32_t place = c.transform().versionSlot();
        if (place >= w.byTransform.size()) w.byTransform.resize(place + 1, kNoSlot);
        w.nextOnTransform[slot] = w.byTransform[place];
        w.byTransform[place] = slot;
    }
    w.hot[slot] = Hot{};
    w.bodyOfSlot[slot] = e->bodyId;
    w.serialOf[slot] = e->serial;
    w.partners[slot] = {};
    w.noteChanged(slot);  // nothing to tell of where it was
    w.bySerial[e->serial] = e.get();
    // Placed at the next sync (every step and query starts with one), so fields set right
    // after addComponent are picked up with it.
    w.bulletStale.push_back(slot);
    w.joined.push_back(slot);
    w.slots[slot] = std::move(e);
    ++w.live;
    w.dirty = true;
    c.world_ = this;
    c.slot_ = slot;
}

void Physics::remove(Collider& c, bool report) {
    Impl& w = *impl_;
    auto it = w.bySerial.find(c.serial());
    c.world_ = nullptr;
    if (it == w.bySerial.end()) return;
    Entry* e = it->second;
    w.bySerial.erase(it);
    ++w.removals;
    if (e->inBullet) w.world.removeCollisionObject(&e->object);
    // Its overlaps end now; collect them before anyone hears, since scripts may change the world.
    const std::uint32_t slot = e->slot;
    std::vector<std::uint64_t> partners;
    const std::uint64_t me = c.serial();
    Run& own = w.partners[slot];
    for (std::uint32_t i = own.begin; i < own.begin + own.count; ++i)
        partners.push_back(w.serialOf[w.arena[i]]);
    w.pairCount -= static_cast<int>(own.count);
    w.garbage += own.count;
    own = {};
    // Triggers that hold it as a partner (no reverse index: removals are rare next to steps).
    for (std::uint32_t t = 0; t < w.partners.size(); ++t) {
        Run& run = w.partners[t];
        if (!run.count) continue;
        auto* first = w.arena.data() + run.begin;
        auto* last = first + run.count;
        auto* pos = std::find(first, last, slot);
        if (pos == last) continue;
        *pos = *(last - 1);
        --run.count;
        --w.pairCount;
        ++w.garbage;
        partners.push_back(w.serialOf[t]);
    }
    w.grid.unlink(slot);
    if (w.inLayout[slot]) {
        w.inLayout[slot] = 0;
        w.layoutChanged = true;
    }
    w.dropTrigger(slot);
    if (w.role[slot] == Impl::kSolid) w.bodiesStale = true;
    w.role[slot] = Impl::kNothing;
    w.hot[slot] = Hot{};
    w.poll[slot] = Poll{};
    w.seen[slot] = Seen{};
    for (std::uint32_t* at = &w.byTransform[w.watch[slot].versionSlot]; *at != kNoSlot;
         at = &w.nextOnTransform[*at])
        if (*at == slot) {
            *at = w.nextOnTransform[slot];
            break;
        }
    w.nextOnTransform[slot] = kNoSlot;
    w.watch[slot] = Watch{};
    w.slots[slot].reset();  // frees e
    w.freeSlots.push_back(slot);
    --w.live;
    if (!report || w.unloading) return;
    std::sort(partners.begin(), partners.end());
    for (std::uint64_t p : partners) {
        // A pair whose enter this step has not been delivered yet was never heard of: no exit.
        const PairKey k = std::minmax(p, me);
        if (w.delivering &&
            std::binary_search(w.entered.begin() + static_cast<std::ptrdiff_t>(w.enterCursor),
                               w.entered.end(), k))
            continue;
        Collider* other = w.find(p);
        if (!other) continue;
        // Reports go in pair order, as at a step.
        if (p < me) {
            w.deliver(false, *other, c);
            w.deliver(false, c, *other);
        } else {
            w.deliver(false, c, *other);
            if (w.find(p)) w.deliver(false, *other, c);
        }
    }
}

void Physics::syncTransforms() {
    impl_->syncBullet(/*everything=*/true);
}

void Physics::fixedStep(float) {
    impl_->step();
}

void Physics::sceneLoaded(Scene&) {
    impl_->unloading = false;
}
void Physics::sceneUnloading(Scene&) {
    // Tear-down reports nothing, so the world can be emptied in one go.
    impl_->unloading = true;
    impl_->clear();
}

std::vector<RaycastHit> Physics::raycastAll(const Ray& ray, unsigned layerMask, float maxDistance,
                                            bool hitTriggers) {
    impl_->syncBullet();
    std::vector<RaycastHit> out;
    if (impl_->live == 0) return out;
    const Vec3 dir = glm::normalize(ray.direction);
    // "Unlimited" rays end just past the far side of everything in the world: a finite segment
    // keeps Bullet's hit fractions precise.
    btVector3 lo, hi;
    impl_->broadphase.getBroadphaseAabb(lo, hi);
    const Vec3 mid = Glm((lo + hi) * 0.5f);
    const float reach = glm::length(ray.origin - mid) + glm::length(Glm(hi - lo)) + 1.0f;
    const float length = std::isfinite(maxDistance) ? std::min(maxDistance, reach) : reach;
    if (!(length > 0)) return out;

    struct Filter : btCollisionWorld::AllHitsRayResultCallback {
        using AllHitsRayResultCallback::AllHitsRayResultCallback;
        unsigned mask = kAllLayers;
        bool triggers = true;
        const std::vector<Hot>* hot = nullptr;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const Entry* e = EntryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
            return e && InMask(e->collider->layer(), mask) &&
                   (triggers || !(*hot)[e->slot].trigger);
        }
    };
    const btVector3 from = Bt(ray.origin), to = Bt(ray.origin + dir * length);
    Filter cb(from, to);
    cb.mask = layerMask;
    cb.triggers = hitTriggers;
    cb.hot = &impl_->hot;
    impl_->world.rayTest(from, to, cb);
    for (int i = 0; i < cb.m_collisionObjects.size(); ++i) {
        const Entry* e = EntryOf(cb.m_collisionObjects[i]);
        if (!e) continue;
        RaycastHit h;
        h.point = Glm(cb.m_hitPointWorld[i]);
        h.normal = Glm(cb.m_hitNormalWorld[i]);
        h.distance = cb.m_hitFractions[i] * length;
        h.collider = e->collider;
        h.object = &e->collider->object();
        out.push_back(h);
    }
    std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance != b.distance ? a.distance < b.distance
                                        : a.collider->serial() < b.collider->serial();
    });
    return out;
}

std::optional<RaycastHit> Physics::raycast(const Ray& ray, unsigned layerMask, float maxDistance,
                                           bool hitTriggers) {
    auto hits = raycastAll(ray, layerMask, maxDistance, hitTriggers);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::optional<RaycastHit> Physics::raycastFromScreen(const Vec2& screenPx, unsigned layerMask,
                                                     bool hitTriggers) {
    Scene* scene = impl_->engine.scene();
    Camera* cam = scene ? Camera::Main(*scene) : nullptr;
    if (!cam) return std::nullopt;
    return raycast(cam->screenPointToRay(screenPx), layerMask,
                   std::numeric_limits<float>::infinity(), hitTriggers);
}

std::vector<Collider*> Physics::overlapSphere(const Vec3& center, float radius,
                                              unsigned layerMask) {
    std::vector<Collider*> out;
    overlapSphere(center, radius, out, layerMask);
    return out;
}

namespace {

// True when the sphere and the collider's shape overlap (closed form for every kind).
bool SphereOverlaps(const Entry& e, const Hot& h, const Vec3& c, float r) {
    switch (h.kind) {
        case kSphere: {
            const Vec3 d = c - h.core.a;
            return glm::dot(d, d) < (r + h.core.radius) * (r + h.core.radius);
        }
        case kCapsule: {
            const Vec3 d = c - ClosestOnSegment(c, h.core.a, h.core.b);
            return glm::dot(d, d) < (r + h.core.radius) * (r + h.core.radius);
        }
        default:
            return PointBoxDist2(c, h.core.a, e) < r * r;
    }
}

}  // namespace

void Physics::overlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out,
                            unsigned layerMask) {
    out.clear();
    Impl& im = *impl_;
    im.syncMoved();
    if (im.live == 0 || !(radius >= 0) || !Finite(center)) return;
    // Built again when the world has grown or shrunk a lot since, so that the cells stay sized
    // to the colliders there are (the first query may come with only a few in the world).
    QueryGrid& grid = im.grid;
    if (!grid.built || im.live > 2 * grid.builtFor + 64 || 2 * im.live + 64 < grid.builtFor) {
        grid.build(im.hot);
        grid.builtFor = im.live;
    }
    const float r = std::max(radius, kMinExtent);
    im.queryFound.clear();
    grid.forEachNear(center, r, [&](std::uint32_t s) {
        const Hot& h = im.hot[s];
        if (SphereOverlaps(*im.slots[s], h, center, r)) im.queryFound.push_back(s);
    });
    // Creation order; the layer is the object's as it is now, read only for the few found.
    std::sort(im.queryFound.begin(), im.queryFound.end(),
              [&](std::uint32_t a, std::uint32_t b) { return im.serialOf[a] < im.serialOf[b]; });
    for (std::uint32_t s : im.queryFound) {
        Collider* c = im.slots[s]->collider;
        if (InMask(c->layer(), layerMask)) out.push_back(c);
    }
}

}  // namespace engine
