#include "converter/data_parser.h"

#include <cstring>

#include "core/messages.h"

namespace {

enum class Tok {
    End,
    SetOpen,
    SetClose,
    GroupOpen,
    GroupClose,
    SeqOpen,
    SeqClose,
    Any,
    Star,
    Plus,
    Caret,
    Literal,
    BrokenEscape
};

struct Token {
    Tok kind;
    uint8_t byte;
    int length;  // bytes of pattern text the token takes
};

Token tokenAt(const char* text) {
    auto c = static_cast<uint8_t>(text[0]);
    switch (c) {
        case 0:
            return {Tok::End, 0, 0};
        case '[':
            return {Tok::SetOpen, c, 1};
        case ']':
            return {Tok::SetClose, c, 1};
        case '{':
            return {Tok::GroupOpen, c, 1};
        case '}':
            return {Tok::GroupClose, c, 1};
        case '(':
            return {Tok::SeqOpen, c, 1};
        case ')':
            return {Tok::SeqClose, c, 1};
        case '?':
            return {Tok::Any, c, 1};
        case '*':
            return {Tok::Star, c, 1};
        case '+':
            return {Tok::Plus, c, 1};
        case '^':
            return {Tok::Caret, c, 1};
        case '\\':
            if (text[1] == 0)
                return {Tok::BrokenEscape, c, 1};
            return {Tok::Literal, static_cast<uint8_t>(text[1]), 2};
        default:
            return {Tok::Literal, c, 1};
    }
}

using NodeHolder = RefCounterHolder<ParserGraphItem>;

enum class Repeat { Once, ZeroOrMore, OneOrMore };

constexpr int kMaxGroups = 127;  // group numbers are stored in one signed byte

// Compiles one pattern into the graph under a root node. It holds the node
// the next element leaves from (`current_`) and the one it may also leave
// from when the element before could be skipped (`alternate_`), the sequence
// "(...)" being read, and the byte set "[...]" being collected.
class PatternCompiler {
  public:
    // The nodes the compiler keeps its hands on are held for the length of the
    // compilation: a later element may overwrite the only owned edge to one of
    // them (as in "(ab)*a"), and it must stay alive until compilation ends.
    PatternCompiler(ParserGraphItem& root, const char* text) : current_(&root), text_(text) {
        std::memset(set_, 0, sizeof set_);
    }

    // False after a syntax error, which goes to the debug output.
    bool run();

  private:
    Tok peek() const { return tokenAt(text_ + pos_).kind; }
    bool fail(const char* message) {
        debugOutput(message);
        return false;
    }

    bool finish();
    bool openSet();
    bool closeSet();
    bool negateSet();
    bool openGroup();
    bool closeGroup();
    bool openSequence();
    bool closeSequence();
    // One byte or "?" went into the set: inside "[...]" one member more,
    // outside it a whole element.
    bool memberAdded();
    // Makes the transitions of one element (the set, repeated as the next
    // token says) and moves on to the node after it.
    bool addElement();
    // The set's bytes from the current node (and the alternate) on, in the
    // group `g` (0 outside groups).
    void addTransitions(Repeat repeat, int8_t g);

