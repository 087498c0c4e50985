/*
 * Plays a JSON list of steps against the running game: pointer input, waits, and callbacks for
 * files and resizing. Parse checks the script before play and turns it into a tree of steps, in
 * which a repeat holds its own body. During play a stack of levels marks the place in that tree:
 * current() finds the next step that is not a repeat, beforeFrame acts on it, and afterFrame
 * counts the frame and ends pointer steps. The two have to be called in turn around each engine
 * frame, since a step's frame and time counts grow only in afterFrame.
 */
#include "app/script_player.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"

namespace app {

using Json = nlohmann::json;

namespace {

// Pixel coordinates beyond this are typos, not places on any screen.
constexpr double kMaxPixel = 100000;

// A string names an object that is looked up when the step plays, and an array gives fixed pixels.
// Only one of the two members is filled, and resolve() uses the pixels if they are there.
ScriptPoint ParsePoint(const Json& j, const std::string& where) {
    ScriptPoint p;
    auto inRange = [](const Json& c) {
        // The type test has to come first, because get<double> throws on a value that is not a
        // number.
        return c.is_number() && std::abs(c.get<double>()) <= kMaxPixel;
    };
    if (j.is_string()) {
        p.objectName = j.get<std::string>();
        if (p.objectName.empty()) throw ScriptError(where + ": an object name cannot be empty");
    } else if (j.is_array() && j.size() == 2 && inRange(j[0]) && inRange(j[1])) {
        p.pixels = engine::Vec2(j[0].get<float>(), j[1].get<float>());
    } else {
        throw ScriptError(where +
                          ": a point is [x, y] in pixels (each from -100000 to 100000) or the "
                          "name of an active object");
    }
    return p;
}

// A whole number from lo to kMaxFrames, or nothing (1e20 and "x" alike).
std::optional<long long> Frames(const Json& v, long long lo) {
    // JSON numbers written as 3.0 or 1e3 are read as floating point, so they are refused even
    // though their value is whole.
    if (!v.is_number_integer()) return std::nullopt;
    // Each value is compared in the type it is stored in. Converted to a signed type first,
    // 18446744073709551615 would become -1 and slip under the upper bound.
    if (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t(kMaxFrames)
                               : v.get<int64_t>() < lo || v.get<int64_t>() > kMaxFrames)
        return std::nullopt;
    const auto x = v.get<long long>();
    // The unsigned case above tested only the upper bound; this refuses 0 where lo is 1.
    if (x < lo) return std::nullopt;
    return x;
}

// "line 3, column 7" of a byte offset into `text` (1-based, as editors count).
std::string LineAndColumn(const std::string& text, size_t byte) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

// Reads the whole file first, because the place of a JSON error is worked out from the full text.
// The path becomes the script's name in messages.
ScriptPlayer ScriptPlayer::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw ScriptError("script " + file.string() + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), file.string());
}

