/*
 * Keeps an ordered table of named properties, each holding the get and set callbacks of its kind.
 * Add finds an entry by name or appends a new one, so a redefinition keeps the position of the
 * first definition. Booleans are stored as integer accessors that map to 0 and 1.
 */
#include "analysis/PropertyList.h"

TProperty& TPropertyList::Add(const std::string& name, TPropertyKind kind) {
    // A redefinition by a subclass replaces the base entry in place.
    if (TProperty* p = Find(name)) {
        *p = TProperty();
        // The entry was reset just above, so no accessor, default, enumeration bound or
        // stored-condition of the earlier definition survives.
        p->Name = name;
        p->Kind = kind;
        return *p;
    }
    // New names go at the end, so the order of definition is the stream order.
    FItems.emplace_back();
    FItems.back().Name = name;
    FItems.back().Kind = kind;
    return FItems.back();
}

TProperty* TPropertyList::Find(const std::string& name) {
    // A linear search that returns the first match. Add keeps names unique.
    for (auto& p : FItems)
        if (p.Name == name) return &p;
    return nullptr;
}

TProperty& TPropertyList::Integer(const std::string& name, std::function<int64_t()> get,
                                  std::function<void(int64_t)> set, std::optional<int64_t> def) {
    TProperty& p = Add(name, pkInteger);
    p.GetInt = std::move(get);
    p.SetInt = std::move(set);
    p.Default = def;
    return p;
}

TProperty& TPropertyList::Boolean(const std::string& name, std::function<bool()> get,
                                  std::function<void(bool)> set, std::optional<bool> def) {
    TProperty& p = Add(name, pkBoolean);
    // Example: a getter returning true reads as 1. SetInt(5) sets true, because any nonzero value
    // counts as true.
    p.GetInt = [get = std::move(get)] { return static_cast<int64_t>(get() ? 1 : 0); };
    p.SetInt = [set = std::move(set)](int64_t v) { set(v != 0); };
    // A default of true is stored as 1 and false as 0. With no default, Default stays empty.
    if (def) p.Default = *def ? 1 : 0;
    return p;
}

TProperty& TPropertyList::Double(const std::string& name, std::function<double()> get,
                                 std::function<void(double)> set) {
    TProperty& p = Add(name, pkDouble);
    p.GetDouble = std::move(get);
    p.SetDouble = std::move(set);
    return p;
}

TProperty& TPropertyList::String(const std::string& name, std::function<std::string()> get,
                                 std::function<void(const std::string&)> set) {
    TProperty& p = Add(name, pkString);
    p.GetString = std::move(get);
    p.SetString = std::move(set);
    return p;
}

TProperty& TPropertyList::Binary(const std::string& name, std::function<void(TByteWriter&)> write,
                                 std::function<void(TByteReader&)> read,
                                 std::function<bool()> stored) {
    TProperty& p = Add(name, pkBinary);
    p.WriteBinary = std::move(write);
    p.ReadBinary = std::move(read);
    // An empty stored-condition makes IsStored true.
    p.Stored = std::move(stored);
    return p;
}
