#include "game/core/save_files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "engine/content/assets.h"
#include "game/core/nrbf.h"

namespace game {

using engine::Json;

namespace {
template <class T>
T* FindAsset(engine::Assets& assets, const std::string& id) {
    if (!assets.exists<T>(id)) return nullptr;
    return assets.get<T>(id);
}
}  // namespace

engine::Sprite* ContentSaveAssets::FindSprite(const std::string& id) {
    return FindAsset<engine::Sprite>(assets_, id);
}

engine::Template* ContentSaveAssets::FindTemplate(const std::string& id) {
    return FindAsset<engine::Template>(assets_, id);
}

engine::Avatar* ContentSaveAssets::FindAvatar(const std::string& id) {
    return FindAsset<engine::Avatar>(assets_, id);
}

engine::AnimatorController* ContentSaveAssets::FindController(const std::string& id) {
    return FindAsset<engine::AnimatorController>(assets_, id);
}

// ---- writing JSON: the records' own field lists give names, order and the id form ----

Json ToJson(const GameSettings& s) {
    return engine::WriteFields(s);
}
Json ToJson(const Deck& d) {
    return engine::WriteFields(d);
}
Json ToJson(const Collection& c) {
    return engine::WriteFields(c);
}

std::string SaveText(const Json& j) {
    // Strings come from parsed saves and the version string; should one ever hold bytes that
    // are not UTF-8, they are replaced rather than cost the save.
    return j.dump(4, ' ', false, Json::error_handler_t::replace);
}

void MendNumbers(Json& j, const std::string& where, std::vector<std::string>& warnings) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it)
            MendNumbers(it.value(), where + "." + it.key(), warnings);
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i)
            MendNumbers(j[i], where + "[" + std::to_string(i) + "]", warnings);
    } else if (j.is_number_float()) {
        const double x = j.get<double>();
        if (std::isfinite(x)) return;
        const double mended = std::isnan(x) ? 0.0
                              : x > 0       ? double(std::numeric_limits<float>::max())
                                            : -double(std::numeric_limits<float>::max());
        warnings.push_back(
            fmt::format("member '{}': {} cannot be saved; written as {}", where, x, mended));
        j = mended;
    }
}

// ---- reading JSON ----

