/*
 * Builds scene objects from the JSON of scene files and templates. BuildObject and
 * BuildTemplateInstance call each other down the tree: the scene adopts an object first, then its
 * properties, components, overrides and children are applied. A FileContext travels along, holding
 * the path used in error messages and queueing the references that fields make to other objects.
 * resolve() binds those once the tree of that file or template is complete, since a path may name
 * an object built later. Objects stay unborn throughout; of the functions here only LoadSceneFile
 * calls birth.
 */
#include "engine/content/loader.h"

#include <nlohmann/json.hpp>

#include "engine/animation/animator.h"
#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime/engine.h"
#include "engine/scene/auto_destroy.h"
#include "engine/scene/camera.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout.h"

namespace engine {

namespace {

// Resolves paths against a scene's roots or a template instance's root.
class FileContext : public LoadContext {
public:
    // A null templateRoot makes lookup() search the whole scene; otherwise paths start at that
    // root. file is the opening of each message, such as "scene Level_01", and is not opened here.
    FileContext(Scene& scene, std::string file, SceneObject* templateRoot)
        : scene_(scene), file_(std::move(file)), root_(templateRoot) {}

    Assets& assets() override { return scene_.engine().assets(); }
    std::string where() const override {
        std::string w = file_;
        if (!object_.empty()) w += ": object '" + object_ + "'";
        if (!component_.empty()) w += ": " + component_;
        return w;
    }
    // Copies where() now, because by the time resolve() runs the context has moved on to other
    // objects and could no longer say which field made the reference.
    void deferReference(const std::string& path, UniqueFunction<void(SceneObject&)> set) override {
        pending_.push_back({path, std::move(set), where()});
    }

    // Runs after the last object of the tree is attached. A setter must not defer another
    // reference, as that would grow pending_ while the loop walks it.
    void resolve() {
        for (auto& p : pending_) {
            SceneObject* target = lookup(p.path);
            if (!target)
                throw ContentError(p.where + ": reference '" + p.path + "' names no object in " +
                                   (root_ ? "this template" : "this scene"));
            p.set(*target);
        }
        pending_.clear();
    }

