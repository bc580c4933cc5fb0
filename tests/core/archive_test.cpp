/*
 * Writes objects through ExtendedArchive into memory and checks exact sizes and field offsets,
 * then reads streams back to check contents, shared identity and refusals. A stream starts with a
 * class table built from the prototypes that the tests register before open. An object reference
 * then names a class from that table and either carries a new body or gives the offset of an
 * earlier one. The second argument of open picks the direction, false to write and true to read,
 * and the same serialize calls serve both. Hand-built streams from le32 and withTable supply the
 * damaged input.
 */
#include "core/archive.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/buffer.h"
#include "core/cross_info.h"
#include "core/match_pair.h"

namespace {

// Bytes are copied in the host's order, the same order in which intAt reads them back.
std::vector<uint8_t> le32(std::initializer_list<int32_t> values) {
    std::vector<uint8_t> out;
    for (int32_t v : values) {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

// Copies instead of casting the pointer, because a field may start at an offset that is not
// aligned for an int. There is no bounds check, so at + 4 must not exceed the size of d.
int32_t intAt(const std::vector<uint8_t>& d, size_t at) {
    int32_t v;
    std::memcpy(&v, d.data() + at, 4);
    return v;
}

GPSPoint utm(double n, double e, double a) {
    GPSPoint p;
    p.setUtm(n, e, a);
    return p;
}

TEST(Archive, StreamWithoutClassesAndTwoPointsIs112Bytes) {
    MemoryArchiveDataSource out;
    Buffer<GPSPoint> buffer;
    buffer.push_back(utm(1, 2, 3));
    buffer.push_back(GPSPoint{});
    {
        RefCounterHolder<ExtendedArchive> a(new ExtendedArchive);
        a->open(&out, false);
        buffer.serialize(*a, 1);
    }
    // An empty class table takes 4 bytes, the point count 4 and each point 52, so 8 + 2 * 52 =
    // 112. That puts the second point at 8 + 52 = 60.
    ASSERT_EQ(out.data().size(), 112u);
    EXPECT_EQ(intAt(out.data(), 0), 0);
    EXPECT_EQ(intAt(out.data(), 4), 2);
    EXPECT_EQ(intAt(out.data(), 8), 2);   // kind of the first point
    EXPECT_EQ(intAt(out.data(), 60), 0);  // kind of the default point

    MemoryArchiveDataSource in(out.data());
    Buffer<GPSPoint> back;
    back.push_back(utm(9, 9, 9));  // reading replaces what was there
    RefCounterHolder<ExtendedArchive> a(new ExtendedArchive);
    a->open(&in, true);
    back.serialize(*a, 1);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].north, 1);
    EXPECT_EQ(back[0].east, 2);
    EXPECT_EQ(back[0].altitude, 3);
    EXPECT_EQ(back[1].index, -1);
}

TEST(Archive, SameEmptyBufferTwiceByReferenceIs48Bytes) {
    Buffer<GPSPoint> prototype;
    RefCounterHolder<GPSPointBuffer> buffer(new GPSPointBuffer);
    MemoryArchiveDataSource out;
    {
        RefCounterHolder<ExtendedArchive> a(new ExtendedArchive);
        a->registerClass(&prototype);
        a->open(&out, false);
        Archivable* p = buffer.get();
        a->serializeReference(p);
        a->serializeReference(p);
    }
    const auto& d = out.data();
    // The table fills bytes 0 to 23. The first reference has its class id at 24, a 0 at 28 that
    // announces a new object, and the body from 32, which ends with the point count 0 at 36. The
    // second has the class id again at 40 and then 32, the offset where the first body began,
    // instead of another body.
    ASSERT_EQ(d.size(), 48u);
    EXPECT_EQ(intAt(d, 0), 1);
    EXPECT_EQ(intAt(d, 4), 1);
    EXPECT_EQ(intAt(d, 8), 8);
    // The stored tag length 8 covers seven characters and the terminating zero, so the comparison
    // includes the zero too.
    EXPECT_EQ(std::memcmp(d.data() + 12, "BufferX\0", 8), 0);
    EXPECT_EQ(intAt(d, 20), 1);
    EXPECT_EQ(intAt(d, 24), 1);
    EXPECT_EQ(intAt(d, 28), 0);
    EXPECT_EQ(intAt(d, 32), 1);
    EXPECT_EQ(intAt(d, 36), 0);
    EXPECT_EQ(intAt(d, 40), 1);
    EXPECT_EQ(intAt(d, 44), 32);

    MemoryArchiveDataSource in(d);
    RefCounterHolder<ExtendedArchive> a(new ExtendedArchive);
    a->registerClass(&prototype);
    a->open(&in, true);
    RefCounterHolder<Buffer<GPSPoint>> first, second;
    a->serializeHolder(first);
    // The stored offset 32 must lead back to the object just created. A second copy with equal
    // contents would fail the pointer comparison below.
    a->serializeHolder(second);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
}

TEST(Archive, ClassTableIsInTagOrderAndReaderMapsByTag) {
    CrossInfo<GPSPoint> crossProto;
    MatchPair<GPSPoint> pairProto;
    Buffer<GPSPoint> bufferProto;
    // The writer registers only Buffer<GPSPoint>, yet this buffer of pairs can be written, because
    // both buffer types go by the tag "BufferX".
    RefCounterHolder<Buffer<MatchPair<GPSPoint>>> pairs(new Buffer<MatchPair<GPSPoint>>);
    MatchPair<GPSPoint> pair;
    pair.points = new Buffer<GPSPoint>;
    pair.points->push_back(utm(5, 6, 7));
    pairs->push_back(pair);
    pairs->push_back(MatchPair<GPSPoint>{});

    MemoryArchiveDataSource out;
    {
        RefCounterHolder<ExtendedArchive> a(new ExtendedArchive);
        a->registerClass(&pairProto);    // id 1
        a->registerClass(&bufferProto);  // id 2, but "BufferX" sorts first
        a->open(&out, false);
        Archivable* p = pairs.get();
        a->serializeReference(p);
    }
    EXPECT_EQ(intAt(out.data(), 0), 2);
    // The first entry carries id 2: entries are sorted by tag, but ids keep the order of
    // registration.
    EXPECT_EQ(intAt(out.data(), 4), 2);
    EXPECT_EQ(std::memcmp(out.data().data() + 12, "BufferX", 7), 0);

    // Register in the other order: ids differ, tags still match.
    MemoryArchiveDataSource in(out.data());
    RefCounterHolder<ExtendedArchive> a(new ExtendedArchive);
    Buffer<MatchPair<GPSPoint>> pairBufferProto;
    // Here "BufferX" gets id 1 and the pair id 2, the reverse of the stream. Ids read from the
    // stream therefore have to be translated through the tags and cannot be used directly.
    a->registerClass(&pairBufferProto);
    a->registerClass(&pairProto);
    a->open(&in, true);
    RefCounterHolder<Buffer<MatchPair<GPSPoint>>> back;
    // "BufferX" maps to the pair buffer here; its points are then a buffer of
    // another type than MatchPair expects, which must be refused, not crash.
    EXPECT_THROW(a->serializeHolder(back), ArchiveError);
}

TEST(Archive, StringsRoundTripAndCutAtZero) {
    MemoryArchiveDataSource out;
    RefCounterHolder<ExtendedArchive> w(new ExtendedArchive);
    w->open(&out, false);
    // The explicit length 3 keeps the embedded zero. Without it the string would end at the first
    // zero and hold just "a".
    std::string empty, text = "ab", zero("a\0b", 3);
    serializeString(*w, empty);
    serializeString(*w, text);
    serializeString(*w, zero);
    // The class table count takes 4 bytes. Each string then takes a 4-byte length, its characters
    // and a terminating zero: 4 + 0 + 1 = 5, 4 + 2 + 1 = 7 and 4 + 3 + 1 = 8.
    EXPECT_EQ(out.data().size(), 4u + 5 + 7 + 8);
    // A written "a\0b" stores only "a"; a stored "a\0b" must also read back as "a".
    std::vector<uint8_t> raw = le32({0, 4});
    raw.insert(raw.end(), {'a', 0, 'b', 0});
    MemoryArchiveDataSource in(raw);
    RefCounterHolder<ExtendedArchive> r(new ExtendedArchive);
    r->open(&in, true);
    std::string got;
    serializeString(*r, got);
    EXPECT_EQ(got, "a");
}

TEST(Archive, NullReferenceIsFourBytes) {
    MemoryArchiveDataSource out;
    RefCounterHolder<ExtendedArchive> w(new ExtendedArchive);
    w->open(&out, false);
    Archivable* p = nullptr;
    w->serializeReference(p);
    // Four of the eight bytes are the empty class table; the null reference adds the other four.
    EXPECT_EQ(out.data().size(), 8u);
}

TEST(Archive, UnregisteredClassIsAProgrammingError) {
    MemoryArchiveDataSource out;
    RefCounterHolder<ExtendedArchive> w(new ExtendedArchive);
    w->open(&out, false);
    Buffer<GPSPoint> b;
    Archivable* p = &b;
    EXPECT_THROW(w->serializeReference(p), std::logic_error);
}

// Damaged streams: each must fail with an error at a known offset, never crash.
struct Damaged {
    const char* name;
    std::vector<uint8_t> bytes;
    // Stream position the error must report. A read that runs out of bytes reports where it
    // started, while a bad value is reported just after its four bytes.
    int64_t offset;
};

// Puts a valid one-class table in front of tail. The table is 12 + 8 + 4 = 24 bytes long, so the
// first int of tail sits at offset 24, the next at 28, and so on.
std::vector<uint8_t> withTable(std::vector<uint8_t> tail) {
    std::vector<uint8_t> d = le32({1, 1, 8});
    const char tag[] = "BufferX";
    d.insert(d.end(), tag, tag + 8);
    auto v = le32({1});
    d.insert(d.end(), v.begin(), v.end());
    d.insert(d.end(), tail.begin(), tail.end());
    return d;
}

TEST(Archive, DamagedStreamsFailCleanly) {
    // With the table in front, the class id is at 24, the reference at 28, the start of the body
    // at 32 and the point count at 36. A bad id thus fails at 28, a bad reference at 32 and a bad
    // count at 40. The truncated point also fails at 40, not inside the point: a count of 1 needs
    // 52 bytes and only 14 are left.
    std::vector<Damaged> cases = {
        {"empty", {}, 0},
        {"short table count", {1, 0}, 0},
        {"huge table count", le32({0x7fffffff}), 4},
        {"negative table count", le32({-1}), 4},
        {"unknown class id", withTable(le32({7, 0})), 28},
        {"reference to nothing", withTable(le32({1, 99})), 32},
        {"negative point count", withTable(le32({1, 0, 1, -5})), 40},
        {"too many points", withTable(le32({1, 0, 1, 1000})), 40},
        {"truncated point", withTable([] {
             auto v = le32({1, 0, 1, 1, 2});
             v.resize(v.size() + 10);
             return v;
         }()),
         40},
    };
    Buffer<GPSPoint> prototype;
    for (const auto& c : cases) {
        MemoryArchiveDataSource in(c.bytes);
        RefCounterHolder<ExtendedArchive> a(new ExtendedArchive);
        a->registerClass(&prototype);
        RefCounterHolder<Buffer<GPSPoint>> got;
        try {
            a->open(&in, true);
            a->serializeHolder(got);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ArchiveError& e) {
            // Only ArchiveError is caught, so an exception of an unrelated type still fails the
            // test.
            EXPECT_EQ(e.offset(), c.offset) << c.name << ": " << e.what();
        }
        // A failed read must not hand a half-filled object to the caller.
        EXPECT_TRUE(got.empty()) << c.name;
    }
}

TEST(Archive, ReferenceToObjectStillBeingReadFails) {
    // A match pair whose points reference the pair itself, before its body ended.
    MatchPair<GPSPoint> pairProto;
    // The table header and tag take 12 + 11 = 23 bytes. The closing int of the table entry, the
    // class id and the 0 for a new object bring the body to 23 + 3 * 4 = 35, which is the offset
    // that the last int of tail refers to.
    std::vector<uint8_t> d = le32({1, 1, 11});
    const char tag[] = "MatchPairX";
    d.insert(d.end(), tag, tag + 11);
    auto tail = le32({1, 1, 0, 1, 1, 35});  // version, then the reference
    d.insert(d.end(), tail.begin(), tail.end());
    MemoryArchiveDataSource in(d);
    RefCounterHolder<ExtendedArchive> a(new ExtendedArchive);
    a->registerClass(&pairProto);
    a->open(&in, true);
    Archivable* p = nullptr;
    EXPECT_THROW(a->serializeReference(p), ArchiveError);
    EXPECT_EQ(p, nullptr);
}

}  // namespace
