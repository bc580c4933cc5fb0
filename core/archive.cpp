/*
 * Turns objects into a byte stream and back through one set of routines that pick their direction
 * from the archive's mode. The stream starts with a class table, whose ids then prefix the stored
 * objects. An object body is identified by the byte offset at which it starts, so a later
 * reference can name it instead of storing it again. Bytes pass through serializeBytes or
 * writeBytes to a data source, and a short transfer there becomes an ArchiveError. Classes must be
 * registered before open, because open writes the table or matches the stream's table against
 * them.
 */
#include "core/archive.h"

#include <bit>
#include <cstring>
#include <limits>

// Numbers are copied byte for byte from memory, so the int 1 is stored as 01 00 00 00; a
// big-endian build would write the reverse.
static_assert(std::endian::native == std::endian::little,
              "the archive stores values in the machine's layout, which must be little-endian");

// ---------------------------------------------------------------- data sources

FILEArchiveDataSource::FILEArchiveDataSource(FILE* file, bool owns) : file_(file), owns_(owns) {
    if (file_ == nullptr)
        return;
    // The size is found by seeking to the end and back to where the caller left the stream. A
    // stream that cannot seek, such as a pipe, keeps size_ at -1, and remaining() then reports the
    // length as unknown.
    long start = std::ftell(file_);
    if (start >= 0 && std::fseek(file_, 0, SEEK_END) == 0) {
        long end = std::ftell(file_);
        if (end >= start)
            size_ = end;
        std::fseek(file_, start, SEEK_SET);
    }
    position_ = start >= 0 ? start : 0;
}

FILEArchiveDataSource::~FILEArchiveDataSource() {
    closeFile();
}

bool FILEArchiveDataSource::closeFile() {
    if (file_ == nullptr)
        return true;
    // The error flag has to be read before fclose, which invalidates the stream. The fclose result
    // counts too, because buffered data may fail to reach the file only then.
    bool ok = std::ferror(file_) == 0;
    if (owns_ && std::fclose(file_) != 0)
        ok = false;
    file_ = nullptr;
    return ok;
}

int FILEArchiveDataSource::read(void* buffer, int count) {
    if (file_ == nullptr || count <= 0)
        return 0;
    size_t n = std::fread(buffer, 1, static_cast<size_t>(count), file_);
    position_ += static_cast<int64_t>(n);
    return static_cast<int>(n);
}

int FILEArchiveDataSource::write(const void* data, int count) {
    if (file_ == nullptr || count <= 0)
        return 0;
    size_t n = std::fwrite(data, 1, static_cast<size_t>(count), file_);
    position_ += static_cast<int64_t>(n);
    return static_cast<int>(n);
}

// The position is counted rather than asked of the stream, so that tell costs
// nothing on the hot path of a large read.
int64_t FILEArchiveDataSource::tell() {
    return position_;
}

int64_t FILEArchiveDataSource::remaining() {
    if (size_ < 0)
        return -1;
    return size_ > position_ ? size_ - position_ : 0;
}

int MemoryArchiveDataSource::read(void* buffer, int count) {
    if (count <= 0)
        return 0;
    size_t limit = data_.size();
    // The readable end is the smaller of the data size and failAfter_. With 10 bytes, a limit of 6
    // and position 4, a request for 8 bytes yields 2.
    if (failAfter_ >= 0 && static_cast<size_t>(failAfter_) < limit)
        limit = failAfter_;
    size_t n = position_ < limit ? limit - position_ : 0;
    if (n > static_cast<size_t>(count))
        n = count;
    if (n > 0)
        std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return static_cast<int>(n);
}

