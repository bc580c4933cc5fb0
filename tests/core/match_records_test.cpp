/*
 * Checks how CrossInfo and MatchPair records over GPSPoint are copied and archived: class names,
 * versions, copy depth, byte layout and round trips. The tests build records with point, then
 * drive serialize through withArchive, which registers prototypes, opens an ExtendedArchive over
 * memory and hands it to a callback. Where a body is serialized directly, the stream still starts
 * with a four-byte class table count, which writeInPlace cuts off and the reading tests put back.
 * CrossInfo owns its point lists, whereas MatchPair shares reference-counted buffers, so the copy
 * tests look for opposite effects.
 */
#include "core/cross_info.h"
#include "core/match_pair.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Index and distance get values that differ from what a read leaves behind (-1 and 0.0), so the
// archive test can tell that they are not stored.
GPSPoint point(double north, double east, double altitude, int32_t index) {
    GPSPoint p;
    p.setUtm(north, east, altitude);
    p.index = index;
    p.distance = 3.0;
    return p;
}

// Runs `body` on a fresh archive in the given direction over `source`.
template <class Body>
void withArchive(MemoryArchiveDataSource& source, bool reading,
                 const std::vector<Archivable*>& prototypes, Body body) {
    // The holder owns the archive and drops it on every way out, also when body throws. Prototypes
    // must be registered before open, because open handles the class table.
    RefCounterHolder<ExtendedArchive> a(new ExtendedArchive);
    for (Archivable* p : prototypes)
        a->registerClass(p);
    a->open(&source, reading);
    body(*a);
}

std::vector<uint8_t> writeInPlace(Archivable& object) {
    MemoryArchiveDataSource out;
    withArchive(out, false, {}, [&](ExtendedArchive& a) { object.serialize(a, 1); });
    // Drop the empty class table (one count) written by open.
    return std::vector<uint8_t>(out.data().begin() + 4, out.data().end());
}

TEST(MatchRecords, TagsAndVersions) {
    CrossInfo<GPSPoint> info;
    MatchPair<GPSPoint> pair;
    Buffer<CrossInfo<GPSPoint>> infos;
    Buffer<MatchPair<GPSPoint>> pairs;
    EXPECT_STREQ(info.className(), "CrossInfoX");
    EXPECT_STREQ(pair.className(), "MatchPairX");
    EXPECT_STREQ(infos.className(), "BufferX");
    EXPECT_STREQ(pairs.className(), "BufferX");
    for (Archivable* a : std::vector<Archivable*>{&info, &pair, &infos, &pairs}) {
        EXPECT_EQ(a->version(), 1);
        EXPECT_TRUE(a->acceptsVersion(1));
        EXPECT_FALSE(a->acceptsVersion(0));
        EXPECT_FALSE(a->acceptsVersion(2));
    }
    // create gives empty instances.
    info.primaryPoints.push_back(point(1, 2, 3, 0));
    // The source is filled first, so a create that copied it would show here. What create returns
    // goes back through destroyObject of the same class.
    Archivable* made = info.create();
    EXPECT_TRUE(dynamic_cast<CrossInfo<GPSPoint>*>(made)->primaryPoints.empty());
    info.destroyObject(made);
    pair.points = new Buffer<GPSPoint>;
    made = pair.create();
    EXPECT_TRUE(dynamic_cast<MatchPair<GPSPoint>*>(made)->points.empty());
    pair.destroyObject(made);
}

TEST(MatchRecords, CrossInfoCopiesAreDeep) {
    CrossInfo<GPSPoint> a;
    a.primaryPoints = {point(1, 2, 3, 4), point(5, 6, 7, 8)};
    a.secondaryPoints = {point(9, 10, 11, 12)};
    CrossInfo<GPSPoint> b = a;
    b.primaryPoints[0].north = 100;
    EXPECT_EQ(a.primaryPoints[0].north, 1);
    CrossInfo<GPSPoint> c;
    // The target starts with three points, so an assignment that appended or kept the tail would
    // not end with size 1.
    c.secondaryPoints = {point(0, 0, 0, 0), point(0, 0, 0, 1), point(0, 0, 0, 2)};
    c = a;
    ASSERT_EQ(c.secondaryPoints.size(), 1u);
    EXPECT_EQ(c.secondaryPoints[0].index, 12);
    EXPECT_EQ(c.primaryPoints[1].distance, 3.0);
}

