#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletCollisionCommon.h>

#include "engine/physics/collider.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"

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

// One collider as the world holds it.
struct Entry {
    Collider* collider = nullptr;
    std::uint64_t serial = 0;
    // Colliders with the same body id never pair (same object, or same Rigidbody tree).
    unsigned long long bodyId = 0;
    const Transform* parent = nullptr;  // bodyId is worked out again when this changes
    size_t index = 0;                   // in Impl::entries
    std::uint32_t slot = 0;             // in Impl::slots; stable while the collider is in
    // Bullet's copy serves the queries (raycasts, sphere overlaps) only; it is brought up to
    // date when a query needs it, not at every step.
    btCollisionObject object;
    std::unique_ptr<btConvexShape> shape;
    bool inBullet = false;
    bool bulletStale = true;  // Bullet's bounds lag behind the pose below
    // What the world last saw, to skip unchanged colliders when syncing.
    unsigned long long version = 0;
    bool synced = false;
    Collider::Kind kind = Collider::Kind::Sphere;
    Vec3 size{0};
    Vec3 center{0};
    bool trigger = false;
    int layer = 0;
    unsigned meets = ~0u;  // layers this one meets (the project's collision matrix row)

    // The shape in world space: centre and rotation; sphere and capsule radius; capsule segment
    // ends; box half extents and axes (columns). `lo`..`hi` bound it all; `valid` is false
    // when the pose is not finite (such a collider pairs with nothing).
    Vec3 pos{0};
    float radius = 0;
    Vec3 segA{0}, segB{0};
    Vec3 half{0};
    glm::mat3 axes{1.0f};
    Vec3 lo{0}, hi{0};
    bool valid = false;

    // Triggers: the solid colliders overlapping it as of the last step, by slot.
    std::vector<std::uint32_t> partners;
    // The scripts of its object, found again only when the object's component list grows
    // (components are never removed from a living object).
    std::vector<Script*> scripts;
    size_t scannedComponents = static_cast<size_t>(-1);
    // Bodies: the grid cell of the lower corner of its bounds (pairs are found once, in the
    // first cell two bounds share), and a scratch mark for the pair diff.
    int cellX = 0, cellZ = 0;
    std::uint64_t mark = 0;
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

// Squared distance from p to the box (zero inside).
float PointBoxDist2(const Vec3& p, const Entry& box) {
    const Vec3 local = glm::transpose(box.axes) * (p - box.pos);
    const Vec3 out = local - glm::clamp(local, -box.half, box.half);
    return glm::dot(out, out);
}

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Grid cell coordinate of a world coordinate; the bounds are finite and kept within range.
int Cell(float v, float inv) {
    return static_cast<int>(std::floor(std::clamp(v * inv, -1e8f, 1e8f)));
}

// Bodies spanning more cells than this go to a list that every trigger checks directly (a
// ground plate would otherwise fill hundreds of cells).
constexpr int kMaxBodyCells = 16;

}  // namespace

using PairKey = std::pair<std::uint64_t, std::uint64_t>;  // serials, lower first

struct Physics::Impl {
    explicit Impl(Engine& e)
        : engine(e), dispatcher(&config), world(&dispatcher, &broadphase, &config) {
        project = &e.project();
        world.getPairCache()->setOverlapFilterCallback(&noPairs);
        // Proxies are only ever queried, never paired: no pair search as they move.
        broadphase.m_deferedcollide = true;
    }
    ~Impl() { clear(); }

    // Empties the world at once (scene tear-down reports nothing).
    void clear() {
        for (auto& e : entries) {
            if (e->inBullet) world.removeCollisionObject(&e->object);
            e->collider->world_ = nullptr;
        }
        entries.clear();
        slots.clear();
        freeSlots.clear();
        bySerial.clear();
        bulletStale.clear();
        pairCount = 0;
    }

    Engine& engine;
    const Project* project = nullptr;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
    NoPairs noPairs;
    std::vector<std::unique_ptr<Entry>> entries;  // dense, any order
    std::vector<Entry*> slots;                    // by Entry::slot; null where free
    std::vector<std::uint32_t> freeSlots;
    std::unordered_map<std::uint64_t, Entry*> bySerial;
    std::vector<std::uint32_t> bulletStale;  // slots whose Bullet copy lags
    int pairCount = 0;                       // trigger overlaps as of the last step
    bool unloading = false;
    // Set when the last step's answer may no longer hold although no entry changed (a collider
    // joined); a step with nothing changed and this false does nothing.
    bool dirty = true;

