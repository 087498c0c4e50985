#pragma once
// The content folder's project file (content/project.json): the layer table, the collision
// matrix (which layers meet in trigger reports) and the build list of scenes. Index 0 of the
// build list is the boot scene.
#include <array>
#include <string>
#include <vector>

namespace engine {

class Project {
public:
    // Throws ContentError naming the file and what is wrong.
    static Project Load(const std::string& contentDir);

    // Layer index by name, or -1.
    int layer(const std::string& name) const;
    const std::string& layerName(int index) const;
    const std::vector<std::string>& layers() const { return layers_; }
    // Bit mask of the named layers; throws std::invalid_argument naming an unknown layer.
    unsigned layerMask(std::initializer_list<std::string> names) const;

    // Whether colliders on these two layers may report trigger overlaps to each other (the
    // collision matrix; symmetric). A layer index outside the table meets every layer.
    bool layersMeet(int a, int b) const {
        if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
        return (meets_[a] >> b) & 1u;
    }
    // Bit mask of the layers that meet `layer` (every bit for an index outside the table).
    unsigned meetMask(int layer) const {
        return layer < 0 || layer >= 32 ? ~0u : meets_[layer];
    }

    const std::vector<std::string>& scenes() const { return scenes_; }
    // The UI canvas's reference resolution (width, height).
    int referenceWidth = 1080;
    int referenceHeight = 1920;
    std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string boldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    std::vector<std::string> layers_;
    std::vector<std::string> scenes_;
    // meets_[a] bit b: layers a and b meet. Every layer meets every layer unless the project
    // file's "collisionMatrix" says otherwise.
    std::array<unsigned, 32> meets_ = AllMeet();

private:
    static constexpr std::array<unsigned, 32> AllMeet() {
        std::array<unsigned, 32> m{};
        for (auto& row : m) row = ~0u;
        return m;
    }
};

}  // namespace engine
