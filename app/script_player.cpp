#include "app/script_player.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "engine/runtime/engine.h"

namespace app {

using Json = nlohmann::json;

namespace {

// Pixel coordinates beyond this are typos, not places on any screen.
constexpr double kMaxPixel = 100000;

ScriptPoint ParsePoint(const Json& j, const std::string& where) {
    ScriptPoint p;
    auto inRange = [](const Json& c) {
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
    if (!v.is_number_integer()) return std::nullopt;
    if (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t(kMaxFrames)
                               : v.get<int64_t>() < lo || v.get<int64_t>() > kMaxFrames)
        return std::nullopt;
    const auto x = v.get<long long>();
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

ScriptPlayer ScriptPlayer::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw ScriptError("script " + file.string() + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), file.string());
}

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
    for (size_t i = 0; i < j.size(); ++i) {
        const std::string where = "script " + name + ": step " + std::to_string(i + 1);
        const Json& s = j[i];
        if (!s.is_object() || s.size() != 1)
            throw ScriptError(where + ": each step is an object with one key");
        const std::string key = s.begin().key();
        const Json& v = s.begin().value();
        ScriptStep st{};
        const std::string maxFrames = std::to_string(kMaxFrames);
        if (key == "wait_frames") {
            const auto frames = Frames(v, 0);
            if (!frames)
                throw ScriptError(where +
                                  ": wait_frames takes a whole number of frames from 0 to " +
                                  maxFrames + ", not " + v.dump());
            st.kind = ScriptStep::Kind::WaitFrames;
            st.frames = *frames;
        } else if (key == "wait_seconds") {
            if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= kMaxSeconds))
                throw ScriptError(where +
                                  ": wait_seconds takes a number of seconds from 0 to 10000000, "
                                  "not " +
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
            bool known = v.is_object() && v.contains("from") && v.contains("to");
            if (known)
                for (auto it = v.begin(); it != v.end(); ++it)
                    known =
                        known && (it.key() == "from" || it.key() == "to" || it.key() == "frames");
            if (!known)
                throw ScriptError(where + ": drag takes {\"from\": P, \"to\": P, \"frames\": N}");
            st.kind = ScriptStep::Kind::Drag;
            st.at = ParsePoint(v["from"], where);
            st.to = ParsePoint(v["to"], where);
            st.frames = 10;
            if (v.contains("frames")) {
                const auto frames = Frames(v["frames"], 1);
                if (!frames)
                    throw ScriptError(where + ": drag frames is a whole number from 1 to " +
                                      maxFrames + ", not " + v["frames"].dump());
                st.frames = *frames;
            }
        } else if (key == "dump" || key == "screenshot") {
            if (!v.is_string() || v.get<std::string>().empty())
                throw ScriptError(where + ": " + key + " takes a file name");
            st.kind = key == "dump" ? ScriptStep::Kind::Dump : ScriptStep::Kind::Screenshot;
            st.file = v.get<std::string>();
            // Found now rather than when the step is reached.
            if (const std::string why = WhyNotWritable(st.file); !why.empty())
                throw ScriptError(where + ": " + key + " cannot write '" + st.file + "': " + why);
        } else if (key == "quit") {
            if (v != true) throw ScriptError(where + ": quit takes true, not " + v.dump());
            st.kind = ScriptStep::Kind::Quit;
        } else {
            throw ScriptError(
                where + ": unknown step '" + key +
                "' (known: wait_frames, wait_seconds, down, move, up, tap, drag, dump, "
                "screenshot, quit)");
        }
        sp.steps_.push_back(st);
    }
    return sp;
}

engine::Vec2 ScriptPlayer::resolve(engine::Engine& engine, const ScriptPoint& p) const {
    if (p.pixels) return *p.pixels;
    const std::string where = "script " + name_ + ": step " + std::to_string(index_ + 1);
    if (!engine.scene())
        throw ScriptError(where + ": no scene is loaded to find '" + p.objectName + "'");
    auto found = engine.scene()->findAll(p.objectName);
    if (found.empty()) throw ScriptError(where + ": no active object named '" + p.objectName + "'");
    if (found.size() > 1)
        throw ScriptError(where + ": " + std::to_string(found.size()) +
                          " active objects are named '" + p.objectName +
                          "'; name one that is unique");
    auto pos = engine.screenPositionOf(*found.front());
    if (!pos) throw ScriptError(where + ": object '" + p.objectName + "' is not on the screen");
    return *pos;
}

void ScriptPlayer::beforeFrame(engine::Engine& engine) {
    auto& raw = engine.pointer().raw;
    while (index_ < steps_.size()) {
        const ScriptStep& st = steps_[index_];
        using K = ScriptStep::Kind;
        switch (st.kind) {
            case K::Dump:
                if (onDump) onDump(st.file);
                ++index_;
                continue;
            case K::Screenshot:
                if (onScreenshot) onScreenshot(st.file);
                ++index_;
                continue;
            case K::Quit:
                quit_ = true;
                ++index_;
                return;
            case K::WaitFrames:
                if (stepFrame_ >= st.frames) {
                    ++index_, stepFrame_ = 0;
                    continue;
                }
                return;
            case K::WaitSeconds:
                if (stepTime_ + 1e-9 >= st.seconds) {
                    ++index_, stepFrame_ = 0, stepTime_ = 0;
                    continue;
                }
                return;
            case K::Down:
                raw.position = resolve(engine, st.at);
                raw.pressed = true;
                raw.pressEvent = true;
                return;
            case K::Move:
                raw.position = resolve(engine, st.at);
                return;
            case K::Up:
                raw.position = resolve(engine, st.at);
                raw.pressed = false;
                raw.releaseEvent = true;
                return;
            case K::Tap:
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
                if (stepFrame_ == 0) {
                    dragFrom_ = resolve(engine, st.at);
                    dragTo_ = resolve(engine, st.to);
                    raw.position = dragFrom_;
                    raw.pressed = true;
                    raw.pressEvent = true;
                } else if (stepFrame_ <= st.frames) {
                    float t = float(stepFrame_) / float(st.frames);
                    raw.position = dragFrom_ + (dragTo_ - dragFrom_) * t;
                } else {
                    raw.position = dragTo_;
                    raw.pressed = false;
                    raw.releaseEvent = true;
                }
                return;
            }
        }
    }
}

void ScriptPlayer::afterFrame(engine::Engine& engine) {
    if (index_ >= steps_.size()) return;
    const ScriptStep& st = steps_[index_];
    using K = ScriptStep::Kind;
    ++stepFrame_;
    stepTime_ += engine.time().deltaTime;
    bool done = false;
    switch (st.kind) {
        case K::Down:
        case K::Move:
        case K::Up:
            done = true;
            break;
        case K::Tap:
            done = stepFrame_ >= 2;
            break;
        case K::Drag:
            done = stepFrame_ > st.frames + 1;
            break;
        default:
            break;  // waits finish in beforeFrame
    }
    if (done) ++index_, stepFrame_ = 0, stepTime_ = 0;
}

}  // namespace app
