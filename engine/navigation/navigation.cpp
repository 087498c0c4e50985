#include "engine/navigation/navigation.h"

#include <nlohmann/json.hpp>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/content/fields.h"
#include "engine/core/stamp_table.h"
#include "engine/physics/collider.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"

namespace engine {

void NavMeshSurface::Fields(FieldList<NavMeshSurface>& f) {
    f("agentRadius", &NavMeshSurface::agentRadius)("agentHeight", &NavMeshSurface::agentHeight)(
        "cellSize", &NavMeshSurface::cellSize);
}

void NavMeshAgent::Fields(FieldList<NavMeshAgent>& f) {
    f("speed", &NavMeshAgent::speed)("acceleration", &NavMeshAgent::acceleration)(
        "radius", &NavMeshAgent::radius)("height", &NavMeshAgent::height)(
        "stoppingDistance", &NavMeshAgent::stoppingDistance)(
        "angularSpeed", &NavMeshAgent::angularSpeed)("isStopped", &NavMeshAgent::isStopped)(
        "obstacleAvoidanceType", &NavMeshAgent::obstacleAvoidanceType);
}

namespace {

constexpr float kCellHeight = 0.1f;
constexpr float kMaxClimb = 0.4f;  // step height agents walk up
constexpr float kMaxAgentRadius = 2.0f;
// A new destination closer than this to the one being walked to keeps the current path:
// chasing a target that moves a little each frame does not re-plan every frame.
constexpr float kReplanDistance = 0.1f;
// Moving an agent's object further than this in code is taken as a warp.
constexpr float kWarpDistance = 0.01f;
constexpr unsigned short kWalkFlag = 1;
// A parked agent is woken when another one comes this close to touching it (units beyond the
// sum of their radii): before the crowd update that would press them together where it can be
// foreseen, so that both give way as in any collision, or after it.
constexpr float kWakeMargin = 0.05f;
// Obstacle avoidance by quality, Low to High (the crowd's presets 0 to 3): velocity samples in
// `divisions` directions on `rings` rings, refined `depth` times, (divisions * rings + 1) *
// depth per agent and update: 11, 22, 45 and 60. DetourCrowd's own best refines 5 times (75
// samples) for no difference a player can see at our speeds and sizes; the sampling is most of
// what a walking agent costs.
struct AvoidancePreset {
    unsigned char divisions, rings, depth;
};
constexpr AvoidancePreset kAvoidancePresets[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 2, 4}};
using Avoidance = NavMeshAgent::Avoidance;
// A number beyond High from content counts as High (OnEnable says so).
Avoidance AvoidanceOf(const NavMeshAgent& a) {
    return std::min(a.obstacleAvoidanceType, Avoidance::High);
}

struct Surface {
    std::vector<float> verts;  // x, y, z
    std::vector<int> tris;
};

// The top face of a surface's box, in world space.
void AddSurface(NavMeshSurface& s, Surface& out) {
    Transform& t = s.transform();
    Vec3 center{0}, size{1, 1, 1};
    if (auto* box = s.object().getComponent<BoxCollider>())
        center = box->center(), size = box->size();
    const Vec3 h = size * 0.5f;
    const int base = static_cast<int>(out.verts.size() / 3);
    for (Vec3 c :
         {Vec3(-h.x, h.y, -h.z), Vec3(-h.x, h.y, h.z), Vec3(h.x, h.y, h.z), Vec3(h.x, h.y, -h.z)}) {
        const Vec3 w = t.transformPoint(center + c);
        out.verts.insert(out.verts.end(), {w.x, w.y, w.z});
    }
    // Recast wants walkable triangles wound counter-clockwise seen from above.
    out.tris.insert(out.tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

float Dist2D(const float* a, const Vec3& b) {
    return std::hypot(a[0] - b.x, a[2] - b.z);
}

}  // namespace

struct Navigation::Impl {
    // How the agent in a crowd place stands.
    enum class Rest : std::uint8_t {
        Free,   // no agent in the place
        Awake,  // in the crowd's walking state: it steers, moves and is pushed
        // At rest with nowhere to go: the crowd keeps it as an obstacle for the others but
        // spends nothing on it until it is given a path or another agent walks into it.
        Parked,
        // Parked, but keeping a path (a stopped agent) or waiting for one: it never dozes.
        Held,
        // Parked where no awake agent's neighbour search keeps it: out of the crowd's passes
        // altogether (inactive in the crowd, which lists no inactive agent in its neighbour
        // grid and walks none in its stages) and its fields unread, until an awake agent comes
        // near, it is given a destination, or its object is moved. The crowd keeps its whole
        // record as it was, so that it takes part again exactly as a parked agent would have.
        Dormant,
    };
    static bool IsParked(Rest r) { return r >= Rest::Parked; }
    // What the first per-frame pass reads of every crowd place: 16 bytes, in the crowd's order.
    struct Hot {
        unsigned long long writtenVersion = 0;  // the transform's version right after our look
        std::uint32_t versionSlot = 0;          // the transform's place in the version table
        Rest rest = Rest::Free;
    };
    // The rest of what the passes keep of an agent in the crowd, one record per crowd place.
    struct Slot {
        NavMeshAgent* agent = nullptr;   // null: the place is free
        Transform* transform = nullptr;  // the agent's object's
        Vec3 written{0};                 // the position last written to the object, to notice warps
        float params[5] = {};            // crowd parameters last sent (the last: FlagsOf)
    };
    // Where a parked agent stands, and the cells of the crowd's neighbour grid that an agent of
    // any radius standing there could be listed in (kMaxAgentRadius around), in RestGrid's cells.
    // A parked one is also in the list of those by the first cell of their footprint, linked
    // here: a search going through a list reads one record per agent.
    struct Footprint {
        float x = 0, y = 0, z = 0;
        std::int16_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        int prev = -1, next = -1;
    };
    // The cells the crowd's grid lists an agent in, in RestGrid's cells: those its own radius
    // covers around its crowd position, worked out as the grid does (an agent's parked place,
    // or an awake one's in this update).
    struct Cells {
        std::int16_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
    };
    // The crowd's neighbour-grid cells over the mesh, with the agents listed by the first cell
    // of their footprint. Positions outside the mesh's bounds (there are none: agents stand on
    // the mesh) share the edge cells, which only wakes more.
    struct RestGrid {
        float invCell = 0;  // as the crowd's grid computes it: 1 / its cell size
        int originX = 0, originZ = 0, width = 0, depth = 0;
        std::uint32_t pass = 0;  // settle() calls so far
        // Agents' footprints span at most two cells a side (a cell is wider than the widest
        // agent), which the lists by first cell rely on; without that nobody dozes.
        bool twoCellsAtMost = false;
        std::vector<int> parkedHead;  // per cell: the first parked agent listed there, or -1
        std::vector<int> parkedIn;    // per cell: how many parked agents are listed there
        // Per cell, this pass's awake agents by the first cell of their footprint.
        std::vector<std::uint32_t> awakeListed;  // the pass awakeHead was last set in
        std::vector<int> awakeHead;
        std::vector<int> awakeIn;  // per cell: how many awake agents are listed there this pass
        int cell(int x, int z) const { return z * width + x; }
        int cellX(float x) const {
            return std::clamp(static_cast<int>(std::floor(x * invCell)) - originX, 0, width - 1);
        }
        int cellZ(float z) const {
            return std::clamp(static_cast<int>(std::floor(z * invCell)) - originZ, 0, depth - 1);
        }
    };

    Engine& engine;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    std::vector<NavMeshAgent*> agents;        // joined, in join order
    std::vector<Hot> hot;                     // one per crowd place (the crowd's capacity)
    std::vector<Slot> slots;                  // the same places
    std::vector<Footprint> footprints;        // the same places; kept for the parked ones
    int parkedCount = 0;                      // places linked in the rest grid's lists
    std::vector<int> awakeNext;               // the same places: this pass's awake lists
    std::vector<std::uint32_t> wantedInPass;  // the same places: a search keeps it this pass
    std::vector<int> restingAt;  // the same places: where a Parked or Held agent is in `resting`
    std::vector<int> resting;    // the parked agents that take part in the crowd's passes
    // Scratch of settle(), kept to reuse their memory.
    std::vector<int> wanted;
    // An agent within a search's range: its squared distance, and whether it passes the
    // search's height test whatever its height.
    struct Candidate {
        int o = 0;
        float d2 = 0;
        bool passes = false;
    };
    std::vector<Candidate> candidates;
    std::vector<int> nearby;  // scratch of wakeAround()
    RestGrid restGrid;
    // One bit per place, a word per 64: the awake agents, and the agents taking part in the
    // crowd's passes (awake, parked or held: not dozing). The per-frame passes walk these in
    // the crowd's order instead of every place.
    std::vector<std::uint64_t> awakeBits, partBits;
    std::vector<std::uint64_t> changedBits;  // scratch of animate(): places whose object changed
    // Per cell of the rest grid, one bit per place: the agents the crowd's grid lists there,
    // the parked ones for as long as they are parked, the awake ones during settle(). Cell
    // after cell, `cellWords` words each.
    std::vector<std::uint64_t> cellBits;
    int cellWords = 0;
    std::vector<Cells> cells;  // the same places: where cellBits lists each
    // Per place: the last listing that went by it, and the settle() pass that read the fields
    // of a dozing agent.
    std::vector<std::uint32_t> seenInListing, checkedInPass;
    std::uint32_t listing = 0;
    // A crowded search's agents after its first 32 that are within its range: if one of them
    // takes part, the crowd lists it instead of a later one of the 32 that dozes. Scratch of
    // settle(), with its searches' spans.
    struct Pending {
        int slot = 0, from = 0, to = 0;
        bool full = false;
    };
    std::vector<Pending> pending;
    std::vector<int> beyond;
    bool awakeInCells = false;  // settle() has listed the awake agents in cellBits
    // The crowd places by their object's transform (Transform::versionSlot), to visit the
    // agents whose object changed from the transforms' ring of changes.
    std::vector<int> placeByTransform;
    std::vector<int> nextOnTransform;    // the same places: another one on the same transform
    unsigned long long changesRead = 0;  // Transform::ChangeCount() at the last look
    // False: no agent dozes (every parked agent takes part in every update).
    bool dozing = true;
    std::vector<int> waking;  // slots to wake: scratch of animate(), kept to reuse its memory
    bool warnedNoMesh = false, warnedFull = false;
    // Between a scene's tear-down and its successor's build, agents joining wait for build().
    bool loading = true;

    explicit Impl(Engine& e) : engine(e) {}
    ~Impl() { release(); }
    void release() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        crowd = nullptr, query = nullptr, mesh = nullptr;
        hot.clear();
        slots.clear();
        footprints.clear();
        parkedCount = 0;
        awakeNext.clear();
        wantedInPass.clear();
        restingAt.clear();
        resting.clear();
        awakeBits.clear();
        partBits.clear();
        changedBits.clear();
        cellBits.clear();
        cellWords = 0;
        cells.clear();
        seenInListing.clear();
        checkedInPass.clear();
        listing = 0;
        placeByTransform.clear();
        nextOnTransform.clear();
        changesRead = 0;  // the first look compares every place
    }
    // Every per-place list to `capacity` places, the new ones fresh.
    void resize(int capacity) {
        hot.resize(capacity);
        slots.resize(capacity);
        footprints.resize(capacity);
        awakeNext.resize(capacity, -1);
        wantedInPass.resize(capacity, 0);
        restingAt.resize(capacity, -1);
        cells.resize(capacity);
        seenInListing.resize(capacity, 0);
        checkedInPass.resize(capacity, 0);
        nextOnTransform.resize(capacity, -1);
        const int words = (capacity + 63) / 64;
        for (std::vector<std::uint64_t>* v : {&awakeBits, &partBits, &changedBits})
            v->resize(words, 0);
        if (words != cellWords && !restGrid.parkedHead.empty()) {
            // Cell by cell into the wider rows: every place keeps its bit.
            std::vector<std::uint64_t> wider(restGrid.parkedHead.size() * words, 0);
            for (size_t c = 0; c < restGrid.parkedHead.size(); ++c)
                for (int w = 0; w < cellWords; ++w)
                    wider[c * words + w] = cellBits[c * cellWords + w];
            cellBits.swap(wider);
        }
        cellWords = words;
        reserveScratch(capacity);
    }
    // settle()'s lists hold each place at most once (its crowded searches' later agents up to
    // twice the places; past that a search is taken as one whose 32 all take part, see
    // search()): room for all of them, so that no frame allocates.
    void reserveScratch(int capacity) {
        for (std::vector<int>* v : {&resting, &wanted, &nearby}) v->reserve(capacity);
        candidates.reserve(capacity);
        pending.reserve(capacity);
        beyond.reserve(2 * static_cast<size_t>(capacity));
    }
    void clear(int slot) {
        if (IsParked(hot[slot].rest)) {
            unlinkParked(slot);
            unlistCells(slot);
        }
        leaveResting(slot);
        if (slots[slot].agent) unmapTransform(slot);
        setRest(slot, Rest::Free);
        hot[slot] = Hot{};
        slots[slot] = Slot{};
    }
    // The place's rest, with its bits in awakeBits and partBits.
    void setRest(int slot, Rest r) {
        hot[slot].rest = r;
        const std::uint64_t bit = std::uint64_t{1} << (slot & 63);
        const size_t w = static_cast<size_t>(slot) >> 6;
        awakeBits[w] = r == Rest::Awake ? awakeBits[w] | bit : awakeBits[w] & ~bit;
        const bool part = r != Rest::Free && r != Rest::Dormant;
        partBits[w] = part ? partBits[w] | bit : partBits[w] & ~bit;
    }
    // Calls f(place) for every bit of `bits` (or of `extra`), from the first place to the
    // last, reading each word again after each call: a place set further on during the walk is
    // visited, one set before where it is is not.
    template <class F>
    static void ForEachPlace(const std::vector<std::uint64_t>& bits,
                             const std::vector<std::uint64_t>* extra, F f) {
        for (size_t w = 0; w < bits.size(); ++w) {
            std::uint64_t done = 0;
            for (;;) {
                const std::uint64_t word = (bits[w] | (extra ? (*extra)[w] : 0)) & ~done;
                if (!word) break;
                const int b = std::countr_zero(word);
                done |= b == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << b) - 1;
                f(static_cast<int>(w * 64) + b);
            }
        }
    }
    void mapTransform(int slot) {
        const std::uint32_t t = hot[slot].versionSlot;
        if (t >= placeByTransform.size()) placeByTransform.resize(t + 1, -1);
        nextOnTransform[slot] = placeByTransform[t];
        placeByTransform[t] = slot;
    }
    void unmapTransform(int slot) {
        const std::uint32_t t = hot[slot].versionSlot;
        if (t >= placeByTransform.size()) return;
        for (int* at = &placeByTransform[t]; *at >= 0; at = &nextOnTransform[*at])
            if (*at == slot) {
                *at = nextOnTransform[slot];
                break;
            }
        nextOnTransform[slot] = -1;
    }
    // The cells the crowd's grid lists an agent of radius `r` at (x, z) in, worked out as the
    // grid does (floats, then the floor of each edge times its cells' inverse size). While
    // agents doze, every agent on the mesh is listed within the rest grid's cells (it is a cell
    // wider than the mesh on each side, and no wider than the crowd's); the clamp keeps the
    // cells of an agent parked while nobody dozes in the grid, where nobody reads them.
    Cells CellsAt(float x, float z, float r) const {
        const RestGrid& g = restGrid;
        const auto at = [](float v, float inv, int origin, int size) {
            const int c = static_cast<int>(std::floor(v * inv)) - origin;
            return static_cast<std::int16_t>(std::clamp(c, 0, size - 1));
        };
        Cells c;
        c.x0 = at(x - r, g.invCell, g.originX, g.width);
        c.x1 = at(x + r, g.invCell, g.originX, g.width);
        c.z0 = at(z - r, g.invCell, g.originZ, g.depth);
        c.z1 = at(z + r, g.invCell, g.originZ, g.depth);
        return c;
    }
    void markCells(int slot, bool on) {
        const Cells& c = cells[slot];
        const std::uint64_t bit = std::uint64_t{1} << (slot & 63);
        const size_t w = static_cast<size_t>(slot) >> 6;
        for (int cz = c.z0; cz <= c.z1; ++cz)
            for (int cx = c.x0; cx <= c.x1; ++cx) {
                std::uint64_t& word =
                    cellBits[static_cast<size_t>(restGrid.cell(cx, cz)) * cellWords + w];
                word = on ? word | bit : word & ~bit;
            }
    }
    // A parked agent into the cells it is listed in, at the radius the crowd has for it.
    void listCells(int slot) {
        const Vec3& at = slots[slot].written;
        cells[slot] = CellsAt(at.x, at.z, slots[slot].params[0]);
        markCells(slot, true);
    }
    void unlistCells(int slot) {
        markCells(slot, false);
        cells[slot] = Cells{};
    }
    void linkParked(int slot) {
        const Footprint& f = footprints[slot];
        int& head = restGrid.parkedHead[restGrid.cell(f.x0, f.z0)];
        footprints[slot].prev = -1, footprints[slot].next = head;
        if (head >= 0) footprints[head].prev = slot;
        head = slot;
        ++restGrid.parkedIn[restGrid.cell(f.x0, f.z0)];
        ++parkedCount;
    }
    void joinResting(int slot) {
        if (restingAt[slot] >= 0) return;
        restingAt[slot] = static_cast<int>(resting.size());
        resting.push_back(slot);
    }
    void leaveResting(int slot) {
        const int at = restingAt[slot];
        if (at < 0) return;
        resting[at] = resting.back();
        restingAt[resting[at]] = at;
        resting.pop_back();
        restingAt[slot] = -1;
    }
    void unlinkParked(int slot) {
        const Footprint& f = footprints[slot];
        assert(parkedCount > 0 && "an agent leaves the parked lists only once it is in them");
        const Footprint l = footprints[slot];
        if (l.prev >= 0)
            footprints[l.prev].next = l.next;
        else
            restGrid.parkedHead[restGrid.cell(f.x0, f.z0)] = l.next;
        if (l.next >= 0) footprints[l.next].prev = l.prev;
        --restGrid.parkedIn[restGrid.cell(f.x0, f.z0)];
        footprints[slot].prev = -1, footprints[slot].next = -1;
        --parkedCount;
    }
    // The rest grid over the mesh's bounds, in the crowd's grid cells.
    void makeRestGrid(const float* bmin, const float* bmax) {
        RestGrid& g = restGrid;
        g.invCell = 1.0f / crowd->getGrid()->getCellSize();
        // Cell indices are kept in 16 bits; a mesh wider than that shares its edge cells, and
        // then nobody dozes: an agent's cells beyond the edge would not be the crowd's.
        constexpr int kMaxCells = 32000;
        g.originX = static_cast<int>(std::floor(bmin[0] * g.invCell)) - 1;
        g.originZ = static_cast<int>(std::floor(bmin[2] * g.invCell)) - 1;
        const int width = static_cast<int>(std::floor(bmax[0] * g.invCell)) - g.originX + 2;
        const int depth = static_cast<int>(std::floor(bmax[2] * g.invCell)) - g.originZ + 2;
        g.width = std::clamp(width, 1, kMaxCells);
        g.depth = std::clamp(depth, 1, kMaxCells);
        g.pass = 0;
        g.twoCellsAtMost = crowd->getGrid()->getCellSize() > 2 * kMaxAgentRadius &&
                           width == g.width && depth == g.depth;
        const size_t cells = static_cast<size_t>(g.width) * g.depth;
        g.parkedHead.assign(cells, -1);
        g.awakeListed.assign(cells, 0);
        g.awakeHead.assign(cells, -1);
        g.parkedIn.assign(cells, 0);
        g.awakeIn.assign(cells, 0);
        cellBits.assign(cells * cellWords, 0);
    }

