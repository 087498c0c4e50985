// The binary one-string wrapper: the exact bytes written, streams with other valid records
// around the root string, and rejection of damaged lengths.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/nrbf.h"

namespace game {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds streams record by record.
struct Stream {
    // The chained methods return this same Stream, so a chain on a temporary works up to the end
    // of the full expression. The tests copy the bytes, or the whole Stream into a Case, before
    // the temporary goes.
    Bytes b;
    Stream& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // Little-endian whatever the host's byte order. The value goes through uint32_t first, so the
    // shifts work on plain bits and -1 comes out as FF FF FF FF.
    Stream& i32(int32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    // Seven bits of the length go into a byte, lowest first, and a set top bit says that another
    // byte follows. A length of 200 becomes C8 01: 200 | 0x80 is 0xC8, then 200 >> 7 is 1, which
    // ends the loop.
    Stream& str(const std::string& s) {  // length-prefixed
        size_t n = s.size();
        while (n >= 0x80) {
            b.push_back(uint8_t(n | 0x80));
            n >>= 7;
        }
        b.push_back(uint8_t(n));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // Type 0, root id, header id, major and minor version: 17 bytes, so the next record starts at
    // offset 17. The offsets expected from damaged streams build on this.
    Stream& header(int32_t root) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
    Stream& string(int32_t id, const std::string& s) { return u8(6).i32(id).str(s); }
    Stream& end() { return u8(11); }
};

// 26 bytes in all: 17 of header, 5 of string type and id, 1 of length, 2 of text and the end
// record. The id 1 in the string must match the root id in the header, which is how the reader
// finds it.
TEST(Nrbf, WritesTheFixedLayout) {
    const Bytes out = WriteNrbfString("{}");
    const Bytes expected = {0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0,   0,   0,
                            0, 0, 0, 0, 6, 1,    0,    0,    0,    2, '{', '}', 11};
    EXPECT_EQ(out, expected);
}

TEST(Nrbf, LengthPrefixGrowsAtSevenBitBoundaries) {
    struct Case {
        size_t length;
        Bytes prefix;
    };
    for (const Case& c : std::vector<Case>{{0, {0x00}},
                                           {127, {0x7F}},
                                           {128, {0x80, 0x01}},
                                           {16383, {0xFF, 0x7F}},
                                           {16384, {0x80, 0x80, 0x01}}}) {
        const std::string text(c.length, 'x');
        const Bytes out = WriteNrbfString(text);
        // 22 bytes precede the prefix and the end record follows the text, so 128 characters give
        // 22 + 2 + 128 + 1 = 153. The check is fatal because the next line forms iterators past
        // the prefix.
        ASSERT_EQ(out.size(), 22 + c.prefix.size() + c.length + 1) << c.length;
        EXPECT_EQ(Bytes(out.begin() + 22, out.begin() + 22 + long(c.prefix.size())), c.prefix)
            << c.length;
        EXPECT_EQ(ReadNrbfString(out), text);
    }
}

// The prefix counts bytes, not characters: a Cyrillic letter takes two bytes in UTF-8, so counting
// characters would cut the text short.
TEST(Nrbf, ReadsUtf8AsBytes) {
    const std::string text = "{\"name\": \"Добавили\"}";
    EXPECT_EQ(ReadNrbfString(WriteNrbfString(text)), text);
}

// Valid streams another serialiser could write: the root string among other records.
TEST(Nrbf, SkipsOtherValidRecordsAroundTheRootString) {
    struct Case {
        const char* what;
        Stream s;
    };
    std::vector<Case> cases;
    // The class's values follow in member order: 42 inline, then a string record, a null and a
    // reference. That reference to object 7 comes before the array that defines it, so ids not met
    // yet must be accepted.
    cases.push_back({"library and typed class before the string",
                     Stream{}
                         .header(5)
                         .u8(12)
                         .i32(2)
                         .str("Game, Version=1.0")  // BinaryLibrary
                         // ClassWithMembersAndTypes: id 3, "Card", members Level (Int32),
                         // Name (String), Next (Object), Tags (PrimitiveArray of Int32)
                         .u8(5)
                         .i32(3)
                         .str("Card")
                         .i32(4)
                         .str("Level")
                         .str("Name")
                         .str("Next")
                         .str("Tags")
                         .u8(0)
                         .u8(1)
                         .u8(2)
                         .u8(7)
                         .u8(8)
                         .u8(8)    // additional info: Int32, Int32
                         .i32(2)   // library id
                         .i32(42)  // Level
                         .string(4, "card name")
                         .u8(10)  // Next = null
                         .u8(9)
                         .i32(7)  // Tags = reference to object 7
                         .u8(15)
                         .i32(7)
                         .i32(3)
                         .u8(8)
                         .i32(1)
                         .i32(2)
                         .i32(3)
                         .string(5, "root text")
                         .end()});
    // A null run stands for several elements. The first fills both members of object 3; in the
    // string array one string and a run of 2 make 3; in the object array an inline -1 and a run of
    // 1 make 2. After a miscount the reader would take data for a record type.
    cases.push_back({"class reusing metadata, null runs, arrays of strings and objects",
                     Stream{}
                         .header(9)
                         .u8(4)
                         .i32(1)
                         .str("System.Pair")
                         .i32(2)
                         .str("a")
                         .str("b")
                         .u8(1)
                         .u8(3)
                         .str("System.Object")  // String, SystemClass
                         .string(2, "x")
                         .u8(10)
                         .u8(1)
                         .i32(3)
                         .i32(1)  // ClassWithId reusing object 1's metadata
                         .u8(13)
                         .u8(2)  // two nulls in one record
                         .u8(17)
                         .i32(4)
                         .i32(3)
                         .string(5, "s")
                         .u8(13)
                         .u8(2)
                         .u8(16)
                         .i32(6)
                         .i32(2)
                         .u8(8)
                         .u8(8)
                         .i32(-1)
                         .u8(14)
                         .i32(1)
                         .u8(7)
                         .i32(8)
                         .u8(2)
                         .i32(2)
                         .i32(2)
                         .i32(2)
                         .u8(0)
                         .u8(11)
                         .i32(0)
                         .i32(0)
                         .i32(0)
                         .i32(0)  // 2x2 Single floats
                         .string(9, "root")
                         .end()});
    // Type 2 gives member names without types, so the value of v is a typed record of its own. Its
    // Char is two bytes long in UTF-8; a reader that stopped after C3 would take A9 for the next
    // record type.
    cases.push_back({"untyped system class and a root that is not the first string",
                     Stream{}
                         .header(3)
                         .string(1, "not the root")
                         .u8(2)
                         .i32(2)
                         .str("Box")
                         .i32(1)
                         .str("v")
                         .u8(8)
                         .u8(3)
                         .u8(0xC3)
                         .u8(0xA9)  // Char "é"
                         .string(3, "the root")
                         .end()});
    const std::vector<std::string> roots = {"root text", "root", "the root"};
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(ReadNrbfString(cases[i].s.b), roots[i]);
    }
}

// Offset and message are both checked, so a stream refused for some other reason fails as well.
TEST(Nrbf, RejectsDamagedStreamsNamingTheOffset) {
    struct Case {
        const char* what;
        Bytes bytes;
        size_t offset;
        const char* message;
    };
    Bytes good = WriteNrbfString("{\"a\": 1}");
    Bytes truncated(good.begin(), good.end() - 4);
    Bytes longer = good;
    longer[22] = 0x7F;  // claims 127 bytes of text
    // The prefix has a legal five bytes, but they carry 4 * 7 + 4 = 32 set bits, more than a
    // signed 32-bit length can hold.
    Bytes huge = Stream{}.header(1).u8(6).i32(1).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0x0F).b;
    Bytes sixBytePrefix =
        Stream{}.header(1).u8(6).i32(1).u8(0x80).u8(0x80).u8(0x80).u8(0x80).u8(0x80).u8(0).b;
    Bytes trailing = good;
    trailing.push_back(0);
    // The stream is well formed but object 1 is an array, so the fault is placed at offset 1,
    // where the header holds the root id.
    Bytes notString = Stream{}.header(1).u8(15).i32(1).i32(1).u8(8).i32(5).end().b;
    // The fault is placed where the elements would start: 17 of header, then type 1, id 4, count 4
    // and element type 1 make 27.
    Bytes badArray = Stream{}.header(1).u8(15).i32(2).i32(1000000).u8(9).string(1, "x").end().b;
    // A run of 3 in an array of 2, reported at the null record's type byte, 17 + 1 + 4 + 4 = 26,
    // not at its count.
    Bytes nullRun = Stream{}.header(1).u8(16).i32(2).i32(2).u8(13).u8(3).string(1, "x").end().b;
    // The string ends at 17 + 1 + 4 + 1 + 1 = 24, where a further record is still required
    // although the root has been read.
    Bytes noEnd = Stream{}.header(1).string(1, "x").b;
    Bytes badVersion = Stream{}.u8(0).i32(1).i32(-1).i32(2).i32(0).string(1, "x").end().b;
    Bytes unknownRecord = Stream{}.header(1).u8(21).end().b;
    const std::vector<Case> cases = {
        {"empty", {}, 0, "empty file"},
        {"not a header", Bytes{6, 1, 0, 0, 0}, 0, "expected the serialization header"},
        {"truncated text", truncated, 22, "exceeds the"},
        {"length beyond the file", longer, 22, "string length 127 exceeds the 9 bytes left"},
        {"length beyond 31 bits", huge, 22, "out of range"},
        {"six-byte length", sixBytePrefix, 22, "longer than five bytes"},
        {"bytes after the end", trailing, good.size(), "unexpected bytes after the end record"},
        {"root is an array", notString, 1, "root object (id 1) is not a string"},
        {"array count beyond the file", badArray, 27, "array of 1000000 values exceeds"},
        {"null run overruns an array", nullRun, 26, "overruns the 2 array elements left"},
        {"no end record", noEnd, 24, "record type needs 1 bytes"},
        {"unsupported version", badVersion, 9, "unsupported format version 2.0"},
        {"method call record", unknownRecord, 17, "record type 21 cannot stand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ReadNrbfString(c.bytes);
            ADD_FAILURE() << "accepted";
        } catch (const NrbfError& e) {
            EXPECT_EQ(e.offset(), c.offset) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(Nrbf, RefusesNestingDeeperThanItWillRecurse) {
    // ArraySingleObject of one element, each element the next array, 200 deep.
    Stream s;
    s.header(1);
    // Each turn opens an array that still wants its one element, which the next turn supplies, so
    // a recursive reader goes one level deeper each time.
    for (int i = 0; i < 200; ++i) s.u8(16).i32(100 + i).i32(1);
    EXPECT_THROW(ReadNrbfString(s.b), NrbfError);
}

}  // namespace
}  // namespace game
