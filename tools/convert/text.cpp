// The converter's text: names made UTF-8, XML and JSON escapes, exact numbers.

#include "tools/convert/convert.h"

#include <charconv> // Required for: std::to_chars
#include <cstdio>   // Required for: std::snprintf

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

// The length of the well-formed UTF-8 sequence at p (at most n bytes), or 0: no overlong form, no
// surrogate, nothing past U+10FFFF.
static size_t utf8_sequence(const unsigned char *p, size_t n) {
    const unsigned char c = p[0];
    if (c < 0x80) {
        return 1;
    }
    size_t length = 0;
    unsigned int low = 0x80, high = 0xBF; // the second byte's range
    // 0xC0 and 0xC1 are left out, as they could only begin overlong forms of ASCII; 0x80 to 0xBF
    // only continue a sequence.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        // After 0xE0 a second byte below 0xA0 would be overlong (under U+0800); after 0xED one
        // above 0x9F would be a surrogate, U+D800 to U+DFFF.
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        // After 0xF0 a second byte below 0x90 would be overlong (under U+10000); after 0xF4 one
        // above 0x8F would pass U+10FFFF.
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length test comes first, so a sequence cut off at the end of the text is refused before
    // p[1] is read.
    if (length > n || p[1] < low || p[1] > high) {
        return 0;
    }
    for (size_t i = 2; i < length; i++) {
        if (p[i] < 0x80 || p[i] > 0xBF) {
            return 0;
        }
    }
    return length;
}

// Steps from sequence to sequence, and one bad one fails the whole text. Empty text passes.
static bool is_utf8(const char *bytes, size_t length) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes);
    for (size_t i = 0; i < length;) {
        const size_t n = utf8_sequence(p + i, length - i);
        if (n == 0) {
            return false;
        }
        i += n;
    }
    return true;
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

std::string convert_utf8(const char *bytes, size_t length) {
    // All or nothing: a single malformed sequence makes the whole text be read as Latin-1, even
    // where other parts of it would pass as UTF-8.
    if (is_utf8(bytes, length)) {
        return std::string(bytes, length);
    }
    std::string text;
    for (size_t i = 0; i < length; i++) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            // A Latin-1 byte is its own code point, so two bytes always hold it: 0xE9 gives 0xC3
            // (0xC0 | 3) and 0xA9 (0x80 | 0x29).
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

// Refuses control characters, tab and line breaks included, before it checks the encoding. Empty
// text passes.
bool convert_is_plain_utf8(const std::string &text) {
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            return false;
        }
    }
    return is_utf8(text.data(), text.size());
}

// Both kinds of quote are escaped too, so the result fits in an attribute value as well as between
// tags. The text is added to what *out already holds.
void convert_append_xml(std::string *out, const std::string &text) {
    for (const char c : text) {
        switch (c) {
            case '&':
                *out += "&amp;";
                break;
            case '<':
                *out += "&lt;";
                break;
            case '>':
                *out += "&gt;";
                break;
            case '"':
                *out += "&quot;";
                break;
            case '\'':
                *out += "&apos;";
                break;
            default:
                *out += c;
                break;
        }
    }
}

// Writes the surrounding quotes itself. Bytes from 0x80 up pass through as they are, so the text
// should be UTF-8 already.
void convert_append_json(std::string *out, const std::string &text) {
    *out += '"';
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            *out += '\\';
            *out += c;
        } else if (u < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            *out += escape;
        } else {
            *out += c;
        }
    }
    *out += '"';
}

// Works byte by byte, so an é in UTF-8 becomes %C3%A9. A slash is escaped too, a/b giving a%2Fb:
// pass a single name, not a path.
std::string convert_uri(const std::string &text) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string uri;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += HEX[u >> 4];
            uri += HEX[u & 15];
        }
    }
    return uri;
}

std::string convert_number(double value) {
    char text[32];
    // Without a format or precision, to_chars gives the shortest text that reads back as the same
    // double, with a point in any locale: 0.1 stays 0.1. That takes at most 24 characters. No null
    // is written, so r.ptr marks the end.
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    return std::string(text, r.ptr);
}

// Only / separates here; a backslash stays part of the name. A path ending in / gives an empty
// name.
std::string convert_base_name(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
