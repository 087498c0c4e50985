/*
 * Packs one text string into a .NET binary serialization stream and reads such a stream back.
 * Writing emits just a header, one string record and the end byte. Reading accepts far more,
 * walking classes, arrays, nulls and references in order so that it stays aligned with the record
 * boundaries, but it keeps only strings, class layouts and library ids. When the end record is
 * reached, the string whose id the header named is returned. A stream that breaks the rules
 * checked here ends in an NrbfError carrying the offset and the reason.
 */
#include "game/core/nrbf.h"

#include <limits>
#include <map>
#include <set>

namespace game {

namespace {

// The values are the record bytes of the stream itself: they are pushed and compared without
// translation, so renumbering one breaks reading or writing.
enum RecordType : uint8_t {
    kHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembers = 2,
    kClassWithMembers = 3,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kBinaryObjectString = 6,
    kBinaryArray = 7,
    kMemberPrimitiveTyped = 8,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
    kObjectNullMultiple256 = 13,
    kObjectNullMultiple = 14,
    kArraySinglePrimitive = 15,
    kArraySingleObject = 16,
    kArraySingleString = 17,
};

enum BinaryType : uint8_t {
    kPrimitive = 0,
    kString = 1,
    kObject = 2,
    kSystemClass = 3,
    kClass = 4,
    kObjectArray = 5,
    kStringArray = 6,
    kPrimitiveArray = 7,
};

// Nesting deeper than this (classes inside arrays inside classes...) is refused rather than
// risking the stack on a hostile file; real saves nest nothing.
constexpr int kMaxDepth = 64;

void PutInt32(std::vector<uint8_t>& out, int32_t v) {
    // Lowest byte first: 1 becomes 01 00 00 00. Going through uint32_t makes -1 come out as FF FF
    // FF FF.
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// Walks a stream once from front to back. It borrows the bytes, which must outlive it, and keeps
// pos_ <= n_ by testing before each advance, so n_ - pos_ cannot wrap around.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : d_(data), n_(size) {}

    std::string run() {
        if (n_ == 0) fail(0, "empty file");
        const uint8_t first = u8("record type");
        if (first != kHeader)
            fail(0, "expected the serialization header (record type 0), found record type " +
                        std::to_string(first));
        const int32_t rootId = i32("root id");
        i32("header id");
        const size_t versionAt = pos_;
        const int32_t major = i32("major version");
        const int32_t minor = i32("minor version");
        if (major != 1 || minor != 0)
            fail(versionAt, "unsupported format version " + std::to_string(major) + "." +
                                std::to_string(minor) + " (expected 1.0)");
        while (true) {
            const size_t at = pos_;
            const uint8_t type = u8("record type");
            if (type == kMessageEnd) break;
            if (type == kBinaryLibrary) {
                library();
                continue;
            }
            if (!isObjectRecord(type))
                fail(at, "record type " + std::to_string(type) +
                             " cannot stand at the top level of a stream");
            object(type, at, 0);
        }
        if (pos_ != n_)
            fail(pos_, std::to_string(n_ - pos_) + " unexpected bytes after the end record");
        auto it = strings_.find(rootId);
        // The root id stands at offset 1, right after the header byte, which is why the error
        // points there. The lookup waits until the end since the root string arrives after the
        // header that names it.
        if (it == strings_.end())
            fail(1, "the root object (id " + std::to_string(rootId) + ") is not a string");
        return it->second;
    }

private:
    struct MemberType {
        // With kObject as the default a value is read as a record; members of untyped classes and
        // elements of object and string arrays rely on it.
        uint8_t binaryType = kObject;
        uint8_t primitive = 0;
    };
    // The layout of a class, kept so that a later kClassWithId record can give just the id and its
    // values.
    struct ClassMeta {
        bool typed = false;
        std::vector<MemberType> members;
    };

    [[noreturn]] void fail(size_t at, const std::string& what) const { throw NrbfError(at, what); }

    void need(size_t k, const char* what) const {
        if (n_ - pos_ < k)
            fail(pos_, std::string(what) + " needs " + std::to_string(k) + " bytes but " +
                           std::to_string(n_ - pos_) + " are left");
    }
    uint8_t u8(const char* what) {
        need(1, what);
        return d_[pos_++];
    }
    int32_t i32(const char* what) {
        need(4, what);
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= uint32_t(d_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return static_cast<int32_t>(u);
    }
    // A count that must not be negative and must fit in what is left at `minBytes` each.
    int32_t count(const char* what, size_t minBytes) {
        const size_t at = pos_;
        const int32_t c = i32(what);
        if (c < 0) fail(at, std::string(what) + " is negative (" + std::to_string(c) + ")");
        // Dividing avoids an overflowing product. Array lengths pass 0 and skip the test, because
        // a null run of a few bytes can stand for many elements.
        if (minBytes > 0 && size_t(c) > (n_ - pos_) / minBytes)
            fail(at, std::string(what) + " " + std::to_string(c) + " exceeds the " +
                         std::to_string(n_ - pos_) + " bytes left");
        return c;
    }
    void skip(size_t k, const char* what) {
        need(k, what);
        pos_ += k;
    }
    // 7-bit encoded length: low bits first, at most five bytes, at most 2^31 - 1.
    std::string lengthPrefixedString(const char* what) {
        const size_t at = pos_;
        uint64_t len = 0;
        for (int i = 0;; ++i) {
            if (i == 5) fail(at, std::string(what) + ": length prefix longer than five bytes");
            const uint8_t b = u8("string length");
            // 300 arrives as AC 02: 0x2C from the first byte plus 2 << 7 = 256 from the second,
            // whose clear top bit ends the loop. Five groups give up to 35 bits, hence the 64-bit
            // sum and the range test after it.
            len |= uint64_t(b & 0x7f) << (7 * i);
            if ((b & 0x80) == 0) break;
        }
        if (len > uint64_t(std::numeric_limits<int32_t>::max()))
            fail(at,
                 std::string(what) + ": string length " + std::to_string(len) + " is out of range");
        // Tested before the string is built, so a false length cannot cause a large allocation.
        if (len > n_ - pos_)
            fail(at, std::string(what) + ": string length " + std::to_string(len) +
                         " exceeds the " + std::to_string(n_ - pos_) + " bytes left");
        std::string s(reinterpret_cast<const char*>(d_ + pos_), size_t(len));
        pos_ += size_t(len);
        return s;
    }

    // Must agree with object(): a type admitted here without its own case there is read as a class
    // record.
    static bool isObjectRecord(uint8_t t) {
        switch (t) {
            case kClassWithId:
            case kSystemClassWithMembers:
            case kClassWithMembers:
            case kSystemClassWithMembersAndTypes:
            case kClassWithMembersAndTypes:
            case kBinaryObjectString:
            case kBinaryArray:
            case kArraySinglePrimitive:
            case kArraySingleObject:
            case kArraySingleString:
                return true;
            default:
                return false;
        }
    }

    void library() {
        const int32_t id = i32("library id");
        // The name is read past; the id alone is kept, for the later check that a class refers to
        // a declared library.
        lengthPrefixedString("library name");
        libraries_.insert(id);
    }

    uint8_t primitiveType(bool allowString) {
        const size_t at = pos_;
        const uint8_t p = u8("primitive type");
        const bool ok = (p >= 1 && p <= 16 && p != 4) || (allowString && p == 18);
        if (!ok) fail(at, "invalid primitive type " + std::to_string(p));
        return p;
    }

    // Moves past one value without keeping it. The width has to be exact, since the next item
    // begins right behind it.
    void primitiveValue(uint8_t p) {
        switch (p) {
            case 1:   // Boolean
            case 2:   // Byte
            case 10:  // SByte
                skip(1, "primitive value");
                break;
            case 3: {  // Char: one UTF-8 encoded character
                const size_t at = pos_;
                const uint8_t b = u8("character");
                // The first byte tells how many follow: 41 none, C3 one (C3 >> 5 is 6), E2 two (E2
                // >> 4 is 14), F0 three (F0 >> 3 is 30). A byte such as 80 cannot start a
                // character and gets the marker 9.
                size_t more = b < 0x80         ? 0
                              : (b >> 5) == 6  ? 1
                              : (b >> 4) == 14 ? 2
                              : (b >> 3) == 30 ? 3
                                               : 9;
                if (more == 9) fail(at, "invalid UTF-8 character");
                skip(more, "character");
                break;
            }
            case 7:   // Int16
            case 14:  // UInt16
                skip(2, "primitive value");
                break;
            case 8:   // Int32
            case 11:  // Single
            case 15:  // UInt32
                skip(4, "primitive value");
                break;
            case 6:   // Double
            case 9:   // Int64
            case 12:  // TimeSpan
            case 13:  // DateTime
            case 16:  // UInt64
                skip(8, "primitive value");
                break;
            case 5:   // Decimal, as text
            case 18:  // String
                lengthPrefixedString("primitive text");
                break;
            default:
                fail(pos_, "invalid primitive type " + std::to_string(p));
        }
    }

    // The extra type information that follows a binary type: a primitive type, a class name,
    // or a class name and library.
    MemberType additionalInfo(uint8_t binaryType) {
        MemberType m;
        m.binaryType = binaryType;
        switch (binaryType) {
            case kPrimitive:
            case kPrimitiveArray:
                m.primitive = primitiveType(false);
                break;
            case kSystemClass:
                lengthPrefixedString("class name");
                break;
            case kClass: {
                lengthPrefixedString("class name");
                const size_t at = pos_;
                const int32_t lib = i32("library id");
                if (!libraries_.count(lib))
                    fail(at, "class refers to library " + std::to_string(lib) +
                                 " that was not declared before");
                break;
            }
            default:
                break;
        }
        return m;
    }

    uint8_t binaryType() {
        const size_t at = pos_;
        const uint8_t t = u8("member type");
        if (t > kPrimitiveArray) fail(at, "invalid member type " + std::to_string(t));
        return t;
    }

    // One record standing for a value (a member or an array element). Returns how many values
    // it stands for (null runs stand for several).
    int64_t value(int depth) {
        while (true) {
            const size_t at = pos_;
            const uint8_t type = u8("record type");
            switch (type) {
                case kBinaryLibrary:
                    library();  // a library may precede the value that uses it
                    continue;
                case kObjectNull:
                    return 1;
                case kObjectNullMultiple256:
                    // A count of 0 is let through. The callers then advance by nothing and read
                    // another record, and since each record takes bytes the reading still comes to
                    // an end.
                    return u8("null count");
                case kObjectNullMultiple: {
                    const int32_t c = i32("null count");
                    if (c < 0) fail(at + 1, "null count is negative");
                    return c;
                }
                case kMemberReference:
                    i32("reference id");
                    return 1;
                case kMemberPrimitiveTyped:
                    primitiveValue(primitiveType(false));
                    return 1;
                default:
                    if (!isObjectRecord(type))
                        fail(at,
                             "record type " + std::to_string(type) + " cannot stand for a value");
                    // The one place where depth grows, so kMaxDepth limits how many records lie
                    // inside one another, not how many the stream holds.
                    object(type, at, depth + 1);
                    return 1;
            }
        }
    }

    // `count` values, each either a raw primitive (typed members of primitive type) or a record.
    void values(const std::vector<MemberType>& types, int depth) {
        size_t i = 0;
        while (i < types.size()) {
            // A primitive member is stored raw, without a record byte, so reading it through
            // value() would take its data for a record type.
            if (types[i].binaryType == kPrimitive) {
                primitiveValue(types[i].primitive);
                ++i;
                continue;
            }
            const size_t at = pos_;
            const int64_t k = value(depth);
            // With 3 members left, a run of 2 nulls moves i on by 2, while a run of 4 is refused
            // before i can pass the end.
            if (k > int64_t(types.size() - i))
                fail(at, "a run of " + std::to_string(k) + " nulls overruns the " +
                             std::to_string(types.size() - i) + " members left");
            i += size_t(k);
        }
    }

    void arrayElements(int64_t n, const MemberType& element, int depth) {
        if (element.binaryType == kPrimitive) {
            // Every primitive takes at least one byte: refuse impossible counts before looping.
            if (uint64_t(n) > n_ - pos_)
                fail(pos_, "array of " + std::to_string(n) + " values exceeds the " +
                               std::to_string(n_ - pos_) + " bytes left");
            for (int64_t i = 0; i < n; ++i) primitiveValue(element.primitive);
            return;
        }
        int64_t left = n;
        // Ten elements may be one string and a run of nine nulls: left goes 10, 9, 0. An empty
        // array reads nothing.
        while (left > 0) {
            const size_t at = pos_;
            const int64_t k = value(depth);
            if (k > left)
                fail(at, "a run of " + std::to_string(k) + " nulls overruns the " +
                             std::to_string(left) + " array elements left");
            left -= k;
        }
    }

    void classRecord(uint8_t type, size_t at, int depth) {
        const int32_t id = i32("object id");
        ClassMeta meta;
        if (type == kClassWithId) {
            const size_t metaAt = pos_;
            const int32_t metadataId = i32("metadata id");
            auto it = classes_.find(metadataId);
            if (it == classes_.end())
                fail(metaAt, "class refers to metadata of object " + std::to_string(metadataId) +
                                 " that was not declared before");
            meta = it->second;
        } else {
            lengthPrefixedString("class name");
            // Each member name takes at least its one-byte length prefix, so the count is bounded
            // by the bytes left before anything is resized.
            const int32_t members = count("member count", 1);
            for (int32_t i = 0; i < members; ++i) lengthPrefixedString("member name");
            meta.typed =
                type == kSystemClassWithMembersAndTypes || type == kClassWithMembersAndTypes;
            meta.members.resize(size_t(members));
            if (meta.typed) {
                // Two passes are needed: the stream lists the type bytes of all members first and
                // their extra information afterwards, in the same order.
                for (auto& m : meta.members) m.binaryType = binaryType();
                for (auto& m : meta.members) m = additionalInfo(m.binaryType);
            }
            if (type == kClassWithMembers || type == kClassWithMembersAndTypes) {
                const size_t libAt = pos_;
                const int32_t lib = i32("library id");
                if (!libraries_.count(lib))
                    fail(libAt, "class refers to library " + std::to_string(lib) +
                                    " that was not declared before");
            }
        }
        (void)at;
        // Stored before the values are read, so an object nested in them can already name this
        // layout. The values are walked from the local copy, which nested class records cannot
        // alter.
        classes_[id] = meta;
        values(meta.members, depth);
    }

    void object(uint8_t type, size_t at, int depth) {
        if (depth > kMaxDepth) fail(at, "objects nested deeper than " + std::to_string(kMaxDepth));
        switch (type) {
            case kBinaryObjectString: {
                const int32_t id = i32("object id");
                strings_[id] = lengthPrefixedString("string");
                return;
            }
            case kArraySinglePrimitive: {
                i32("object id");
                const int32_t n = count("array length", 0);
                MemberType e;
                e.binaryType = kPrimitive;
                e.primitive = primitiveType(false);
                arrayElements(n, e, depth);
                return;
            }
            case kArraySingleObject:
            case kArraySingleString: {
                i32("object id");
                const int32_t n = count("array length", 0);
                arrayElements(n, MemberType{}, depth);
                return;
            }
            case kBinaryArray: {
                i32("object id");
                const size_t kindAt = pos_;
                const uint8_t kind = u8("array kind");
                if (kind > 5) fail(kindAt, "invalid array kind " + std::to_string(kind));
                const size_t rankAt = pos_;
                const int32_t rank = i32("array rank");
                if (rank < 1 || rank > 32 || ((kind == 0 || kind == 3) && rank != 1))
                    fail(rankAt, "invalid array rank " + std::to_string(rank));
                int64_t total = 1;
                for (int32_t r = 0; r < rank; ++r) {
                    const int32_t len = count("array length", 0);
                    // Both factors are at most 2^31 - 1, so the product fits in 64 bits and can be
                    // tested afterwards. Lengths 3 and 4 give 12 elements, and a length of 0 gives
                    // an empty array.
                    total *= len;
                    if (total > std::numeric_limits<int32_t>::max())
                        fail(rankAt, "array holds more than 2^31 elements");
                }
                // Kinds 3 to 5 carry one lower bound per dimension. They do not affect how many
                // elements follow, so they are read past.
                if (kind >= 3)
                    for (int32_t r = 0; r < rank; ++r) i32("array lower bound");
                const MemberType element = additionalInfo(binaryType());
                arrayElements(total, element, depth);
                return;
            }
            default:
                classRecord(type, at, depth);
        }
    }

    const uint8_t* d_;
    size_t n_;
    size_t pos_ = 0;
    // Keyed by object id; a record that borrows a layout is entered under its own id too, so it
    // can be borrowed from in turn.
    std::map<int32_t, ClassMeta> classes_;
    std::map<int32_t, std::string> strings_;
    std::set<int32_t> libraries_;
};

}  // namespace

std::vector<uint8_t> WriteNrbfString(std::string_view text) {
    std::vector<uint8_t> out;
    // 28 is the most that can surround the text: 17 header bytes, 5 for the record type and object
    // id, up to 5 of length prefix and 1 end byte.
    out.reserve(text.size() + 28);
    out.push_back(kHeader);
    PutInt32(out, 1);   // root id
    PutInt32(out, -1);  // header id
    PutInt32(out, 1);   // major version
    PutInt32(out, 0);   // minor version
    out.push_back(kBinaryObjectString);
    // Has to equal the root id written above, since ReadNrbfString looks the result up by that id.
    PutInt32(out, 1);  // object id
    auto len = static_cast<uint32_t>(text.size());
    while (len >= 0x80) {
        out.push_back(static_cast<uint8_t>(len | 0x80));
        len >>= 7;
    }
    out.push_back(static_cast<uint8_t>(len));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(kMessageEnd);
    return out;
}

// Throws NrbfError on malformed input. The result is a copy, so the caller may free the bytes
// afterwards.
std::string ReadNrbfString(const uint8_t* data, size_t size) {
    return Reader(data, size).run();
}

}  // namespace game