    NodeHolder current_;
    NodeHolder alternate_;
    NodeHolder seqStart_;
    NodeHolder seqFirst_;
    bool inSet_ = false;
    bool inGroup_ = false;
    bool inSeq_ = false;
    int groupCounter_ = 1;
    bool set_[256];
    bool negate_ = false;
    const char* text_;
    size_t pos_ = 0;
};

bool PatternCompiler::run() {
    for (;;) {
        Token token = tokenAt(text_ + pos_);
        pos_ += static_cast<size_t>(token.length);
        bool ok = true;
        switch (token.kind) {
            case Tok::End:
                return finish();
            case Tok::SetOpen:
                ok = openSet();
                break;
            case Tok::SetClose:
                ok = closeSet();
                break;
            case Tok::GroupOpen:
                ok = openGroup();
                break;
            case Tok::GroupClose:
                ok = closeGroup();
                break;
            case Tok::SeqOpen:
                ok = openSequence();
                break;
            case Tok::SeqClose:
                ok = closeSequence();
                break;
            case Tok::Any:
                std::memset(set_, 1, sizeof set_);
                ok = memberAdded();
                break;
            // Outside a set the repetition marks were read with the element before.
            case Tok::Star:
                ok = !inSet_ || fail("chyba syntaxe ridiciho stringu, * uvnitr []");
                break;
            case Tok::Plus:
                ok = !inSet_ || fail("chyba syntaxe ridiciho stringu, + uvnitr []");
                break;
            case Tok::Caret:
                ok = negateSet();
                break;
            case Tok::BrokenEscape:
                return fail("chyba syntaxe ridiciho stringu, ukoncen za ''");
            case Tok::Literal:
                set_[token.byte] = true;
                ok = memberAdded();
                break;
        }
        if (!ok)
            return false;
    }
}

bool PatternCompiler::finish() {
    if (inSet_ || inGroup_ || inSeq_)
        return fail("syntax error -> neukoncena nejaka zavorka");
    current_->accepting = true;
    if (alternate_)
        alternate_->accepting = true;
    return true;
}

bool PatternCompiler::openSet() {
    if (inSet_)
        return fail("chyba syntaxe ridiciho stringu, vnorene []");
    inSet_ = true;
    std::memset(set_, 0, sizeof set_);
    negate_ = false;
    return true;
}

bool PatternCompiler::closeSet() {
    if (!inSet_)
        return fail("chyba syntaxe ridiciho stringu, ] bez [");
    inSet_ = false;
    return addElement();
}

bool PatternCompiler::negateSet() {
    if (!inSet_)
        return fail("chyba syntaxe ridiciho stringu, ^ mimo []");
    for (bool member : set_) {
        if (member)
            return fail("chyba syntaxe ridiciho stringu, ^ neni prvnim znakem uvnitr []");
    }
    negate_ = true;
    return true;
}

bool PatternCompiler::openGroup() {
    if (inGroup_)
        return fail("chyba syntaxe ridiciho stringu, vnorene {}");
    if (inSet_)
        return fail("chyba syntaxe ridiciho stringu, uvnitr [{]");
    if (groupCounter_ > kMaxGroups)
        return fail("chyba syntaxe ridiciho stringu, vice nez 127 skupin {}");
    inGroup_ = true;
    return true;
}

bool PatternCompiler::closeGroup() {
    if (inSet_)
        return fail("chyba syntaxe ridiciho stringu,  uvnitr [}]");
    if (!inGroup_)
        return fail("chyba syntaxe ridiciho stringu, } bez {");
    inGroup_ = false;
    ++groupCounter_;
    return true;
}

bool PatternCompiler::openSequence() {
    if (inSeq_)
        return fail("chyba syntaxe ridiciho stringu, vnorene ()");
    if (inSet_)
        return fail("chyba syntaxe ridiciho stringu, uvnitr [(]");
    inSeq_ = true;
    seqStart_ = current_;
    seqFirst_.reset();
    return true;
}

bool PatternCompiler::closeSequence() {
    if (inSet_)
        return fail("chyba syntaxe ridiciho stringu,  uvnitr [)]");
    if (!inSeq_)
        return fail("chyba syntaxe ridiciho stringu, ) bez (");
    inSeq_ = false;
    Tok marker = peek();
    if (marker != Tok::Star && marker != Tok::Plus)
        return true;
    // A sequence that began with a zero-or-more element has no first node;
    // its repetition then has nothing to loop back to.
    if (seqFirst_) {
        ParserGraphItem* first = seqFirst_.get();
        for (int b = 0; b < 256; ++b) {
            if (seqStart_->next[b] == first)
                current_->setTransition(static_cast<uint8_t>(b), first, false, seqStart_->group[b]);
        }
    }
    if (marker == Tok::Star) {
        alternate_ = current_;
        current_ = seqStart_;
        // An empty sequence leaves both ends on one node.
        if (alternate_.get() == current_.get())
            alternate_.reset();
    }
    return true;
}

bool PatternCompiler::memberAdded() {
    if (!inSet_)
        return addElement();
    Tok marker = peek();
    if (marker == Tok::Star || marker == Tok::Plus)
        return fail("chyba syntaxe ridiciho stringu * nebo + uvnitr []");
    return true;
}

bool PatternCompiler::addElement() {
    Tok marker = peek();
    Repeat repeat = marker == Tok::Star   ? Repeat::ZeroOrMore
                    : marker == Tok::Plus ? Repeat::OneOrMore
                                          : Repeat::Once;
    bool any = false;
    for (int b = 0; b < 256; ++b) {
        if (negate_)
            set_[b] = !set_[b];
        any = any || set_[b];
    }
    if (!any)
        return fail(
            "chyba masky, zadne prechody, retezec obsahoval neco jako [] nebo [^vsechno] ci "
            "[^?]");
    addTransitions(repeat, static_cast<int8_t>(inGroup_ ? groupCounter_ : 0));
    std::memset(set_, 0, sizeof set_);
    negate_ = false;
    return true;
}

void PatternCompiler::addTransitions(Repeat repeat, int8_t g) {
    NodeHolder made;
    ParserGraphItem* c = current_.get();
    ParserGraphItem* a = alternate_.get();
    for (int i = 0; i < 256; ++i) {
        if (!set_[i])
            continue;
        auto b = static_cast<uint8_t>(i);
        switch (repeat) {
            case Repeat::Once:
                if (!made)
                    made = new ParserGraphItem;
                c->setTransition(b, made.get(), true, g);
                if (a != nullptr)
                    a->setTransition(b, made.get(), true, g);
                break;
            case Repeat::ZeroOrMore:
                c->setTransition(b, c, false, g);
                if (a != nullptr)
                    a->setTransition(b, a, false, g);
                break;
            case Repeat::OneOrMore:
                if (!made)
                    made = new ParserGraphItem;
                c->setTransition(b, made.get(), true, g);
                made->setTransition(b, made.get(), false, g);
                if (a != nullptr)
                    a->setTransition(b, made.get(), true, g);
                break;
        }
    }
    if (made) {
        current_ = made;
        alternate_.reset();
        if (inSeq_ && !seqFirst_)
            seqFirst_ = made;
    }
}

}  // namespace

