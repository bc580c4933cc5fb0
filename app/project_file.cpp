/*
 * Carries a project between the model, a ProjectData value and the archive bytes, and lists filter
 * parameters that lie outside their ranges. The same serialize functions serve both directions:
 * the archive's mode decides whether a field is written or filled, so the order of calls in them
 * is the file layout. Reading passes through a ReplaySource, which lets the class table and each
 * filter's class id be inspected before the archive consumes them. Faults are thrown from any
 * depth and turned into a message in readProject, and the model changes only when a finished
 * ProjectData is given to installProjectData.
 */
#include "app/project_file.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <set>

#include "app/track_paths.h"
#include "core/atomic_file.h"
#include "core/text.h"

const char* const kProjectCreateFailedText = PW_TEXT("Vytvoření souboru selhalo");
const char* const kProjectCreateFailedCaption = PW_TEXT("Chyba");
const char* const kProjectOpenFailedText = PW_TEXT("Otevření souboru selhalo");
const char* const kProjectOpenFailedCaption = PW_TEXT("Error");
const char* const kParametersOutOfRangeCaption = PW_TEXT("Varování");

namespace {

const char* const kLoadFailedCaption = PW_TEXT("Chyba");

// A fault found while reading that the archive itself does not detect; its
// text is shown to the user as it stands.
struct ProjectFault {
    std::string text;
};

std::string damagedText(int64_t offset) {
    return text::format(
        "Soubor projektu je poškozený nebo neúplný (chyba na bajtu %1). Projekt nebyl načten.",
        {std::to_string(offset)});
}

std::string unknownClassText(const std::string& tag) {
    return text::format("Soubor projektu obsahuje neznámý filtr „%1“. Projekt nebyl načten.",
                        {tag});
}

// Both the filter's name and the family arrive untranslated and are translated here, when the
// message is built.
std::string wrongFamilyText(const std::string& name, const char* expected) {
    return text::format(
        "Soubor projektu obsahuje filtr „%1“ na místě, kde má být %2. Projekt nebyl načten.",
        {text::translate(name.c_str()), text::translate(expected)});
}

// A source that can give back what was read since `mark`, so that the reader
// can look at the class table and at the next class id before the archive
// consumes them. Replayed bytes keep `tell` exact, which back-references need.
class ReplaySource : public ArchiveDataSource {
  public:
    // More than any real class table; a larger one is taken for damage.
    static constexpr size_t kMaxRecorded = size_t{1} << 20;

    explicit ReplaySource(ArchiveDataSource& inner) : inner_(inner) {}

    bool isOpen() const override { return inner_.isOpen(); }
    // Buffered bytes are served first and the inner source supplies only the rest: with 4 peeked
    // bytes waiting and 10 requested, 4 are copied and 6 read. A result below `count` means that
    // the data ended.
    int read(void* data, int count) override {
        if (count <= 0)
            return 0;
        auto* out = static_cast<uint8_t*>(data);
        size_t take = std::min(buffer_.size() - position_, static_cast<size_t>(count));
        if (take > 0)
            std::memcpy(out, buffer_.data() + position_, take);
        position_ += take;
        // Replayed bytes are dropped once all are used. While recording they must stay, since
        // rewind has to return to them.
        if (!recording_ && position_ == buffer_.size()) {
            buffer_.clear();
            position_ = 0;
        }
        int done = static_cast<int>(take);
        if (done < count) {
            int n = inner_.read(out + done, count - done);
            // An end or an error of the inner source adds nothing, so the caller sees a short
            // count and never a negative one.
            if (n > 0) {
                if (recording_) {
                    if (buffer_.size() + static_cast<size_t>(n) > kMaxRecorded)
                        return done;  // reads as a premature end
                    buffer_.insert(buffer_.end(), out + done, out + done + n);
                    position_ = buffer_.size();
                }
                done += n;
            }
        }
        return done;
    }
    int write(const void*, int) override { return 0; }
    int64_t tell() override {
        // The inner source is ahead by the bytes not yet replayed. After a peek of 4 bytes at
        // offset 100 it stands at 104, and this still gives 100.
        return inner_.tell() - static_cast<int64_t>(buffer_.size() - position_);
    }
    int64_t remaining() override {
        int64_t r = inner_.remaining();
        // A negative answer is passed on as it is; adding the buffered bytes could turn it into a
        // believable size.
        return r < 0 ? r : r + static_cast<int64_t>(buffer_.size() - position_);
    }

