#pragma once
// Turns scene and template descriptions (docs/content.md) into scene objects.
#include <filesystem>

#include "engine/content/fields.h"

namespace engine {

class Scene;
class SceneObject;
class Template;
class Transform;

// Builds every object of a scene file into `scene`. Throws ContentError naming the file, the
// object and what is wrong.
void LoadSceneFile(Scene& scene, const std::filesystem::path& file);
// Builds one object description (a template's root) under `parent`; the new tree is born
// (OnCreate, OnEnable) before it returns.
SceneObject& BuildFromTemplate(Scene& scene, const Template& t, Transform* parent);

// The engine's own component types (camera, auto-destroy, ...) under their content names.
void RegisterEngineComponents();

}  // namespace engine