DataParser::DataParser(std::string patternText) : pattern(std::move(patternText)) {
    root.addRef();  // lives inside the parser; no holder may delete it
}

DataParser::~DataParser() {
    root.clear();
}

bool DataParser::compile() {
    root.clear();
    compiled = 0;
    if (!PatternCompiler(root, pattern.c_str()).run())
        return false;
    compiled = 1;
    return true;
}

bool DataParser::match(const char* line, Reporter reporter, void* context) {
    if (compiled == 0 && !compile())
        return false;
    const ParserGraphItem* node = &root;
    const auto* s = reinterpret_cast<const unsigned char*>(line);
    const unsigned char* runStart = s;
    int previous = 0;
    for (; *s != 0; ++s) {
        const ParserGraphItem* to = node->next[*s];
        if (to == nullptr)
            return false;
        int g = node->group[*s];
        if (g != previous) {
            if (previous != 0 && reporter != nullptr)
                reporter(previous,
                         std::string_view(reinterpret_cast<const char*>(runStart),
                                          static_cast<size_t>(s - runStart)),
                         context);
            runStart = s;
        }
        node = to;
        previous = g;
    }
    if (previous != 0 && reporter != nullptr)
        reporter(previous,
                 std::string_view(reinterpret_cast<const char*>(runStart),
                                  static_cast<size_t>(s - runStart)),
                 context);
    return node->accepting;
}

bool DataParser::matchCaptures(const char* line, ParserCaptures& captures) {
    captures.clear();
    bool matched = match(
        line,
        [](int g, std::string_view text, void* context) {
            auto* out = static_cast<ParserCaptures*>(context);
            // Groups mostly come in ascending order, so the end is the right hint;
            // equal indices go after the entries already there.
            out->emplace_hint(out->end(), g - 1, text);
        },
        &captures);
    if (!matched)
        captures.clear();
    return matched;
}