    // A crowd with room for `capacity` agents on the current mesh, avoidance set up; null (and
    // nothing changed) when DetourCrowd refuses.
    dtCrowd* makeCrowd(int capacity) const {
        dtCrowd* c = dtAllocCrowd();
        if (!c || !c->init(capacity, kMaxAgentRadius, mesh)) {
            dtFreeCrowd(c);
            return nullptr;
        }
        const dtObstacleAvoidanceParams base = *c->getObstacleAvoidanceParams(0);
        for (int i = 0; i < static_cast<int>(std::size(kAvoidancePresets)); ++i) {
            dtObstacleAvoidanceParams avoidance = base;
            avoidance.adaptiveDivs = kAvoidancePresets[i].divisions;
            avoidance.adaptiveRings = kAvoidancePresets[i].rings;
            avoidance.adaptiveDepth = kAvoidancePresets[i].depth;
            c->setObstacleAvoidanceParams(i, &avoidance);
        }
        return c;
    }

    // Moves every agent into a crowd of twice the room, each in the same place with its whole
    // state (path, neighbours, velocities, move request), so that the next update goes on as
    // the old crowd's would have. The one thing a crowd cannot hand over is a path search still
    // running in its queue: such an agent asks again in the new one. False at kMaxAgents, or
    // when the bigger crowd cannot be had (the old one is kept). Called only once the crowd had
    // no free place left, so every place of the old crowd holds an agent, and an active one
    // (addAgent makes the dormant ones active around its call).
    bool grow() {
        const int from = static_cast<int>(slots.size());
        const int to = std::min(from * 2, kMaxAgents);
        if (to <= from) return false;
        dtCrowd* bigger = makeCrowd(to);
        if (!bigger) return false;
        for (int i = 0; i < from; ++i) {
            const dtCrowdAgent& old = *crowd->getAgent(i);
            // addAgent takes the first free place: in order, agent i lands in place i.
            [[maybe_unused]] const int at = bigger->addAgent(old.npos, &old.params);
            assert(old.active && at == i && "a crowd grows only when its every place is taken");
            CopyAgent(old, *bigger->getEditableAgent(i));
        }
        dtFreeCrowd(crowd);
        crowd = bigger;
        resize(to);
        return true;
    }
    static void CopyAgent(const dtCrowdAgent& from, dtCrowdAgent& to) {
        to.state = from.state;
        to.partial = from.partial;
        // The corridor owns its path's memory: copied through its own calls.
        to.corridor.reset(from.corridor.getFirstPoly(), from.corridor.getPos());
        to.corridor.setCorridor(from.corridor.getTarget(), from.corridor.getPath(),
                                from.corridor.getPathCount());
        // The local boundary is plain numbers (segments and polygon ids) but declares no copy.
        std::memcpy(static_cast<void*>(&to.boundary), &from.boundary, sizeof(dtLocalBoundary));
        to.topologyOptTime = from.topologyOptTime;
        std::copy(from.neis, from.neis + DT_CROWDAGENT_MAX_NEIGHBOURS, to.neis);
        to.nneis = from.nneis;
        to.desiredSpeed = from.desiredSpeed;
        std::copy(from.npos, from.npos + 3, to.npos);
        std::copy(from.disp, from.disp + 3, to.disp);
        std::copy(from.dvel, from.dvel + 3, to.dvel);
        std::copy(from.nvel, from.nvel + 3, to.nvel);
        std::copy(from.vel, from.vel + 3, to.vel);
        to.params = from.params;
        std::copy(std::begin(from.cornerVerts), std::end(from.cornerVerts), to.cornerVerts);
        std::copy(std::begin(from.cornerFlags), std::end(from.cornerFlags), to.cornerFlags);
        std::copy(std::begin(from.cornerPolys), std::end(from.cornerPolys), to.cornerPolys);
        to.ncorners = from.ncorners;
        to.targetState = from.targetState;
        to.targetRef = from.targetRef;
        std::copy(from.targetPos, from.targetPos + 3, to.targetPos);
        to.targetPathqRef = from.targetPathqRef;
        to.targetReplan = from.targetReplan;
        to.targetReplanTime = from.targetReplanTime;
        if (to.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH) {
            to.targetState = DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE;
            to.targetPathqRef = DT_PATHQ_INVALID;
        }
    }

