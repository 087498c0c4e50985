#pragma once
// Animator controllers (content/animators/<id>.json), avatars (content/avatars/<id>.json), the
// Animator component that plays them, and the Animation service that advances every animator in
// the frame's animate stage with scaled delta time.
//
// Install once per engine, before the first scene loads: InstallAnimation(engine). It also
// registers the two asset kinds.
//
// A controller file:
//   {"parameters": [{"name": "Attack", "type": "bool"}, {"name": "Die", "type": "trigger"}],
//    "defaultState": "Idle",
//    "states": [{"name": "Idle", "clip": {"name": "idle", "length": 1, "loop": true}},
//               {"name": "Attack", "speed": 1,
//                "clip": {"name": "attack", "length": 0.8, "loop": true,
//                         "events": [{"time": 0.4, "function": "DealMeleeDamage"}]}}],
//    "transitions": [{"from": "Idle", "to": "Attack",
//                     "conditions": [{"parameter": "Attack", "equals": true}]},
//                    {"from": "Any", "to": "Death", "conditions": [{"parameter": "Die"}]},
//                    {"from": "Hit", "to": "Idle", "exitTime": 1}]}
// A bool condition holds when the parameter equals `equals` (default true); a trigger condition
// holds while the trigger is set, and taking the transition clears it. `exitTime` (normalized:
// 1 = the end of the clip) makes a transition wait until playback reaches that point; a
// transition needs conditions, an exit time, or both. "Any" as `from` is any state. Transitions
// are instant (no blending): the renderer poses from currentStateName() and normalizedTime().
//
// Clip events: each time playback crosses an event's time (seconds into the clip), looping
// clips included and several times when one frame spans several loops, the animator calls
// OnAnimationEvent(function) on every active and enabled component of its object that derives
// from AnimationEventReceiver. An event at time 0 fires on entering the state.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/asset.h"
#include "engine/content/fields.h"
#include "engine/runtime/service.h"
#include "engine/scene/component.h"

namespace engine {

class Engine;

// Mix-in for scripts that receive clip events: struct Unit : Script, AnimationEventReceiver.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const std::string& function) = 0;
};

struct AnimationEvent {
    float time = 0;  // seconds into the clip
    std::string function;
    static void Fields(FieldList<AnimationEvent>& f) {
        f("time", &AnimationEvent::time)("function", &AnimationEvent::function);
    }
};

struct AnimationClip {
    std::string name;
    float length = 1;  // seconds
    bool loop = false;
    std::vector<AnimationEvent> events;
    static void Fields(FieldList<AnimationClip>& f) {
        f("name", &AnimationClip::name)("length", &AnimationClip::length)(
            "loop", &AnimationClip::loop)("events", &AnimationClip::events);
    }
};

struct AnimatorParameter {
    std::string name;
    std::string type = "bool";  // "bool" or "trigger"
    bool defaultValue = false;  // bools only
    int id = -1;  // Animator::parameter(name), found when the controller loads
    static void Fields(FieldList<AnimatorParameter>& f) {
        f("name", &AnimatorParameter::name)("type", &AnimatorParameter::type)(
            "default", &AnimatorParameter::defaultValue);
    }
    bool isTrigger() const { return type == "trigger"; }
};

struct AnimatorState {
    std::string name;
    AnimationClip clip;
    float speed = 1;  // multiplies the animator's speed
    static void Fields(FieldList<AnimatorState>& f) {
        f("name", &AnimatorState::name)("clip", &AnimatorState::clip)("speed",
                                                                      &AnimatorState::speed);
    }
};

struct AnimatorCondition {
    std::string parameter;
    bool equals = true;  // bools only
    int parameterIndex = -1;  // in the controller's parameters, found when it loads
    static void Fields(FieldList<AnimatorCondition>& f) {
        f("parameter", &AnimatorCondition::parameter)("equals", &AnimatorCondition::equals);
    }
};

