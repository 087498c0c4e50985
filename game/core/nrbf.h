#pragma once
// The outer format of the save files: a binary serialisation stream (the .NET BinaryFormatter
// format, MS-NRBF) whose root object is one string.
//
// The writer always produces the shortest form: header, one BinaryObjectString with id 1,
// MessageEnd. The reader takes any valid stream whose root object is a string: libraries,
// classes, arrays, nulls and references may come before or around it and are parsed (every
// length checked against the bytes present) and skipped.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// A stream that is not a valid one-string stream. offset() is the byte where reading failed.
class NrbfError : public std::runtime_error {
public:
    NrbfError(size_t offset, const std::string& what)
        : std::runtime_error("offset " + std::to_string(offset) + ": " + what), offset_(offset) {}
    size_t offset() const { return offset_; }

private:
    size_t offset_;
};

std::vector<uint8_t> WriteNrbfString(std::string_view text);
// Throws NrbfError.
std::string ReadNrbfString(const uint8_t* data, size_t size);
inline std::string ReadNrbfString(const std::vector<uint8_t>& bytes) {
    return ReadNrbfString(bytes.data(), bytes.size());
}

}  // namespace game