    void mark() {
        // Only bytes already consumed are dropped. Those still waiting to be replayed stay in
        // front, so a mark set in the middle of a replay returns to the right place.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(position_));
        position_ = 0;
        recording_ = true;
    }
    void rewind() {
        position_ = 0;
        recording_ = false;
    }
    // Copies four raw bytes into the integer without the archive's help. The bytes are given back
    // even when fewer than four could be read, and then `value` must not be used.
    bool peekInt(int32_t& value) {
        mark();
        int n = read(&value, 4);
        rewind();
        return n == 4;
    }

  private:
    ArchiveDataSource& inner_;
    std::vector<uint8_t> buffer_;
    size_t position_ = 0;
    bool recording_ = false;
};

// What reading needs besides the archive: the stream's class tags, the known
// tags, and the objects read so far.
struct ReadContext {
    ReplaySource* source = nullptr;
    std::map<int32_t, std::string> streamTags;
    std::set<std::string> knownTags;
};

template <class Family>
void serializeFilter(ExtendedArchive& archive, RefCounterHolder<Family>& holder,
                     ReadContext* context, const char* familyName) {
    // Writing returns before `context` is touched, which is why writeProject can pass null for it.
    // An empty holder is written as a null reference.
    if (archive.isWriting()) {
        Archivable* object = nullptr;
        if (holder) {
            object = dynamic_cast<Archivable*>(holder.get());
            if (object == nullptr)
                archive.fail("filter that cannot be stored");
        }
        archive.serializeReference(object);
        return;
    }
    // Taken before the peek, so that an error names the start of the reference.
    int64_t at = archive.tell();
    int32_t classId = 0;
    if (!context->source->peekInt(classId))
        throw ArchiveError("unexpected end of data", at);
    // Only an id that the file's own table maps to an unknown tag is reported here, with the
    // filter's name. Id 0 and ids absent from the table are left for serializeReference to deal
    // with.
    if (classId != 0) {
        auto tag = context->streamTags.find(classId);
        if (tag != context->streamTags.end() && context->knownTags.count(tag->second) == 0)
            throw ProjectFault{unknownClassText(tag->second)};
    }
    Archivable* object = nullptr;
    archive.serializeReference(object);
    if (object == nullptr) {
        holder.reset();
        return;
    }
    // A filter that sits in two places (both chains, two blocks) is stored
    // once and referenced back; it comes back as one object used in both.
    const bool shared = !archive.lastReadWasNew();
    Family* typed = dynamic_cast<Family*>(object);
    if (typed == nullptr) {
        // The name is fetched first because the object may be destroyed before the message is
        // made.
        std::string name = object->className();
        if (auto* config = dynamic_cast<ConfigInterface*>(object))
            name = config->displayName();
        if (!shared)
            object->destroyObject(object);  // a shared one belongs to its first place
        throw ProjectFault{wrongFamilyText(name, familyName)};
    }
    holder.set(typed);
}

// Writing puts the count and the elements; reading empties the list, reads the
// count and appends one default element per entry before reading into it.
template <class List, class Element>
void serializeList(ExtendedArchive& archive, List& list, int64_t minBytesEach, Element element) {
    // When reading, this is only a starting value that serializeInt replaces with the stored
    // count.
    int32_t count = static_cast<int32_t>(list.size());
    // Checked before the count is written, because a longer list would not fit the 32-bit count.
    if (archive.isWriting() && list.size() > static_cast<size_t>(INT32_MAX))
        archive.fail("list too long");
    archive.serializeInt(count);
    if (archive.isWriting()) {
        for (auto& item : list)
            element(item);
        return;
    }
    list.clear();
    // The count comes from the file, so it is checked, with the least size an entry can have,
    // before the first element is created.
    archive.requireCount(count, minBytesEach);
    for (int32_t i = 0; i < count; ++i) {
        // The element is filled in place, inside the list. If reading throws, a half-filled entry
        // remains, and readProject then replaces the whole ProjectData.
        list.emplace_back();
        element(list.back());
    }
}

const char* const kProcessingFamily = PW_TEXT("filtr pro úpravu trasy");
const char* const kMatchingFamily = PW_TEXT("filtr pro přiřazování");
const char* const kMergingFamily = PW_TEXT("filtr pro slučování");

void serializeChain(ExtendedArchive& archive,
                    std::vector<RefCounterHolder<ProcessingFilter<GPSPoint>>>& chain,
                    ReadContext* context) {
    serializeList(archive, chain, 4, [&](RefCounterHolder<ProcessingFilter<GPSPoint>>& filter) {
        // A chain entry must hold a filter, unlike the two filters of a block, which may be empty.
        // The offset is noted first so that the error points at the entry itself.
        int64_t at = archive.tell();
        serializeFilter(archive, filter, context, kProcessingFamily);
        if (!filter)
            throw ArchiveError("empty entry in a filter chain", at);
    });
}

// Smallest stored block: id, empty name, two colours, primary, no secondaries,
// two null references.
constexpr int64_t kMinBlockBytes = 4 + 5 + 4 + 4 + 4 + 4 + 4 + 4;
// Smallest stored track: id, empty path, colour.
constexpr int64_t kMinTrackBytes = 4 + 5 + 4;

// The order of these calls is the stored layout of a block. A field added or removed here also
// changes kMinBlockBytes, now 33: 4 for the id, 5 for the name, 8 for the colours, 4 for the
// primary, 4 for the count of secondaries and 8 for the filters.
void serializeBlock(ExtendedArchive& archive, MergingBlock& block, ReadContext* context) {
    archive.serializeInt(block.id);
    serializeString(archive, block.name);
    archive.serializeInt(block.matchColour);
    archive.serializeInt(block.mergedColour);
    archive.serializeInt(block.primaryTrackId);
    serializeList(archive, block.secondaryTrackIds, 4,
                  [&](int32_t& id) { archive.serializeInt(id); });
    serializeFilter(archive, block.matchingFilter, context, kMatchingFamily);
    serializeFilter(archive, block.mergingFilter, context, kMergingFamily);
}

// kMinTrackBytes has to follow any change to these fields.
void serializeTrack(ExtendedArchive& archive, TrackRecord& track) {
    archive.serializeInt(track.id);
    serializeString(archive, track.path);
    archive.serializeInt(track.colour);
}

// The chains come before the blocks, so a filter used in both is stored in full in the chain and
// the block only refers back to it.
void serializePayload(ExtendedArchive& archive, ProjectData& data, ReadContext* context) {
    archive.serializeInt(data.nextTrackId);
    archive.serializeInt(data.nextBlockId);
    serializeChain(archive, data.matchingChain, context);
    serializeChain(archive, data.mergingChain, context);
    serializeList(archive, data.blocks, kMinBlockBytes,
                  [&](MergingBlock& block) { serializeBlock(archive, block, context); });
    serializeList(archive, data.tracks, kMinTrackBytes,
                  [&](TrackRecord& track) { serializeTrack(archive, track); });
}

// Reads the class table ahead of the archive, then gives it back.
std::map<int32_t, std::string> peekClassTable(ReplaySource& source) {
    std::map<int32_t, std::string> tags;
    ExtendedArchive probe;
    // Source and mode are set by hand instead of through open, so that the table's entries can be
    // read one by one here.
    probe.source = &source;
    probe.mode = Archive::ModeReading;
    source.mark();
    try {
        int32_t count = 0;
        probe.serializeInt(count);
        // The smallest entry takes 13 bytes: id 4, empty tag 5, version 4.
        probe.requireCount(count, 13);
        for (int32_t i = 0; i < count; ++i) {
            int32_t id = 0, version = 0;
            std::string tag;
            probe.serializeInt(id);
            serializeString(probe, tag);
            probe.serializeInt(version);
            // The version is read only to get past it. If an id occurs twice, the later tag wins.
            tags[id] = tag;
        }
    } catch (...) {
        // Recording must end on failure too; the same exception then travels on to readProject.
        source.rewind();
        throw;
    }
    source.rewind();
    return tags;
}

}  // namespace

