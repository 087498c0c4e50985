/*
 * Measures how legible the interface's texts are by comparing two captures, one with the texts and
 * one without. The pixels that differ are the glyphs, and the same pixels in the second capture
 * are their background. ReadabilityReport gives each text a pixel box, gathers its glyph pixels,
 * decides whether the label can really be seen, and only then judges size and contrast. Boxes
 * count from the bottom left of the game's screen; the pixel lookup alone converts to rows of the
 * captured image.
 */
#include "app/readability.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widgets.h"

namespace app {

namespace {

using Json = nlohmann::ordered_json;

// Undoes the sRGB curve, so a channel from 0 to 255 becomes linear light from 0 to 1; 128 gives
// about 0.22. The weighted sum in Luminance only holds for linear values.
double Linear(double c) {
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1.
double Luminance(const double c[3]) {
    return 0.2126 * Linear(c[0]) + 0.7152 * Linear(c[1]) + 0.0722 * Linear(c[2]);
}

// Climbs through the parents and puts each name in front, so the path reads from the root down.
// Script points accept the same slash-separated form.
std::string PathOf(const engine::SceneObject& o) {
    std::string path = o.name();
    for (const engine::Transform* p = o.transform().parent(); p; p = p->parent())
        path = p->object().name() + "/" + path;
    return path;
}

// Counters such as 12/30 or +5 are numbers and get the stricter size limit. No digit is required,
// so a lone dash counts too, while 1.5 and 50% do not.
bool IsNumber(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == ' ' || c == '/' || c == '+' || c == '-';
    });
}

// Screen pixels per reference pixel where the text is: its canvas's scale.
float CanvasScale(const engine::SceneObject& o) {
    // The nearest canvas wins, starting with the object itself; without a canvas the scale is 1.
    for (const engine::Transform* t = &o.transform(); t; t = t->parent())
        if (auto* c = t->object().getComponent<engine::Canvas>()) return c->scaleFactor();
    return 1;
}

// Pixel boxes, inclusive-exclusive, in screen pixels (origin bottom-left).
struct Box {
    // The far edges lie one past the last pixel: 2 to 5 is three pixels wide. Intersect can leave
    // a far edge before the near one, which counts as empty with an area of 0.
    int x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The upright box around four corners that may be rotated. Near edges round down and far ones up,
// so partly covered pixels belong to it: 10.2 to 19.1 becomes 10 to 20.
Box BoundsOf(const std::array<engine::Vec2, 4>& q) {
    engine::Vec2 lo = q[0], hi = q[0];
    for (const auto& p : q) lo = glm::min(lo, p), hi = glm::max(hi, p);
    return {int(std::floor(lo.x)), int(std::floor(lo.y)), int(std::ceil(hi.x)),
            int(std::ceil(hi.y))};
}

// Boxes that do not meet give a reversed result, 0 to 4 and 6 to 9 giving 6 to 4, which empty()
// recognises.
Box Intersect(Box a, const Box& b) {
    a.x0 = std::max(a.x0, b.x0), a.y0 = std::max(a.y0, b.y0);
    a.x1 = std::min(a.x1, b.x1), a.y1 = std::min(a.y1, b.y1);
    return a;
}

// For messages only. Limits are tested on the unrounded value, so a contrast of 4.498 prints as
// 4.50 and still fails against 4.5.
std::string Fixed(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

}  // namespace

// The order of the colours does not matter. Equal colours give 1, and black on white gives 1.05 /
// 0.05 = 21.
double ContrastRatio(const double a[3], const double b[3]) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Json ReadabilityReport(engine::Engine& engine, engine::GlRenderer& renderer) {
    engine::PixelImage with, without;
    renderer.setTextsShown(true);
    const bool drew = renderer.capture(with);
    // Copied while the texts are still switched on, before the second capture.
    const std::vector<engine::GlRenderer::DrawnText> texts = renderer.drawnTexts();
    renderer.setTextsShown(false);
    const bool drewBack = renderer.capture(without);
    // Comes before the early return below, so a failed capture does not leave the texts switched
    // off.
    renderer.setTextsShown(true);
    Json report;
    const engine::Rect area = engine.screenInWindow();
    report["screen"] = {area.size.x, area.size.y};
    report["labels"] = Json::array();
    report["problems"] = Json::array();
    if (!drew || !drewBack) {
        report["problems"].push_back("nothing was drawn: the check needs a window");
        return report;
    }
    const int ox = int(area.min.x), oy = int(area.min.y), H = with.height;
    const Box screen{0, 0, int(area.size.x), int(area.size.y)};
    auto pixel = [&](const engine::PixelImage& img, int x, int y, double out[3]) {
        // Moves from the screen to its place in the window and flips the rows: with H 960 and oy
        // 0, y 0 reads row 959.
        const auto p = img.at(ox + x, H - 1 - (oy + y));
        out[0] = p.r, out[1] = p.g, out[2] = p.b;
    };
    std::vector<Box> boxes;
    for (const auto& t : texts) boxes.push_back(BoundsOf(t.quad));

    for (size_t i = 0; i < texts.size(); ++i) {
        const auto& t = texts[i];
        const engine::SceneObject& object = t.text->object();
        const std::string path = PathOf(object), words = t.text->text;
        // The size it is laid out at, before the renderer rounds it to whole pixels.
        const double size = t.text->fontSize * object.transform().lossyScale().y /
                            std::max(CanvasScale(object), 1e-6f);
        Json label{{"path", path}, {"text", words}, {"size", std::round(size * 10) / 10}};
        Box box = Intersect(boxes[i], screen);
        if (t.clipped)
            box = Intersect(box, {int(std::floor(t.clip.min.x)), int(std::floor(t.clip.min.y)),
                                  int(std::ceil(t.clip.max().x)), int(std::ceil(t.clip.max().y))});
        // Mostly cut away by a scroll view or the screen's edge: not a label that is shown.
        bool shown = box.area() * 2 >= boxes[i].area();
        // Its glyphs: the pixels the text changes, outside every other text's box.
        std::vector<double> diffs;
        // Six channels per pixel, so that the addresses of elements 0 and 3 can be passed to
        // ContrastRatio as two colours.
        std::vector<std::array<double, 6>> pixels;  // with, without
        // most is the strongest change found. expected is the strongest change the text's own
        // colour could make on the changed pixels, and apart is the same over the whole box,
        // changed or not.
        double most = 0, expected = 0, apart = 0;
        const double ink[3] = {t.color.r * 255.0, t.color.g * 255.0, t.color.b * 255.0};
        for (int y = box.y0; shown && y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x) {
                bool other = false;
                // Where two texts overlap, both vanish in the second capture, so a change there
                // cannot be credited to either.
                for (size_t j = 0; j < boxes.size() && !other; ++j)
                    other = j != i && boxes[j].contains(x, y);
                if (other) continue;
                double a[3], b[3];
                pixel(with, x, y, a);
                pixel(without, x, y, b);
                apart = std::max({apart, std::abs(ink[0] - b[0]), std::abs(ink[1] - b[1]),
                                  std::abs(ink[2] - b[2])});
                const double d = std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]),
                                           std::abs(a[2] - b[2])});
                if (d < 8) continue;
                most = std::max(most, d);
                // Compared with most after the loop: a text that could change a pixel by 200 but
                // changes none by 100 or more counts as covered.
                expected = std::max({expected, std::abs(ink[0] - b[0]), std::abs(ink[1] - b[1]),
                                     std::abs(ink[2] - b[2])});
                diffs.push_back(d);
                pixels.push_back({a[0], a[1], a[2], b[0], b[1], b[2]});
            }
        // Its colour all but the colour behind it: there, yet unreadable.
        const bool invisible = shown && apart < 8;
        // Drawn over by a panel or a dimmer: its glyphs change the frame far less than its own
        // colour would (a low-contrast label still changes it by all of its colour).
        if (shown && !invisible && (pixels.size() < 12 || most < 0.5 * std::max(expected, 16.0)))
            shown = false;
        label["shown"] = shown;
        if (!shown) {
            report["labels"].push_back(label);
            continue;
        }
        // The solid middle of the strokes, not their smoothed edges.
        std::vector<double> ratios;
        // diffs and pixels are filled together, so k means the same pixel in both. With most at
        // 200, pixels that changed by less than 100 are left out.
        for (size_t k = 0; k < pixels.size(); ++k)
            if (diffs[k] >= 0.5 * most) ratios.push_back(ContrastRatio(&pixels[k][0], &pixels[k][3]));
        // The lowest possible ratio. It stays for a label in nearly the colour of its background,
        // which may yield no glyph pixels at all but must still be reported.
        double contrast = 1;
        if (!ratios.empty()) {
            // Puts the median in place without sorting the rest; with an even count it is the
            // upper of the two middle values.
            std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
            contrast = ratios[ratios.size() / 2];
        }
        label["contrast"] = std::round(contrast * 100) / 100;
        report["labels"].push_back(label);

        const double least = IsNumber(words) ? kLeastNumberSize : kLeastLabelSize;
        // The allowance absorbs rounding in the scales: 39.96 passes a limit of 40 and 39.9 does
        // not.
        if (size + 0.05 < least)
            report["problems"].push_back(path + ": '" + words + "' shows at " + Fixed(size) +
                                         " px at the reference size; " +
                                         (IsNumber(words) ? "numbers" : "labels") +
                                         " need at least " + Fixed(least) +
                                         " (raise its fontSize or the scale above it)");
        if (contrast < kLeastContrast)
            report["problems"].push_back(
                path + ": '" + words + "' has a contrast of " + Fixed(contrast) +
                ":1 against what is drawn behind it; it needs " + Fixed(kLeastContrast) +
                ":1 (dark text on light colours, light text on dark ones, or an opaque plate "
                "behind it)");
    }
    return report;
}

}  // namespace app