    // ---- per-step scratch, kept to reuse its memory ----
    struct GridItem {
        int x, z;
        std::uint32_t slot;
    };
    std::vector<std::uint32_t> bodies;    // slots of valid solid colliders
    std::vector<std::uint32_t> bigBodies; // those too large for the grid
    std::vector<GridItem> items;          // grid contents, grouped by bucket
    std::vector<GridItem> unsorted;
    std::vector<std::uint32_t> bucketStart;
    std::vector<std::uint32_t> scratchPartners;
    std::vector<PairKey> entered, left;
    // Sphere queries.
    btAlignedObjectArray<const btDbvtNode*> queryStack;
    std::vector<const Entry*> queryFound;
    size_t enterCursor = 0;  // enters of `entered` before this index have been delivered
    bool delivering = false;
    std::uint64_t markCounter = 0;
    float cellSize = 1, invCell = 1;

    Collider* find(std::uint64_t serial) const {
        auto it = bySerial.find(serial);
        return it == bySerial.end() ? nullptr : it->second->collider;
    }

    void rebuildShape(Entry& e) {
        const Vec3 s = glm::max(e.size, Vec3(kMinExtent));
        switch (e.kind) {
            case Collider::Kind::Sphere:
                e.shape = std::make_unique<btSphereShape>(s.x);
                break;
            case Collider::Kind::Box: {
                const Vec3 half = s * 0.5f;
                auto box = std::make_unique<btBoxShape>(Bt(half));
                box->setMargin(std::min(kBoxMargin, 0.5f * std::min({half.x, half.y, half.z})));
                e.shape = std::move(box);
                break;
            }
            case Collider::Kind::Capsule: {
                // Content gives the full height; Bullet wants the straight part between the caps.
                const float r = s.x;
                e.shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, e.size.y - 2 * r));
                break;
            }
        }
        e.object.setCollisionShape(e.shape.get());
    }

    static unsigned long long bodyOf(Collider& c) {
        Rigidbody* rb = c.object().getComponentInParent<Rigidbody>();
        return rb ? rb->object().id() : c.object().id();
    }

    // World-space shape and bounds from the pose.
    void place(Entry& e, const Transform& t) {
        const Quat q = t.rotation();
        e.pos = t.transformPoint(e.center);
        e.object.setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), Bt(e.pos)));
        const Vec3 s = glm::max(e.size, Vec3(kMinExtent));
        switch (e.kind) {
            case Collider::Kind::Sphere:
                e.radius = s.x;
                e.lo = e.pos - Vec3(e.radius);
                e.hi = e.pos + Vec3(e.radius);
                break;
            case Collider::Kind::Capsule: {
                e.radius = s.x;
                const float straight = std::max(0.0f, e.size.y * 0.5f - e.radius);
                const Vec3 axis = q * Vec3(0, straight, 0);
                e.segA = e.pos - axis;
                e.segB = e.pos + axis;
                e.lo = glm::min(e.segA, e.segB) - Vec3(e.radius);
                e.hi = glm::max(e.segA, e.segB) + Vec3(e.radius);
                break;
            }
            case Collider::Kind::Box: {
                e.half = s * 0.5f;
                e.axes = glm::mat3_cast(q);
                const glm::mat3 a = glm::mat3(glm::abs(e.axes[0]), glm::abs(e.axes[1]),
                                              glm::abs(e.axes[2]));
                const Vec3 ext = a * e.half;
                e.lo = e.pos - ext;
                e.hi = e.pos + ext;
                break;
            }
        }
        e.valid = Finite(e.lo) && Finite(e.hi);
    }

    // Returns true when the entry changed.
    bool sync(Entry& e) {
        Collider& c = *e.collider;
        const Transform& t = c.transform();
        const unsigned long long v = t.version();
        const Vec3 size = c.scaledSize();
        const int layer = c.layer();
        const bool shapeChanged = !e.synced || size != e.size || c.kind() != e.kind;
        const bool poseChanged = !e.synced || v != e.version || c.center != e.center;
        bool filterChanged = c.isTrigger != e.trigger || layer != e.layer;
        if (poseChanged && t.parent() != e.parent) {
            e.parent = t.parent();
            const unsigned long long body = bodyOf(c);
            filterChanged = filterChanged || body != e.bodyId;
            e.bodyId = body;
        }
        if (!shapeChanged && !poseChanged && !filterChanged) return false;
        e.trigger = c.isTrigger;
        e.layer = layer;
        e.meets = project->meetMask(layer);
        if (shapeChanged) {
            e.size = size;
            e.kind = c.kind();
            rebuildShape(e);
        }
        if (shapeChanged || poseChanged) {
            e.version = v;
            e.center = c.center;
            place(e, t);
            if (!e.bulletStale) {
                e.bulletStale = true;
                bulletStale.push_back(e.slot);
            }
        }
        e.synced = true;
        return true;
    }

    bool syncAll() {
        bool changed = false;
        for (auto& e : entries) changed = sync(*e) || changed;
        return changed;
    }

    // Brings Bullet's copy up to date for a query.
    void syncBullet() {
        syncAll();
        for (std::uint32_t s : bulletStale) {
            Entry* e = s < slots.size() ? slots[s] : nullptr;
            if (!e || !e->bulletStale) continue;
            e->bulletStale = false;
            if (!e->inBullet) {
                world.addCollisionObject(&e->object);
                e->inBullet = true;
            } else {
                world.updateSingleAabb(&e->object);
            }
        }
        bulletStale.clear();
    }

    // Exact overlap of a trigger and a solid collider whose bounds overlap. Closed forms for
    // every pair with a sphere or two capsules; GJK for box-capsule and box-box.
    bool overlapping(const Entry& a, const Entry& b) const {
        using K = Collider::Kind;
        const Entry* p = &a;
        const Entry* q = &b;
        // Order the pair: sphere < capsule < box.
        auto rank = [](K k) { return k == K::Sphere ? 0 : k == K::Capsule ? 1 : 2; };
        if (rank(p->kind) > rank(q->kind)) std::swap(p, q);
        if (p->kind == K::Sphere) {
            const float r = p->radius + (q->kind == K::Box ? 0.0f : q->radius);
            float d2 = 0;
            switch (q->kind) {
                case K::Sphere: {
                    const Vec3 d = p->pos - q->pos;
                    d2 = glm::dot(d, d);
                    break;
                }
                case K::Capsule: {
                    const Vec3 d = p->pos - ClosestOnSegment(p->pos, q->segA, q->segB);
                    d2 = glm::dot(d, d);
                    break;
                }
                case K::Box:
                    d2 = PointBoxDist2(p->pos, *q);
                    break;
            }
            return d2 < r * r;
        }
        if (p->kind == K::Capsule && q->kind == K::Capsule) {
            const float r = p->radius + q->radius;
            return SegmentSegmentDist2(p->segA, p->segB, q->segA, q->segB) < r * r;
        }
        // GJK on the shapes' cores (a capsule's segment, a box less its margin) with the margins
        // added back: a yes/no answer needs no penetration depth.
        const auto* sa = static_cast<const btConvexShape*>(a.shape.get());
        const auto* sb = static_cast<const btConvexShape*>(b.shape.get());
        btGjkEpaSolver2::sResults res;
        const btVector3 guess =
            b.object.getWorldTransform().getOrigin() - a.object.getWorldTransform().getOrigin();
        if (!btGjkEpaSolver2::Distance(sa, a.object.getWorldTransform(), sb,
                                       b.object.getWorldTransform(), guess, res))
            return true;  // the cores intersect
        return res.distance < sa->getMargin() + sb->getMargin();
    }

    static bool BoundsOverlap(const Entry& a, const Entry& b) {
        return a.lo.x <= b.hi.x && b.lo.x <= a.hi.x && a.lo.y <= b.hi.y && b.lo.y <= a.hi.y &&
               a.lo.z <= b.hi.z && b.lo.z <= a.hi.z;
    }

    bool mayPair(const Entry& t, const Entry& b) const {
        auto meets = [](const Entry& x, int layer) {
            return static_cast<unsigned>(layer) >= 32 || ((x.meets >> layer) & 1u);
        };
        return meets(t, b.layer) && meets(b, t.layer) &&
               t.bodyId != b.bodyId && BoundsOverlap(t, b);
    }

    std::uint32_t bucketOf(int x, int z) const {
        const std::uint32_t h =
            static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(z) * 19349663u;
        return h & static_cast<std::uint32_t>(bucketStart.size() - 2);
    }

    // The spatial grid over x and z of the solid colliders, rebuilt every step that changed
    // anything: a counting sort of (cell, body) items into hash buckets.
    void buildGrid() {
        bodies.clear();
        bigBodies.clear();
        unsorted.clear();
        // Cells as large as the triggers' mean half extent: a trigger then looks at about 3x3
        // to 5x5 cells, and a unit's body sits in one to four.
        double sum = 0;
        int triggers = 0;
        for (auto& e : entries) {
            if (!e->valid) continue;
            if (e->trigger) {
                sum += double(e->hi.x - e->lo.x) + double(e->hi.z - e->lo.z);
                ++triggers;
            } else {
                bodies.push_back(e->slot);
            }
        }
        cellSize = triggers ? std::clamp(float(sum / (4.0 * triggers)), 0.25f, 64.0f) : 1.0f;
        invCell = 1.0f / cellSize;
        for (std::uint32_t s : bodies) {
            Entry& b = *slots[s];
            const int x0 = Cell(b.lo.x, invCell), x1 = Cell(b.hi.x, invCell);
            const int z0 = Cell(b.lo.z, invCell), z1 = Cell(b.hi.z, invCell);
            b.cellX = x0;
            b.cellZ = z0;
            if (static_cast<long long>(x1 - x0 + 1) * (z1 - z0 + 1) > kMaxBodyCells) {
                bigBodies.push_back(s);
                continue;
            }
            for (int x = x0; x <= x1; ++x)
                for (int z = z0; z <= z1; ++z) unsorted.push_back({x, z, s});
        }
        size_t buckets = 64;
        while (buckets < unsorted.size() * 2) buckets *= 2;
        bucketStart.assign(buckets + 1, 0);  // one spare: bucketOf masks with size - 2
        for (const GridItem& it : unsorted) ++bucketStart[bucketOf(it.x, it.z) + 1];
        for (size_t i = 1; i < bucketStart.size(); ++i) bucketStart[i] += bucketStart[i - 1];
        items.resize(unsorted.size());
        scratchPartners.clear();
        // Fill by bucket; bucketStart[b] is the write cursor, restored afterwards.
        for (const GridItem& it : unsorted) items[bucketStart[bucketOf(it.x, it.z)]++] = it;
        for (size_t i = bucketStart.size() - 1; i > 0; --i) bucketStart[i] = bucketStart[i - 1];
        bucketStart[0] = 0;
    }

    // Calls f(body) once for every solid collider that may overlap the trigger.
    template <class F>
    void forEachCandidate(const Entry& t, F&& f) {
        for (std::uint32_t s : bigBodies)
            if (mayPair(t, *slots[s])) f(*slots[s]);
        const int x0 = Cell(t.lo.x, invCell), x1 = Cell(t.hi.x, invCell);
        const int z0 = Cell(t.lo.z, invCell), z1 = Cell(t.hi.z, invCell);
        if (static_cast<long long>(x1 - x0 + 1) * (z1 - z0 + 1) > static_cast<long long>(items.size())) {
            // A trigger larger than the populated grid: every body once.
            for (std::uint32_t s : bodies) {
                Entry& b = *slots[s];
                if (!IsBig(b) && mayPair(t, b)) f(b);
            }
            return;
        }
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z) {
                const std::uint32_t bucket = bucketOf(x, z);
                for (std::uint32_t i = bucketStart[bucket]; i < bucketStart[bucket + 1]; ++i) {
                    const GridItem& it = items[i];
                    if (it.x != x || it.z != z) continue;
                    Entry& b = *slots[it.slot];
                    // The pair is met in every cell both cover; take it in the first.
                    if (x != std::max(x0, b.cellX) || z != std::max(z0, b.cellZ)) continue;
                    if (mayPair(t, b)) f(b);
                }
            }
    }

    bool IsBig(const Entry& b) const {
        const int x1 = Cell(b.hi.x, invCell), z1 = Cell(b.hi.z, invCell);
        return static_cast<long long>(x1 - b.cellX + 1) * (z1 - b.cellZ + 1) > kMaxBodyCells;
    }

    static PairKey Key(const Entry& a, const Entry& b) {
        return std::minmax(a.serial, b.serial);
    }

    static void hear(bool enter, Script& s, Collider& other) {
        if (!s.isActiveAndEnabled()) return;
        if (enter)
            s.scene().invoke(s, "OnTriggerEnter", [&] { s.OnTriggerEnter(other); });
        else
            s.scene().invoke(s, "OnTriggerExit", [&] { s.OnTriggerExit(other); });
    }

    void deliver(bool enter, Collider& self, Collider& other) {
        SceneObject& o = self.object();
        auto it = bySerial.find(self.serial());
        // The scripts there when the report starts. Copied out, since a script that hears may
        // take the collider out of the world; the objects themselves outlive the step.
        constexpr size_t kMaxCopied = 8;
        if (it != bySerial.end()) {
            Entry& e = *it->second;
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

    void deliverPair(bool enter, const PairKey& k) {
        // Resolved at delivery time: an earlier report may have taken either side out.
        Collider* a = find(k.first);
        Collider* b = find(k.second);
        if (!a || !b) return;
        deliver(enter, *a, *b);
        if (find(k.first) && find(k.second)) deliver(enter, *b, *a);
    }

    void step() {
        const bool changed = syncAll();
        if (!changed && !dirty) return;  // no pose, shape, flag or membership changed
        dirty = false;
        buildGrid();
        entered.clear();
        left.clear();
        for (auto& ep : entries) {
            Entry& t = *ep;
            if (!t.trigger || !t.valid) {
                // No longer a trigger (or no longer placeable): its overlaps end.
                for (std::uint32_t s : t.partners) left.push_back(Key(t, *slots[s]));
                pairCount -= static_cast<int>(t.partners.size());
                t.partners.clear();
                continue;
            }
            // Diff by marks: old partners carry `was`; found again they get `now`.
            const std::uint64_t was = ++markCounter, now = ++markCounter;
            for (std::uint32_t s : t.partners) slots[s]->mark = was;
            scratchPartners.clear();
            forEachCandidate(t, [&](Entry& b) {
                if (!overlapping(t, b)) return;
                scratchPartners.push_back(b.slot);
                if (b.mark != was) entered.push_back(Key(t, b));
                b.mark = now;
            });
            for (std::uint32_t s : t.partners)
                if (slots[s]->mark == was) left.push_back(Key(t, *slots[s]));
            pairCount += static_cast<int>(scratchPartners.size()) -
                         static_cast<int>(t.partners.size());
            // Copied, not swapped: each trigger keeps the capacity it grew to, so a steady
            // fight reallocates nothing.
            t.partners.assign(scratchPartners.begin(), scratchPartners.end());
        }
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

Physics::Physics(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
Physics::~Physics() = default;

Physics& InstallPhysics(Engine& engine) {
    if (Physics* p = engine.service<Physics>()) return *p;
    return engine.addService<Physics>(engine);
}

int Physics::colliderCount() const {
    return static_cast<int>(impl_->entries.size());
}
int Physics::overlapCount() const {
    return impl_->pairCount;
}

void Physics::add(Collider& c) {
    if (c.world_) return;
    auto e = std::make_unique<Entry>();
    e->collider = &c;
    e->serial = c.serial();
    e->bodyId = Impl::bodyOf(c);
    e->parent = c.transform().parent();
    e->index = impl_->entries.size();
    e->object.setUserPointer(e.get());
    if (!impl_->freeSlots.empty()) {
        e->slot = impl_->freeSlots.back();
        impl_->freeSlots.pop_back();
        impl_->slots[e->slot] = e.get();
    } else {
        e->slot = static_cast<std::uint32_t>(impl_->slots.size());
        impl_->slots.push_back(e.get());
    }
    impl_->bySerial[e->serial] = e.get();
    // Placed at the next sync (every step and query starts with one), so fields set right
    // after addComponent are picked up with it.
    impl_->bulletStale.push_back(e->slot);
    impl_->entries.push_back(std::move(e));
    impl_->dirty = true;
    c.world_ = this;
}

void Physics::remove(Collider& c, bool report) {
    Impl& w = *impl_;
    auto it = w.bySerial.find(c.serial());
    c.world_ = nullptr;
    if (it == w.bySerial.end()) return;
    Entry* e = it->second;
    w.bySerial.erase(it);
    if (e->inBullet) w.world.removeCollisionObject(&e->object);
    // Its overlaps end now; collect them before anyone hears, since scripts may change the world.
    std::vector<std::uint64_t> partners;
    const std::uint64_t me = c.serial();
    for (std::uint32_t s : e->partners) partners.push_back(w.slots[s]->serial);
    w.pairCount -= static_cast<int>(e->partners.size());
    // Triggers that hold it as a partner (no reverse index: removals are rare next to steps).
    for (auto& t : w.entries) {
        auto& list = t->partners;
        auto pos = std::find(list.begin(), list.end(), e->slot);
        if (pos == list.end()) continue;
        *pos = list.back();
        list.pop_back();
        --w.pairCount;
        partners.push_back(t->serial);
    }
    auto& entries = w.entries;
    const size_t i = e->index;
    w.slots[e->slot] = nullptr;
    w.freeSlots.push_back(e->slot);
    std::swap(entries[i], entries.back());
    entries[i]->index = i;
    entries.pop_back();  // frees e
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
    impl_->syncBullet();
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
    if (impl_->entries.empty()) return out;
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
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const Entry* e = EntryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
            return e && InMask(e->collider->layer(), mask) && (triggers || !e->trigger);
        }
    };
    const btVector3 from = Bt(ray.origin), to = Bt(ray.origin + dir * length);
    Filter cb(from, to);
    cb.mask = layerMask;
    cb.triggers = hitTriggers;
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
bool SphereOverlaps(const Entry& e, const Vec3& c, float r) {
    switch (e.kind) {
        case Collider::Kind::Sphere: {
            const Vec3 d = c - e.pos;
            return glm::dot(d, d) < (r + e.radius) * (r + e.radius);
        }
        case Collider::Kind::Capsule: {
            const Vec3 d = c - ClosestOnSegment(c, e.segA, e.segB);
            return glm::dot(d, d) < (r + e.radius) * (r + e.radius);
        }
        case Collider::Kind::Box:
            return PointBoxDist2(c, e) < r * r;
    }
    return false;
}

}  // namespace

void Physics::overlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out,
                            unsigned layerMask) {
    out.clear();
    Impl& im = *impl_;
    im.syncBullet();
    if (im.entries.empty() || !(radius >= 0) || !Finite(center)) return;
    const float r = std::max(radius, kMinExtent);
    // Candidates from Bullet's bounding-volume tree, tested exactly here.
    struct Collect : btDbvt::ICollide {
        Vec3 c;
        float r;
        unsigned mask;
        std::vector<const Entry*>* found;
        void Process(const btDbvtNode* leaf) override {
            auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
            const Entry* e = EntryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
            if (e && e->valid && InMask(e->collider->layer(), mask) && SphereOverlaps(*e, c, r))
                found->push_back(e);
        }
    };
    Collect cb;
    cb.c = center;
    cb.r = r;
    cb.mask = layerMask;
    cb.found = &im.queryFound;
    im.queryFound.clear();
    const btDbvtVolume volume = btDbvtVolume::FromMM(Bt(center - Vec3(r)), Bt(center + Vec3(r)));
    for (btDbvt& set : im.broadphase.m_sets)
        if (set.m_root) set.collideTVNoStackAlloc(set.m_root, volume, im.queryStack, cb);
    std::sort(im.queryFound.begin(), im.queryFound.end(),
              [](const Entry* a, const Entry* b) { return a->serial < b->serial; });
    im.queryFound.erase(std::unique(im.queryFound.begin(), im.queryFound.end()),
                        im.queryFound.end());
    for (const Entry* e : im.queryFound) out.push_back(e->collider);
}

}  // namespace engine
