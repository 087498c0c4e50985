#pragma once
// The save files: "Settings.Save", "Deck.Save" and "Collection.Save" in the application's data
// folder. Each holds one pretty-printed JSON text (members named as the record's fields, in
// declared order) wrapped as the single string of a binary serialisation stream (nrbf.h).
//
// Asset references inside cards (sprites, templates, animation assets) are written as the
// asset's content id, null for none; on load an id that no longer exists is a warning and an
// empty reference.
//
// Writing is crash-safe: the new bytes go to "<file>.tmp", are flushed to disk and renamed over
// the file; the file they replace, when it still reads correctly, is kept as "<file>.bak". A
// finished file therefore always holds either the old or the new save, never a torn one.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/content/assets.h"
#include "engine/content/fields.h"
#include "game/core/records.h"

namespace game {

inline constexpr const char* kSettingsFile = "/Settings.Save";
inline constexpr const char* kDeckFile = "/Deck.Save";
inline constexpr const char* kCollectionFile = "/Collection.Save";

// A save file that cannot be read, parsed or written; the message names the file and why.
struct SaveError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An asset store that holds nothing: every asset id of a save read with it becomes an empty
// reference (with a warning). For reading saves without the content (tools, fuzzing).
class NoSaveAssets : public engine::Assets {
public:
    NoSaveAssets() : engine::Assets(std::filesystem::path()) {}
};

// ---- inner format ----

engine::Json ToJson(const GameSettings& s);
engine::Json ToJson(const Deck& d);
engine::Json ToJson(const Collection& c);
// Replaces numbers JSON cannot hold (infinities and NaN, which would be written as null and
// refused by the reader) by the nearest float the reader accepts (NaN by 0), naming each in
// `warnings` by its member path below `where`.
void MendNumbers(engine::Json& j, const std::string& where, std::vector<std::string>& warnings);
// The text written into a save file.
std::string SaveText(const engine::Json& j);

// Overwrite a record from its JSON, through the record's field list: every member the JSON
// names is set, the others keep their values; members this version does not know are ignored.
// A member of the wrong kind (or a deck without exactly three slots) throws std::runtime_error
// naming the member, and the record is then left unchanged. What is mended on the way is
// appended to `warnings`, naming the member: asset ids `assets` lacks or cannot load (empty
// references) and numbers the field cannot hold (clamped to its range, so that the record
// always writes back as a file this reader accepts).
void FromJson(const engine::Json& j, GameSettings& s, std::vector<std::string>& warnings);
void FromJson(const engine::Json& j, Deck& d, engine::Assets& assets,
              std::vector<std::string>& warnings);
void FromJson(const engine::Json& j, Collection& c, engine::Assets& assets,
              std::vector<std::string>& warnings);

// ---- files ----

// The JSON text inside a save file's bytes; throws SaveError naming `name` and the offset.
engine::Json ParseSaveBytes(const std::vector<uint8_t>& bytes, const std::string& name);
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& file);  // throws SaveError
engine::Json ReadSaveJson(const std::filesystem::path& file);           // throws SaveError

std::filesystem::path BackupPath(const std::filesystem::path& file);  // "<file>.bak"
// The steps of a save, in order: the temporary file is written, flushed to disk, the current
// file becomes the backup, the temporary file is renamed over it, the folder is flushed.
enum class SaveStep { WriteTemp, FlushTemp, RotateBackup, Rename, SyncFolder };
// For failure tests: called with each step and the save file before the step's system call.
// Returning true makes the step fail as a failing disk would; throwing stops the save right
// there, as a crash would. An empty hook (the default) does nothing.
using SaveStepHook = std::function<bool(SaveStep, const std::filesystem::path& file)>;
void SetSaveStepHook(SaveStepHook hook);

// Writes `text` wrapped as a save file, crash-safe (see above). Throws SaveError.
void WriteSaveFile(const std::filesystem::path& file, const std::string& text);
// Writes raw bytes the same way (restoring a backup).
void WriteSaveBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);
// Moves a damaged file out of the way, never deleting anything: "<file>.damaged", or
// "<file>.damaged.2", ".3", ... when that exists. Returns the new path (empty on failure).
std::filesystem::path SetAside(const std::filesystem::path& file);

}  // namespace game
