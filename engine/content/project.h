#pragma once
// The content folder's project file (content/project.json): the layer table and the build list
// of scenes. Index 0 of the build list is the boot scene.
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

class Project {
public:
    // Throws ContentError naming the file and what is wrong.
    static Project Load(const std::filesystem::path& contentDir);

    // Layer index by name, or -1.
    int layer(const std::string& name) const;
    const std::string& layerName(int index) const;
    const std::vector<std::string>& layers() const { return layers_; }
    // Bit mask of the named layers; throws std::invalid_argument naming an unknown layer.
    unsigned layerMask(std::initializer_list<std::string> names) const;

    const std::vector<std::string>& scenes() const { return scenes_; }
    // The UI canvas's reference resolution (width, height).
    int referenceWidth = 1080;
    int referenceHeight = 1920;
    std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string boldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    std::vector<std::string> layers_;
    std::vector<std::string> scenes_;
};

}  // namespace engine
