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
    btCollisionObject object;
    std::unique_ptr<btConvexShape> shape;
    // What the world last saw, to skip unchanged colliders when syncing.
    unsigned version = 0;
    bool synced = false;
    Collider::Kind kind = Collider::Kind::Sphere;
    Vec3 size{0};
    Vec3 center{0};
    bool trigger = false;
    int layer = 0;
};

namespace {

Entry* EntryOf(const btCollisionObject* o) {
    return o ? static_cast<Entry*>(o->getUserPointer()) : nullptr;
}

// Broadphase pairs are kept only where a report can come of them: a trigger is involved
// (solid-solid overlaps report nothing), the two are not one body, and their layers meet in the
// project's collision matrix.
struct TriggerPairFilter : btOverlapFilterCallback {
    const Project* project = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const Entry* a = EntryOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const Entry* b = EntryOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        return a && b && (a->trigger || b->trigger) && a->bodyId != b->bodyId &&
               project->layersMeet(a->layer, b->layer);
    }
};

}  // namespace

using PairKey = std::pair<std::uint64_t, std::uint64_t>;  // serials, lower first

struct Physics::Impl {
    explicit Impl(Engine& e)
        : engine(e), dispatcher(&config), world(&dispatcher, &broadphase, &config) {
        filter.project = &e.project();
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // Moved proxies are paired in one tree-against-tree pass per step rather than one tree
        // query each as they move: about 1.5x faster when most colliders move every step.
        broadphase.m_deferedcollide = true;
    }
    ~Impl() { clear(); }

    // Empties the world at once. Bullet drops a leaving object's pairs by scanning every pair;
    // removing the pairs first keeps a scene tear-down linear instead of quadratic.
    void clear() {
        btOverlappingPairCache* cache = world.getPairCache();
        while (cache->getNumOverlappingPairs() > 0) {
            btBroadphasePair& p =
                cache->getOverlappingPairArray()[cache->getNumOverlappingPairs() - 1];
            cache->removeOverlappingPair(p.m_pProxy0, p.m_pProxy1, &dispatcher);
        }
        for (auto& e : entries) {
            if (e->object.getBroadphaseHandle()) world.removeCollisionObject(&e->object);
            e->collider->world_ = nullptr;
        }
        entries.clear();
        bySerial.clear();
        overlaps.clear();
    }

    Engine& engine;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
    TriggerPairFilter filter;
    std::vector<std::unique_ptr<Entry>> entries;  // dense, any order
    std::unordered_map<std::uint64_t, Entry*> bySerial;
    std::vector<PairKey> overlaps;  // sorted
    bool unloading = false;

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

    // Returns true when the entry changed.
    bool sync(Entry& e) {
        Collider& c = *e.collider;
        const Transform& t = c.transform();
        const unsigned v = t.version();
        const Vec3 size = c.scaledSize();
        const bool shapeChanged = !e.synced || size != e.size || c.kind() != e.kind;
        const bool poseChanged = !e.synced || v != e.version || c.center != e.center;
        const int layer = c.layer();
        bool filterChanged = e.synced && (c.isTrigger != e.trigger || layer != e.layer);
        if (poseChanged && t.parent() != e.parent) {
            e.parent = t.parent();
            const unsigned long long body = bodyOf(c);
            filterChanged = filterChanged || body != e.bodyId;
            e.bodyId = body;
        }
        if (!shapeChanged && !poseChanged && !filterChanged) return false;
        e.trigger = c.isTrigger;
        e.layer = layer;
        if (shapeChanged) {
            e.size = size;
            e.kind = c.kind();
            rebuildShape(e);
        }
        e.version = v;
        e.center = c.center;
        const Quat q = t.rotation();
        e.object.setWorldTransform(
            btTransform(btQuaternion(q.x, q.y, q.z, q.w), Bt(t.transformPoint(c.center))));
        if (!e.synced || filterChanged) {
            // Pair filtering happens when a pair first forms: re-insert so it is decided anew
            // (trigger flag, layer or body changed).
            if (e.object.getBroadphaseHandle()) world.removeCollisionObject(&e.object);
            world.addCollisionObject(&e.object);
        } else {
            world.updateSingleAabb(&e.object);
        }
        e.synced = true;
        return true;
    }

    void syncAll() {
        for (auto& e : entries) sync(*e);
    }