    // Clears the component too, so that later messages do not name the one read before.
    void setObject(std::string o) { object_ = std::move(o), component_.clear(); }
    void setComponent(std::string c) { component_ = std::move(c); }
    const std::string& object() const { return object_; }
    // With a template root, walks down one name at a time and gives null at the first name not
    // found. Empty parts are skipped, so "Arm//Hand" and "Arm/Hand/" both reach Hand under Arm,
    // and an empty path gives the root itself, as "." does.
    SceneObject* lookup(const std::string& path) const {
        if (!root_) return scene_.findByPath(path);
        if (path == ".") return root_;
        Transform* at = &root_->transform();
        size_t start = 0;
        while (start <= path.size()) {
            size_t slash = path.find('/', start);
            std::string part =
                path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (!part.empty()) {
                at = at->find(part);
                if (!at) return nullptr;
            }
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return &at->object();
    }

    Scene& scene_;

private:
    struct Pending {
        std::string path;
        UniqueFunction<void(SceneObject&)> set;
        std::string where;
    };
    std::string file_;
    SceneObject* root_;
    std::string object_, component_;
    std::vector<Pending> pending_;
};

// mergeExisting is set where a template may already have put components on the object: an entry
// then changes the first component of its type and attaches a new one only if there is none.
// Without it each entry attaches its own component.
void ApplyComponents(SceneObject& o, const Json& list, FileContext& ctx, bool mergeExisting) {
    if (!list.is_array()) throw ContentError(ctx.where() + ": \"components\" must be an array");
    for (auto& cj : list) {
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
            throw ContentError(ctx.where() + ": every component needs a \"type\" string");
        const std::string type = cj["type"];
        const auto* entry = ComponentRegistry::Global().find(type);
        if (!entry)
            throw ContentError(ctx.where() + ": unknown component type '" + type +
                               "' (check the spelling; docs/content.md lists the types)");
        Component* target = nullptr;
        if (mergeExisting)
            for (auto& c : o.components())
                if (c->typeName() == type) {
                    target = c.get();
                    break;
                }
        if (!target) target = &o.attach(entry->create(), &entry->name);
        // readFields gets a copy without "type", which names the component and is not one of its
        // fields; a strict read refuses members it does not know.
        Json fields = cj;
        fields.erase("type");
        const std::string obj = ctx.object();
        ctx.setComponent(type);
        entry->readFields(*target, fields, ctx);
        ctx.setObject(obj);
    }
}

// Changes only what the description mentions, so it serves new objects, placed templates and
// overrides alike. "components", "children", "template" and "overrides" pass the name check here
// but are left to the callers.
void ApplyObjectProperties(SceneObject& o, const Json& j, FileContext& ctx) {
    static const char* known[] = {"name",     "tag",      "layer",    "active",
                                  "position", "rotation", "scale",    "components",
                                  "children", "template", "overrides"};
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) throw ContentError(ctx.where() + ": unknown member '" + it.key() + "'");
    }
    if (j.contains("name")) {
        if (!j["name"].is_string()) throw ContentError(ctx.where() + ": \"name\" must be a string");
        o.setName(j["name"]);
    }
    if (j.contains("tag")) {
        if (!j["tag"].is_string()) throw ContentError(ctx.where() + ": \"tag\" must be a string");
        o.setTag(j["tag"]);
    }
    if (j.contains("layer")) {
        if (!j["layer"].is_string())
            throw ContentError(ctx.where() + ": \"layer\" must be a layer name");
        int l = ctx.scene_.engine().project().layer(j["layer"]);
        if (l < 0)
            throw ContentError(ctx.where() + ": layer '" + j["layer"].get<std::string>() +
                               "' is not in content/project.json");
        o.setLayer(l);
    }
    if (j.contains("active")) {
        if (!j["active"].is_boolean())
            throw ContentError(ctx.where() + ": \"active\" must be true or false");
        o.setActive(j["active"]);
    }
    if (j.contains("position")) {
        Vec3 p;
        FieldCodec<Vec3>::Read(j["position"], p, ctx);
        o.transform().setLocalPosition(p);
    }
    if (j.contains("rotation")) {
        Vec3 r;
        FieldCodec<Vec3>::Read(j["rotation"], r, ctx);
        o.transform().setLocalEulerAngles(r);
    }
    if (j.contains("scale")) {
        Vec3 s;
        if (j["scale"].is_number())
            s = Vec3(j["scale"].get<float>());
        else
            FieldCodec<Vec3>::Read(j["scale"], s, ctx);
        o.transform().setLocalScale(s);
    }
}

SceneObject& BuildObject(const Json& j, Transform* parent, FileContext& ctx, int depth);

// Uses a context of its own, so paths inside the template are looked up under this instance's
// root. depth grows by one for each child level and each template step: a template with itself as
// a direct child, placed by a scene root, is built at depths 1, 3, 5 and so on until 17 throws.
SceneObject& BuildTemplateInstance(const Template& t, Transform* parent, Scene& scene, int depth) {
    if (depth > 16)
        throw ContentError("content: template '" + t.id() + "' nests itself too deeply");
    const Json& d = t.description();
    if (!d.is_object()) throw ContentError("content: template " + t.id() + ": expected an object");
    std::string name = d.value("name", t.id());
    auto holder = std::make_unique<SceneObject>(scene, name);
    SceneObject& root = scene.adopt(std::move(holder), parent, false);
    FileContext ctx(scene, "template " + t.id(), &root);
    ctx.setObject(name);
    // Build the root's own content in place.
    Json own = d;
    ApplyObjectProperties(root, own, ctx);
    if (own.contains("template"))
        throw ContentError(ctx.where() + ": a template's root cannot itself place a template");
    if (own.contains("components")) ApplyComponents(root, own["components"], ctx, false);
    if (own.contains("children")) {
        if (!own["children"].is_array())
            throw ContentError(ctx.where() + ": \"children\" must be an array");
        for (auto& c : own["children"]) BuildObject(c, &root.transform(), ctx, depth + 1);
    }
    // Must come before the return: the queue dies with ctx, and the placing object's own changes
    // are then applied over references already set.
    ctx.resolve();
    return root;
}

// The order matters: the template's content comes first, then the placing description's properties
// and components, then the overrides, so each step can replace what an earlier one set. The
// object's path stays in ctx for messages while it is being built.
SceneObject& BuildObject(const Json& j, Transform* parent, FileContext& ctx, int depth) {
    if (!j.is_object()) throw ContentError(ctx.where() + ": every object must be a JSON object");
    const std::string parentPath = ctx.object();
    // For an unnamed template placement this stays empty, so that the path below takes the name
    // the template gave; an unnamed plain object is called "Object".
    const std::string name = j.value("name", std::string(j.contains("template") ? "" : "Object"));
    SceneObject* o;
    if (j.contains("template")) {
        if (!j["template"].is_string())
            throw ContentError(ctx.where() + ": \"template\" must be a template id");
        const std::string id = j["template"];
        const Template* t = nullptr;
        try {
            t = ctx.assets().get<Template>(id);
        } catch (const ContentError& e) {
            throw ContentError(ctx.where() + ": " + e.what());
        }
        o = &BuildTemplateInstance(*t, parent, ctx.scene_, depth + 1);
    } else {
        o = &ctx.scene_.adopt(std::make_unique<SceneObject>(ctx.scene_, name), parent, false);
    }
    ctx.setObject(parentPath.empty() ? (name.empty() ? o->name() : name)
                                     : parentPath + "/" + (name.empty() ? o->name() : name));
    const std::string myPath = ctx.object();
    ApplyObjectProperties(*o, j, ctx);
    if (j.contains("components")) ApplyComponents(*o, j["components"], ctx, j.contains("template"));
    if (j.contains("overrides")) {
        if (!j.contains("template"))
            throw ContentError(ctx.where() + ": \"overrides\" needs a \"template\"");
        const Json& ov = j["overrides"];
        if (!ov.is_object())
            throw ContentError(ctx.where() + ": \"overrides\" must map paths to changes");
        // Used for lookup only, so override keys are paths inside the placed template. The changes
        // themselves are read with ctx, so references in them resolve as in the rest of the
        // placing file.
        FileContext finder(ctx.scene_, "", o);
        for (auto it = ov.begin(); it != ov.end(); ++it) {
            // Children listed beside the overrides are not built yet, so a key reaches only what
            // the template brought.
            SceneObject* target = finder.lookup(it.key());
            ctx.setObject(myPath + "/" + it.key());
            if (!target)
                throw ContentError(ctx.where() + ": no such object in template '" +
                                   j["template"].get<std::string>() + "'");
            if (it.value().contains("children") || it.value().contains("template"))
                throw ContentError(ctx.where() +
                                   ": overrides change properties and components only");
            ApplyObjectProperties(*target, it.value(), ctx);
            if (it.value().contains("components"))
                ApplyComponents(*target, it.value()["components"], ctx, true);
        }
        ctx.setObject(myPath);
    }
    if (j.contains("children")) {
        if (!j["children"].is_array())
            throw ContentError(ctx.where() + ": \"children\" must be an array");
        for (auto& c : j["children"]) BuildObject(c, &o->transform(), ctx, depth + 1);
    }
    // Without this the next sibling's path would be built under this object.
    ctx.setObject(parentPath);
    return *o;
}

}  // namespace