ProjectData projectDataOf(ApplicationModel& model) {
    // The lists are copied and the filters shared, so a snapshot keeps its own entries and order
    // when the model's lists change later.
    ProjectData data;
    data.nextTrackId = model.nextTrackId;
    data.nextBlockId = model.nextBlockId;
    data.matchingChain.assign(model.matchingChain.begin(), model.matchingChain.end());
    data.mergingChain.assign(model.mergingChain.begin(), model.mergingChain.end());
    data.blocks = model.blocks;
    data.tracks = model.tracks;
    return data;
}

void installProjectData(ApplicationModel& model, ProjectData data) {
    // Unlike restoreModelState, this function sets no dirty flags and calls no rebuild itself, and
    // it may raise the counters above the values in `data`.
    model.clear();
    // A counter at or below an id in use would hand that id out again; one
    // below 1 would hand out 0 (a new block's "no track") or -1 (a deleted primary).
    int64_t trackCounter = std::max<int32_t>(data.nextTrackId, 1);
    // With a stored counter of 3 and tracks 2 and 7, the counter becomes 8. The sum is made in 64
    // bits because the largest 32-bit id plus one would overflow.
    for (const TrackRecord& track : data.tracks)
        trackCounter = std::max<int64_t>(trackCounter, int64_t{track.id} + 1);
    int64_t blockCounter = std::max<int32_t>(data.nextBlockId, 1);
    for (const MergingBlock& block : data.blocks)
        blockCounter = std::max<int64_t>(blockCounter, int64_t{block.id} + 1);
    // The cap brings the 64-bit result back into the range of the 32-bit counter.
    model.nextTrackId = static_cast<int32_t>(std::min<int64_t>(trackCounter, kIdsExhausted));
    model.nextBlockId = static_cast<int32_t>(std::min<int64_t>(blockCounter, kIdsExhausted));
    for (auto& filter : data.matchingChain)
        model.matchingChain.push_back(filter);
    for (auto& filter : data.mergingChain)
        model.mergingChain.push_back(filter);
    model.blocks = std::move(data.blocks);
    model.tracks = std::move(data.tracks);
}

