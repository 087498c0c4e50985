#pragma once
// Turns scene and template descriptions (docs/content.md) into scene objects.
#include <filesystem>
#include <vector>

#include "engine/content/fields.h"

namespace engine {

class Scene;
class SceneObject;
class Template;
class Transform;

// Builds every object of a scene file into `scene` and returns the roots, still unborn: no
// script or service has seen them, so a caller may still throw the scene away. Throws
// ContentError naming the file, the object and what is wrong; `scene` then holds only unborn
// objects, which its tearDown frees.
std::vector<SceneObject*> BuildSceneFile(Scene& scene, const std::filesystem::path& file);
// BuildSceneFile, then every root is born (OnCreate, OnEnable) in file order.
void LoadSceneFile(Scene& scene, const std::filesystem::path& file);
// Builds one object description (a template's root) under `parent`, not yet born: the caller
// calls Scene::birth (OnCreate, OnEnable) once it has looked at it.
SceneObject& BuildUnbornFromTemplate(Scene& scene, const Template& t, Transform* parent);

// The engine's own component types (camera, auto-destroy, ...) under their content names.
void RegisterEngineComponents();

}  // namespace engine