struct AnimatorTransition {
    std::string from;  // a state name, or "Any"
    std::string to;
    std::vector<AnimatorCondition> conditions;
    float exitTime = -1;  // normalized; negative: none
    // Found when the controller loads, so that advancing compares no names: state indices,
    // fromState -1 for "Any".
    int fromState = -1;
    int toState = -1;
    bool fromAny() const { return fromState < 0; }
    static void Fields(FieldList<AnimatorTransition>& f) {
        f("from", &AnimatorTransition::from)("to", &AnimatorTransition::to)(
            "conditions", &AnimatorTransition::conditions)("exitTime",
                                                           &AnimatorTransition::exitTime);
    }
};

class AnimatorController : public Asset {
public:
    // An animator keeps its parameter values as the bits of one word, and its state index in
    // 16 bits: validate() refuses controllers with more.
    static constexpr size_t kMaxParameters = 64;
    static constexpr size_t kMaxStates = 32767;

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;  // empty: the first state
    static void Fields(FieldList<AnimatorController>& f) {
        f("parameters", &AnimatorController::parameters)("states", &AnimatorController::states)(
            "transitions", &AnimatorController::transitions)("defaultState",
                                                             &AnimatorController::defaultState);
    }

    // Index of a state by name, or -1.
    int stateIndex(const std::string& name) const;
    // Throws ContentError naming the controller and the bad state, parameter or transition.
    void validate(const std::string& where) const;
    // Fills the transitions' and conditions' indices from their names and builds the per-state
    // tables below (after validate; again after any change to the lists above). A controller
    // read from a file comes resolved; one built in code calls it once its lists are filled,
    // before any animator plays it: animators share it and never rebuild it themselves.
    void resolve();
    // Whether an animator can play it: it has states and resolve() has built their tables.
    // (Changes to the lists since then that keep the number of states are not seen here.)
    bool playable() const {
        return resolved_ && !states.empty() && plans.size() == states.size();
    }
    // Parses a controller description (the file's JSON); `id` names it in errors.
    static std::unique_ptr<AnimatorController> FromJson(const Json& j, const std::string& id,
                                                        Assets& assets);

    // ---- what animators read every frame, built by resolve() ----
    // Parameter i is bit i of an animator's value word.
    using Bits = std::uint64_t;
    // A transition as one state sees it: its conditions folded into masks.
    struct Exit {
        Bits mask = 0;      // parameters its conditions read
        Bits want = 0;      // their values for the conditions to hold (triggers: set)
        Bits triggers = 0;  // triggers it clears when taken
        float exitAt = 0;   // seconds into the clip it waits for; -infinity: no exit time
        std::int16_t to = 0;
        bool never = false;  // two conditions ask one bool for both values
    };
    struct StatePlan {
        std::uint32_t firstExit = 0, exitCount = 0;  // in exits: "Any" first, then its own
        std::uint32_t firstStop = 0, stopCount = 0;  // in stops
        std::uint32_t firstEvent = 0, eventCount = 0;  // in eventTimes
        Bits reads = 0;  // every parameter its exits read
        // The earliest exitAt among its exits (+infinity if none): before it, whether a
        // transition is ready depends on the parameters alone.
        float firstExitAt = 0;
        float speed = 1, length = 1;
        bool loop = false;
    };
    std::vector<StatePlan> plans;  // by state
    std::vector<Exit> exits;
    // Exit times (seconds into the clip) where playback stops to look for a transition: those
    // of the state's own transitions and of every "Any" transition with one.
    std::vector<float> stops;
    // Each state's clip event times in ascending order, to tell quickly that a stretch of
    // playback crosses none.
    std::vector<float> eventTimes;
    Bits triggerBits = 0;   // the parameters that are triggers
    Bits defaultBits = 0;   // the bools' default values
    // A parameter id's bit index, or -1 where the controller has no such parameter.
    std::vector<std::int8_t> parameterById;
    int parameterIndex(int id) const {
        return id >= 0 && static_cast<size_t>(id) < parameterById.size()
                   ? parameterById[static_cast<size_t>(id)]
                   : -1;
    }

private:
    friend class Animator;
    bool resolved_ = false;
    mutable bool reportedUnplayable_ = false;  // the log says so once per controller
};

