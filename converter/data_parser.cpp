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

    // The nodes the compiler keeps its hands on are held for the length of the
    // compilation: a later element may overwrite the only owned edge to one of
    // them (as in "(ab)*a"), and it must stay alive until compilation ends.
    NodeHolder current(&root);
    NodeHolder alternate;
    NodeHolder seqStart;
    NodeHolder seqFirst;
    bool inSet = false;
    bool inGroup = false;
    bool inSeq = false;
    int groupCounter = 1;
    bool set[256];
    bool negate = false;
    std::memset(set, 0, sizeof set);

    auto fail = [](const char* message) {
        debugOutput(message);
        return false;
    };

    const char* text = pattern.c_str();
    size_t pos = 0;
    for (;;) {
        Token token = tokenAt(text + pos);
        pos += static_cast<size_t>(token.length);
        switch (token.kind) {
            case Tok::End:
                if (inSet || inGroup || inSeq)
                    return fail("syntax error -> neukoncena nejaka zavorka");
                current->accepting = true;
                if (alternate)
                    alternate->accepting = true;
                compiled = 1;
                return true;
            case Tok::SetOpen:
                if (inSet)
                    return fail("chyba syntaxe ridiciho stringu, vnorene []");
                inSet = true;
                std::memset(set, 0, sizeof set);
                negate = false;
                continue;
            case Tok::SetClose:
                if (!inSet)
                    return fail("chyba syntaxe ridiciho stringu, ] bez [");
                inSet = false;
                break;
            case Tok::GroupOpen:
                if (inGroup)
                    return fail("chyba syntaxe ridiciho stringu, vnorene {}");
                if (inSet)
                    return fail("chyba syntaxe ridiciho stringu, uvnitr [{]");
                if (groupCounter > kMaxGroups)
                    return fail("chyba syntaxe ridiciho stringu, vice nez 127 skupin {}");
                inGroup = true;
                continue;
            case Tok::GroupClose:
                if (inSet)
                    return fail("chyba syntaxe ridiciho stringu,  uvnitr [}]");
                if (!inGroup)
                    return fail("chyba syntaxe ridiciho stringu, } bez {");
                inGroup = false;
                ++groupCounter;
                continue;
            case Tok::SeqOpen:
                if (inSeq)
                    return fail("chyba syntaxe ridiciho stringu, vnorene ()");
                if (inSet)
                    return fail("chyba syntaxe ridiciho stringu, uvnitr [(]");
                inSeq = true;
                seqStart = current;
                seqFirst.reset();
                continue;
            case Tok::SeqClose: {
                if (inSet)
                    return fail("chyba syntaxe ridiciho stringu,  uvnitr [)]");
                if (!inSeq)
                    return fail("chyba syntaxe ridiciho stringu, ) bez (");
                inSeq = false;
                Tok marker = tokenAt(text + pos).kind;
                if (marker != Tok::Star && marker != Tok::Plus)
                    continue;
                // A sequence that began with a zero-or-more element has no first
                // node; its repetition then has nothing to loop back to.
                if (seqFirst) {
                    ParserGraphItem* first = seqFirst.get();
                    for (int b = 0; b < 256; ++b) {
                        if (seqStart->next[b] == first)
                            current->setTransition(static_cast<uint8_t>(b), first, false,
                                                   seqStart->group[b]);
                    }
                }
                if (marker == Tok::Star) {
                    alternate = current;
                    current = seqStart;
                    // An empty sequence leaves both ends on one node.
                    if (alternate.get() == current.get())
                        alternate.reset();
                }
                continue;
            }
            case Tok::Any:
                std::memset(set, 1, sizeof set);
                break;
            case Tok::Star:
                if (inSet)
                    return fail("chyba syntaxe ridiciho stringu, * uvnitr []");
                continue;
            case Tok::Plus:
                if (inSet)
                    return fail("chyba syntaxe ridiciho stringu, + uvnitr []");
                continue;
            case Tok::Caret: {
                if (!inSet)
                    return fail("chyba syntaxe ridiciho stringu, ^ mimo []");
                for (bool member : set) {
                    if (member)
                        return fail(
                            "chyba syntaxe ridiciho stringu, ^ neni prvnim znakem uvnitr []");
                }
                negate = true;
                continue;
            }
            case Tok::BrokenEscape:
                return fail("chyba syntaxe ridiciho stringu, ukoncen za ''");
            case Tok::Literal:
                set[token.byte] = true;
                break;
        }

        // Element step: the byte set is complete (or, inside a set, one member more).
        Tok marker = tokenAt(text + pos).kind;
        if (inSet) {
            if (marker == Tok::Star || marker == Tok::Plus)
                return fail("chyba syntaxe ridiciho stringu * nebo + uvnitr []");
            continue;
        }
        Repeat repeat = marker == Tok::Star   ? Repeat::ZeroOrMore
                        : marker == Tok::Plus ? Repeat::OneOrMore
                                              : Repeat::Once;
        bool any = false;
        for (int b = 0; b < 256; ++b) {
            if (negate)
                set[b] = !set[b];
            any = any || set[b];
        }
        if (!any)
            return fail(
                "chyba masky, zadne prechody, retezec obsahoval neco jako [] nebo [^vsechno] ci "
                "[^?]");
        auto g = static_cast<int8_t>(inGroup ? groupCounter : 0);

        NodeHolder made;
        ParserGraphItem* c = current.get();
        ParserGraphItem* a = alternate.get();
        for (int i = 0; i < 256; ++i) {
            if (!set[i])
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
            current = made;
            alternate.reset();
            if (inSeq && !seqFirst)
                seqFirst = made;
        }
        std::memset(set, 0, sizeof set);
        negate = false;
    }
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
