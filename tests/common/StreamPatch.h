#pragma once
// Component streams with one stored value changed, as a damaged or hostile
// file would hold it, and the check that every enumeration refuses values
// outside its list.

#include "analysis/BaseComponent.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

inline std::string SaveComponent(const TBaseComponent& c) {
    std::ostringstream s(std::ios::binary);
    c.SaveToStream(s);
    return s.str();
}

inline void LoadComponent(TBaseComponent& c, const std::string& bytes) {
    std::istringstream s(bytes, std::ios::binary);
    c.LoadFromStream(s);
}

// Sets the stored value of integer property name; false when the stream
// holds no such property. Walks the records (class name, then name length,
// name, kind, payload size, payload) rather than searching for the name.
inline bool PatchInteger(std::string& bytes, const std::string& name, int64_t value) {
    uint32_t len = 0;
    std::memcpy(&len, bytes.data(), 4);
    size_t pos = 4 + len;
    while (pos < bytes.size()) {
        const uint8_t n = uint8_t(bytes[pos]);
        if (n == 0) break;
        const std::string stored = bytes.substr(pos + 1, n);
        pos += 1 + n + 1;
        uint32_t size = 0;
        std::memcpy(&size, &bytes[pos], 4);
        pos += 4;
        if (stored == name && size == 8) {
            std::memcpy(&bytes[pos], &value, 8);
            return true;
        }
        pos += size;
    }
    return false;
}

// For every enumeration property of c: a stream holding one past its last
// value, -1 or a value beyond 32 bits is refused with a message naming the
// property and the value, and c keeps what it held. Returns how many
// enumeration properties were tried, so a caller can see the check ran.
inline int ExpectEnumerationsChecked(TBaseComponent& c) {
    const std::string good = SaveComponent(c);
    TPropertyList props = c.Properties();
    int tried = 0;
    for (int i = 0; i < props.Count(); ++i) {
        const TProperty& p = props[i];
        if (!p.EnumLast) continue;
        ++tried;
        for (int64_t bad : {*p.EnumLast + 1, int64_t(-1), int64_t(1) << 32}) {
            SCOPED_TRACE(p.Name + " = " + std::to_string(bad));
            std::string bytes = good;
            if (!PatchInteger(bytes, p.Name, bad)) {
                ADD_FAILURE() << "not in the stream";
                continue;
            }
            try {
                LoadComponent(c, bytes);
                ADD_FAILURE() << "loaded";
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(std::string(e.what()), "Value out of range: " + p.Name + " = " +
                                                     std::to_string(bad) + " (0.." +
                                                     std::to_string(*p.EnumLast) + ")");
            }
            EXPECT_EQ(SaveComponent(c), good);
        }
    }
    return tried;
}