TEST(MatchRecords, CrossInfoArchivedForm) {
    CrossInfo<GPSPoint> empty;
    std::vector<uint8_t> bytes = writeInPlace(empty);
    EXPECT_EQ(bytes, std::vector<uint8_t>(8, 0));  // two zero counts

    CrossInfo<GPSPoint> info;
    info.primaryPoints = {point(1, 2, 3, 7), point(4, 5, 6, 8)};
    info.secondaryPoints = {point(7, 8, 9, 9)};
    bytes = writeInPlace(info);
    // A point takes 52 bytes: 4 for kind, 24 reserved and three doubles of 8. Two lists with their
    // counts give 4 + 104 + 4 + 52 = 164.
    ASSERT_EQ(bytes.size(), 4u + 2 * 52 + 4 + 52);
    int32_t count;
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 2);
    std::memcpy(&count, bytes.data() + 4 + 2 * 52, 4);
    EXPECT_EQ(count, 1);
    double north;
    // Skips the first count, the whole first point, then 4 + 24 bytes of the second, which gives
    // offset 84.
    std::memcpy(&north, bytes.data() + 4 + 52 + 4 + 24, 8);  // second point: kind, reserved
    EXPECT_EQ(north, 4.0);

    // Reading replaces what the instance held; unarchived fields are defaults.
    CrossInfo<GPSPoint> back;
    back.primaryPoints.assign(5, point(0, 0, 0, 0));
    back.secondaryPoints.assign(3, point(0, 0, 0, 0));
    std::vector<uint8_t> stream(4, 0);  // empty class table
    stream.insert(stream.end(), bytes.begin(), bytes.end());
    MemoryArchiveDataSource in(stream);
    withArchive(in, true, {}, [&](ExtendedArchive& a) { back.serialize(a, 1); });
    ASSERT_EQ(back.primaryPoints.size(), 2u);
    ASSERT_EQ(back.secondaryPoints.size(), 1u);
    EXPECT_EQ(back.primaryPoints[1].north, 4.0);
    EXPECT_EQ(back.primaryPoints[1].east, 5.0);
    EXPECT_EQ(back.primaryPoints[1].altitude, 6.0);
    EXPECT_EQ(back.primaryPoints[1].kind, GPSPoint::KindUtm);
    EXPECT_EQ(back.primaryPoints[1].index, -1);
    EXPECT_EQ(back.primaryPoints[1].distance, 0.0);
    EXPECT_EQ(back.secondaryPoints[0].north, 7.0);

    // Empty lists read back empty.
    std::vector<uint8_t> zeros(12, 0);
    MemoryArchiveDataSource in2(zeros);
    withArchive(in2, true, {}, [&](ExtendedArchive& a) { back.serialize(a, 1); });
    EXPECT_TRUE(back.primaryPoints.empty());
    EXPECT_TRUE(back.secondaryPoints.empty());
}

TEST(MatchRecords, CrossInfoWithACountBeyondTheStreamFailsCleanly) {
    std::vector<uint8_t> stream(4, 0);
    // A million points would need 52,000,000 bytes, but only the four bytes of the second count
    // follow.
    int32_t counts[] = {1000000, 0};
    stream.resize(stream.size() + 8);
    std::memcpy(stream.data() + 4, counts, 8);
    MemoryArchiveDataSource in(stream);
    CrossInfo<GPSPoint> back;
    EXPECT_THROW(withArchive(in, true, {}, [&](ExtendedArchive& a) { back.serialize(a, 1); }),
                 ArchiveError);
}