    // An agent that walks (a path, not stopped) steers: it avoids and keeps apart from the
    // neighbours within 12 radii. One with nowhere to go (a unit standing in a fight, a dying
    // one) only brakes and is pushed out of others' way, so the only neighbours it needs are
    // those it could touch: its range is its radius plus the widest an agent can be.
    static bool walks(const NavMeshAgent& a) { return !a.isStopped && a.hasPath(); }
    static float RadiusOf(const NavMeshAgent& a) {
        return std::clamp(a.radius, 0.05f, kMaxAgentRadius);
    }
    // The update flags and the avoidance preset, as the last of the parameters a sync compares.
    static float FlagsOf(const dtCrowdAgentParams& p) {
        return static_cast<float>(p.updateFlags | (p.obstacleAvoidanceType << 8));
    }
    static dtCrowdAgentParams paramsOf(const NavMeshAgent& a) {
        dtCrowdAgentParams p{};
        p.radius = RadiusOf(a);
        p.height = std::max(a.height, 0.1f);
        p.maxAcceleration = std::max(a.acceleration, 0.0f);
        p.maxSpeed = a.isStopped ? 0.0f : std::max(a.speed, 0.0f);
        p.collisionQueryRange = p.radius + kMaxAgentRadius;
        p.pathOptimizationRange = p.radius * 30.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                        DT_CROWD_SEPARATION;
        const Avoidance avoidance = AvoidanceOf(a);
        if (walks(a)) {
            p.collisionQueryRange = p.radius * 12.0f;
            if (avoidance != Avoidance::None) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        }
        // The preset makeCrowd() set for the quality; None uses none.
        p.obstacleAvoidanceType =
            avoidance == Avoidance::None ? 0 : static_cast<unsigned char>(avoidance) - 1;
        p.separationWeight = 2.0f;
        return p;
    }

