#pragma once
// UI widgets: graphics (Image, Text), a display-only Slider, Button and ScrollView.
// A widget lives on an object with a RectTransform under a Canvas; draw order is hierarchy
// order (later siblings and children are drawn over earlier ones).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/content/fields.h"
#include "engine/core/function.h"
#include "engine/scene/component.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"

namespace engine {

class Canvas;
class UiService;

// Where content sits inside a rectangle (text alignment, layout groups' child alignment).
// Integer values in content: 0 UpperLeft .. 8 LowerRight, row by row.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
// Horizontal (0, 0.5, 1) and vertical (1 upper, 0.5, 0 lower) fractions of an alignment.
Vec2 AnchorFraction(TextAnchor a);

// Anything drawn by the canvas: a colour (alpha multiplies the picture) and whether it
// blocks and receives pointer rays.
class Image;
class Text;

class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    // What kind of graphic this is, without a cast (the draw list asks for every widget).
    virtual const Image* asImage() const { return nullptr; }
    virtual const Text* asText() const { return nullptr; }

    RectTransform* rectTransform() const;
    float alpha() const { return color.a; }
    void setAlpha(float a) { color.a = a; }
};

class Image : public Graphic {
public:
    Sprite* sprite = nullptr;  // null: a plain rectangle of the colour
    // Keep the sprite's width:height inside the rectangle instead of stretching it.
    bool keepProportions = false;
    // Nine-slice border in sprite pixels (left, bottom, right, top): the corners keep their
    // size (one sprite pixel per reference unit), the edges stretch along their side only and
    // the centre both ways. All zero: the whole sprite stretches.
    Vec4 border{0, 0, 0, 0};

    static void Fields(FieldList<Image>& f) {
        f("sprite", &Image::sprite)("color", static_cast<Color Image::*>(&Image::color))(
            "raycastTarget", static_cast<bool Image::*>(&Image::raycastTarget))(
            "keepProportions", &Image::keepProportions)("border", &Image::border);
    }
    bool sliced() const {
        return sprite && (border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0);
    }
    const Image* asImage() const override { return this; }
};

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    std::string text;     // UTF-8; "\n" breaks lines
    float fontSize = 40;  // reference pixels (the font's point size at reference scale)
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;  // break lines at the rectangle's width
    bool bold = false;
    std::string font;  // a .ttf path; empty: the project's font (or bold font)

    static void Fields(FieldList<Text>& f) {
        f("text", &Text::text)("fontSize", &Text::fontSize)(
            "color", static_cast<Color Text::*>(&Text::color))("alignment", &Text::alignment)(
            "wrap", &Text::wrap)("bold", &Text::bold)("font", &Text::font)(
            "raycastTarget", static_cast<bool Text::*>(&Text::raycastTarget));
    }
    const Text* asText() const override { return this; }
};

// Shows a value between minValue and maxValue as the width of a fill image: the layout sets
// the fill's anchors to span [0, fraction] of its parent horizontally.
class Slider : public Component {
public:
    float minValue = 0;
    float maxValue = 1;
    float value = 1;
    Image* fill = nullptr;  // path of an object with an Image; its rectangle is resized

    static void Fields(FieldList<Slider>& f) {
        f("minValue", &Slider::minValue)("maxValue", &Slider::maxValue)("value", &Slider::value)(
            "fill", &Slider::fill);
    }
    // Value as a fraction in [0, 1] (0 when the range is empty).
    float normalizedValue() const;
    void applyFill();
};

// Script operations that content can bind to buttons, by the script's registered type name
// and a method name:
//     RegisterUiMethod<BuyCardMB>("BuyUnit", &BuyCardMB::BuyUnit);   // void BuyUnit(int)
//     RegisterUiMethod<MenuMB>("Play", &MenuMB::Play);                // void Play()
class UiMethods {
public:
    using Call = UniqueFunction<void(Component&, std::optional<int>)>;
    static UiMethods& Global();
    void add(std::type_index type, const std::string& method, Call call) {
        calls_[type][method] = std::move(call);
    }
    const Call* find(const Component& c, const std::string& method) const;
    // Names registered for the type of `c`, for error messages.
    std::string namesFor(const Component& c) const;

private:
    std::map<std::type_index, std::map<std::string, Call>> calls_;
};