void writeProject(const FilterCatalogue& catalogue, ProjectData& data, ArchiveDataSource& target) {
    // The class names of every filter the project holds.
    std::set<std::string> used;
    auto note = [&used](Filter* filter) {
        // The cast gives null for an empty holder, so a block without a filter adds no name.
        if (auto* object = dynamic_cast<Archivable*>(filter))
            used.insert(object->className());
    };
    for (auto& filter : data.matchingChain)
        note(filter.get());
    for (auto& filter : data.mergingChain)
        note(filter.get());
    for (MergingBlock& block : data.blocks) {
        note(block.matchingFilter.get());
        note(block.mergingFilter.get());
    }
    ExtendedArchive archive;
    // Registration has to precede open, because the class table goes ahead of the payload.
    catalogue.registerForWriting(archive, used);
    archive.open(&target, false);
    serializePayload(archive, data, nullptr);
}

ProjectReadResult readProject(const FilterCatalogue& catalogue, ArchiveDataSource& source,
                              const std::string& projectFolder) {
    ProjectReadResult result;
    // Set for failure at once and cleared only at the very end, so that each early return carries
    // a caption.
    result.caption = kLoadFailedCaption;
    ReplaySource replay(source);
    ReadContext context;
    context.source = &replay;
    for (ConfigInterface* prototype : catalogue.prototypes())
        context.knownTags.insert(prototype->className());
    try {
        // The table must be peeked before archive.open consumes it. Its tags are what lets
        // serializeFilter name an unknown filter.
        context.streamTags = peekClassTable(replay);
        ExtendedArchive archive;
        catalogue.registerWith(archive);
        archive.open(&replay, true);
        serializePayload(archive, result.data, &context);
    } catch (const ProjectFault& fault) {
        result.text = fault.text;
        // A partly read project is thrown away here and in the other handlers, so no half-filled
        // content reaches the caller.
        result.data = ProjectData();
        return result;
    } catch (const ArchiveError& error) {
        result.text = damagedText(error.offset());
        result.data = ProjectData();
        return result;
    } catch (const std::bad_alloc&) {
        result.text = PW_TEXT("Pro načtení projektu není dost paměti. Projekt nebyl načten.");
        result.data = ProjectData();
        return result;
    } catch (const std::exception&) {
        // Other exceptions carry no offset, so the position reached in the replayed source stands
        // in for it.
        result.text = damagedText(replay.tell());
        result.data = ProjectData();
        return result;
    }
    for (TrackRecord& track : result.data.tracks) {
        // The path is saved before it is overwritten by the resolved one; the entry at index i
        // belongs to the i-th track.
        result.storedTrackPaths.push_back(track.path);
        track.path = resolveTrackPath(track.path, projectFolder);
    }
    result.ok = true;
    result.caption.clear();
    return result;
}