TEST(MatchRecords, MatchPairCopiesShareBuffers) {
    // The local holders count as one owner each, so the numbers below are one higher than the
    // count of pairs that share a buffer: pair makes 2, copy 3 and the element in pairs 4.
    RefCounterHolder<Buffer<GPSPoint>> points(new Buffer<GPSPoint>);
    RefCounterHolder<Buffer<CrossInfo<GPSPoint>>> infos(new Buffer<CrossInfo<GPSPoint>>);
    MatchPair<GPSPoint> pair;
    EXPECT_TRUE(pair.points.empty());
    EXPECT_TRUE(pair.crossInfos.empty());
    pair.points = points;
    pair.crossInfos = infos;
    EXPECT_EQ(points->refCount, 2);
    {
        MatchPair<GPSPoint> copy = pair;
        EXPECT_EQ(copy.points.get(), points.get());
        EXPECT_EQ(points->refCount, 3);
        EXPECT_EQ(infos->refCount, 3);
        Buffer<MatchPair<GPSPoint>> pairs;
        pairs.push_back(copy);
        EXPECT_EQ(points->refCount, 4);
    }
    EXPECT_EQ(points->refCount, 2);
    EXPECT_EQ(infos->refCount, 2);
}

TEST(MatchRecords, MatchPairArchivedForm) {
    // Empty holders: two empty references; reading empties a filled pair.
    MatchPair<GPSPoint> empty;
    EXPECT_EQ(writeInPlace(empty), std::vector<uint8_t>(8, 0));
    MatchPair<GPSPoint> back;
    // old keeps the buffer alive after the read, so its count can show that back let go of it.
    RefCounterHolder<Buffer<GPSPoint>> old(new Buffer<GPSPoint>);
    back.points = old;
    back.crossInfos = new Buffer<CrossInfo<GPSPoint>>;
    std::vector<uint8_t> zeros(12, 0);
    MemoryArchiveDataSource in(zeros);
    withArchive(in, true, {}, [&](ExtendedArchive& a) { back.serialize(a, 1); });
    EXPECT_TRUE(back.points.empty());
    EXPECT_TRUE(back.crossInfos.empty());
    EXPECT_EQ(old->refCount, 1);

    // Correspondences round trip as a tagged buffer of tagged records.
    CrossInfo<GPSPoint> infoProto;
    // Both the buffer class and the record class need a prototype, in writing and in reading
    // alike.
    Buffer<CrossInfo<GPSPoint>> infosProto;
    MatchPair<GPSPoint> pair;
    pair.crossInfos = new Buffer<CrossInfo<GPSPoint>>;
    CrossInfo<GPSPoint> info;
    info.primaryPoints = {point(1, 2, 3, 0), point(2, 3, 4, 1)};
    info.secondaryPoints = {point(5, 6, 7, 0)};
    pair.crossInfos->push_back(info);
    // An empty second record shows that reading keeps record boundaries and doesn't drop records
    // without points.
    pair.crossInfos->push_back(CrossInfo<GPSPoint>{});
    MemoryArchiveDataSource out;
    withArchive(out, false, {&infoProto, &infosProto},
                [&](ExtendedArchive& a) { pair.serialize(a, 1); });
    MemoryArchiveDataSource in2(out.data());
    MatchPair<GPSPoint> read;
    withArchive(in2, true, {&infoProto, &infosProto},
                [&](ExtendedArchive& a) { read.serialize(a, 1); });
    EXPECT_TRUE(read.points.empty());
    ASSERT_TRUE(read.crossInfos);
    ASSERT_EQ(read.crossInfos->size(), 2u);
    EXPECT_EQ((*read.crossInfos)[0].primaryPoints.size(), 2u);
    EXPECT_EQ((*read.crossInfos)[0].secondaryPoints[0].east, 6.0);
    EXPECT_TRUE((*read.crossInfos)[1].primaryPoints.empty());
    // The archive is gone by now, so the pair that was read is the only owner.
    EXPECT_EQ(read.crossInfos->refCount, 1);
}

}  // namespace
