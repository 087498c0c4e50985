#pragma once
// What field readers need while a file is being turned into objects (engine/content/fields.h):
// the asset store, where we are for messages, deferred references and the tolerant read mode.
#include <cstddef>
#include <string>

#include "engine/core/function.h"

namespace engine {

class Assets;
class SceneObject;

class LoadContext {
public:
    virtual ~LoadContext() = default;
    virtual Assets& assets() = 0;
    // Where we are, for messages: "scene Level_01: object 'Board': BaseTagMB.SpawnPoint".
    virtual std::string where() const = 0;
    // Queues a reference to be resolved once the tree exists; `set` receives the object the
    // path names (never null: an unknown path is reported as a content error).
    virtual void deferReference(const std::string& path,
                                UniqueFunction<void(SceneObject&)> set) = 0;

    // Tolerant reads (save files, which another version of the game may have written): a member
    // the record does not know is skipped, an asset id the content lacks or cannot load is a
    // warning and an empty reference, and a number outside what its field holds is clamped to
    // the field's range with a warning. Strict reads (content) refuse all three.
    virtual bool tolerant() const { return false; }
    // What a tolerant read mended on the way; each message names the member.
    virtual void warn(const std::string& message) { (void)message; }

    // The member being read below where(), "DeckPlayer[0].Health", kept by the readers.
    const std::string& member() const { return member_; }
    // where() and the member, the prefix of every message about a value.
    virtual std::string at() const {
        return member_.empty() ? where() : where() + ": field '" + member_ + "'";
    }
    // Names a member, or an entry of an array, for as long as it is being read.
    class Member {
    public:
        Member(LoadContext& ctx, const std::string& name) : ctx_(ctx), size_(ctx.member_.size()) {
            if (!ctx.member_.empty()) ctx.member_ += '.';
            ctx.member_ += name;
        }
        Member(LoadContext& ctx, size_t index) : ctx_(ctx), size_(ctx.member_.size()) {
            ctx.member_ += '[';
            ctx.member_ += std::to_string(index);
            ctx.member_ += ']';
        }
        ~Member() { ctx_.member_.resize(size_); }
        Member(const Member&) = delete;
        Member& operator=(const Member&) = delete;

    private:
        LoadContext& ctx_;
        size_t size_;
    };

private:
    std::string member_;
};

}  // namespace engine
