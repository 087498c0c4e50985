/*
 * Registers a loader that decodes a sprite's PNG into memory and turns a failed read into a
 * ContentError naming the sprite id and the reason.
 */
#include "engine/ui/sprite.h"

#include "engine/content/assets.h"

namespace engine {

void RegisterSpriteKind(Assets& assets) {
    assets.registerKind<Sprite>(
        "sprites", ".png", [](const std::string& file, const std::string& id, Assets&) {
            auto s = std::make_unique<Sprite>();
            std::string why;
            if (!ReadPng(file, s->pixels, why))
                throw ContentError("content: sprite '" + id + "': " + why +
                                   " (re-create it with tools/make_sprites.py)");
            return s;
        });
}

}  // namespace engine