template <class T>
void RegisterUiMethod(const std::string& method, void (T::*fn)(int)) {
    UiMethods::Global().add(typeid(T), method, [fn](Component& c, std::optional<int> arg) {
        (static_cast<T&>(c).*fn)(arg.value_or(0));
    });
}
template <class T>
void RegisterUiMethod(const std::string& method, void (T::*fn)()) {
    UiMethods::Global().add(typeid(T), method,
                            [fn](Component& c, std::optional<int>) { (static_cast<T&>(c).*fn)(); });
}

template <>
struct FieldCodec<std::optional<int>> {
    static void Read(const Json& j, std::optional<int>& v, LoadContext& ctx);
    static Json Write(const std::optional<int>& v);
};
template <>
const FieldType& FieldTypeOf<std::optional<int>>();

// One onClick binding from content: {"target": "Path/To/Obj", "script": "BuyCardMB",
// "method": "BuyUnit", "arg": 0}. "arg" may be left out.
struct ButtonCall {
    SceneObject* target = nullptr;
    std::string script;
    std::string method;
    std::optional<int> arg;
    static void Fields(FieldList<ButtonCall>& f) {
        f("target", &ButtonCall::target)("script", &ButtonCall::script)(
            "method", &ButtonCall::method)("arg", &ButtonCall::arg);
    }
};

// A press and a release on the same interactable button clicks it (the EventSystem decides).
// The press is taken by the nearest Button at or above the front-most graphic under the pointer.
class Button : public Component {
public:
    bool interactable = true;
    std::vector<ButtonCall> onClick;

    static void Fields(FieldList<Button>& f) {
        f("interactable", &Button::interactable)("onClick", &Button::onClick);
    }
    // Handlers added by code run after the content bindings.
    void addListener(UniqueFunction<void()> fn);
    void removeAllListeners() { listeners_.clear(); }
    // Runs every binding and listener (each guarded: an exception is logged, the rest still run).
    void click();

protected:
    // Checks the content bindings: a missing script or an unregistered method is logged as a
    // content error naming the button.
    void OnCreate() override;

private:
    // Shared so that click() can run a copy of the list: a listener may add or remove listeners.
    std::vector<std::shared_ptr<const UniqueFunction<void()>>> listeners_;
};

// Drag to scroll: moves `content` inside `viewport` (default: this object's rectangle), which
// clips what is drawn and what the pointer can hit. The content's extent is its own rectangle
// grown over whatever of its active children lies outside it (a row longer than its container,
// with its layout group's padding); that extent stays within the viewport's edges.
// `startCue` and `endCue` (optional) are shown while the extent goes on past the viewport's
// start (left, or top) or end (right, or bottom), so a player sees that the row scrolls.
class ScrollView : public Component {
public:
    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;
    bool horizontal = false;
    bool vertical = true;
    SceneObject* startCue = nullptr;
    SceneObject* endCue = nullptr;

    static void Fields(FieldList<ScrollView>& f) {
        f("content", &ScrollView::content)("viewport", &ScrollView::viewport)(
            "horizontal", &ScrollView::horizontal)("vertical", &ScrollView::vertical)(
            "startCue", &ScrollView::startCue)("endCue", &ScrollView::endCue);
    }
    RectTransform* viewportRect() const;
    // The content's extent in screen pixels (see above).
    Rect contentExtent() const;
    // Moves the content by a screen-space delta (pixels), clamped to the viewport.
    void scrollBy(Vec2 screenDelta);
    // Shows or hides the cues for where the content is now; true when one changed.
    bool updateCues();
    // updateCues, when the canvas the scroll view is on laid out or moved anything since the
    // last call (the UI service calls it once a frame).
    bool refreshCues();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    UiService* ui_ = nullptr;
    Canvas* canvas_ = nullptr;       // the canvas it is on, found when enabled
    unsigned seenChanges_ = 0;       // that canvas's change count at the last refresh
    bool cuesStale_ = true;
};

}  // namespace engine
