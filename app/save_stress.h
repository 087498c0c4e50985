#pragma once
// The save loop that the crash-kill tests kill at random moments (hidden --save-stress).

namespace engine {
class Engine;
}

namespace app {

// Loads the saves as a play scene would (recovering damaged or missing files), prints
// "ready N" with N the settings' level, then saves round after round until killed: round n
// sets the level to n, deck slot 0 to a Vuvov of LevelCard n and the collection to
// 1 + n % 7 cards of LevelCard n, writes settings, deck and collection, and prints "saved n"
// (flushed) once all three are written. Rounds continue from the loaded level, so after a kill
// a relaunch shows what survived. Returns 1 if a save reports an error, never 0 on its own.
int RunSaveStress(engine::Engine& engine);

}  // namespace app
