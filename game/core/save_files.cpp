#include "game/core/save_files.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <fmt/core.h>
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

// ---- reading JSON: the records' field lists, read tolerantly ----

namespace {

// Saves may come from another version of the game: members it does not know are skipped,
// asset ids that are gone become empty references and numbers a field cannot hold are clamped,
// each with a warning naming the member as "Deck.DeckPlayer[0].Health".
class SaveReadContext : public engine::LoadContext {
public:
    SaveReadContext(engine::Assets& assets, std::string record, std::vector<std::string>& warnings)
        : assets_(assets), record_(std::move(record)), warnings_(warnings) {}
    engine::Assets& assets() override { return assets_; }
    std::string where() const override { return record_; }
    std::string at() const override {
        return "member '" + record_ + (member().empty() ? "" : "." + member()) + "'";
    }
    void deferReference(const std::string& path,
                        engine::UniqueFunction<void(engine::SceneObject&)>) override {
        throw engine::ContentError(at() + ": a save cannot refer to the scene object '" + path +
                                   "'");
    }
    bool tolerant() const override { return true; }
    void warn(const std::string& message) override { warnings_.push_back(message); }

private:
    engine::Assets& assets_;
    std::string record_;
    std::vector<std::string>& warnings_;
};

// All or nothing: a member of the wrong kind leaves `record` and `warnings` as they were.
template <class R>
void ReadRecord(const Json& j, R& record, const char* name, engine::Assets& assets,
                std::vector<std::string>& warnings) {
    R read = record;
    std::vector<std::string> mended;
    SaveReadContext ctx(assets, name, mended);
    engine::ReadFields(j, read, ctx);
    record = std::move(read);
    warnings.insert(warnings.end(), mended.begin(), mended.end());
}

}  // namespace

void FromJson(const Json& j, GameSettings& s, std::vector<std::string>& warnings) {
    NoSaveAssets none;  // settings name no assets
    ReadRecord(j, s, "GameSettings", none, warnings);
}

void FromJson(const Json& j, Deck& d, engine::Assets& assets, std::vector<std::string>& warnings) {
    ReadRecord(j, d, "Deck", assets, warnings);
}

void FromJson(const Json& j, Collection& c, engine::Assets& assets,
              std::vector<std::string>& warnings) {
    ReadRecord(j, c, "Collection", assets, warnings);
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
