// Fuzz target: a save file's bytes through the binary reader and the record readers, exactly as
// a load sees them. Every input must either load or fail with a SaveError / runtime_error;
// anything else (a crash, a sanitizer report, an escaping exception of another kind) is a bug.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "game/core/nrbf.h"
#include "game/core/save_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    std::string text;
    try {
        text = game::ReadNrbfString(bytes);
    } catch (const game::NrbfError&) {
        return 0;
    }
    // A string that was read writes back to a stream that reads the same.
    if (game::ReadNrbfString(game::WriteNrbfString(text)) != text) __builtin_trap();

    engine::Json j;
    try {
        j = game::ParseSaveBytes(bytes, "fuzz input");
    } catch (const game::SaveError&) {
        return 0;
    }
    game::NoSaveAssets assets;
    std::vector<std::string> warnings;
    try {
        game::GameSettings s;
        game::FromJson(j, s);
        game::SaveText(game::ToJson(s));
    } catch (const std::runtime_error&) {
    }
    try {
        game::Deck d;
        game::FromJson(j, d, assets, warnings);
        game::SaveText(game::ToJson(d));
    } catch (const std::runtime_error&) {
    }
    try {
        game::Collection c;
        game::FromJson(j, c, assets, warnings);
        game::SaveText(game::ToJson(c));
    } catch (const std::runtime_error&) {
    }
    return 0;
}
