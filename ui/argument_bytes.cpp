/*
 * Turns raw argument bytes into a QString and back without loss. argumentFromBytes walks the bytes
 * with validSequence, which either decodes one character or reports none, in which case a single
 * byte is escaped and the walk goes on behind it. pathBytes reverses this by encoding ordinary
 * characters with appendUtf8 and turning each escape into its byte. The way back is exact because
 * the decoder accepts just the form that appendUtf8 writes.
 */
#include "ui/argument_bytes.h"

#include <cstring>

namespace {

// Length of the valid UTF-8 sequence at `s` (of `left` bytes), 0 if there is none.
size_t validSequence(const unsigned char* s, size_t left, char32_t& code) {
    unsigned char lead = s[0];
    size_t length = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xE  ? 3
                    : (lead >> 3) == 0x1E ? 4
                                          : 0;
    if (length == 0 || length > left)
        return 0;
    if (length == 1) {
        code = lead;
        return 1;
    }
    // Keeps the payload bits of the lead byte: five for a length of 2 (mask 0x1F), four for 3 and
    // three for 4.
    code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (s[i] & 0x3F);
    }
    // Indexed by length. The bytes C0 80 decode to 0, which is below 0x80, and are refused; if
    // accepted, they would come back as one byte.
    static const char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;  // overlong, beyond Unicode, or a surrogate
    return length;
}

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

QString argumentFromBytes(const char* bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    size_t left = std::strlen(bytes);
    QString text;
    text.reserve(static_cast<qsizetype>(left));
    while (left > 0) {
        char32_t code = 0;
        size_t length = validSequence(s, left, code);
        if (length == 0) {
            text += QChar(static_cast<char16_t>(0xDC00 + s[0]));  // s[0] >= 0x80 here
            length = 1;
        } else if (code >= 0x10000) {
            // U+1F600 leaves 0xF600 after the subtraction, which gives the pair D83D DE00.
            text += QChar(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            text += QChar(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            text += QChar(static_cast<char16_t>(code));
        }
        s += length;
        left -= length;
    }
    return text;
}

std::string pathBytes(const QString& argument) {
    std::string out;
    const qsizetype n = argument.size();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t unit = argument[i].unicode();
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < n) {
            char16_t low = argument[i + 1].unicode();
            // Pairs come before the test for escapes, because the second half of a real pair may
            // itself lie between DC80 and DCFF.
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        if (unit >= 0xDC80 && unit <= 0xDCFF)
            out += static_cast<char>(unit - 0xDC00);  // an escaped byte
        else if (unit >= 0xD800 && unit <= 0xDFFF)
            appendUtf8(out, 0xFFFD);  // a lone surrogate of other origin
        else
            appendUtf8(out, unit);
    }
    return out;
}
