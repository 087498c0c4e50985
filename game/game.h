#pragma once
// The game's entry into the engine. Called once per engine, before the first scene loads, by
// the executable, the tests and the benchmarks alike.
namespace engine {
class Engine;
}

namespace game {

// Everything a play engine needs but a renderer, in the order the frame runs them: the world
// services (physics, animation, navigation, the UI with its tweens and analytics), then the
// game's records, scene scripts and snapshot sections (RegisterGame). The caller adds the
// renderer (a window's or the headless one).
void InstallServices(engine::Engine& engine);

// The game's part of InstallServices alone: every asset record type and scene script by name so
// that content can attach them, and the snapshot's "world", "state" and "tutorial" sections.
void RegisterGame(engine::Engine& engine);

}  // namespace game