    // DetourCrowd runs every per-agent stage (neighbours, steering, avoidance, collisions,
    // moving along the mesh) only for agents in the walking state, but lists every active
    // agent in its proximity grid: an agent in another state is still seen, avoided and
    // collided with by the others, and does not move itself.
    void park(int slot) {
        dtCrowdAgent* ag = crowd->getEditableAgent(slot);
        ag->state = DT_CROWDAGENT_STATE_INVALID;
        std::fill(ag->vel, ag->vel + 3, 0.0f);
        std::fill(ag->nvel, ag->nvel + 3, 0.0f);
        std::fill(ag->dvel, ag->dvel + 3, 0.0f);
        setRest(slot, mayDoze(slot) ? Rest::Parked : Rest::Held);
        // Where it stands does not change while it is parked: the crowd moves no agent that is
        // not walking, and a warp takes it out and puts it in again.
        const Vec3& at = slots[slot].written;  // its crowd position: it came to rest there
        footprints[slot] = FootprintAt(at.x, at.y, at.z);
        linkParked(slot);
        listCells(slot);
        joinResting(slot);
    }
    Footprint FootprintAt(float x, float y, float z) const {
        const RestGrid& g = restGrid;
        Footprint f;
        f.x = x, f.y = y, f.z = z;
        f.x0 = static_cast<std::int16_t>(g.cellX(x - kMaxAgentRadius));
        f.x1 = static_cast<std::int16_t>(g.cellX(x + kMaxAgentRadius));
        f.z0 = static_cast<std::int16_t>(g.cellZ(z - kMaxAgentRadius));
        f.z1 = static_cast<std::int16_t>(g.cellZ(z + kMaxAgentRadius));
        return f;
    }
    void wake(int slot) {
        if (hot[slot].rest == Rest::Dormant) rouse(slot);
        unlinkParked(slot);
        unlistCells(slot);
        leaveResting(slot);
        crowd->getEditableAgent(slot)->state = DT_CROWDAGENT_STATE_WALKING;
        setRest(slot, Rest::Awake);
    }
    // A parked agent may doze when nothing but a call of ours can change what the crowd does
    // with it: it keeps no path (only setDestination gives it one, through request()) and it
    // has no path search under way (the crowd finishes one even for an agent that is not
    // walking).
    bool mayDoze(int slot) const {
        if (slots[slot].agent->hasPath_) return false;
        const unsigned char t = crowd->getAgent(slot)->targetState;
        return t != DT_CROWDAGENT_TARGET_REQUESTING &&
               t != DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE &&
               t != DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
    }
    void doze(int slot) {
        crowd->getEditableAgent(slot)->active = false;
        setRest(slot, Rest::Dormant);
        leaveResting(slot);
    }
    // Back in the crowd's passes, parked, with the fields it was not read for while it dozed.
    void rouse(int slot) {
        crowd->getEditableAgent(slot)->active = true;
        setRest(slot, Rest::Parked);
        joinResting(slot);
        sync(slot);
    }
    // Sends the agent's fields to the crowd when they changed since they were last sent. A
    // parked agent whose radius changed is listed in the cells of its new size.
    dtCrowdAgentParams sync(int slot) {
        Slot& s = slots[slot];
        const dtCrowdAgentParams p = paramsOf(*s.agent);
        const float now[5] = {p.radius, p.height, p.maxAcceleration, p.maxSpeed, FlagsOf(p)};
        if (std::memcmp(now, s.params, sizeof(now)) != 0) {
            const bool resized = IsParked(hot[slot].rest) && now[0] != s.params[0];
            if (resized) unlistCells(slot);
            std::memcpy(s.params, now, sizeof(now));
            crowd->updateAgentParameters(slot, &p);
            if (resized) listCells(slot);
        }
        return p;
    }
    // Puts an agent in the first place no agent holds, as the crowd does: its addAgent takes
    // the first inactive place, so the dormant agents before that one are made active around
    // the call. Grows the crowd when every place is held; -1 when it cannot.
    int addAgent(const float* pos, const dtCrowdAgentParams& params) {
        const int places = static_cast<int>(hot.size());
        int free = 0;
        while (free < places && hot[free].rest != Rest::Free) ++free;
        for (int i = 0; i < free; ++i)
            if (hot[i].rest == Rest::Dormant) crowd->getEditableAgent(i)->active = true;
        int slot = crowd->addAgent(pos, &params);
        if (slot < 0 && grow()) slot = crowd->addAgent(pos, &params);
        for (int i = 0; i < free; ++i)
            if (hot[i].rest == Rest::Dormant) crowd->getEditableAgent(i)->active = false;
        return slot;
    }
    // Wakes the parked agents that the agent in `slot`, `reach` units further on, would touch.
    // Its neighbour list is the one of the last update it took part in.
    void wakeNeighbours(int slot, float reach) {
        const dtCrowdAgent* ag = crowd->getAgent(slot);
        for (int j = 0; j < ag->nneis; ++j) {
            const int other = ag->neis[j].idx;
            if (!IsParked(hot[other].rest)) continue;
            // A list kept from before its agent parked may name one that dozed since: its
            // radius is the one it dozed with, unless its fields are read now.
            if (hot[other].rest == Rest::Dormant) sync(other);
            // A parked agent stands where it was last written, at the radius last sent: the
            // crowd's own record of it, read from our dense lists instead.
            const Slot& o = slots[other];
            if (Dist2D(ag->npos, o.written) < ag->params.radius + o.params[0] + reach)
                waking.push_back(other);
        }
    }
    // Wakes the parked agents standing less than `reach` from `p`, in the order of their places.
    // (A parked agent's crowd position is the one last written to its object: it came to rest
    // there.) Only the rest grid's cells that could list such an agent are looked through.
    void wakeAround(const Vec3& p, float reach) {
        if (parkedCount == 0) return;
        const RestGrid& g = restGrid;
        // An agent is listed by its footprint's first cell, kMaxAgentRadius before where it
        // stands. Half a unit more: rounding at a cell's edge looks through one more cell,
        // never one less.
        constexpr float kCellMargin = 0.5f;
        const float before = reach + kCellMargin + kMaxAgentRadius;
        const float after = reach + kCellMargin - kMaxAgentRadius;
        const int x0 = g.cellX(p.x - before), x1 = g.cellX(p.x + after);
        const int z0 = g.cellZ(p.z - before), z1 = g.cellZ(p.z + after);
        nearby.clear();
        for (int cz = z0; cz <= z1; ++cz)
            for (int cx = x0; cx <= x1; ++cx)
                for (int o = g.parkedHead[g.cell(cx, cz)]; o >= 0; o = footprints[o].next) {
                    const Vec3& at = slots[o].written;
                    if (std::hypot(at.x - p.x, at.z - p.z) < reach) nearby.push_back(o);
                }
        // Waking takes an agent out of its list: first all of them, then in the crowd's order.
        std::sort(nearby.begin(), nearby.end());
        for (int o : nearby) wake(o);
    }
    void wakeQueued() {
        for (int slot : waking)
            if (IsParked(hot[slot].rest)) wake(slot);
        waking.clear();
    }

    // Goes through what the crowd's neighbour search of the awake agent in `slot` lists, in
    // the crowd's order: the cells its range covers row by row, each cell's agents from the
    // last place to the first (the grid lists the agents it was given last first, and it is
    // given them in the order of their places), each agent once. The search keeps the first
    // 32 (the searcher itself among them): `listed(o)` is called for those, `later(o)` for
    // the agents after them in those cells, until it returns false. Returns how many were
    // listed.
    template <class Listed, class Later>
    int listNeighbours(int slot, Listed listed, Later later) {
        const RestGrid& g = restGrid;
        if (++listing == 0) {  // after 2^32 listings: start the stamps again
            std::fill(seenInListing.begin(), seenInListing.end(), 0);
            listing = 1;
        }
        const dtCrowdAgent* ag = crowd->getAgent(slot);
        const float x = ag->npos[0], z = ag->npos[2], range = ag->params.collisionQueryRange;
        // Cells beyond the rest grid's hold nobody: every agent's cells are in it.
        const int x0 =
            std::max(static_cast<int>(std::floor((x - range) * g.invCell)) - g.originX, 0);
        const int x1 = std::min(static_cast<int>(std::floor((x + range) * g.invCell)) - g.originX,
                                g.width - 1);
        const int z0 =
            std::max(static_cast<int>(std::floor((z - range) * g.invCell)) - g.originZ, 0);
        const int z1 = std::min(static_cast<int>(std::floor((z + range) * g.invCell)) - g.originZ,
                                g.depth - 1);
        int n = 0;
        for (int cz = z0; cz <= z1; ++cz)
            for (int cx = x0; cx <= x1; ++cx) {
                const std::uint64_t* row =
                    &cellBits[static_cast<size_t>(g.cell(cx, cz)) * cellWords];
                for (int w = cellWords - 1; w >= 0; --w)
                    for (std::uint64_t bits = row[w]; bits;) {
                        const int b = 63 - std::countl_zero(bits);
                        bits &= ~(std::uint64_t{1} << b);
                        const int o = w * 64 + b;
                        if (seenInListing[o] == listing) continue;
                        seenInListing[o] = listing;
                        if (n < kListedAtMost) {
                            ++n;
                            listed(o);
                        } else if (!later(o)) {
                            return n;
                        }
                    }
            }
        return n;
    }