// The model rig a unit is drawn with; the game swaps it at run time. `model` names the mesh.
class Avatar : public Asset {
public:
    std::string model;
    static void Fields(FieldList<Avatar>& f) { f("model", &Avatar::model); }
};

// The fields a frame reads (from `speed_` to `at_`) fill one cache line of their own,
// whatever the component's own fields take before them: a battle advances and queries hundreds
// of animators a frame. An animator that only plays on (its state loops or holds, nothing set
// since, no exit time or clip event ahead within the frame) is not read at all: the Animation
// service moves its time on in a dense list of its own (Animation::Quiet) until something asks
// more of it.
class Animator : public Component {
private:
    alignas(64) float speed_ = 1;
    AnimatorController* controller_ = nullptr;
    using Bits = AnimatorController::Bits;
    const AnimatorController* active_ = nullptr;
    Bits values_ = 0;  // parameter i is bit i
    // The parameters, masked to what the state's exits read, when a look found none ready.
    Bits checkedValues_ = 0;
    float time_ = 0;
    std::int16_t state_ = -1;
    bool freshState_ = false;  // time-0 events still to fire
    bool checked_ = false;     // checkedValues_ holds for the current stay in the state
    // Its time is the one in its place of the service's quiet list, not time_.
    bool quiet_ = false;
    std::uint32_t at_ = UINT32_MAX;  // its place in the service's lists while it has joined

public:
    Avatar* avatar = nullptr;

    static void Fields(FieldList<Animator>& f) {
        f("controller", &Animator::controller_)("avatar", &Animator::avatar)("speed",
                                                                             &Animator::speed_);
    }

    // Playback rate; 0 pauses.
    float speed() const { return speed_; }
    void setSpeed(float s) {
        if (s == speed_) return;
        wake();
        speed_ = s;
    }
    // A different controller (set here, or by content before the animator starts) restarts it
    // at its default state with default parameter values, at the next advance at the latest.
    AnimatorController* controller() const { return controller_; }
    void setController(AnimatorController* c);
    void setAvatar(Avatar* a) { avatar = a; }

    // A parameter name resolved once, for scripts that set or read it every frame: the same
    // id serves every controller with a parameter of that name, wherever it stands in its list.
    struct ParameterId {
        int id = -1;
    };
    // The id of a parameter name (the same for the process's life); any name has one, and an
    // animator whose controller lacks it reports that when the id is used.
    static ParameterId parameter(std::string_view name);