int MemoryArchiveDataSource::write(const void* data, int count) {
    if (count <= 0)
        return 0;
    size_t n = static_cast<size_t>(count);
    if (failAfter_ >= 0) {
        size_t room = position_ < static_cast<size_t>(failAfter_) ? failAfter_ - position_ : 0;
        if (n > room)
            n = room;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Reads and writes share position_, so a write overwrites what lies there and the buffer grows
    // only for the part past its end.
    if (position_ + n > data_.size())
        data_.resize(position_ + n);
    std::memcpy(data_.data() + position_, bytes, n);
    position_ += n;
    return static_cast<int>(n);
}

int64_t MemoryArchiveDataSource::remaining() {
    size_t limit = data_.size();
    return position_ < limit ? static_cast<int64_t>(limit - position_) : 0;
}

// ---------------------------------------------------------------- primitives

void ExtendedArchive::fail(const std::string& what) {
    throw ArchiveError(what, tell());
}

int64_t ExtendedArchive::remaining() {
    if (source == nullptr)
        return 0;
    int64_t r = source->remaining();
    // An unknown length becomes the largest value, so requireCount then rejects negative counts
    // but practically no large ones.
    return r < 0 ? std::numeric_limits<int64_t>::max() : r;
}

void ExtendedArchive::requireCount(int64_t count, int64_t minBytesEach) {
    if (!isReading())
        return;
    if (count < 0)
        fail("negative count " + std::to_string(count));
    if (minBytesEach < 1)
        minBytesEach = 1;
    // Dividing the remaining bytes avoids the overflow that multiplying a huge count could cause.
    // With 100 bytes left and 13 per element, 7 elements pass and 8 fail.
    if (count > remaining() / minBytesEach)
        fail("count " + std::to_string(count) + " exceeds the data that follows");
}

void ExtendedArchive::serializeBytes(void* data, int count) {
    if (count <= 0 || source == nullptr)
        return;
    if (mode == ModeReading) {
        // The offset is taken before the transfer, so the error names the start of the value and
        // not the point where the data ran out.
        int64_t at = tell();
        if (source->read(data, count) != count)
            throw ArchiveError("unexpected end of data", at);
    } else if (mode == ModeWriting) {
        writeBytes(data, count);
    }
}

void ExtendedArchive::writeBytes(const void* data, int count) {
    if (mode != ModeWriting || count <= 0 || source == nullptr)
        return;
    int64_t at = tell();
    if (source->write(data, count) != count)
        throw ArchiveError("write failed", at);
}

void ExtendedArchive::serializeByte(bool& value) {
    // The value travels as a separate byte, so whatever non-zero byte a stream holds becomes a
    // proper true.
    uint8_t b = value ? 1 : 0;
    serializeBytes(&b, 1);
    if (isReading())
        value = b != 0;
}
void ExtendedArchive::serializeByte(char& value) {
    serializeBytes(&value, 1);
}
void ExtendedArchive::serializeByte(uint8_t& value) {
    serializeBytes(&value, 1);
}
void ExtendedArchive::serializeInt(int32_t& value) {
    serializeBytes(&value, 4);
}
void ExtendedArchive::serializeInt(uint32_t& value) {
    serializeBytes(&value, 4);
}
void ExtendedArchive::serializeInt(float& value) {
    serializeBytes(&value, 4);
}
void ExtendedArchive::serializeDouble(double& value) {
    serializeBytes(&value, 8);
}

void serializeString(ExtendedArchive& archive, std::string& text) {
    if (archive.isWriting()) {
        if (text.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            archive.fail("string too long");
        // The stored length includes the terminating zero: "abc" is written as 4 followed by four
        // bytes, and an empty string as 1 followed by one byte.
        int32_t n = static_cast<int32_t>(text.size()) + 1;
        archive.serializeInt(n);
        archive.writeBytes(text.c_str(), n);
    } else if (archive.isReading()) {
        int32_t n = 0;
        archive.serializeInt(n);
        archive.requireCount(n, 1);
        std::string raw(static_cast<size_t>(n), '\0');
        archive.serializeBytes(raw.data(), n);
        // The text ends at the first zero byte, which removes the stored terminator; characters
        // after an embedded zero are dropped as well.
        size_t zero = raw.find('\0');
        if (zero != std::string::npos)
            raw.resize(zero);
        text = std::move(raw);
    }
}

// ---------------------------------------------------------------- class table

void ExtendedArchive::registerClass(Archivable* prototype) {
    std::string tag = prototype->className();
    if (registered_.count(tag) != 0)
        return;  // a tag keeps its first entry
    // Ids follow the order of registration from 1, which leaves 0 free to mean a null reference.
    int32_t id = static_cast<int32_t>(registered_.size()) + 1;
    registered_.emplace(tag, Registered{prototype, id});
}

void ExtendedArchive::open(ArchiveDataSource* src, bool reading) {
    Archive::open(src, reading);
    if (mode == ModeWriting) {
        int32_t count = static_cast<int32_t>(registered_.size());
        serializeInt(count);
        // The order of the table is independent of the ids: registering "B" and then "A" lists "A"
        // with id 2 before "B" with id 1.
        for (auto& [tag, entry] : registered_) {  // std::map: ascending bytewise order
            int32_t id = entry.id;
            std::string name = tag;
            int32_t version = entry.prototype->version();
            serializeInt(id);
            serializeString(*this, name);
            serializeInt(version);
        }
    } else {
        streamClasses_.clear();
        int32_t count = 0;
        serializeInt(count);
        // An entry takes at least 4 bytes for the id, 5 for an empty string with its length and
        // terminator, and 4 for the version.
        requireCount(count, 13);  // id, the shortest string, version
        for (int32_t i = 0; i < count; ++i) {
            int32_t id = 0, version = 0;
            std::string tag;
            serializeInt(id);
            serializeString(*this, tag);
            serializeInt(version);
            auto it = registered_.find(tag);
            // Skipping the entry lets a stream with unfamiliar classes open; reading fails only if
            // an object with that id turns up.
            if (it == registered_.end())
                continue;  // a class this program does not know
            it->second.prototype->acceptsVersion(version);
            streamClasses_[id] = StreamClass{tag, it->second.prototype};
        }
    }
}

// ---------------------------------------------------------------- objects

void ExtendedArchive::checkRegistered(const Archivable& object, int32_t& id) {
    auto it = registered_.find(object.className());
    // This is a logic_error and not an ArchiveError, so a handler for damaged streams does not
    // catch it.
    if (it == registered_.end())
        throw std::logic_error(std::string("class \"") + object.className() +
                               "\" written without being registered with the archive");
    id = it->second.id;
}

void ExtendedArchive::serializeReference(Archivable*& object) {
    if (mode == ModeWriting) {
        int32_t zero = 0;
        if (object == nullptr) {
            serializeInt(zero);
            return;
        }
        int32_t id = 0;
        checkRegistered(*object, id);
        serializeInt(id);
        auto it = written_.find(object);
        if (it != written_.end()) {
            int32_t position = it->second;
            serializeInt(position);
            return;
        }
        serializeInt(zero);
        // The object's key is the offset just after the id and the zero. For a reference starting
        // at byte 100 these fill bytes 100 to 107, so the key is 108; the reader arrives at the
        // same number by calling tell() at the same point. A key is never 0, as eight bytes
        // precede it.
        int64_t at = tell();
        if (at > std::numeric_limits<int32_t>::max())
            fail("stream too long for object positions");
        // Recorded before the body is written, so an object that refers back to itself gets a
        // back-reference instead of endless recursion.
        written_[object] = static_cast<int32_t>(at);
        int32_t version = object->version();
        serializeInt(version);
        object->serialize(*this, version);
        return;
    }
    if (mode != ModeReading)
        return;

    // Cleared first, so a null or repeated reference does not look like a new object to
    // serializeHolder, which destroys a wrongly typed object only when it is new.
    lastReadNew_ = false;
    lastPrototype_ = nullptr;
    int32_t id = 0;
    serializeInt(id);
    if (id == 0) {
        object = nullptr;
        return;
    }
    auto cls = streamClasses_.find(id);
    if (cls == streamClasses_.end())
        fail("unknown class id " + std::to_string(id));
    Archivable* prototype = cls->second.prototype;
    int32_t position = 0;
    serializeInt(position);
    if (position != 0) {
        auto it = read_.find(position);
        if (it == read_.end()) {
            // Both cases are failures; the set only serves to tell a reference into an unfinished
            // object from an offset where no object began.
            if (inProgress_.count(position) != 0)
                fail("reference to an object whose body is still being read");
            fail("reference to no object read so far");
        }
        // An embedded object belongs to its owner, so handing it out here would give it a second
        // one.
        if (it->second.embedded)
            fail("reference to an object stored in place");
        if (it->second.prototype != prototype)
            fail("reference to an object of another class");
        object = it->second.object;
        lastPrototype_ = prototype;
        return;
    }
    int64_t at = tell();
    Archivable* created = prototype->create();
    try {
        int32_t version = 0;
        serializeInt(version);
        created->acceptsVersion(version);
        // The object stays out of read_ until its body is complete, so nested references cannot
        // obtain it half read.
        inProgress_.insert(static_cast<int32_t>(at));
        created->serialize(*this, version);
        inProgress_.erase(static_cast<int32_t>(at));
    } catch (...) {
        inProgress_.erase(static_cast<int32_t>(at));
        // The partly read object is in no table yet, so it is abandoned and destroyed here before
        // the error travels on.
        created->abandon();
        prototype->destroyObject(created);
        object = nullptr;
        throw;
    }
    read_[static_cast<int32_t>(at)] = ReadObject{created, prototype, false};
    object = created;
    // Set after the body, because references nested in it overwrite both fields.
    lastReadNew_ = true;
    lastPrototype_ = prototype;
}

void ExtendedArchive::serializeObject(Archivable& object) {
    if (mode == ModeWriting) {
        int32_t id = 0;
        checkRegistered(object, id);
        serializeInt(id);
        auto it = written_.find(&object);
        if (it != written_.end()) {
            int32_t position = it->second;
            serializeInt(position);
            return;
        }
        int32_t zero = 0;
        serializeInt(zero);
        int64_t at = tell();
        if (at > std::numeric_limits<int32_t>::max())
            fail("stream too long for object positions");
        written_[&object] = static_cast<int32_t>(at);
        int32_t version = object.version();
        serializeInt(version);
        object.serialize(*this, version);
        return;
    }
    if (mode != ModeReading)
        return;

    int32_t id = 0;
    serializeInt(id);
    auto cls = streamClasses_.find(id);
    if (cls == streamClasses_.end())
        fail("unknown class id " + std::to_string(id));
    // The caller's object already exists with a fixed type, so the stream's class must match it
    // exactly.
    if (cls->second.tag != object.className())
        fail("object of another class stored in place");
    int32_t position = 0;
    serializeInt(position);
    if (position != 0) {
        // The object was stored before; this copy stays as it is.
        if (read_.find(position) == read_.end())
            fail("reference to no object read so far");
        return;
    }
    int64_t at = tell();
    // Entered before the body is read and marked embedded, so that a reference to this offset,
    // even from inside the body, is refused as stored in place.
    read_[static_cast<int32_t>(at)] = ReadObject{&object, cls->second.prototype, true};
    try {
        int32_t version = 0;
        serializeInt(version);
        object.acceptsVersion(version);
        object.serialize(*this, version);
    } catch (...) {
        // The object is abandoned but not destroyed, since the caller owns it.
        object.abandon();
        throw;
    }
}