    // Margins that make rounding wake, never miss: half a unit more than a search's range
    // where every agent is counted at the widest radius, a hundredth where its distances are
    // compared; heights a little closer and squared distances a little further than they are.
    static constexpr float kSearchMargin = 0.5f, kRangeMargin = 0.01f;
    static constexpr float kHeightMargin = 1e-3f, kDistanceMargin = 1e-4f;
    static constexpr float kLeastHeight = 0.1f;  // paramsOf()'s: no agent is lower
    static constexpr int kNeighbours = DT_CROWDAGENT_MAX_NEIGHBOURS;
    static constexpr int kListedAtMost = 32;  // what the crowd's neighbour search lists
    // A block of the rest grid's cells, both corners included.
    struct Window {
        int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
    };
    // Whether a footprint reaches into a window.
    static bool Meets(const Footprint& f, const Window& w) {
        return f.x1 >= w.x0 && f.x0 <= w.x1 && f.z1 >= w.z0 && f.z0 <= w.z1;
    }
    // An awake agent's neighbour search: its place, where it stands, how far it keeps agents
    // (its range, kRangeMargin more) and its height.
    struct Search {
        int slot = 0;
        float x = 0, y = 0, z = 0, reach = 0, height = 0;
    };

    // Before an update: the parked agents that some awake agent's neighbour search lists take
    // part in it; the others doze. The crowd's search lists what its grid holds in the cells
    // it covers, in the crowd's order, up to 32 agents, and keeps those within its range. So
    // that every search finds exactly what it would with every agent in the grid: those within
    // its range of the agents it would list take part; and when a search's cells hold more
    // than 32, an agent within its range after the first 32 is listed in place of one of them
    // that dozes, so if one of those takes part (awake, held, or wanted by another search), all
    // of the 32 do. A search that cannot meet 32 agents in its cells (counted from the lists
    // by cell, every agent at the widest radius) skips the listing.
    // With no agent parked there is nothing to decide: every agent takes part already.
    void settle() {
        if (parkedCount == 0) return;
        RestGrid& g = restGrid;
        if (++g.pass == 0) {  // after 2^32 updates: start the stamps again
            for (std::vector<std::uint32_t>* v : {&g.awakeListed, &wantedInPass, &checkedInPass})
                std::fill(v->begin(), v->end(), 0);
            g.pass = 1;
        }
        if (!g.twoCellsAtMost || !dozing) {
            for (int i = 0; i < static_cast<int>(hot.size()); ++i)
                if (hot[i].rest == Rest::Dormant) rouse(i);
            return;
        }
        // A held agent that may doze now is parked: from here on, a held one takes part.
        for (int o : resting)
            if (hot[o].rest == Rest::Held && mayDoze(o)) setRest(o, Rest::Parked);
        // The awake agents by the first cell of their footprint.
        ForEachPlace(awakeBits, nullptr, [&](int i) {
            const dtCrowdAgent* ag = crowd->getAgent(i);
            footprints[i] = FootprintAt(ag->npos[0], ag->npos[1], ag->npos[2]);
            const int c = g.cell(footprints[i].x0, footprints[i].z0);
            if (g.awakeListed[c] != g.pass)
                g.awakeListed[c] = g.pass, g.awakeHead[c] = -1, g.awakeIn[c] = 0;
            awakeNext[i] = g.awakeHead[c];
            g.awakeHead[c] = i;
            ++g.awakeIn[c];
        });
        awakeInCells = false;
        wanted.clear();
        pending.clear();
        beyond.clear();
        ForEachPlace(awakeBits, nullptr, [&](int i) { search(i); });
        // A later agent that another search wants takes part: so do all of the 32 before it,
        // which may in turn be later agents of other searches.
        for (bool again = true; again;) {
            again = false;
            for (Pending& p : pending) {
                if (p.full) continue;
                for (int k = p.from; k < p.to && !p.full; ++k)
                    p.full = wantedInPass[beyond[k]] == g.pass;
                if (!p.full) continue;
                again = true;
                listNeighbours(
                    p.slot,
                    [&](int o) {
                        if (IsParked(hot[o].rest)) want(o);
                    },
                    [](int) { return false; });
            }
        }
        unlistAwake();
        for (int o : wanted)
            if (hot[o].rest == Rest::Dormant) rouse(o);
        // Backwards: dozing takes an agent out of the list, putting the last one in its place.
        for (int k = static_cast<int>(resting.size()) - 1; k >= 0; --k) {
            const int o = resting[k];
            if (hot[o].rest == Rest::Parked && wantedInPass[o] != g.pass) doze(o);
        }
    }

    // The parked agents the search of the awake agent in `i` may keep are wanted this pass.
    void search(int i) {
        const RestGrid& g = restGrid;
        const dtCrowdAgent* ag = crowd->getAgent(i);
        const Search s{i,
                       ag->npos[0],
                       ag->npos[1],
                       ag->npos[2],
                       ag->params.collisionQueryRange + kRangeMargin,
                       ag->params.height};
        // The cells the search covers, and those listing the agents whose footprint may meet
        // them (an agent is listed by its footprint's first cell, at most one cell before).
        const float range = ag->params.collisionQueryRange + kSearchMargin;
        const Window covered{g.cellX(s.x - range), g.cellZ(s.z - range), g.cellX(s.x + range),
                             g.cellZ(s.z + range)};
        const Window listing{std::max(covered.x0 - 1, 0), std::max(covered.z0 - 1, 0), covered.x1,
                             covered.z1};
        // Most searches meet far fewer than 32: the counts of the cells listing them say so
        // at once, and then only the cells that could list an agent within range are gathered.
        int listedBy = 0;
        for (int cz = listing.z0; cz <= listing.z1; ++cz)
            for (int cx = listing.x0; cx <= listing.x1; ++cx) {
                const int c = g.cell(cx, cz);
                listedBy += g.parkedIn[c] + (g.awakeListed[c] == g.pass ? g.awakeIn[c] : 0);
            }
        if (listedBy < kListedAtMost) {
            const float before = s.reach + kMaxAgentRadius + kSearchMargin;
            const float after = s.reach - kMaxAgentRadius + kSearchMargin;
            gather(s,
                   {g.cellX(s.x - before), g.cellZ(s.z - before), g.cellX(s.x + after),
                    g.cellZ(s.z + after)},
                   nullptr);
            return wantNearest(nearEnough());
        }
        if (!gather(s, listing, &covered)) return wantNearest(nearEnough());
        // Crowded: the search lists its first 32 in the crowd's order.
        listAwake();
        // The listing goes by the cells of each agent's own radius: a dozing agent that might
        // be listed here has its radius read, in case it was changed while it dozed.
        for (int cz = listing.z0; cz <= listing.z1; ++cz)
            for (int cx = listing.x0; cx <= listing.x1; ++cx)
                for (int o = g.parkedHead[g.cell(cx, cz)]; o >= 0; o = footprints[o].next)
                    if (hot[o].rest == Rest::Dormant && checkedInPass[o] != g.pass &&
                        Meets(footprints[o], covered)) {
                        checkedInPass[o] = g.pass;
                        if (RadiusOf(*slots[o].agent) != slots[o].params[0]) sync(o);
                    }
        candidates.clear();
        int listedParked[kListedAtMost];
        int parked = 0;
        bool full = false;
        float bound = 0;
        bool bounded = false;  // `bound` is known: the 32 are all listed
        const int from = static_cast<int>(beyond.size());
        const int n = listNeighbours(
            i,
            [&](int o) {
                if (IsParked(hot[o].rest)) listedParked[parked++] = o;
                if (o != i) consider(s, o);
            },
            [&](int o) {
                if (!bounded) bound = nearEnough(), bounded = true;
                const float dx = footprints[o].x - s.x, dz = footprints[o].z - s.z;
                const float d2 = dx * dx + dz * dz;
                if (d2 > s.reach * s.reach || d2 > bound) return true;
                // Past twice the places, the search is taken as one whose 32 all take part.
                if (hot[o].rest == Rest::Awake || hot[o].rest == Rest::Held ||
                    beyond.size() >= 2 * hot.size())
                    full = true;  // all 32 take part: nothing after them matters
                else
                    beyond.push_back(o);
                return !full;
            });
        if (!bounded) bound = nearEnough();
        if (full) {
            for (int k = 0; k < parked; ++k) want(listedParked[k]);
            beyond.resize(from);
            return;
        }
        wantNearest(bound);
        if (n == kListedAtMost && static_cast<int>(beyond.size()) > from)
            pending.push_back({i, from, static_cast<int>(beyond.size())});
    }

