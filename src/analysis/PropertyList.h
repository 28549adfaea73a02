#pragma once
// Published properties of a component, as a table that streaming, Assign and
// ResetToDefaults walk. Each class adds its own in DefineProperties:
//
//   void TMyAnalysis::DefineProperties(TPropertyList& P) {
//       TAnalysis::DefineProperties(P);              // base properties first
//       P.Integer("Order", [this] { return Order(); }, [this](int64_t v) { SetOrder(int(v)); }, 4);
//       P.Enum<TWindow>("Window", [this] { return Window(); },
//                       [this](TWindow v) { SetWindow(v); }, wtLast, wtHanning);
//       P.Boolean("Logarithmic", [this] { return Log(); }, [this](bool v) { SetLog(v); }, false);
//       P.Double("Gain", [this] { return Gain(); }, [this](double v) { SetGain(v); });
//       P.Binary("MyBinaryData", [this](TByteWriter& W) { ... }, [this](TByteReader& R) { ... },
//                [this] { return StoresData(); });   // stored-condition (optional)
//   }
//
// Properties are saved and loaded in the order they are defined, so define a
// property that others depend on (a length, a channel count) before them.
// A property given a default is reset to it by ResetToDefaults; doubles reset to 0;
// strings and binary properties are left alone.

#include "analysis/ByteStream.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

enum TPropertyKind : uint8_t {
    pkInteger = 1,
    pkBoolean = 2,
    pkDouble = 3,
    pkString = 4,
    pkBinary = 5
};

// The most values a stream may size a signal or spectrum vector to: above
// the longest capture the recorder makes (8 s at 768 kHz, zero padded four
// times), far below what would exhaust memory before the data is read.
constexpr int64_t MaxStreamedLength = int64_t(1) << 24;

// value as an enumeration of the values 0..last; anything else raises
// "Value out of range: <name> = <value> (0..<last>)". Streams, files and
// setters pass values through this so that no enumeration ever holds a value
// outside its list (a switch over it would silently do nothing).
template <class E> E CheckedEnum(int64_t value, E last, const char* name) {
    if (value < 0 || value > static_cast<int64_t>(last))
        throw std::runtime_error("Value out of range: " + std::string(name) + " = " +
                                 std::to_string(value) + " (0.." +
                                 std::to_string(static_cast<int64_t>(last)) + ")");
    return static_cast<E>(value);
}
template <class E> E CheckedEnum(E value, E last, const char* name) {
    return CheckedEnum(static_cast<int64_t>(value), last, name);
}

struct TProperty {
    std::string Name;
    TPropertyKind Kind = pkInteger;
    // Integer, enumeration and Boolean properties use the integer accessors.
    std::function<int64_t()> GetInt;
    std::function<void(int64_t)> SetInt;
    std::function<double()> GetDouble;
    std::function<void(double)> SetDouble;
    std::function<std::string()> GetString;
    std::function<void(const std::string&)> SetString;
    std::function<void(TByteWriter&)> WriteBinary;
    std::function<void(TByteReader&)> ReadBinary;
    std::optional<int64_t> Default;
    std::optional<int64_t> EnumLast; // enumerations: the highest value (the lowest is 0)
    std::function<bool()> Stored; // empty: always stored

    bool IsStored() const { return !Stored || Stored(); }
};

class TPropertyList {
public:
    TProperty& Integer(const std::string& name, std::function<int64_t()> get,
                       std::function<void(int64_t)> set, std::optional<int64_t> def = {});
    TProperty& Boolean(const std::string& name, std::function<bool()> get,
                       std::function<void(bool)> set, std::optional<bool> def = {});
    TProperty& Double(const std::string& name, std::function<double()> get,
                      std::function<void(double)> set);
    TProperty& String(const std::string& name, std::function<std::string()> get,
                      std::function<void(const std::string&)> set);
    TProperty& Binary(const std::string& name, std::function<void(TByteWriter&)> write,
                      std::function<void(TByteReader&)> read, std::function<bool()> stored = {});

    // An enumeration of the values 0..last. A stored value outside them is
    // refused before it becomes an enumeration value (see CheckedEnum).
    template <class E>
    TProperty& Enum(const std::string& name, std::function<E()> get, std::function<void(E)> set,
                    E last, std::optional<E> def = {}) {
        std::optional<int64_t> d;
        if (def) d = static_cast<int64_t>(*def);
        TProperty& p = Integer(
            name, [get] { return static_cast<int64_t>(get()); },
            [set, last, name](int64_t v) { set(CheckedEnum(v, last, name.c_str())); }, d);
        p.EnumLast = static_cast<int64_t>(last);
        return p;
    }

    int Count() const { return static_cast<int>(FItems.size()); }
    TProperty& operator[](int i) { return FItems[i]; }
    const TProperty& operator[](int i) const { return FItems[i]; }
    TProperty* Find(const std::string& name);

private:
    TProperty& Add(const std::string& name, TPropertyKind kind);
    std::vector<TProperty> FItems;
};
