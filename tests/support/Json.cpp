/*
 * Parses JSON text into a tree of Json values by recursive descent, and gives lookups that never
 * fail on a missing part. Json::parse makes a JsonReader for one text; its methods share the
 * position at, each starting where the last one stopped, and value calls itself for members and
 * items. A failure returns false all the way up, and parse then gives Null instead of the
 * half-built tree. Lookups that find nothing return a reference to one shared Null, so they can be
 * chained.
 */
#include "support/Json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Serves one read: the position and the error are not reset. It keeps a reference to the text,
// which must outlive it.
class JsonReader {
  public:
    explicit JsonReader(const std::string& text) : text(text) {}

    // One value must fill the whole text, apart from white space around it: "1 2" is refused with
    // "more after the value at 2".
    bool read(Json& out, std::string& problem) {
        if (!value(out, 0)) {
            problem = error.empty() ? "not JSON" : error;
            return false;
        }
        space();
        if (at != text.size()) {
            problem = "more after the value at " + std::to_string(at);
            return false;
        }
        return true;
    }

  private:
    // Keeps the first reason only, since that is the one nearest the fault, and returns false so
    // that callers can fail in one statement. For "[1 2]" the message is "expected , or ] at 3".
    bool fail(const std::string& why) {
        if (error.empty()) {
            error = why + " at " + std::to_string(at);
        }
        return false;
    }

    void space() {
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\n' || text[at] == '\t' || text[at] == '\r')) {
            ++at;
        }
    }

    // compare looks at no more than the characters that are left, so a text ending in "tru" fails
    // here without reading past its end.
    bool word(const char* w) {
        const std::string expected = w;
        if (text.compare(at, expected.size(), expected) != 0) {
            return fail("expected " + expected);
        }
        at += expected.size();
        return true;
    }

    // Leaves at just past the closing quote. Object keys are read by it too, so they take the same
    // escapes as values.
    bool string(std::string& out) {
        if (at >= text.size() || text[at] != '"') {
            return fail("expected a string");
        }
        ++at;
        while (at < text.size() && text[at] != '"') {
            // The character after a backslash is consumed in the same turn, so an escaped quote
            // never reaches the loop's test and does not end the string.
            char c = text[at++];
            if (c == '\\') {
                if (at >= text.size()) {
                    return fail("cut short");
                }
                const char e = text[at++];
                switch (e) {
                    case 'n':
                        c = '\n';
                        break;
                    case 't':
                        c = '\t';
                        break;
                    case 'r':
                        c = '\r';
                        break;
                    case 'b':
                        c = '\b';
                        break;
                    case 'f':
                        c = '\f';
                        break;
                    case 'u': {
                        if (at + 4 > text.size()) {
                            return fail("cut short");
                        }
                        // The four hex digits become a single char: 0009 gives a tab, while 00e9
                        // is above 0x7f and gives a question mark.
                        const long code = std::strtol(text.substr(at, 4).c_str(), nullptr, 16);
                        at += 4;
                        // The game escapes control characters alone; others pass as UTF-8.
                        c = static_cast<char>(code < 0x80 ? code : '?');
                        break;
                    }
                    default:
                        // A quote, a backslash or a slash stands for itself.
                        c = e;
                }
            }
            out += c;
        }
        if (at >= text.size()) {
            return fail("a string cut short");
        }
        ++at;
        return true;
    }

    // Picks the kind by the first character and fills out in place. Each nested value is one
    // deeper than its holder; the limit keeps a deeply nested text from exhausting the stack. The
    // outermost value has depth 0, so 65 arrays inside one another are read and a 66th is refused.
    bool value(Json& out, int depth) {
        if (depth > 64) {
            return fail("nested too deep");
        }
        space();
        if (at >= text.size()) {
            return fail("cut short");
        }
        const char c = text[at];
        if (c == '{') {
            ++at;
            out.type = Json::Object;
            space();
            // An empty object is settled before the loop, which demands a key on every turn; so a
            // comma just before the closing brace is an error.
            if (at < text.size() && text[at] == '}') {
                ++at;
                return true;
            }
            for (;;) {
                space();
                std::string key;
                if (!string(key)) {
                    return false;
                }
                space();
                if (at >= text.size() || text[at] != ':') {
                    return fail("expected :");
                }
                ++at;
                // The member is made in the map first and then filled where it lies, so no
                // finished subtree is copied.
                if (!value(out.members[key], depth + 1)) {
                    return false;
                }
                space();
                if (at < text.size() && text[at] == ',') {
                    ++at;
                    continue;
                }
                if (at < text.size() && text[at] == '}') {
                    ++at;
                    return true;
                }
                return fail("expected , or }");
            }
        }
        if (c == '[') {
            ++at;
            out.type = Json::Array;
            space();
            if (at < text.size() && text[at] == ']') {
                ++at;
                return true;
            }
            for (;;) {
                // The reference to the new item stays good during the call, because nested values
                // grow that item's own list and not this one.
                out.items.emplace_back();
                if (!value(out.items.back(), depth + 1)) {
                    return false;
                }
                space();
                if (at < text.size() && text[at] == ',') {
                    ++at;
                    continue;
                }
                if (at < text.size() && text[at] == ']') {
                    ++at;
                    return true;
                }
                return fail("expected , or ]");
            }
        }
        if (c == '"') {
            out.type = Json::String;
            return string(out.text);
        }
        // The first letter only selects the word to expect; word then checks all of it, so "txt"
        // fails.
        if (c == 't' || c == 'f') {
            out.type = Json::Bool;
            out.flag = c == 't';
            return word(out.flag ? "true" : "false");
        }
        if (c == 'n') {
            out.type = Json::Null;
            return word("null");
        }
        // Anything else must be a number. strtod stops at the first character it cannot use, and
        // the distance it moved is added to at: "12,3" gives 12 and leaves at on the comma. No
        // movement at all means there was no value.
        const char* begin = text.c_str() + at;
        char* end = nullptr;
        out.value = std::strtod(begin, &end);
        if (end == begin) {
            return fail("expected a value");
        }
        out.type = Json::Number;
        at += static_cast<std::size_t>(end - begin);
        return true;
    }

    const std::string& text;
    std::size_t at = 0;
    std::string error;
};