    // Puts in `candidates` the agents within the search's range of those the cells of
    // `cells` list by their footprint's first cell: the parked ones, then, when there was a
    // parked one, the awake ones but the searcher. With `meeting`, only the agents whose
    // footprint meets those cells count, and the gathering stops at the 32nd: returns whether
    // it got there (the search may list 32 agents).
    bool gather(const Search& s, const Window& cells, const Window* meeting) {
        const RestGrid& g = restGrid;
        const auto meets = [&](const Footprint& f) { return !meeting || Meets(f, *meeting); };
        int met = 0;
        candidates.clear();
        for (int cz = cells.z0; cz <= cells.z1; ++cz)
            for (int cx = cells.x0; cx <= cells.x1; ++cx)
                for (int o = g.parkedHead[g.cell(cx, cz)]; o >= 0; o = footprints[o].next) {
                    if (!meets(footprints[o])) continue;
                    if (++met >= kListedAtMost && meeting) return true;
                    consider(s, o);
                }
        // With no parked agent there is nothing to decide.
        if (met == 0) return false;
        for (int cz = cells.z0; cz <= cells.z1; ++cz)
            for (int cx = cells.x0; cx <= cells.x1; ++cx) {
                const int c = g.cell(cx, cz);
                if (g.awakeListed[c] != g.pass) continue;
                for (int o = g.awakeHead[c]; o >= 0; o = awakeNext[o]) {
                    if (!meets(footprints[o])) continue;
                    if (++met >= kListedAtMost && meeting) return true;
                    if (o != s.slot) consider(s, o);
                }
            }
        return false;
    }

    // The agent in `o` into `candidates` when it is within the search's range.
    void consider(const Search& s, int o) {
        const Footprint& f = footprints[o];
        const float dx = f.x - s.x, dz = f.z - s.z, d2 = dx * dx + dz * dz;
        if (d2 > s.reach * s.reach) return;
        // Standing this close in height, it passes at any height; only otherwise is the
        // height it was sent with read (a dozing one's may be out of date).
        const float dy = std::abs(f.y - s.y);
        bool passes = dy < (s.height + kLeastHeight) * 0.5f - kHeightMargin;
        if (!passes && hot[o].rest != Rest::Dormant)
            passes = dy < (s.height + slots[o].params[1]) * 0.5f - kHeightMargin;
        candidates.push_back({o, d2, passes});
    }

    // How near (squared) a candidate must be to take part. Of the agents it lists, a search
    // keeps the 6 nearest within its range that pass its height test, in a list sorted by
    // distance and cut after 6. One further than the 6th nearest changes nothing whether it
    // is listed or not: it is placed after the 6 and cut, and takes none of their places. One
    // just as near may take a place, depending on the order. So only the agents within range
    // and as near as the 6th nearest must take part. That 6th is taken among the candidates
    // sure to pass the height test (a dozing agent's height is the one it dozed with unless
    // its fields are read: it passes whatever it is when the two stand close enough in
    // height), so it is at most as far as the list's; with fewer than 6 of them, everyone
    // within range takes part.
    float nearEnough() const {
        float nearest[kNeighbours];  // the 6 nearest so far, nearest first
        int n = 0;
        for (const Candidate& c : candidates) {
            if (!c.passes || (n == kNeighbours && c.d2 >= nearest[n - 1])) continue;
            int k = n < kNeighbours ? n++ : n - 1;
            for (; k > 0 && nearest[k - 1] > c.d2; --k) nearest[k] = nearest[k - 1];
            nearest[k] = c.d2;
        }
        // A little further: our sums and the crowd's may round apart.
        return n < kNeighbours ? std::numeric_limits<float>::infinity()
                               : nearest[n - 1] * (1 + kDistanceMargin) + kDistanceMargin;
    }
    void wantNearest(float bound) {
        for (const Candidate& c : candidates)
            if (c.d2 <= bound && IsParked(hot[c.o].rest)) want(c.o);
    }
    void want(int o) {
        if (wantedInPass[o] != restGrid.pass) wantedInPass[o] = restGrid.pass, wanted.push_back(o);
    }
    // The awake agents into the cells the crowd's grid lists them in, for the first search
    // of a pass that goes through its listing (most passes have none), and out again at its
    // end.
    void listAwake() {
        if (awakeInCells) return;
        awakeInCells = true;
        ForEachPlace(awakeBits, nullptr, [&](int i) {
            const dtCrowdAgent* ag = crowd->getAgent(i);
            cells[i] = CellsAt(ag->npos[0], ag->npos[2], ag->params.radius);
            markCells(i, true);
        });
    }
    void unlistAwake() {
        if (!awakeInCells) return;
        awakeInCells = false;
        ForEachPlace(awakeBits, nullptr, [&](int i) {
            markCells(i, false);
            cells[i] = Cells{};
        });
    }

    bool nearest(const Vec3& p, float reach, dtPolyRef& ref, float* out) const {
        if (!query) return false;
        const float ext[3] = {reach, reach * 2, reach};
        const float pos[3] = {p.x, p.y, p.z};
        dtQueryFilter filter;
        ref = 0;
        if (dtStatusFailed(query->findNearestPoly(pos, ext, &filter, &ref, out)) || !ref)
            return false;
        return true;
    }
};

