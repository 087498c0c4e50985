// Every text of the shipped interface is big enough to read on a phone and stands out from the
// plate it sits on: labels at least 40 reference pixels, numbers at least 48, and at least 4.5:1
// contrast against the nearest opaque image behind it (its colour times its sprite's colour).
// A text with no opaque plate behind it would sit straight on the 3D view, so it is refused too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/png.h"

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

const fs::path kContent = MERGEFRONT_CONTENT_DIR;

struct Rgb {
    double r, g, b;
};

double Luminance(const Rgb& c) {
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double Contrast(const Rgb& a, const Rgb& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a sprite shows under a text centred on it: the mean colour of the opaque pixels in its
// middle half (all of it when the middle is clear, as in a ring); white for no sprite (a plain
// tinted rectangle).
Rgb SpriteColour(const std::string& id) {
    static std::map<std::string, Rgb> cache;
    if (id.empty()) return {1, 1, 1};
    if (auto it = cache.find(id); it != cache.end()) return it->second;
    engine::PixelImage img;
    std::string why;
    Rgb mean{1, 1, 1};
    if (engine::ReadPng(kContent / "sprites" / (id + ".png"), img, why)) {
        const int w = img.width, h = img.height;
        for (const int q : {4, 0}) {  // the middle half, then the whole picture
            double r = 0, g = 0, b = 0, n = 0;
            for (int y = q ? h / q : 0; y < (q ? h - h / q : h); ++y)
                for (int x = q ? w / q : 0; x < (q ? w - w / q : w); ++x) {
                    const auto p = img.at(x, y);
                    if (p.a < 128) continue;
                    r += p.r, g += p.g, b += p.b, n += 1;
                }
            if (n > 0) {
                mean = {r / n / 255, g / n / 255, b / n / 255};
                break;
            }
        }
    } else {
        ADD_FAILURE() << why;
    }
    return cache[id] = mean;
}

const Json* FindComponent(const Json& object, const std::string& type) {
    const auto list = object.find("components");
    if (list == object.end()) return nullptr;
    for (const Json& c : *list)
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

bool IsNumber(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == ' ' || c == '/' || c == '+' || c == '-';
    });
}

// The colour an object's image paints, when it is opaque enough to hide what is behind it.
bool Plate(const Json& object, Rgb& out) {
    const Json* image = FindComponent(object, "Image");
    if (!image) return false;
    const Json colour = image->value("color", Json::array({1, 1, 1, 1}));
    if (colour.size() != 4 || colour[3].get<double>() < 0.9) return false;
    const bool hasSprite = image->contains("sprite") && (*image)["sprite"].is_string();
    const Rgb s = SpriteColour(hasSprite ? (*image)["sprite"].get<std::string>() : std::string());
    out = {colour[0].get<double>() * s.r, colour[1].get<double>() * s.g,
           colour[2].get<double>() * s.b};
    return true;
}

// A rectangle that stretches over all of its parent's (a backdrop for the siblings after it).
bool CoversParent(const Json& object) {
    const Json* rect = FindComponent(object, "RectTransform");
    return rect && rect->value("anchorMin", Json::array({0.5, 0.5})) == Json::array({0, 0}) &&
           rect->value("anchorMax", Json::array({0.5, 0.5})) == Json::array({1, 1}) &&
           rect->value("sizeDelta", Json::array({0, 0})) == Json::array({0, 0});
}

// Walks one interface tree; `plates` holds the opaque images behind the current object: those
// of the objects above it and of earlier siblings covering their parent, nearest last.
void CheckTree(const Json& object, const std::string& path, std::vector<Rgb>& plates,
               std::vector<std::string>& problems) {
    Rgb own;
    const bool pushed = Plate(object, own);
    if (pushed) plates.push_back(own);
    if (const Json* text = FindComponent(object, "Text")) {
        const std::string words = text->value("text", "");
        const double size = text->value("fontSize", 14.0);
        const double least = IsNumber(words) ? 48 : 40;
        if (!words.empty() && size < least)
            problems.push_back(path + ": '" + words + "' is " + std::to_string(int(size)) +
                               " px; " + (IsNumber(words) ? "numbers" : "labels") +
                               " need at least " + std::to_string(int(least)));
        const Json colour = text->value("color", Json::array({0, 0, 0, 1}));
        const Rgb ink{colour[0].get<double>(), colour[1].get<double>(), colour[2].get<double>()};
        if (plates.empty()) {
            problems.push_back(path + ": '" + words +
                               "' has no opaque plate behind it; give it one, it would sit on "
                               "the 3D view");
        } else if (const double c = Contrast(ink, plates.back()); c < 4.5) {
            char ratio[16];
            std::snprintf(ratio, sizeof ratio, "%.2f", c);
            problems.push_back(path + ": '" + words + "' has a contrast of " + ratio +
                               ":1 against its plate; it needs 4.5:1 (dark text on light "
                               "colours, light text on dark ones)");
        }
    }
    size_t backdrops = 0;
    for (const Json& child : object.value("children", Json::array())) {
        CheckTree(child, path + "/" + child.value("name", child.value("template", "?")), plates,
                  problems);
        Rgb behind;
        // The menu backdrop (HideMB) fades out when a battle starts: nothing may rely on it.
        if (child.value("active", true) && CoversParent(child) && !FindComponent(child, "HideMB") &&
            Plate(child, behind)) {
            plates.push_back(behind);
            ++backdrops;
        }
    }
    plates.resize(plates.size() - backdrops);
    if (pushed) plates.pop_back();
}

std::vector<std::string> Check(const Json& root) {
    std::vector<Rgb> plates;
    std::vector<std::string> problems;
    CheckTree(root, root.value("name", "?"), plates, problems);
    return problems;
}

Json Load(const std::string& id) {
    std::ifstream in(kContent / "templates" / (id + ".json"));
    EXPECT_TRUE(in) << "no template " << id;
    return in ? Json::parse(in) : Json::object();
}

// The object at a path of names below the root, or null.
Json* At(Json& root, const std::vector<std::string>& names) {
    Json* o = &root;
    for (const std::string& n : names) {
        Json* next = nullptr;
        for (Json& c : (*o)["children"])
            if (c.value("name", "") == n) next = &c;
        if (!next) return nullptr;
        o = next;
    }
    return o;
}

Json& TextOf(Json& object) {
    for (Json& c : object["components"])
        if (c["type"] == "Text") return c;
    throw std::runtime_error("no Text");
}

TEST(InterfaceReadability, EveryShippedTextIsBigEnoughAndStandsOutFromItsPlate) {
    for (const char* id :
         {"Interface", "PlayCard", "CollectionCard", "ui/BiomPoint", "MainMonster"}) {
        SCOPED_TRACE(id);
        for (const std::string& p : Check(Load(id))) ADD_FAILURE() << id << ": " << p;
    }
}

// Each break names the text and what is wrong with it.
TEST(InterfaceReadability, RefusesTextsThatDoNotRead) {
    struct Case {
        const char* what;
        std::vector<std::string> path;
        void (*breakIt)(Json& text);
        const char* expect;
    };
    const Case cases[] = {
        {"white on Air's pale blue", {"Face", "Types", "Air", "Label"},
         [](Json& t) { t["color"] = {1, 1, 1, 1}; }, "Air/Label: 'Air' has a contrast of"},
        {"a label too small", {"Face", "Name"}, [](Json& t) { t["fontSize"] = 32; },
         "'Vuvov' is 32 px; labels need at least 40"},
        {"a number too small", {"Face", "Health"}, [](Json& t) { t["fontSize"] = 40; },
         "'10' is 40 px; numbers need at least 48"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json card = Load("PlayCard");
        Json* node = At(card, c.path);
        ASSERT_TRUE(node);
        c.breakIt(TextOf(*node));
        const std::vector<std::string> problems = Check(card);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.expect), std::string::npos) << problems[0];
    }

    // A counter whose plate turns translucent leaves its number on the 3D view.
    Json ui = Load("Interface");
    Json* plate = At(ui, {"Resources", "PlayerCoins"});
    ASSERT_TRUE(plate);
    for (Json& comp : (*plate)["components"])
        if (comp["type"] == "Image") comp["color"][3] = 0.6;
    const std::vector<std::string> problems = Check(ui);
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems[0].find("PlayerCoins"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("no opaque plate"), std::string::npos) << problems[0];
}

}  // namespace
