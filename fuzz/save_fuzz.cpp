// Fuzz target: a save file's bytes through the binary reader and the record readers, exactly as
// a load sees them. Every input must either load or fail with a SaveError / runtime_error;
// anything else (a crash, a sanitizer report, an escaping exception of another kind, a record
// that does not read back as it was written) is a bug.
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
    // Whatever a reader accepts is written as a file that reads back to the same record.
    auto roundTrip = [&](auto read) {
        engine::Json first;
        try {
            first = read(j);
        } catch (const std::runtime_error&) {
            return;
        }
        game::MendNumbers(first, "fuzz", warnings);
        const auto again =
            game::ParseSaveBytes(game::WriteNrbfString(game::SaveText(first)), "written back");
        if (read(again) != first) __builtin_trap();
    };
    roundTrip([&](const engine::Json& in) {
        game::GameSettings s;
        game::FromJson(in, s, warnings);
        return game::ToJson(s);
    });
    roundTrip([&](const engine::Json& in) {
        game::Deck d;
        game::FromJson(in, d, assets, warnings);
        return game::ToJson(d);
    });
    roundTrip([&](const engine::Json& in) {
        game::Collection c;
        game::FromJson(in, c, assets, warnings);
        return game::ToJson(c);
    });
    return 0;
}
