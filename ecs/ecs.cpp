#include "ecs/ecs.hpp"

#include <cstdarg>
#include <cstdlib>

namespace ecs {

void Fail(const std::string& message) {
    std::fprintf(stderr, "ecs: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

namespace detail {

void FailF(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    Fail(buffer);
}

FieldBase::FieldBase(System* owner) : owner_(owner) {
    owner->fields_.push_back(this);
}

static std::string SystemName(const System* system) {
    return system->Name().empty() ? std::string("a system not added to any group")
                                  : "system " + std::string(system->Name());
}

void FieldBase::FailNotInjected(std::string_view fieldType) const {
    Fail(SystemName(owner_) + ": field " + std::string(fieldType) +
         " used before Systems::Inject()");
}

void FieldBase::FailSharedType(std::string_view wanted, std::string_view given) const {
    Fail(SystemName(owner_) + ": field ecs::SharedRef<" + std::string(wanted) +
         "> but the group's shared object is " + std::string(given));
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------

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
        slots_.push_back(Slot{});
    }
    ++alive_;
    return e;
}

void World::Free(Entity e) {
    slots_[e].components = -1;
    ++slots_[e].generation;
    --alive_;
    // Keep the queue from creeping forward forever: drop the consumed front once it dominates.
    if (freeHead_ > 64 && freeHead_ * 2 > freeIds_.size()) {
        freeIds_.erase(freeIds_.begin(), freeIds_.begin() + static_cast<ptrdiff_t>(freeHead_));
        freeHead_ = 0;
    }
    freeIds_.push_back(e);
}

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

// ---------------------------------------------------------------------------------------------

void Systems::InjectOne(System& system) {
    for (detail::FieldBase* field : system.fields_) field->Inject(context_);
}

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

void Systems::Destroy() {
    for (auto& system : systems_) system->Destroy();
}

// ---------------------------------------------------------------------------------------------

nlohmann::ordered_json DumpEntity(const World& world, Entity e) {
    nlohmann::ordered_json out;
    out["id"] = e;
    nlohmann::ordered_json& components = out["components"] = nlohmann::ordered_json::object();
    if (!world.IsAlive(e)) return out;
    std::vector<const PoolBase*> pools;
    for (const PoolBase* pool : world.GetPools()) {
        if (pool->Registered() && pool->Has(e)) pools.push_back(pool);
    }
    std::sort(pools.begin(), pools.end(),
              [](const PoolBase* a, const PoolBase* b) { return a->Name() < b->Name(); });
    for (const PoolBase* pool : pools) pool->DumpComponent(e, components[pool->Name()]);
    return out;
}

nlohmann::ordered_json DumpWorld(const World& world) {
    nlohmann::ordered_json out;
    nlohmann::ordered_json& entities = out["entities"] = nlohmann::ordered_json::array();
    world.ForEachEntity([&](Entity e) { entities.push_back(DumpEntity(world, e)); });
    return out;
}

std::string Describe(const World& world, Entity e) {
    return DumpEntity(world, e).dump();
}

}  // namespace ecs