    // Exact overlap of two shapes.
    bool overlapping(Entry& a, Entry& b) {
        const btBroadphaseProxy* pa = a.object.getBroadphaseHandle();
        const btBroadphaseProxy* pb = b.object.getBroadphaseHandle();
        if (!TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax))
            return false;
        if (a.kind == Collider::Kind::Sphere && b.kind == Collider::Kind::Sphere) {
            // The common case (units and their ranges): no need for the general algorithm.
            const float r = std::max(a.size.x, kMinExtent) + std::max(b.size.x, kMinExtent);
            const btVector3 d =
                a.object.getWorldTransform().getOrigin() - b.object.getWorldTransform().getOrigin();
            return d.length2() < r * r;
        }
        // Two convex shapes: GJK on their cores (a sphere's or capsule's core is its centre or
        // segment, a box's is the box less its margin) and the margins added back. A boolean is
        // all a trigger needs, so the penetration depth (EPA) that a contact test would compute
        // is skipped.
        const auto* sa = static_cast<const btConvexShape*>(a.shape.get());
        const auto* sb = static_cast<const btConvexShape*>(b.shape.get());
        btGjkEpaSolver2::sResults r;
        const btVector3 guess =
            b.object.getWorldTransform().getOrigin() - a.object.getWorldTransform().getOrigin();
        if (!btGjkEpaSolver2::Distance(sa, a.object.getWorldTransform(), sb,
                                       b.object.getWorldTransform(), guess, r))
            return true;  // the cores intersect
        return r.distance < sa->getMargin() + sb->getMargin();
    }

    void deliver(bool enter, Collider& self, Collider& other) {
        Scene& scene = self.scene();
        const auto scripts = self.object().getComponents<Script>();
        for (Script* s : scripts) {
            if (!s->isActiveAndEnabled()) continue;
            if (enter)
                scene.invoke(*s, "OnTriggerEnter", [&] { s->OnTriggerEnter(other); });
            else
                scene.invoke(*s, "OnTriggerExit", [&] { s->OnTriggerExit(other); });
        }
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
        syncAll();
        broadphase.calculateOverlappingPairs(&dispatcher);
        std::vector<PairKey> now;
        btBroadphasePairArray& pairs = world.getPairCache()->getOverlappingPairArray();
        now.reserve(pairs.size());
        for (int i = 0; i < pairs.size(); ++i) {
            Entry* a = EntryOf(static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject));
            Entry* b = EntryOf(static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject));
            if (!a || !b || !(a->trigger || b->trigger)) continue;
            if (!overlapping(*a, *b)) continue;
            now.push_back(std::minmax(a->serial, b->serial));
        }
        std::sort(now.begin(), now.end());
        now.erase(std::unique(now.begin(), now.end()), now.end());
        std::vector<PairKey> entered, left;
        std::set_difference(now.begin(), now.end(), overlaps.begin(), overlaps.end(),
                            std::back_inserter(entered));
        std::set_difference(overlaps.begin(), overlaps.end(), now.begin(), now.end(),
                            std::back_inserter(left));
        overlaps = std::move(now);
        for (const PairKey& k : left) deliverPair(false, k);
        for (const PairKey& k : entered)
            if (std::binary_search(overlaps.begin(), overlaps.end(), k)) deliverPair(true, k);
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
    return static_cast<int>(impl_->overlaps.size());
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
    impl_->bySerial[e->serial] = e.get();
    Entry& ref = *e;
    impl_->entries.push_back(std::move(e));
    c.world_ = this;
    // Inserted into Bullet's world at the next sync (every step and query starts with one), so
    // fields set right after addComponent do not cost a second insertion.
    (void)ref;
}

void Physics::remove(Collider& c, bool report) {
    auto it = impl_->bySerial.find(c.serial());
    c.world_ = nullptr;
    if (it == impl_->bySerial.end()) return;
    Entry* e = it->second;
    impl_->bySerial.erase(it);
    if (e->object.getBroadphaseHandle()) impl_->world.removeCollisionObject(&e->object);
    // Its overlaps end now; collect them before anyone hears, since scripts may change the world.
    std::vector<std::uint64_t> partners;
    const std::uint64_t me = c.serial();
    std::erase_if(impl_->overlaps, [&](const PairKey& k) {
        if (k.first != me && k.second != me) return false;
        partners.push_back(k.first == me ? k.second : k.first);
        return true;
    });
    auto& entries = impl_->entries;
    const size_t i = e->index;
    std::swap(entries[i], entries.back());
    entries[i]->index = i;
    entries.pop_back();  // frees e
    if (!report || impl_->unloading) return;
    for (std::uint64_t p : partners) {
        Collider* other = impl_->find(p);
        if (!other) continue;
        // Reports go in pair order, as at a step.
        if (p < me) {
            impl_->deliver(false, *other, c);
            impl_->deliver(false, c, *other);
        } else {
            impl_->deliver(false, c, *other);
            if (impl_->find(p)) impl_->deliver(false, *other, c);
        }
    }
}

void Physics::syncTransforms() {
    impl_->syncAll();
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
    impl_->syncAll();
    std::vector<RaycastHit> out;
    if (impl_->entries.empty()) return out;
    const Vec3 dir = glm::normalize(ray.direction);
    // "Unlimited" rays end just past the far side of everything in the world: a finite segment
    // keeps Bullet's hit fractions precise.
    btVector3 lo, hi;
    impl_->broadphase.getBroadphaseAabb(lo, hi);
    const Vec3 mid = Glm((lo + hi) * 0.5f);
    const float reach = glm::length(ray.origin - mid) + Glm(hi - lo).length() + 1.0f;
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
    impl_->syncAll();
    std::vector<Collider*> out;
    if (impl_->entries.empty() || !(radius >= 0)) return out;
    btSphereShape sphere(std::max(radius, kMinExtent));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));

    struct Collect : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe = nullptr;
        unsigned mask = kAllLayers;
        std::vector<const Entry*> found;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const Entry* e = EntryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
            return e && InMask(e->collider->layer(), mask);
        }
        btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            const btCollisionObject* o = a->getCollisionObject() == probe ? b->getCollisionObject()
                                                                          : a->getCollisionObject();
            if (const Entry* e = EntryOf(o)) found.push_back(e);
            return 0;
        }
    };
    Collect cb;
    cb.probe = &probe;
    cb.mask = layerMask;
    impl_->world.contactTest(&probe, cb);
    std::sort(cb.found.begin(), cb.found.end(),
              [](const Entry* a, const Entry* b) { return a->serial < b->serial; });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    for (const Entry* e : cb.found) out.push_back(e->collider);
    return out;
}

}  // namespace engine