namespace {

[[noreturn]] void Bad(const std::string& where, const char* expected) {
    throw std::runtime_error("member '" + where + "': expected " + expected);
}

// What a read needs besides the JSON: the asset lookup (null for settings) and the list that
// collects what was mended on the way (clamped numbers, unknown asset ids).
struct ReadCtx {
    SaveAssets* assets;
    std::vector<std::string>& warnings;
};

// Numbers outside what the field can hold are clamped, not refused: one stray value must not
// cost the player the whole file, and the clamped value writes back as a number this reader
// accepts (an infinity would be written as null).
void Read(const Json& v, const std::string& where, int& out, ReadCtx& ctx) {
    if (!v.is_number_integer()) Bad(where, "an integer");
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    if (v.is_number_unsigned()) {
        const auto x = v.get<uint64_t>();
        out = x > uint64_t(hi) ? hi : static_cast<int>(x);
        if (x > uint64_t(hi))
            ctx.warnings.push_back(
                fmt::format("member '{}': {} is out of range; read as {}", where, x, out));
        return;
    }
    const auto x = v.get<int64_t>();
    out = static_cast<int>(std::clamp<int64_t>(x, lo, hi));
    if (x != out)
        ctx.warnings.push_back(
            fmt::format("member '{}': {} is out of range; read as {}", where, x, out));
}
void Read(const Json& v, const std::string& where, float& out, ReadCtx& ctx) {
    if (!v.is_number()) Bad(where, "a number");
    const double x = v.get<double>();
    constexpr double hi = std::numeric_limits<float>::max();
    if (!(std::abs(x) <= hi)) {
        out = static_cast<float>(x > 0 ? hi : -hi);
        ctx.warnings.push_back(
            fmt::format("member '{}': {} is out of range; read as {}", where, v.dump(), out));
        return;
    }
    out = static_cast<float>(x);
}
void Read(const Json& v, const std::string& where, bool& out, ReadCtx&) {
    if (!v.is_boolean()) Bad(where, "true or false");
    out = v.get<bool>();
}
void Read(const Json& v, const std::string& where, std::string& out, ReadCtx&) {
    if (!v.is_string()) Bad(where, "a string");
    out = v.get<std::string>();
}
template <class E>
requires std::is_enum_v<E>
void Read(const Json& v, const std::string& where, E& out, ReadCtx& ctx) {
    int x = 0;
    Read(v, where, x, ctx);
    out = static_cast<E>(x);
}

// Sets `out` when the object names the member.
template <class T>
void Member(const Json& obj, const std::string& where, const char* name, T& out, ReadCtx& ctx) {
    auto it = obj.find(name);
    if (it != obj.end()) Read(*it, where + "." + name, out, ctx);
}

void RequireObject(const Json& v, const std::string& where) {
    if (!v.is_object()) Bad(where, "an object");
}

// An asset id: null or "" is no reference; an id the content lacks is a warning and no
// reference, so a removed asset never blocks a load.
template <class T, class Find>
void ReadAsset(const Json& v, const std::string& where, T*& out, Find find,
               std::vector<std::string>& warnings) {
    out = nullptr;
    if (v.is_null()) return;
    if (!v.is_string()) Bad(where, "an asset id string or null");
    const auto id = v.get<std::string>();
    if (id.empty()) return;
    // A broken content file must not cost the player the card that names it: the card loads
    // with an empty reference and the log says which file to mend.
    try {
        out = find(id);
    } catch (const engine::ContentError& e) {
        warnings.push_back("member '" + where + "': asset '" + id + "' cannot be loaded (" +
                           e.what() + "); the reference is left empty");
        return;
    }
    if (!out)
        warnings.push_back("member '" + where + "': asset '" + id +
                           "' is not in the content any more; the reference is left empty");
}

void ReadVisuals(const Json& v, const std::string& where, MonsterVisualAndAnimations& m,
                 ReadCtx& ctx) {
    RequireObject(v, where);
    SaveAssets& assets = *ctx.assets;
    Member(v, where, "Name", m.Name, ctx);
    if (auto it = v.find("Avatar"); it != v.end())
        ReadAsset(
            *it, where + ".Avatar", m.Avatar,
            [&](const std::string& id) { return assets.FindAvatar(id); }, ctx.warnings);
    if (auto it = v.find("RuntimeAnimatorController"); it != v.end())
        ReadAsset(
            *it, where + ".RuntimeAnimatorController", m.RuntimeAnimatorController,
            [&](const std::string& id) { return assets.FindController(id); }, ctx.warnings);
    if (auto it = v.find("ModelPrefab"); it != v.end())
        ReadAsset(
            *it, where + ".ModelPrefab", m.ModelPrefab,
            [&](const std::string& id) { return assets.FindTemplate(id); }, ctx.warnings);
}

void ReadUnit(const Json& v, const std::string& where, UnitData& u, ReadCtx& ctx) {
    RequireObject(v, where);
    SaveAssets& assets = *ctx.assets;
    Member(v, where, "LevelCard", u.LevelCard, ctx);
    Member(v, where, "UniqueID", u.UniqueID, ctx);
    Member(v, where, "MonsterID", u.MonsterID, ctx);
    Member(v, where, "Damage", u.Damage, ctx);
    Member(v, where, "Health", u.Health, ctx);
    Member(v, where, "MoveSpeed", u.MoveSpeed, ctx);
    Member(v, where, "Cost", u.Cost, ctx);
    if (auto it = v.find("Sprite"); it != v.end())
        ReadAsset(
            *it, where + ".Sprite", u.Sprite,
            [&](const std::string& id) { return assets.FindSprite(id); }, ctx.warnings);
    if (auto it = v.find("VisualAndAnimations"); it != v.end()) {
        const std::string w = where + ".VisualAndAnimations";
        if (!it->is_array()) Bad(w, "an array");
        std::vector<MonsterVisualAndAnimations> list(it->size());
        for (size_t i = 0; i < it->size(); ++i)
            ReadVisuals((*it)[i], w + "[" + std::to_string(i) + "]", list[i], ctx);
        u.VisualAndAnimations = std::move(list);
    }
    if (auto it = v.find("Prefabs"); it != v.end()) {
        const std::string w = where + ".Prefabs";
        if (!it->is_array()) Bad(w, "an array");
        std::vector<engine::Template*> list(it->size(), nullptr);
        for (size_t i = 0; i < it->size(); ++i)
            ReadAsset((*it)[i], w + "[" + std::to_string(i) + "]", list[i],
                      [&](const std::string& id) { return assets.FindTemplate(id); }, ctx.warnings);
        u.Prefabs = std::move(list);
    }
    Member(v, where, "Elemental", u.Elemental, ctx);
}

}  // namespace