namespace {
// Returned by reference from both lookups, so it must live as long as the program does.
const Json kNull;
}  // namespace

Json Json::parse(const std::string& text, std::string* problem) {
    Json out;
    std::string why;
    if (!JsonReader(text).read(out, why)) {
        if (problem != nullptr) {
            *problem = why;
        }
        return Json();
    }
    return out;
}

// The const map is searched with find, so asking for an absent key does not add it.
const Json& Json::operator[](const std::string& key) const {
    if (type != Object) {
        return kNull;
    }
    const auto found = members.find(key);
    return found == members.end() ? kNull : found->second;
}

// An index at or past the end gives Null too, as does any value that is not an array.
const Json& Json::operator[](std::size_t index) const {
    return type == Array && index < items.size() ? items[index] : kNull;
}

// Counts items or members; a string, like the other kinds, has size 0.
std::size_t Json::size() const {
    return type == Array ? items.size() : type == Object ? members.size() : 0;
}

double Json::number() const {
    return type == Number ? value : std::nan("");
}

// Goes through the tree recursively. Members come out in the map's order, so objects with equal
// members give the same text whatever order they were read in: {"b":1,"a":2} becomes
// {"a":2,"b":1}.
std::string Json::dump() const {
    switch (type) {
        case Null:
            return "null";
        case Bool:
            return flag ? "true" : "false";
        case Number: {
            char digits[32];
            // Seventeen significant digits are enough to read the same double back, though 0.1
            // then shows as 0.10000000000000001. The longest result has 24 characters, so the
            // buffer holds it.
            std::snprintf(digits, sizeof digits, "%.17g", value);
            return digits;
        }
        case String:
            return "\"" + text + "\"";
        case Array: {
            std::string out = "[";
            for (std::size_t i = 0; i < items.size(); ++i) {
                out += (i ? "," : "") + items[i].dump();
            }
            return out + "]";
        }
        case Object: {
            std::string out = "{";
            bool first = true;
            for (const auto& [key, member] : members) {
                out += (first ? "\"" : ",\"") + key + "\":" + member.dump();
                first = false;
            }
            return out + "}";
        }
    }
    return "null";
}
