// JSON as the game writes its state (app/GameState.h), read back for the
// cases that check it: objects, arrays, strings, numbers, true, false, null.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class Json {
  public:
    enum Kind { Null, Bool, Number, String, Array, Object };

    // The text parsed; a text that is not JSON gives Null, with the reason in
    // problem when it is given.
    static Json parse(const std::string& text, std::string* problem = nullptr);

    Kind kind() const { return type; }
    bool isNull() const { return type == Null; }
    // A member; Null when this is not an object or has no such key, so that
    // a chain of them fails at the check, not with a crash.
    const Json& operator[](const std::string& key) const;
    const Json& operator[](std::size_t index) const;
    std::size_t size() const;
    // NaN for anything but a number, so that a comparison with it fails.
    double number() const;
    int integer() const { return static_cast<int>(number()); }
    bool boolean() const { return type == Bool && flag; }
    const std::string& string() const { return text; }
    // The text again, compact, members in the order of their keys.
    std::string dump() const;

  private:
    Kind type = Null;
    bool flag = false;
    double value = 0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> members;

    friend class JsonReader;
};