void FromJson(const Json& j, GameSettings& s, std::vector<std::string>& warnings) {
    RequireObject(j, "GameSettings");
    GameSettings r = s;
    std::vector<std::string> w;
    ReadCtx ctx{nullptr, w};
    const std::string where = "GameSettings";
    Member(j, where, "GameVersion", r.GameVersion, ctx);
    Member(j, where, "Level", r.Level, ctx);
    Member(j, where, "SceneNumber", r.SceneNumber, ctx);
    Member(j, where, "TutorialStage", r.TutorialStage, ctx);
    Member(j, where, "BaseDeck", r.BaseDeck, ctx);
    Member(j, where, "MaxLevelRewardedCard", r.MaxLevelRewardedCard, ctx);
    s = std::move(r);
    warnings.insert(warnings.end(), w.begin(), w.end());
}

void FromJson(const Json& j, Deck& d, SaveAssets& assets, std::vector<std::string>& warnings) {
    RequireObject(j, "Deck");
    Deck r = d;
    std::vector<std::string> w;
    ReadCtx ctx{&assets, w};
    if (auto it = j.find("DeckPlayer"); it != j.end()) {
        if (!it->is_array() || it->size() != Deck::kSlots)
            Bad("Deck.DeckPlayer", "an array of exactly three cards");
        for (size_t i = 0; i < Deck::kSlots; ++i)
            ReadUnit((*it)[i], "Deck.DeckPlayer[" + std::to_string(i) + "]", r.DeckPlayer[i], ctx);
    }
    d = std::move(r);
    warnings.insert(warnings.end(), w.begin(), w.end());
}

void FromJson(const Json& j, Collection& c, SaveAssets& assets,
              std::vector<std::string>& warnings) {
    RequireObject(j, "Collection");
    Collection r = c;
    std::vector<std::string> w;
    ReadCtx ctx{&assets, w};
    if (auto it = j.find("CollectionUnits"); it != j.end()) {
        if (!it->is_array()) Bad("Collection.CollectionUnits", "an array");
        std::vector<UnitData> list(it->size());
        for (size_t i = 0; i < it->size(); ++i)
            ReadUnit((*it)[i], "Collection.CollectionUnits[" + std::to_string(i) + "]", list[i],
                     ctx);
        r.CollectionUnits = std::move(list);
    }
    c = std::move(r);
    warnings.insert(warnings.end(), w.begin(), w.end());
}

// ---- files ----

Json ParseSaveBytes(const std::vector<uint8_t>& bytes, const std::string& name) {
    std::string text;
    try {
        text = ReadNrbfString(bytes);
    } catch (const NrbfError& e) {
        throw SaveError("save file '" + name + "' is not a valid save: " + e.what());
    }
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        throw SaveError("save file '" + name + "' holds no valid JSON: " + e.what());
    }
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& file) {
    // Saves are a few kilobytes; anything this big is not one of ours.
    constexpr std::uintmax_t kMaxSize = 64u << 20;
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) throw SaveError("save file '" + file.string() + "' cannot be read: " + ec.message());
    if (size > kMaxSize)
        throw SaveError("save file '" + file.string() + "' is " + std::to_string(size) +
                        " bytes, too large to be a save");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SaveError("save file '" + file.string() + "' cannot be opened for reading");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0) in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    if (!in || static_cast<std::uintmax_t>(in.gcount()) != size)
        throw SaveError("save file '" + file.string() + "' could not be read to the end");
    return bytes;
}

Json ReadSaveJson(const std::filesystem::path& file) {
    return ParseSaveBytes(ReadFileBytes(file), file.string());
}

std::filesystem::path BackupPath(const std::filesystem::path& file) {
    return std::filesystem::path(file.string() + ".bak");
}

