/*
 * Hands a script's waits and its Update sleep state to the scene that holds the script, each call
 * going through scene().
 */
#include "engine/scene/script.h"

#include "engine/scene/scene.h"

namespace engine {

void Script::StartWait(float seconds, UniqueFunction<void()> then) {
    scene().addWait(*this, seconds, std::move(then));
}

void Script::StopAllWaits() {
    scene().cancelWaits(*this);
}

void Script::sleepUpdate() {
    scene().sleepUpdate(*this, nullptr, 0);
}

void Script::sleepUpdate(UpdateGate& gate, unsigned long long seen) {
    scene().sleepUpdate(*this, &gate, seen);
}

void Script::wakeUpdate() {
    scene().wakeUpdate(*this);
}

bool Script::updateAsleep() const {
    return scene().updateAsleep(*this);
}

void Script::OnDestroyed() {
    // Waits go first, so no routine started earlier is still pending when OnDestroy runs.
    scene().cancelWaits(*this);
    scene().invoke(*this, "OnDestroy", [&] { OnDestroy(); });
}

}  // namespace engine