Navigation::Navigation(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
Navigation::~Navigation() {
    for (NavMeshAgent* a : impl_->agents) a->nav_ = nullptr, a->slot_ = -1;
}

Navigation& InstallNavigation(Engine& engine) {
    if (Navigation* n = engine.service<Navigation>()) return *n;
    return engine.addService<Navigation>(engine);
}

bool Navigation::hasMesh() const {
    return impl_->crowd != nullptr;
}

int Navigation::capacity() const {
    return static_cast<int>(impl_->slots.size());
}

static_assert(Navigation::kMaxNeighbours == DT_CROWDAGENT_MAX_NEIGHBOURS);

int Navigation::takingPart() const {
    int n = 0;
    for (std::uint64_t w : impl_->partBits) n += std::popcount(w);
    return n;
}

void Navigation::setDozing(bool on) {
    impl_->dozing = on;
}

int Navigation::neighbours(const NavMeshAgent& a,
                           const NavMeshAgent* (&out)[kMaxNeighbours]) const {
    const Impl& m = *impl_;
    if (a.slot_ < 0 || !m.crowd) return 0;
    const dtCrowdAgent* ag = m.crowd->getAgent(a.slot_);
    int n = 0;
    for (int j = 0; j < ag->nneis && n < kMaxNeighbours; ++j)
        if (const NavMeshAgent* o = m.slots[ag->neis[j].idx].agent) out[n++] = o;
    return n;
}

int Navigation::agentCount() const {
    return static_cast<int>(std::count_if(impl_->agents.begin(), impl_->agents.end(),
                                          [](NavMeshAgent* a) { return a->slot_ >= 0; }));
}

bool Navigation::nearestPoint(const Vec3& p, Vec3& out, float reach) const {
    dtPolyRef ref;
    float q[3];
    if (!impl_->nearest(p, reach, ref, q)) return false;
    out = {q[0], q[1], q[2]};
    return true;
}

bool Navigation::build() {
    const auto start = std::chrono::steady_clock::now();
    Impl& m = *impl_;
    for (NavMeshAgent* a : m.agents) a->slot_ = -1;
    m.release();
    Scene* scene = m.engine.scene();
    Surface geo;
    float radius = 0, height = 0, cs = 1e9f;
    if (scene)
        for (NavMeshSurface* s : scene->findObjectsOfType<NavMeshSurface>()) {
            if (!s->isActiveAndEnabled()) continue;
            AddSurface(*s, geo);
            radius = std::max(radius, s->agentRadius);
            height = std::max(height, s->agentHeight);
            cs = std::min(cs, std::max(s->cellSize, 0.02f));
        }
    if (geo.tris.empty()) {
        if (scene && !m.agents.empty() && !m.warnedNoMesh)
            m.engine.log().warning(
                "navigation: scene '" + scene->name() +
                "' has no active NavMeshSurface: its agents stay put (add a NavMeshSurface "
                "to the ground object)");
        m.warnedNoMesh = true;
        return false;
    }

    rcConfig cfg{};
    cfg.cs = cs;
    cfg.ch = kCellHeight;
    cfg.walkableSlopeAngle = 45.0f;
    cfg.walkableHeight = static_cast<int>(std::ceil(height / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(kMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(radius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    const int nv = static_cast<int>(geo.verts.size() / 3),
              nt = static_cast<int>(geo.tris.size() / 3);
    rcCalcBounds(geo.verts.data(), nv, cfg.bmin, cfg.bmax);
    cfg.bmax[1] += height;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    const auto fail = [&](const char* stage) {
        m.engine.log().error(std::string("navigation: building the mesh failed at ") + stage +
                             " (scene '" + (scene ? scene->name() : "") +
                             "'; check the NavMeshSurface sizes and cellSize)");
        return false;
    };
    rcContext ctx(false);
    struct Owned {
        rcHeightfield* hf = rcAllocHeightfield();
        rcCompactHeightfield* chf = rcAllocCompactHeightfield();
        rcContourSet* cset = rcAllocContourSet();
        rcPolyMesh* pmesh = rcAllocPolyMesh();
        rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
        ~Owned() {
            rcFreeHeightField(hf);
            rcFreeCompactHeightfield(chf);
            rcFreeContourSet(cset);
            rcFreePolyMesh(pmesh);
            rcFreePolyMeshDetail(dmesh);
        }
    } o;
    if (!rcCreateHeightfield(&ctx, *o.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                             cfg.ch))
        return fail("the heightfield");
    std::vector<unsigned char> areas(nt, 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geo.verts.data(), nv, geo.tris.data(), nt,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, geo.verts.data(), nv, geo.tris.data(), areas.data(), nt, *o.hf,
                              cfg.walkableClimb))
        return fail("rasterising");
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *o.hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *o.hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *o.hf);
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *o.hf, *o.chf))
        return fail("the compact heightfield");
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *o.chf))
        return fail("eroding by the agent radius");
    if (!rcBuildDistanceField(&ctx, *o.chf)) return fail("the distance field");
    if (!rcBuildRegions(&ctx, *o.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("regions");
    if (!rcBuildContours(&ctx, *o.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *o.cset))
        return fail("contours");
    if (!rcBuildPolyMesh(&ctx, *o.cset, cfg.maxVertsPerPoly, *o.pmesh)) return fail("polygons");
    if (!rcBuildPolyMeshDetail(&ctx, *o.pmesh, *o.chf, cfg.detailSampleDist,
                               cfg.detailSampleMaxError, *o.dmesh))
        return fail("the detail mesh");
    if (o.pmesh->npolys == 0)
        return fail("polygons (nothing walkable is left once the agent radius is kept clear)");
    for (int i = 0; i < o.pmesh->npolys; ++i) o.pmesh->flags[i] = kWalkFlag;

    dtNavMeshCreateParams p{};
    p.verts = o.pmesh->verts;
    p.vertCount = o.pmesh->nverts;
    p.polys = o.pmesh->polys;
    p.polyAreas = o.pmesh->areas;
    p.polyFlags = o.pmesh->flags;
    p.polyCount = o.pmesh->npolys;
    p.nvp = o.pmesh->nvp;
    p.detailMeshes = o.dmesh->meshes;
    p.detailVerts = o.dmesh->verts;
    p.detailVertsCount = o.dmesh->nverts;
    p.detailTris = o.dmesh->tris;
    p.detailTriCount = o.dmesh->ntris;
    p.walkableHeight = height;
    p.walkableRadius = radius;
    p.walkableClimb = kMaxClimb;
    std::memcpy(p.bmin, o.pmesh->bmin, sizeof(p.bmin));
    std::memcpy(p.bmax, o.pmesh->bmax, sizeof(p.bmax));
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) return fail("the Detour mesh data");
    m.mesh = dtAllocNavMesh();
    if (dtStatusFailed(m.mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        m.release();
        return fail("the Detour mesh");
    }
    m.query = dtAllocNavMeshQuery();
    int capacity = kFirstCapacity;
    while (capacity < static_cast<int>(m.agents.size()) && capacity < kMaxAgents) capacity *= 2;
    capacity = std::min(capacity, kMaxAgents);
    if (dtStatusFailed(m.query->init(m.mesh, 2048)) || !(m.crowd = m.makeCrowd(capacity))) {
        m.release();
        return fail("the crowd");
    }
    m.resize(capacity);  // release() above emptied the per-place lists: all fresh
    m.makeRestGrid(o.pmesh->bmin, o.pmesh->bmax);
    m.warnedNoMesh = false;
    for (NavMeshAgent* a : m.agents) place(*a);
    buildSeconds_ = std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
    // The build time stays out of the log: the log is part of a run's snapshot, which the same
    // inputs must reproduce on any machine (lastBuildSeconds() and the benchmarks give it).
    m.engine.log().info("navigation: mesh of scene '" + (scene ? scene->name() : std::string()) +
                        "' built: " + std::to_string(o.pmesh->npolys) + " polygons");
    return true;
}

void Navigation::place(NavMeshAgent& a) {
    Impl& m = *impl_;
    a.slot_ = -1;
    if (!m.crowd) {
        if (m.loading) return;
        if (!m.warnedNoMesh)
            m.engine.log().warning(
                "navigation: agent '" + a.object().name() +
                "' has no mesh to walk on: it stays put (add a NavMeshSurface to the ground)");
        m.warnedNoMesh = true;
        return;
    }
    dtPolyRef ref;
    float pos[3];
    if (!m.nearest(a.transform().position(), 4.0f, ref, pos)) {
        m.engine.log().warning(
            "navigation: agent '" + a.object().name() +
            "' is not near the walkable mesh: it stays put until it is enabled again nearer");
        return;
    }
    const dtCrowdAgentParams params = Impl::paramsOf(a);
    const int slot = m.addAgent(pos, params);
    if (slot < 0) {
        if (!m.warnedFull)
            m.engine.log().warning("navigation: agent '" + a.object().name() +
                                   "' stays put: the crowd is full (" + std::to_string(capacity()) +
                                   " agents at once)");
        m.warnedFull = true;
        return;
    }
    a.slot_ = slot;
    m.clear(slot);
    Impl::Slot& s = m.slots[slot];
    s.agent = &a;
    s.transform = &a.transform();
    s.params[0] = params.radius, s.params[1] = params.height, s.params[2] = params.maxAcceleration;
    s.params[3] = params.maxSpeed;
    s.params[4] = Impl::FlagsOf(params);
    s.written = {pos[0], pos[1], pos[2]};
    s.transform->setPosition(s.written);
    Impl::Hot& h = m.hot[slot];
    m.setRest(slot, Impl::Rest::Awake);
    h.versionSlot = s.transform->versionSlot();
    h.writtenVersion = s.transform->version();
    m.mapTransform(slot);
    // A newcomer has no neighbours until the next update: any parked agent it lands on or next
    // to must take part in that update to be pushed.
    m.wakeAround(s.written, params.radius + kMaxAgentRadius + kWakeMargin);
    if (a.hasPath_ && !request(a, a.destination_)) a.hasPath_ = false;
}

void Navigation::add(NavMeshAgent& a) {
    impl_->agents.push_back(&a);
    a.nav_ = this;
    place(a);
}

void Navigation::remove(NavMeshAgent& a) {
    Impl& m = *impl_;
    if (a.slot_ >= 0 && m.crowd) {
        m.crowd->removeAgent(a.slot_);
        m.clear(a.slot_);
    }
    a.slot_ = -1;
    a.nav_ = nullptr;
    std::erase(m.agents, &a);
}

bool Navigation::request(NavMeshAgent& a, const Vec3& p) {
    Impl& m = *impl_;
    if (a.slot_ < 0) return false;
    dtPolyRef ref;
    float target[3];
    if (!m.nearest(p, 2.0f, ref, target)) return false;
    // From here on it may keep a path: a parked agent no longer dozes, and a dormant one takes
    // part in the next update again (as a parked one, until the next pass sees it walk).
    if (m.hot[a.slot_].rest == Impl::Rest::Dormant) m.rouse(a.slot_);
    if (m.hot[a.slot_].rest == Impl::Rest::Parked) m.setRest(a.slot_, Impl::Rest::Held);
    a.requested_ = {target[0], target[1], target[2]};
    return m.crowd->requestMoveTarget(a.slot_, ref, target);
}

void Navigation::reset(NavMeshAgent& a) {
    if (a.slot_ >= 0 && impl_->crowd) impl_->crowd->resetMoveTarget(a.slot_);
}

void Navigation::animate(float dt) {
    Impl& m = *impl_;
    if (!m.crowd || dt <= 0) return;
    using Rest = Impl::Rest;
    // Pick up code-side changes: moved objects (warps) and changed fields. The places visited
    // are those taking part in the crowd's passes (their fields are read) and those whose
    // object changed since the last look, from the transforms' ring of changes (everyone's
    // when more changed than the ring holds). A transform whose version is the one our last
    // look left has not been moved since; so a dozing agent whose object nobody touched costs
    // this pass nothing.
    std::fill(m.changedBits.begin(), m.changedBits.end(), 0);
    const unsigned long long changes = Transform::ChangeCount();
    const auto changed = [&](int place) {
        m.changedBits[static_cast<size_t>(place) >> 6] |= std::uint64_t{1} << (place & 63);
    };
    if (changes - m.changesRead > Transform::kChangeRing) {
        for (int i = 0; i < static_cast<int>(m.hot.size()); ++i)
            if (m.hot[i].rest != Rest::Free) changed(i);
    } else {
        for (unsigned long long c = m.changesRead; c < changes; ++c) {
            const std::uint32_t t = Transform::ChangedAt(c);
            if (t >= m.placeByTransform.size()) continue;  // no agent's object was ever there
            for (int p = m.placeByTransform[t]; p >= 0; p = m.nextOnTransform[p]) changed(p);
        }
    }
    m.changesRead = changes;
    Impl::ForEachPlace(m.partBits, &m.changedBits, [&](int i) {
        Impl::Hot& h = m.hot[i];
        if (h.rest == Rest::Free) return;
        int slot = i;
        // Only a place the ring listed can have a newer version.
        const bool listed = (m.changedBits[static_cast<size_t>(i) >> 6] >> (i & 63) & 1) != 0;
        if (listed && Transform::VersionAt(h.versionSlot) != h.writtenVersion) {
            const Impl::Slot& s = m.slots[i];
            if (glm::length(s.transform->position() - s.written) > kWarpDistance) {
                NavMeshAgent& a = *s.agent;
                m.crowd->removeAgent(i);
                m.clear(i);
                place(a);
                // Back in the first free place: this one, or one this pass has gone by.
                if (a.slot_ < 0) return;
                slot = a.slot_;
            } else {
                // Changed, but not moved away (a turn, a nudge within the warp distance): the
                // position was read just now, so any later change gives a newer version.
                h.writtenVersion = s.transform->version();
            }
        }
        if (m.hot[slot].rest == Rest::Dormant) return;
        NavMeshAgent& a = *m.slots[slot].agent;
        const dtCrowdAgentParams p = m.sync(slot);
        if (Impl::IsParked(m.hot[slot].rest) && Impl::walks(a)) m.wake(slot);
        // What it may close in by during this update: its top speed's worth.
        if (m.hot[slot].rest == Rest::Awake) m.wakeNeighbours(slot, p.maxSpeed * dt + kWakeMargin);
    });
    m.wakeQueued();
    m.settle();
    m.crowd->update(dt, nullptr);
    Impl::ForEachPlace(m.awakeBits, nullptr, [&](int slot) {
        Impl::Slot& s = m.slots[slot];
        NavMeshAgent& a = *s.agent;
        const dtCrowdAgent* ag = m.crowd->getAgent(slot);
        if (!ag || !ag->active) return;
        a.velocity_ = {ag->vel[0], ag->vel[1], ag->vel[2]};
        const Vec3 at{ag->npos[0], ag->npos[1], ag->npos[2]};
        const bool moved = at != s.written;
        Transform& t = *s.transform;
        if (moved) {
            s.written = at;
            t.setPosition(at);
        }
        // Turn toward the direction of travel, at most angularSpeed degrees per second.
        const Vec3 flat{a.velocity_.x, 0, a.velocity_.z};
        if (glm::length(flat) > 0.05f && a.angularSpeed > 0) {
            const Quat want = LookRotation(glm::normalize(flat));
            const Quat have = t.rotation();
            const float angle =
                glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(have, want)))));
            const float step = a.angularSpeed * dt;
            if (angle > 0) t.setRotation(angle <= step ? want : Slerp(have, want, step / angle));
        }
        m.hot[slot].writtenVersion = t.version();
        if (a.hasPath_ && a.stoppingDistance > 0 &&
            Dist2D(ag->npos, a.requested_) <= a.stoppingDistance) {
            m.crowd->resetMoveTarget(slot);
            a.hasPath_ = false;
        }
        // Came to rest with nowhere to go: nothing moves it until a path or a push.
        if (!moved && !Impl::walks(a) && a.velocity_ == Vec3(0)) m.park(slot);
    });
    // Pushed into a parked agent all the same (by a third, or faster than foreseen): woken for
    // the next update. Only agents that took part in this one have current neighbour lists.
    Impl::ForEachPlace(m.awakeBits, nullptr, [&](int slot) { m.wakeNeighbours(slot, 0); });
    m.wakeQueued();
}