// ---------------------------------------------------------------- parameter ranges

namespace {

// A parameter's value for the warning: whole numbers as such, floats in the
// shortest form that reads back as the same float, without an exponent
// unless that form would be long.
std::string parameterText(const ParameterDeclaration& declaration, double value) {
    char buffer[64];
    char* end = buffer + sizeof buffer;
    // Types other than Float are shown as whole numbers; the cast drops any fraction.
    if (declaration.type != ParameterDeclaration::Type::Float)
        return std::string(buffer, std::to_chars(buffer, end, static_cast<long long>(value)).ptr);
    // Narrowed first, because the shortest text for the float nearest 0.1 is 0.1, while the same
    // value as a double needs many more digits.
    auto f = static_cast<float>(value);
    std::to_chars_result fixed = std::to_chars(buffer, end, f, std::chars_format::fixed);
    // Up to 12 characters the plain form is kept, so 0.5 gives 0.5. For 1e20 it would take 21
    // characters, and the general form 1e+20 is used instead.
    if (fixed.ec == std::errc() && fixed.ptr - buffer <= 12)
        return std::string(buffer, fixed.ptr);
    return std::string(buffer, std::to_chars(buffer, end, f).ptr);
}

void addOutOfRange(Filter* filter, std::vector<std::string>& found) {
    ConfigInterface* config = configOf(filter);
    if (config == nullptr)
        return;
    // The value and both limits go through parameterText with the same declaration, so all three
    // are written in one style.
    for (const OutOfRangeParameter& p : config->parametersOutOfRange())
        found.push_back(text::format(
            PW_TEXT("%1: %2 (rozsah %3 až %4)"),
            {text::translate(config->displayName()), parameterText(p.declaration, p.value),
             parameterText(p.declaration, p.declaration.min),
             parameterText(p.declaration, p.declaration.max)}));
}

}  // namespace

std::vector<std::string> parametersOutOfRange(const ProjectData& data) {
    // Nothing removes repeats: a filter that sits in two places is listed once for each place.
    std::vector<std::string> found;
    for (const auto* chain : {&data.matchingChain, &data.mergingChain})
        for (const auto& filter : *chain)
            addOutOfRange(filter.get(), found);
    for (const MergingBlock& block : data.blocks) {
        addOutOfRange(block.matchingFilter.get(), found);
        addOutOfRange(block.mergingFilter.get(), found);
    }
    return found;
}

std::string parametersOutOfRangeText(const std::vector<std::string>& found) {
    std::string list;
    // The separator goes in front of every text but the first, giving "A; B". An empty `found`
    // still yields the sentence, with nothing in the list.
    for (const std::string& one : found)
        list += (list.empty() ? "" : "; ") + one;
    return text::format(PW_TEXT("Projekt obsahuje hodnoty parametrů, které dialog filtru "
                                "nepřijme; zůstávají, jak jsou: %1."),
                        {list});
}