    // Unknown names (or a bool used as a trigger, and the reverse) are a warning in the log
    // naming the object, the parameter and the controller, once per name per animator; getBool
    // then answers false. The string forms are for one-off calls; per-frame callers use ids.
    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name);
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    void setBool(ParameterId parameter, bool value) { set(bit(parameter, false), value); }
    bool getBool(ParameterId parameter) {
        const int b = bit(parameter, false);
        return b >= 0 && ((values_ >> b) & 1);
    }
    void setTrigger(ParameterId parameter) { set(bit(parameter, true), true); }
    void resetTrigger(ParameterId parameter) { set(bit(parameter, true), false); }
    // Jumps to a state now (its time 0 events fire at the next advance). Unknown: a warning.
    void play(const std::string& stateName);

    // "" without a controller.
    const std::string& currentStateName() const;
    const AnimationClip* currentClip() const;
    // Seconds since the state was entered (scaled by the speeds).
    float stateTime() const { return quiet_ ? quietTime() : time_; }
    // Playback position in clip lengths: looping clips count loops in the integer part; a
    // non-looping clip holds at 1 once played through.
    float normalizedTime() const;
    // Whether the service moves it on from its quiet entry alone, without reading it (for
    // tests and tools: it changes nothing it plays).
    bool resting() const { return quiet_; }

    // Advances by `dt` seconds (the Animation service calls it with the frame's scaled delta).
    void advance(float dt);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Animation;
    // Takes its time back from the quiet list before anything reads or changes more of it.
    void wake() {
        if (quiet_) wakeSlow();
    }
    void wakeSlow();
    float quietTime() const;
    // After an advance: whether it may go quiet, and if so its entry in the quiet list.
    struct QuietEntry;
    bool rest(QuietEntry& q);
    // The bit of a parameter, or -1 after warning (missing, or not of the kind wanted).
    int bit(const std::string& name, bool wantTrigger);
    int bit(ParameterId parameter, bool wantTrigger) {
        if (controller_ == active_ && active_) {
            const int b = active_->parameterIndex(parameter.id);
            if (b >= 0 && ((active_->triggerBits >> b) & 1) == Bits{wantTrigger}) return b;
        }
        return slowBit(parameter, wantTrigger);
    }
    // bit() for a controller not started yet, or a parameter it lacks or has of the other kind.
    int slowBit(ParameterId parameter, bool wantTrigger);
    void set(int bit, bool value) {
        if (bit < 0) return;
        const Bits now = value ? values_ | (Bits{1} << bit) : values_ & ~(Bits{1} << bit);
        if (now == values_) return;  // the same value asks nothing new of it
        wake();
        values_ = now;
    }
    // The warning for a parameter asked for as the wrong kind (`found` >= 0: its bit) or
    // missing (-1).
    void warnParameter(const std::string& name, int found, bool wantTrigger);
    void restart();
    void enter(int state);
    // First exit of the current state ready to take (conditions hold, exit time reached), or
    // null. Looks again only when a parameter the state reads changed since it last found
    // none, or an exit time may have been reached.
    const AnimatorController::Exit* readyTransition();
    // Fires the clip events in playback (from, to]; [from, to] when includeFrom. False when an
    // event's receiver changed this animator's state or controller, or switched it off.
    bool fireEvents(float from, float to, bool includeFrom);
    bool anyEventDue(const AnimatorController::StatePlan& plan, float from, float to,
                     bool includeFrom) const;

    unsigned generation_ = 0;       // bumps when state or controller change under an event
    std::set<std::string> warned_;  // parameter names already warned about
    std::set<std::string, std::less<>> unheard_;  // clip events warned about: no receiver
    // The object's clip event receivers, found again only when its component list grows.
    void refreshReceivers();
    std::vector<std::pair<Component*, AnimationEventReceiver*>> receivers_;
    size_t receiversScanned_ = static_cast<size_t>(-1);
    struct DueEvent {
        float at;
        size_t index;
        size_t order;  // when listed: equal times fire in this order
    };
    std::vector<DueEvent> due_;  // fireEvents' scratch list
    bool joined_ = false;
};

// What an animator that only plays on needs for a frame, kept densely in the Animation service:
// the same arithmetic as Animator::advance, on the animator's time as of its last advance, for
// as long as the frame ends before anything could happen (an exit time, a stop, a clip event).
struct Animator::QuietEntry {
    float time = 0;     // the animator's time in its state
    float speed = 1;    // its speed
    float rate = 0;     // its state's speed, at least 0
    float exitAt = 0;   // its state's first exit time: a transition may be ready from there
    // A frame must end before this: the first exit time it stops at or clip event after
    // `time`. kOff while it is not quiet (then nothing else here counts).
    float until = kOff;
    static constexpr float kOff = -std::numeric_limits<float>::infinity();
    bool on() const { return until != kOff; }
    void off() { until = kOff; }
    // Moves `time` on by one frame as Animator::advance would; false, leaving everything as it
    // was, when the frame reaches something that asks for the animator itself.
    bool advance(float dt);
};

// Advances animators in the order they were enabled.
class Animation : public Service {
public:
    explicit Animation(Engine&) {}
    void animate(float dt) override;
    void add(Animator& a);
    void remove(Animator& a);
    int animatorCount() const;

private:
    friend class Animator;
    // Side by side, by place: null where one left (the places close up once a quarter are
    // holes), and its quiet entry.
    std::vector<Animator*> animators_;
    std::vector<Animator::QuietEntry> quiet_;
    size_t holes_ = 0;
    bool advancing_ = false;
    void closeUp();
};

// Adds the Animation service and registers the animator and avatar asset kinds (once).
Animation& InstallAnimation(Engine& engine);

}  // namespace engine