std::vector<SceneObject*> BuildSceneFile(Scene& scene, const std::filesystem::path& file) {
    Json j = ReadJsonFile(file);
    FileContext ctx(scene, "scene " + scene.name(), nullptr);
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
        throw ContentError(ctx.where() + " (" + file.string() + "): expected {\"objects\": [...]}");
    std::vector<SceneObject*> roots;
    for (auto& o : j["objects"]) roots.push_back(&BuildObject(o, nullptr, ctx, 0));
    // One pass for the whole file, so an object may refer to one under a later root.
    ctx.resolve();
    return roots;
}

// The whole file is built and its references are set before the first birth, so a content error in
// it is thrown while every object is still unborn.
void LoadSceneFile(Scene& scene, const std::filesystem::path& file) {
    for (SceneObject* r : BuildSceneFile(scene, file)) scene.birth(*r);
}

SceneObject& BuildUnbornFromTemplate(Scene& scene, const Template& t, Transform* parent) {
    // Build into a detached holder so a broken template leaves nothing half-built behind.
    SceneObject& holder = scene.createObject("(template " + t.id() + ")");
    try {
        SceneObject& root = BuildTemplateInstance(t, &holder.transform(), scene, 0);
        // The root has to leave the holder before the holder is discarded, or it would go with it.
        root.transform().setParent(parent, false);
        scene.discard(holder);
        return root;
    } catch (...) {
        scene.discard(holder);
        throw;
    }
}

// Must run before a scene or template that uses these types is built, since ApplyComponents
// refuses a type it cannot find. The strings are what content files write in "type", so changing
// one breaks the files that use it.
void RegisterEngineComponents() {
    auto& r = ComponentRegistry::Global();
    r.add<Camera>("Camera");
    r.add<AutoDestroy>("AutoDestroy");
    r.add<SphereCollider>("SphereCollider");
    r.add<BoxCollider>("BoxCollider");
    r.add<CapsuleCollider>("CapsuleCollider");
    r.add<Rigidbody>("Rigidbody");
    r.add<Animator>("Animator");
    r.add<NavMeshSurface>("NavMeshSurface");
    r.add<NavMeshAgent>("NavMeshAgent");
    r.add<RectTransform>("RectTransform");
    r.add<Canvas>("Canvas");
    r.add<GraphicRaycaster>("GraphicRaycaster");
    r.add<EventSystem>("EventSystem");
    r.add<Image>("Image");
    r.add<Text>("Text");
    r.add<Slider>("Slider");
    r.add<Button>("Button");
    r.add<ScrollView>("ScrollView");
    r.add<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    r.add<VerticalLayoutGroup>("VerticalLayoutGroup");
    r.add<GridLayoutGroup>("GridLayoutGroup");
    r.add<MeshRenderer>("MeshRenderer");
    r.add<DirectionalLight>("DirectionalLight");
}

}  // namespace engine