void Navigation::sceneLoaded(Scene&) {
    impl_->loading = false;
    build();
}

void Navigation::sceneUnloading(Scene&) {
    // The agents leave with their objects; no need to take them out one by one.
    for (NavMeshAgent* a : impl_->agents) a->slot_ = -1;
    impl_->release();
    impl_->loading = true;
    impl_->warnedNoMesh = false;
}

// ---- agent ----

namespace {
// Stamps for NavMeshAgent::DestinationStampAt; 64 bits, so that a stamp is never handed out
// twice.
unsigned long long g_destinationStamp = 0;
}  // namespace

unsigned long long* NavMeshAgent::destinationStamps_ = nullptr;

NavMeshAgent::NavMeshAgent()
    : destinationSlot_(StampTable::Of<NavMeshAgent>().take(++g_destinationStamp)) {
    destinationStamps_ = StampTable::Of<NavMeshAgent>().data();
}

NavMeshAgent::~NavMeshAgent() {
    StampTable::Of<NavMeshAgent>().give(destinationSlot_);
}

bool NavMeshAgent::setDestination(const Vec3& p) {
    destinationStamps_[destinationSlot_] = ++g_destinationStamp;
    destination_ = p;
    hasDestination_ = true;
    if (!nav_ || slot_ < 0) return hasPath_ = false;
    if (hasPath_) {
        Vec3 snapped;
        if (nav_->nearestPoint(p, snapped) && glm::length(snapped - requested_) < kReplanDistance)
            return true;
    }
    hasPath_ = nav_->request(*this, p);
    return hasPath_;
}

Vec3 NavMeshAgent::destination() const {
    return hasDestination_ ? destination_ : transform().position();
}

void NavMeshAgent::resetPath() {
    // Units held by a body in reach are reset at every frame: with neither a path nor a
    // destination there is nothing to clear, in the crowd either (its request was cleared with
    // them, and a crowd agent without a request keeps none), so the crowd is not touched.
    if (!hasPath_ && !hasDestination_) return;
    hasPath_ = false;
    hasDestination_ = false;
    if (nav_) nav_->reset(*this);
}

float NavMeshAgent::remainingDistance() const {
    if (!hasPath_) return 0;
    const Vec3 d = requested_ - transform().position();
    return std::hypot(d.x, d.z);
}

void NavMeshAgent::OnEnable() {
    Navigation* n = engine().service<Navigation>();
    if (!n) {
        static bool warned = false;
        if (!warned)
            engine().log().warning(
                "object '" + object().name() +
                "': NavMeshAgent has no navigation service: call engine::InstallNavigation(engine) "
                "before loading scenes");
        warned = true;
        return;
    }
    if (obstacleAvoidanceType > Avoidance::High)
        engine().log().warning(
            "object '" + object().name() + "': NavMeshAgent obstacleAvoidanceType " +
            std::to_string(static_cast<int>(obstacleAvoidanceType)) +
            " is not one of 0 (None) to 4 (High); it steers as High (set it in its template)");
    n->add(*this);
}

void NavMeshAgent::OnDisable() {
    if (nav_) nav_->remove(*this);
}

}  // namespace engine