namespace {

std::string Errno() {
    return std::strerror(errno);
}

SaveStepHook& Hook() {
    static SaveStepHook hook;
    return hook;
}

// True when a failure test wants this step to fail (errno is then EIO, as for a failing disk).
bool Injected(SaveStep step, const std::filesystem::path& file) {
    if (!Hook() || !Hook()(step, file)) return false;
    errno = EIO;
    return true;
}

// Writes and flushes a whole file; throws SaveError naming `target` (the save it is for).
void WriteDurably(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                  const std::filesystem::path& target) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw SaveError("save file '" + target.string() + "': cannot create '" + path.string() +
                        "': " + Errno());
    const bool failWrite = Injected(SaveStep::WriteTemp, target);
    size_t done = 0;
    while (done < bytes.size() || failWrite) {
        const ssize_t k = failWrite ? -1 : ::write(fd, bytes.data() + done, bytes.size() - done);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
            const std::string why = Errno();
            ::close(fd);
            ::unlink(path.c_str());
            throw SaveError("save file '" + target.string() + "': writing '" + path.string() +
                            "' failed: " + why);
        }
        done += size_t(k);
    }
    if (Injected(SaveStep::FlushTemp, target) || ::fsync(fd) != 0) {
        const std::string why = Errno();
        ::close(fd);
        ::unlink(path.c_str());
        throw SaveError("save file '" + target.string() + "': flushing '" + path.string() +
                        "' failed: " + why);
    }
    if (::close(fd) != 0) {
        const std::string why = Errno();
        ::unlink(path.c_str());
        throw SaveError("save file '" + target.string() + "': flushing '" + path.string() +
                        "' failed: " + why);
    }
}

void SyncFolder(const std::filesystem::path& file) {
    auto dir = file.parent_path();
    if (dir.empty()) dir = ".";
    // Best effort: the rename itself is already atomic; a failure costs at most the newest save
    // on a power cut, never the older one.
    if (Injected(SaveStep::SyncFolder, file)) return;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool ReadsCorrectly(const std::filesystem::path& file) {
    try {
        ParseSaveBytes(ReadFileBytes(file), file.string());
        return true;
    } catch (const SaveError&) {
        return false;
    }
}

// Keeps the current file as the backup without ever leaving the save itself missing: a hard
// link (or a copy) goes to a temporary name that is renamed over the old backup.
void KeepBackup(const std::filesystem::path& file) {
    const auto bak = BackupPath(file);
    const std::filesystem::path bakTmp(bak.string() + ".tmp");
    ::unlink(bakTmp.c_str());
    const bool fail = Injected(SaveStep::RotateBackup, file);
    if (!fail && ::link(file.c_str(), bakTmp.c_str()) != 0)
        WriteDurably(bakTmp, ReadFileBytes(file), file);
    if (fail || ::rename(bakTmp.c_str(), bak.c_str()) != 0) {
        const std::string why = Errno();
        ::unlink(bakTmp.c_str());
        throw SaveError("save file '" + file.string() + "': cannot keep the backup '" +
                        bak.string() + "': " + why);
    }
}

}  // namespace

void SetSaveStepHook(SaveStepHook hook) {
    Hook() = std::move(hook);
}

void WriteSaveBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path tmp(file.string() + ".tmp");
    WriteDurably(tmp, bytes, file);
    std::error_code ec;
    // A damaged current file is not worth keeping over an older good backup.
    if (std::filesystem::exists(file, ec) && ReadsCorrectly(file)) {
        try {
            KeepBackup(file);
        } catch (const SaveError&) {
            ::unlink(tmp.c_str());
            throw;
        }
    }
    if (Injected(SaveStep::Rename, file) || ::rename(tmp.c_str(), file.c_str()) != 0) {
        const std::string why = Errno();
        ::unlink(tmp.c_str());
        throw SaveError("save file '" + file.string() + "': cannot replace it: " + why);
    }
    SyncFolder(file);
}

void WriteSaveFile(const std::filesystem::path& file, const std::string& text) {
    WriteSaveBytes(file, WriteNrbfString(text));
}

std::filesystem::path SetAside(const std::filesystem::path& file) {
    std::error_code ec;
    for (int n = 1; n < 1000; ++n) {
        std::string name = file.string();
        name += ".damaged";
        if (n > 1) name += fmt::format(".{}", n);
        const std::filesystem::path to(name);
        if (std::filesystem::exists(to, ec)) continue;
        std::filesystem::rename(file, to, ec);
        if (ec) return {};
        return to;
    }
    return {};
}

}  // namespace game
