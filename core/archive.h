#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ref_counter.h"

// The binary archive shared by segment and project files: a class table, then
// primitive values in little-endian layout and objects written in place or by
// reference (a repeated reference becomes a back-reference). One routine per
// type runs in the archive's direction, so reading and writing cannot disagree.

class ExtendedArchive;

class Archivable {
  public:
    virtual ~Archivable() = default;
    virtual Archivable* create() = 0;
    virtual void destroyObject(Archivable* obj) = 0;
    virtual void serialize(ExtendedArchive& archive, int version) = 0;
    virtual const char* className() const = 0;
    virtual bool acceptsVersion(int version) const = 0;
    virtual int version() const = 0;
    virtual void abandon() = 0;
};

// Raised for anything that makes a stream unreadable or unwritable; carries the
// byte offset at which it was detected.
class ArchiveError : public std::runtime_error {
  public:
    ArchiveError(const std::string& what, int64_t offset)
        : std::runtime_error(what + " at byte " + std::to_string(offset)), offset_(offset) {}
    int64_t offset() const { return offset_; }

  private:
    int64_t offset_;
};

class ArchiveDataSource {
  public:
    virtual ~ArchiveDataSource() = default;
    virtual bool isOpen() const { return false; }
    virtual int read(void* buffer, int count) = 0;
    virtual int write(const void* data, int count) = 0;
    virtual int64_t tell() = 0;
    // Bytes left to read, or -1 when the source cannot tell.
    virtual int64_t remaining() { return -1; }
};

// A data source over a stdio stream; it closes the stream unless told it does
// not own it.
class FILEArchiveDataSource : public ArchiveDataSource {
  public:
    explicit FILEArchiveDataSource(FILE* file, bool owns = true);
    ~FILEArchiveDataSource() override;
    bool isOpen() const override { return file_ != nullptr; }
    int read(void* buffer, int count) override;
    int write(const void* data, int count) override;
    int64_t tell() override;
    int64_t remaining() override;
    // Closes the stream now and reports whether every write reached the file.
    bool closeFile();

  private:
    FILE* file_;
    bool owns_;
    int64_t size_ = -1;  // size of a stream opened for reading, -1 if unknown
    int64_t position_ = 0;
};

// A data source over bytes in memory; reads from a copy, writes append.
// `failAfter` makes reads and writes stop short after that many bytes, which
// tests use to provoke every error path of a reader or writer.
class MemoryArchiveDataSource : public ArchiveDataSource {
  public:
    MemoryArchiveDataSource() = default;
    explicit MemoryArchiveDataSource(std::vector<uint8_t> data) : data_(std::move(data)) {}
    MemoryArchiveDataSource(const uint8_t* data, size_t size) : data_(data, data + size) {}
    bool isOpen() const override { return true; }
    int read(void* buffer, int count) override;
    int write(const void* data, int count) override;
    int64_t tell() override { return static_cast<int64_t>(position_); }
    int64_t remaining() override;
    const std::vector<uint8_t>& data() const { return data_; }
    void setFailAfter(int64_t bytes) { failAfter_ = bytes; }

  private:
    std::vector<uint8_t> data_;
    size_t position_ = 0;
    int64_t failAfter_ = -1;
};

class Archive : public RefCounter {
  public:
    enum Mode { ModeNone = 0, ModeReading = 1, ModeWriting = 2 };

    ~Archive() override = default;
    virtual void registerClass(Archivable* /*prototype*/) {}
    virtual void open(ArchiveDataSource* src, bool reading) {
        source = src;
        mode = reading ? ModeReading : ModeWriting;
    }
    virtual void close() {}
    virtual void serializeReference(Archivable*& object) = 0;
    virtual void serializeObject(Archivable& object) = 0;

    bool isReading() const { return mode == ModeReading; }
    bool isWriting() const { return mode == ModeWriting; }

    ArchiveDataSource* source = nullptr;
    int32_t mode = ModeNone;
};

class ExtendedArchive : public Archive {
  public:
    void registerClass(Archivable* prototype) override;
    void open(ArchiveDataSource* src, bool reading) override;
    void serializeReference(Archivable*& object) override;
    void serializeObject(Archivable& object) override;

    void serializeByte(bool& value);
    void serializeByte(char& value);
    void serializeByte(uint8_t& value);
    void serializeInt(int32_t& value);
    void serializeInt(uint32_t& value);
    void serializeInt(float& value);
    void serializeDouble(double& value);
    void serializeBytes(void* data, int count);
    void writeBytes(const void* data, int count);
    int64_t tell() { return source != nullptr ? source->tell() : 0; }

    // Bytes left in the stream being read, or a very large number if unknown.
    int64_t remaining();
    // Throws unless `count` elements of at least `minBytesEach` bytes can still
    // follow in the stream; every count read from a file passes through here
    // before anything is allocated for it.
    void requireCount(int64_t count, int64_t minBytesEach);
    [[noreturn]] void fail(const std::string& what);

    // Reads or writes the object a strong or weak holder points at, by reference.
    // On reading, an object of another type than T ends the read as a failure.
    template <class T, bool W>
    void serializeHolder(RefCounterHolder<T, W>& holder);

    // Whether the last reference read created a new object (not a back-reference).
    bool lastReadWasNew() const { return lastReadNew_; }

  private:
    struct Registered {
        Archivable* prototype;
        int32_t id;
    };
    struct StreamClass {
        std::string tag;
        Archivable* prototype;
    };
    struct ReadObject {
        Archivable* object;
        Archivable* prototype;
        bool embedded;  // read in place: it belongs to its owner and cannot be referenced
    };

    void checkRegistered(const Archivable& object, int32_t& id);

    std::map<std::string, Registered> registered_;
    std::map<int32_t, StreamClass> streamClasses_;
    std::map<const Archivable*, int32_t> written_;
    std::map<int32_t, ReadObject> read_;
    std::set<int32_t> inProgress_;
    bool lastReadNew_ = false;
    Archivable* lastPrototype_ = nullptr;
};

void serializeString(ExtendedArchive& archive, std::string& text);

template <class T, bool W>
void ExtendedArchive::serializeHolder(RefCounterHolder<T, W>& holder) {
    if (isWriting()) {
        Archivable* p = holder.get();
        serializeReference(p);
        return;
    }
    if (!isReading())
        return;
    Archivable* p = nullptr;
    int64_t at = tell();
    serializeReference(p);
    if (p == nullptr) {
        holder.reset();
        return;
    }
    T* typed = dynamic_cast<T*>(p);
    if (typed == nullptr) {
        if (lastReadNew_ && lastPrototype_ != nullptr)
            lastPrototype_->destroyObject(p);
        throw ArchiveError("object of an unexpected class", at);
    }
    holder.set(typed);
}
