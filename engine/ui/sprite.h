#pragma once
// A sprite: a picture from content/sprites/<id>.png. The pixels stay in memory for the
// renderer's upload (it keeps its own texture per sprite) and for tests.
#include "engine/content/asset.h"
#include "engine/render/png.h"

namespace engine {

class Assets;

class Sprite : public Asset {
public:
    PixelImage pixels;
    int width() const { return pixels.width; }
    int height() const { return pixels.height; }
};

// Registers the Sprite kind on the asset store (content/sprites/*.png).
void RegisterSpriteKind(Assets& assets);

}  // namespace engine
