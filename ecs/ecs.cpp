/*
 * Keeps entity ids, the packed order of owning filters and the life cycle of systems, and aborts
 * with a message on misuse. A change to a watched pool reaches its owning filter and the filters
 * excluding it through OnAdded, OnRemoving and OnRemoved. Those filters swap pool slots so that
 * their matches fill slots 0 to packed_ - 1, each entity at the same slot in every owned pool.
 * While an owned pool is locked nothing is swapped; the filter is marked stale instead.
 */
#include "ecs/ecs.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "ecs/describe.hpp"

namespace ecs {

void Fail(std::string_view message) {
    std::fprintf(stderr, "ecs: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::abort();
}

namespace detail {

// Formats into a fixed buffer, so a message is cut after 511 characters.
void FailF(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    Fail(buffer);
}

// The owner keeps this field's address for Systems::InjectOne, so the field must not move between
// construction and injection.
FieldBase::FieldBase(System* owner) : owner_(owner) {
    owner->fields_.push_back(this);
}

static std::string SystemName(const System* system) {
    return system->Name().empty() ? std::string("a system not added to any group")
                                  : "system " + std::string(system->Name());
}

// Rebuilds the field's type as text: kind "X<" with type "A" and moreType "B" gives "X<A, B>",
// while a kind without "<" gets no closing bracket.
void FieldBase::FailNotInjected(std::string_view kind, std::string_view type,
                                std::string_view moreType) const {
    std::string field(kind);
    if (!type.empty()) field += type;
    if (!moreType.empty()) field += ", " + std::string(moreType);
    if (field.back() != '>' && field.find('<') != std::string::npos) field += '>';
    Fail(SystemName(owner_) + ": field " + field + " used before Systems::Inject()");
}

std::string_view RegisteredName(const ComponentInfo& info) {
    return info.name;
}

void FieldBase::FailSharedType(std::string_view wanted, std::string_view given) const {
    Fail(SystemName(owner_) + ": field ecs::SharedRef<" + std::string(wanted) +
         "> but the group's shared object is " + std::string(given));
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------

World::~World() {
    for (ecs::Filter* filter : filters_) delete filter;
    for (PoolBase* pool : pools_) delete pool;
}

// Freed ids are reused oldest first: with freeIds_ {4, 7} and freeHead_ 0, the next two calls give
// 4 and 7, and then the emptied queue is reset. A new slot is made only when no freed id is
// waiting.
Entity World::NewEntity() {
    Entity e;
    if (freeHead_ < freeIds_.size()) {
        e = freeIds_[freeHead_++];
        if (freeHead_ == freeIds_.size()) {
            freeIds_.clear();
            freeHead_ = 0;
        }
        slots_[e].components = 0;
    } else {
        e = static_cast<Entity>(slots_.size());
        const size_t room = slots_.capacity();
        slots_.push_back(Slot{});
        // Every pool's sparse array grows with the world, so that only a new high of entities
        // takes memory, not a pool's first sight of an entity the world already had.
        if (slots_.capacity() != room) [[unlikely]]
            for (PoolBase* pool : pools_)
                if (pool->sparse_.size() < slots_.capacity())
                    pool->sparse_.resize(slots_.capacity(), -1);
    }
    ++alive_;
    return e;
}

// A component count of -1 marks the slot as dead, and the new generation tells a later user of the
// same id from this one.
void World::Free(Entity e) {
    slots_[e].components = -1;
    ++slots_[e].generation;
    --alive_;
    // Keep the queue from creeping forward forever: drop the consumed front once it dominates.
    if (freeHead_ > 64 && freeHead_ * 2 > freeIds_.size()) {
        // More ids have been consumed than are left to shift, which keeps the average cost per
        // freed id constant. For example, 65 consumed out of 100 leaves 35 to move.
        freeIds_.erase(freeIds_.begin(), freeIds_.begin() + static_cast<ptrdiff_t>(freeHead_));
        freeHead_ = 0;
    }
    freeIds_.push_back(e);
}

// Deleting a dead entity does nothing. One without components is freed directly; otherwise
// removing its last component frees it, which shows as a negative count.
void World::DelEntity(Entity e) {
    if (!IsAlive(e)) return;
    if (slots_[e].components == 0) {
        Free(e);
        return;
    }
    for (PoolBase* pool : pools_) {
        if (pool->Has(e)) {
            pool->Del(e);
            if (slots_[e].components < 0) return;  // that was the last one
        }
    }
}

std::vector<Entity> World::GetAliveEntities() const {
    std::vector<Entity> out;
    out.reserve(static_cast<size_t>(alive_));
    ForEachEntity([&](Entity e) { out.push_back(e); });
    return out;
}

void PoolBase::SortHoles() {
    std::sort(holes_.begin(), holes_.end(), std::greater<>());
}

// ---------------------------------------------------------------------------------------------
// Owning filters.

void PoolBase::OnAdded(Entity e) {
    if (owner_ != nullptr) owner_->IncludeAdded(*this, e);
    for (Filter* f : excludedBy_) f->ExcludeAdded(*this, e);
}

// Must run while e still has its slot, since MoveOut finds it through sparse_. The excluding
// filters are only checked here; they cannot gain e until the component is gone.
void PoolBase::OnRemoving(Entity e) {
    if (owner_ != nullptr) owner_->IncludeRemoving(*this, e);
    for (Filter* f : excludedBy_) f->CheckNotWalking("Del", *this, e);
}

// Runs after the removal, so that Matches no longer sees the excluded component.
void PoolBase::OnRemoved(Entity e) {
    for (Filter* f : excludedBy_) f->ExcludeRemoved(e);
}

// "Inc<A, B>, Exc<C>", for messages.
static std::string DescribeFilter(const Filter& filter) {
    auto list = [](const std::vector<PoolBase*>& pools) {
        std::string out;
        for (size_t i = 0; i < pools.size(); ++i) {
            if (i) out += ", ";
            out += pools[i]->Name();
        }
        return out;
    };
    std::string out = "Inc<" + list(filter.Included()) + ">";
    if (!filter.Excluded().empty()) out += ", Exc<" + list(filter.Excluded()) + ">";
    return out;
}

void Filter::FailNotIncluded(std::string_view type) const {
    Fail("filter " + DescribeFilter(*this) + " does not include " + std::string(type));
}

// Callers that rely on the shared slot range need it to exist and to be current: a plain filter
// has none, and a stale one has an outdated packed_.
void Filter::RequirePacked() const {
    if (!owning_)
        Fail("Packed on filter " + DescribeFilter(*this) + ", which does not own its pools");
    if (stale_) {
        Fail("Packed on filter " + DescribeFilter(*this) +
             " while a per-entity pass over one of its pools has changed it");
    }
}

// A pool has at most one owner, because the owner decides the order of its slots. All included
// pools are checked before one is claimed, so a refusal leaves no pool half taken. Excluded pools
// are not reordered and can serve several filters.
void Filter::TakeOwnership() {
    ownershipAsked_ = true;
    for (PoolBase* p : include_) {
        if (p->owner_ != nullptr) {
            ECS_DEBUG_CHECK(false, "OwningFilter %s: pool %s is already owned by filter %s",
                            DescribeFilter(*this).c_str(), std::string(p->Name()).c_str(),
                            DescribeFilter(*p->owner_).c_str());
            return;  // release builds: stay a plain filter
        }
    }
    for (PoolBase* p : include_) {
        p->owner_ = this;
        p->watched_ = true;
        // Counts locks taken before this filter became the owner, so that the build below waits
        // for them.
        if (p->locks_ > 0) ++lockedPools_;
    }
    for (PoolBase* p : exclude_) {
        p->excludedBy_.push_back(this);
        p->watched_ = true;
    }
    owning_ = true;
    if (lockedPools_ > 0) {
        stale_ = true;  // built when the running pass ends
    } else {
        Rebuild();
    }
}

void Filter::Rebuild() {
    // One partition sweep over the smallest owned pool: every match is swapped down to slot k in
    // each owned pool. Slots [k, i) of the swept pool hold only checked non-matches, so whatever
    // the swap moves up to i has been looked at already.
    stale_ = false;
    const PoolBase* sweep = Driver();
    // With swept slots {5, 2, 9, 4} where 2 and 4 match, 2 is swapped to slot 0 and 4 to slot 1,
    // giving {2, 4, 9, 5} and packed_ 2.
    int32_t k = 0;
    for (size_t i = 0; i < sweep->dense_.size(); ++i) {
        const Entity e = sweep->dense_[i];
        if (!Matches(e)) continue;
        for (PoolBase* p : include_) p->SwapSlots(p->sparse_[e], k);
        ++k;
    }
    packed_ = k;
}

// Swaps e into the first slot past the packed range, then widens the range over it. The entity it
// displaces was outside the range, where order does not matter.
void Filter::MoveIn(Entity e) {
    for (PoolBase* p : include_) p->SwapSlots(p->sparse_[e], packed_);
    ++packed_;
}

// Shrinks the range first, so that packed_ names the last packed slot. With packed_ 4 and e at
// slot 1, the entity at slot 3 moves to 1, e goes to 3, and packed_ is 3.
void Filter::MoveOut(Entity e) {
    --packed_;
    for (PoolBase* p : include_) p->SwapSlots(p->sparse_[e], packed_);
}

void Filter::CheckNotWalking(const char* op, const PoolBase& pool, Entity e) const {
    ECS_DEBUG_CHECK(walking_ == 0,
                    "%s<%s>: entity %d inside Each over filter %s (no Add/Del on its "
                    "pools during a packed walk)",
                    op, std::string(pool.Name()).c_str(), e, DescribeFilter(*this).c_str());
    (void)op, (void)pool, (void)e;
}

void Filter::IncludeAdded(const PoolBase& pool, Entity e) {
    CheckNotWalking("Add", pool, e);
    // Swapping now would reorder a pool that a running pass is going through, so the change is
    // left to a later rebuild.
    if (lockedPools_ > 0) {
        stale_ = true;
    } else if (Matches(e)) {
        MoveIn(e);
    }
}

void Filter::IncludeRemoving(const PoolBase& pool, Entity e) {
    CheckNotWalking("Del", pool, e);
    if (lockedPools_ > 0) {
        stale_ = true;
    } else if (InPacked(e)) {
        MoveOut(e);
    }
}

void Filter::ExcludeAdded(const PoolBase& pool, Entity e) {
    CheckNotWalking("Add", pool, e);
    if (lockedPools_ > 0) {
        // Asks for e's position rather than Matches, which is already false now that e has the
        // excluded component.
        stale_ = true;
    } else if (InPacked(e)) {
        MoveOut(e);
    }
}

void Filter::ExcludeRemoved(Entity e) {
    if (lockedPools_ > 0) {
        // Needs the full match test: e may still lack an included component or have another
        // excluded one.
        stale_ = true;
    } else if (Matches(e)) {
        MoveIn(e);
    }
}

// ---------------------------------------------------------------------------------------------

void Systems::InjectOne(System& system) {
    for (detail::FieldBase* field : system.fields_) field->Inject(context_);
}

// Deletes the systems without calling their Destroy(), which is a separate step for the caller.
Systems::~Systems() {
    for (System* system : systems_) delete system;
}

void Systems::FailRemoveAfterInject() {
    Fail("Systems::RemoveIf after Inject: narrow a group before it is injected");
}

// Fills the fields that each system collected through FieldBase's constructor. Has to come before
// any use of those fields, and closes the group to RemoveIf.
void Systems::Inject() {
    for (auto& system : systems_) InjectOne(*system);
    injected_ = true;
}

void Systems::Init() {
    for (auto& system : systems_) system->Init();
}

void Systems::Run() {
    for (auto& system : systems_) system->Run();
}

// Goes through the systems in the same order as Init and Run, not in reverse.
void Systems::Destroy() {
    for (auto& system : systems_) system->Destroy();
}

}  // namespace ecs