namespace {

// Used only in the message about an unknown step. A new kind has to be added here as well as in
// ParseStep and beforeFrame, and in afterFrame if it ends after a set number of frames.
const char* const kKnownSteps =
    "wait_frames, wait_seconds, wait_until, down, move, up, tap, drag, repeat, dump, screenshot, "
    "readability, resize, quit";

// Declared ahead because the two functions call each other: the body of a repeat is again a list
// of steps.
ScriptStep ParseStep(const Json& s, const std::string& where);

// where is a prefix that gets the step's number, counted from 1. The second step in the body of
// step 3 is reported as step 3.2, the same form that where() builds during play.
std::vector<ScriptStep> ParseSteps(const Json& j, const std::string& where) {
    std::vector<ScriptStep> steps;
    for (size_t i = 0; i < j.size(); ++i)
        steps.push_back(ParseStep(j[i], where + std::to_string(i + 1)));
    return steps;
}

// A step is an object with one key, except wait_until (with "timeout") and repeat (with "until"
// and "steps").
ScriptStep ParseStep(const Json& s, const std::string& where) {
    if (!s.is_object() || s.empty())
        throw ScriptError(where + ": each step is an object with one key");
    // Refuses a key the step does not know, so a misspelt one is reported by name and not silently
    // ignored.
    auto only = [&](std::initializer_list<const char*> keys) {
        for (auto it = s.begin(); it != s.end(); ++it) {
            bool known = false;
            for (const char* k : keys) known = known || it.key() == k;
            if (!known) {
                std::string list;
                for (const char* k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
                throw ScriptError(where + ": '" + it.key() + "' does not belong here (this step " +
                                  "takes " + list + ")");
            }
        }
    };
    ScriptStep st{};
    // The two kinds with several keys are recognised first; every step that gets past them must
    // have exactly one key.
    if (s.contains("wait_until")) {
        only({"wait_until", "timeout"});
        const Json& name = s["wait_until"];
        if (!name.is_string() || name.get<std::string>().empty())
            throw ScriptError(where + ": wait_until takes the name of an object");
        // The timeout is required, so a script cannot wait for ever for an object that never
        // appears.
        if (!s.contains("timeout") || !s["timeout"].is_number() ||
            !(s["timeout"].get<double>() > 0 && s["timeout"].get<double>() <= kMaxSeconds))
            throw ScriptError(where +
                              ": wait_until needs \"timeout\": the most seconds to wait, above 0 "
                              "and at most 10000000");
        st.kind = ScriptStep::Kind::WaitUntil;
        st.at.objectName = name.get<std::string>();
        st.seconds = s["timeout"].get<double>();
        return st;
    }
    if (s.contains("repeat")) {
        only({"repeat", "until", "steps"});
        // Zero rounds are valid; current() then passes over the body.
        const auto rounds = Frames(s["repeat"], 0);
        if (!rounds)
            throw ScriptError(where + ": repeat takes a whole number of rounds from 0 to " +
                              std::to_string(kMaxFrames) + ", not " + s["repeat"].dump());
        if (s.contains("until") &&
            (!s["until"].is_string() || s["until"].get<std::string>().empty()))
            throw ScriptError(where + ": until takes the name of an object");
        if (!s.contains("steps") || !s["steps"].is_array())
            throw ScriptError(where + ": repeat needs \"steps\": an array of steps");
        st.kind = ScriptStep::Kind::Repeat;
        st.frames = *rounds;
        // An empty until means that the repeat has no early end. An empty string in the script was
        // refused above, so the two cannot be confused.
        st.until = s.value("until", "");
        st.body = ParseSteps(s["steps"], where + ".");
        return st;
    }
    if (s.size() != 1) throw ScriptError(where + ": each step is an object with one key");
    const std::string key = s.begin().key();
    const Json& v = s.begin().value();
    const std::string maxFrames = std::to_string(kMaxFrames);
    if (key == "wait_frames") {
        const auto frames = Frames(v, 0);
        if (!frames)
            throw ScriptError(where + ": wait_frames takes a whole number of frames from 0 to " +
                              maxFrames + ", not " + v.dump());
        st.kind = ScriptStep::Kind::WaitFrames;
        st.frames = *frames;
    } else if (key == "wait_seconds") {
        if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= kMaxSeconds))
            throw ScriptError(where +
                              ": wait_seconds takes a number of seconds from 0 to 10000000, not " +
                              v.dump());
        st.kind = ScriptStep::Kind::WaitSeconds;
        st.seconds = v.get<double>();
    } else if (key == "down" || key == "move" || key == "up" || key == "tap") {
        st.kind = key == "down"   ? ScriptStep::Kind::Down
                  : key == "move" ? ScriptStep::Kind::Move
                  : key == "up"   ? ScriptStep::Kind::Up
                                  : ScriptStep::Kind::Tap;
        st.at = ParsePoint(v, where);
    } else if (key == "drag") {
        // Both ends are required, frames is optional and nothing else may be there; one message
        // covers these mistakes.
        bool known = v.is_object() && v.contains("from") && v.contains("to");
        if (known)
            for (auto it = v.begin(); it != v.end(); ++it)
                known = known && (it.key() == "from" || it.key() == "to" || it.key() == "frames");
        if (!known)
            throw ScriptError(where + ": drag takes {\"from\": P, \"to\": P, \"frames\": N}");
        st.kind = ScriptStep::Kind::Drag;
        st.at = ParsePoint(v["from"], where);
        st.to = ParsePoint(v["to"], where);
        // Counts only the moving frames. The press and the release take one more each, so a drag
        // without a frame count lasts 12 frames.
        st.frames = 10;
        if (v.contains("frames")) {
            const auto frames = Frames(v["frames"], 1);
            if (!frames)
                throw ScriptError(where + ": drag frames is a whole number from 1 to " +
                                  maxFrames + ", not " + v["frames"].dump());
            st.frames = *frames;
        }
    } else if (key == "dump" || key == "screenshot" || key == "readability") {
        if (!v.is_string() || v.get<std::string>().empty())
            throw ScriptError(where + ": " + key + " takes a file name");
        st.kind = key == "dump"         ? ScriptStep::Kind::Dump
                  : key == "screenshot" ? ScriptStep::Kind::Screenshot
                                        : ScriptStep::Kind::Readability;
        st.file = v.get<std::string>();
        // Found now rather than when the step is reached.
        if (const std::string why = WhyNotWritable(st.file); !why.empty())
            throw ScriptError(where + ": " + key + " cannot write '" + st.file + "': " + why);
    } else if (key == "resize") {
        // As large as a window may sensibly be; the game itself takes any portrait size.
        constexpr int kMaxSide = 16384;
        auto side = [&](size_t i) {
            // v may be indexed only once it is known to be an array of two. An integer too large
            // for long long turns negative in the conversion and fails the lower bound.
            return v.is_array() && v.size() == 2 && v[i].is_number_integer() &&
                   v[i].get<long long>() >= 1 && v[i].get<long long>() <= kMaxSide;
        };
        if (!side(0) || !side(1))
            throw ScriptError(where + ": resize takes [width, height], whole pixels from 1 to " +
                              std::to_string(kMaxSide) + ", not " + v.dump());
        st.kind = ScriptStep::Kind::Resize;
        st.width = v[0].get<int>();
        st.height = v[1].get<int>();
    } else if (key == "quit") {
        // Only the literal true is taken, so a quit step set to false is an error and not a step
        // that does nothing.
        if (v != true) throw ScriptError(where + ": quit takes true, not " + v.dump());
        st.kind = ScriptStep::Kind::Quit;
    } else if (key == "timeout" || key == "until" || key == "steps") {
        // These keys are known, but only beside another one; calling them unknown would send the
        // user looking for a spelling mistake.
        throw ScriptError(where + ": '" + key + "' belongs to a " +
                          (key == "timeout" ? "wait_until" : "repeat") + " step");
    } else {
        throw ScriptError(where + ": unknown step '" + key + "' (known: " + kKnownSteps + ")");
    }
    return st;
}

}  // namespace

