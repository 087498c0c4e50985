#pragma once
// The readability check of a rendered frame (the script step "readability"): every label the
// interface draws right now is measured on the frame itself, against what is drawn behind it.
#include <nlohmann/json.hpp>

namespace engine {
class Engine;
class GlRenderer;
}  // namespace engine

namespace app {

// Text sizes at the reference resolution (1080x1920) that a phone screen still reads.
inline constexpr double kLeastLabelSize = 40;
inline constexpr double kLeastNumberSize = 48;
// Contrast of a label against what is behind it (WCAG's ratio for body text).
inline constexpr double kLeastContrast = 4.5;

// Draws the current state twice, as it is and with every text left out, and measures each
// drawn label: its size in reference pixels (the font size through every scale above it) and
// the contrast of its glyphs against the same pixels without them (the median over the glyphs'
// solid pixels). A label mostly clipped away or covered by something drawn over it is listed as
// not shown and not judged. Returns
//   {"screen": [w, h], "labels": [{"path", "text", "size", "contrast", "shown"}...],
//    "problems": ["<path>: '<text>' ... how to fix it", ...]}.
nlohmann::ordered_json ReadabilityReport(engine::Engine& engine, engine::GlRenderer& renderer);

// WCAG contrast ratio of two sRGB colours, channels 0 to 255.
double ContrastRatio(const double a[3], const double b[3]);

}  // namespace app