// Throws ScriptError at the first mistake, so a player is returned only for a script that was read
// to its end. name serves for messages and is not opened as a file.
ScriptPlayer ScriptPlayer::Parse(const std::string& text, const std::string& name) {
    Json j;
    try {
        j = Json::parse(text);
    } catch (const Json::parse_error& e) {
        throw ScriptError("script " + name + ": not valid JSON (" + LineAndColumn(text, e.byte) +
                          ")");
    }
    if (!j.is_array()) throw ScriptError("script " + name + ": expected a JSON array of steps");
    ScriptPlayer sp;
    sp.name_ = name;
    sp.steps_ = ParseSteps(j, "script " + name + ": step ");
    return sp;
}

// Accepts a plain name or the end of a path: Shop/Buy also finds Canvas/Shop/Buy, because only the
// given parts are compared. Returns all matches and leaves it to the caller what several of them
// mean; without a scene there are none.
std::vector<engine::SceneObject*> ScriptPlayer::FindNamed(engine::Engine& engine,
                                                          const std::string& name) {
    if (!engine.scene()) return {};
    std::vector<std::string> parts;
    for (size_t from = 0;;) {
        const size_t slash = name.find('/', from);
        // For the last part the length is npos, which takes the rest of the name.
        parts.push_back(name.substr(from, slash == std::string::npos ? slash : slash - from));
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    std::vector<engine::SceneObject*> found;
    for (engine::SceneObject* o : engine.scene()->findAll(parts.back())) {
        const engine::Transform* t = &o->transform();
        bool match = true;
        // Compares the parts before the last from right to left while t climbs. For a plain name
        // there is one part, so the loop does not run and each object found by name matches.
        for (size_t i = parts.size() - 1; i-- > 0;) {
            t = t->parent();
            if (!t || t->object().name() != parts[i]) {
                match = false;
                break;
            }
        }
        if (match) found.push_back(o);
    }
    return found;
}

// Asks for the same conditions as resolve() does for a name: one match, and a position on the
// screen. A tap on the same name after a successful wait_until therefore finds its target as long
// as the scene has not changed.
bool ScriptPlayer::shown(engine::Engine& engine, const std::string& name) const {
    const auto found = FindNamed(engine, name);
    return found.size() == 1 && engine.screenPositionOf(*found.front()).has_value();
}

// Numbers the place from the outermost level inwards, counting from 1: indices 2 and 0 give step
// 3.1. The round of a repeat is not part of it.
std::string ScriptPlayer::where() const {
    std::string at = "script " + name_ + ": step ";
    for (size_t i = 0; i < stack_.size(); ++i) {
        if (i) at += '.';
        at += std::to_string(stack_[i].index + 1);
    }
    return at;
}

// Looks a name up at the moment of the call, so a step uses the place where the object is when it
// plays. No match, several matches and an object off the screen each throw their own message, with
// the step's number in front.
engine::Vec2 ScriptPlayer::resolve(engine::Engine& engine, const ScriptPoint& p) const {
    if (p.pixels) return *p.pixels;
    const std::string at = where();
    if (!engine.scene())
        throw ScriptError(at + ": no scene is loaded to find '" + p.objectName + "'");
    auto found = FindNamed(engine, p.objectName);
    const bool path = p.objectName.find('/') != std::string::npos;
    if (found.empty())
        throw ScriptError(at + ": no active object " + (path ? "at the path '" : "named '") +
                          p.objectName + "'");
    if (found.size() > 1)
        throw ScriptError(
            at + ": " + std::to_string(found.size()) + " active objects " +
            (path ? "end their path with '" : "are named '") + p.objectName +
            "'; name one that is unique" +
            (path ? " (give more of its path)" : " (give the end of its path, \"Parent/Name\")"));
    auto pos = engine.screenPositionOf(*found.front());
    if (!pos) throw ScriptError(at + ": object '" + p.objectName + "' is not on the screen");
    return *pos;
}

// Returns the step to play now, or null once the script is over. On the way it enters, restarts
// and leaves repeats, so it changes stack_ although it plays nothing. Calling it again without
// advance() gives the same step, unless the object that ends a repeat has become active.
const ScriptStep* ScriptPlayer::current(engine::Engine& engine) {
    // The lowest level points at steps_, a member of this object, so the stack may be filled only
    // when the player has reached its final place. Parse returns it by value and Run puts it into
    // an optional; it must not be moved once play has begun.
    if (!started_) {
        started_ = true;
        stack_.push_back({&steps_});
    }
    while (!stack_.empty()) {
        // A repeat ends as soon as its object is active, whichever of its levels is playing;
        // only between steps (stepFrame_ 0) or while waiting, never inside a pointer gesture.
        const ScriptStep* playing = stack_.back().index < stack_.back().steps->size()
                                        ? &(*stack_.back().steps)[stack_.back().index]
                                        : nullptr;
        // A null playing means that the level has run out, which is also a point between two
        // steps.
        const bool interruptible = stepFrame_ == 0 || !playing ||
                                   playing->kind == ScriptStep::Kind::WaitFrames ||
                                   playing->kind == ScriptStep::Kind::WaitSeconds ||
                                   playing->kind == ScriptStep::Kind::WaitUntil;
        bool cut = false;
        if (interruptible)
            for (size_t i = 1; i < stack_.size(); ++i) {
                const ScriptStep* r = stack_[i].repeat;
                if (!r->until.empty() && !FindNamed(engine, r->until).empty()) {
                    // Drops level i and all above it, then moves the level below past the repeat.
                    // With i at 1 only the script's own level is left, on the step after the
                    // repeat.
                    stack_.resize(i);
                    ++stack_.back().index;
                    // The cut may fall in the middle of a wait, whose counts must not carry over
                    // to the next step.
                    stepFrame_ = 0, stepTime_ = 0;
                    cut = true;
                    break;
                }
            }
        // The step after the repeat may be another repeat or the end of its level, so the search
        // starts again.
        if (cut) continue;
        // A reference into stack_, which the pop and the push below can make invalid; both lead to
        // continue, so it is fetched anew.
        Level& level = stack_.back();
        if (level.index >= level.steps->size()) {
            // Rounds are counted at the end of the body. For a repeat of 3 the count becomes 1 and
            // 2, which restart the body, and then 3, which drops the level.
            if (level.repeat && ++level.round < level.repeat->frames) {
                level.index = 0;
                continue;
            }
            stack_.pop_back();
            if (!stack_.empty()) ++stack_.back().index;
            continue;
        }
        const ScriptStep& st = (*level.steps)[level.index];
        if (st.kind == ScriptStep::Kind::Repeat) {
            // Both cases have to be skipped here. With no rounds the body would still play once,
            // since the count is tested only at its end. With no steps, up to 1000000000 rounds
            // would spin through this loop without a frame.
            if (st.frames == 0 || st.body.empty()) {
                ++level.index;
                continue;
            }
            stack_.push_back({&st.body, 0, &st, 0});
            continue;
        }
        return &st;
    }
    return nullptr;
}

// May move the index past the end of its level; current() then restarts or leaves that level. The
// counts belong to one step and are cleared together with the move.
void ScriptPlayer::advance() {
    if (!stack_.empty()) ++stack_.back().index;
    stepFrame_ = 0, stepTime_ = 0;
}

// Plays steps that need no frame one after another and returns at the first that does. Inside the
// switch, continue goes on to the next step of the script, while return lets the engine run its
// frame.
void ScriptPlayer::beforeFrame(engine::Engine& engine) {
    auto& raw = engine.pointer().raw;
    while (const ScriptStep* step = current(engine)) {
        const ScriptStep& st = *step;
        using K = ScriptStep::Kind;
        switch (st.kind) {
            case K::Dump:
                // Without a callback the step is passed over and is not an error.
                if (onDump) onDump(st.file);
                advance();
                continue;
            case K::Screenshot:
                if (onScreenshot) onScreenshot(st.file);
                advance();
                continue;
            case K::Readability:
                if (onReadability) onReadability(st.file);
                advance();
                continue;
            case K::Resize:
                if (onResize) onResize(st.width, st.height);
                advance();
                return;  // the new size shows from the next frame on
            case K::Quit:
                quit_ = true;
                advance();
                return;
            case K::WaitFrames:
                // Checked before the frame, so wait_frames 0 costs none. With 3, three frames pass
                // and the next step plays before the fourth.
                if (stepFrame_ >= st.frames) {
                    advance();
                    continue;
                }
                return;
            case K::WaitSeconds:
                // The allowance absorbs rounding in the summed frame times, which could otherwise
                // cost one more frame.
                if (stepTime_ + 1e-9 >= st.seconds) {
                    advance();
                    continue;
                }
                return;
            case K::WaitUntil:
                // Comes before the timeout test, so an object that appears just as the time runs
                // out still counts.
                if (shown(engine, st.at.objectName)) {
                    advance();
                    continue;
                }
                if (stepTime_ + 1e-9 >= st.seconds) {
                    // Looked up again only to say which of three reasons kept the wait from
                    // ending: no match, several, or one that is off the screen.
                    const auto found = FindNamed(engine, st.at.objectName);
                    throw ScriptError(
                        where() + ": waited " + std::to_string(stepTime_) + " s for '" +
                        st.at.objectName + "' to be active and on the screen; " +
                        (found.empty()      ? "no active object has that name"
                         : found.size() > 1 ? std::to_string(found.size()) +
                                                  " active objects have it (name one that is "
                                                  "unique)"
                                            : "it is active but not on the screen"));
                }
                return;
            case K::Down:
                raw.position = resolve(engine, st.at);
                raw.pressed = true;
                raw.pressEvent = true;
                return;
            case K::Move:
                // pressed is left alone, so a move between a down and an up drags.
                raw.position = resolve(engine, st.at);
                return;
            case K::Up:
                raw.position = resolve(engine, st.at);
                raw.pressed = false;
                raw.releaseEvent = true;
                return;
            case K::Tap:
                // A tap takes two frames, a press and then a release. The target is resolved for
                // the press only, so an object that moves or vanishes in between does not make the
                // release fail.
                if (stepFrame_ == 0) {
                    raw.position = resolve(engine, st.at);
                    raw.pressed = true;
                    raw.pressEvent = true;
                } else {
                    raw.pressed = false;
                    raw.releaseEvent = true;
                }
                return;
            case K::Drag: {
                // Both ends are resolved once, at the press, so the drag keeps its line even if
                // the objects move on the way.
                if (stepFrame_ == 0) {
                    dragFrom_ = resolve(engine, st.at);
                    dragTo_ = resolve(engine, st.to);
                    raw.position = dragFrom_;
                    raw.pressed = true;
                    raw.pressEvent = true;
                } else if (stepFrame_ <= st.frames) {
                    // With 4 frames t runs 0.25, 0.5, 0.75, 1: the end is reached while still
                    // pressed, and the release follows in a frame of its own.
                    float t = float(stepFrame_) / float(st.frames);
                    raw.position = dragFrom_ + (dragTo_ - dragFrom_) * t;
                } else {
                    raw.position = dragTo_;
                    raw.pressed = false;
                    raw.releaseEvent = true;
                }
                return;
            }
            case K::Repeat:
                break;  // current() enters repeats
        }
    }
}

// Adds the frame just run to the step on top of the stack. It reads the stack directly and not
// through current(), which could end a repeat or start another round here.
void ScriptPlayer::afterFrame(engine::Engine& engine) {
    if (stack_.empty()) return;
    const Level& level = stack_.back();
    // A quit that is the last step has already moved the index past the end.
    if (level.index >= level.steps->size()) return;
    const ScriptStep& st = (*level.steps)[level.index];
    using K = ScriptStep::Kind;
    ++stepFrame_;
    // Waits are measured in the engine's frame time, not by the clock, so with a fixed frame
    // length they take the same number of frames on each run.
    stepTime_ += engine.time().deltaTime;
    bool done = false;
    switch (st.kind) {
        case K::Down:
        case K::Move:
        case K::Up:
            done = true;
            break;
        case K::Tap:
            // stepFrame_ was raised above, so it is 2 once the release frame has run.
            done = stepFrame_ >= 2;
            break;
        case K::Drag:
            // Frame 0 presses, frames 1 to N move and frame N + 1 releases. With N at 10 the count
            // is 12 after the release, the first value above 11.
            done = stepFrame_ > st.frames + 1;
            break;
        default:
            break;  // waits finish in beforeFrame
    }
    if (done) advance();
}

}  // namespace app
