/*
 * Serializes a component's published properties to a binary stream and back. Properties() builds a
 * fresh property table from DefineProperties for each call. SaveToStream walks that table to write
 * a class name and tagged values, and LoadFromStream parses a whole stream before applying it. A
 * failed load restores a snapshot of the component. Assign copies through an in-memory stream, and
 * the template variants switch template mode for the duration of the call.
 */
#include "analysis/BaseComponent.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

// Sets a flag for the duration of a scope, clearing it even on error.
class TTemplateScope {
public:
    explicit TTemplateScope(TBaseComponent& c) : FC(c) { FC.SetTemplateMode(true); }
    // Clears the flag rather than restoring an earlier value.
    ~TTemplateScope() { FC.SetTemplateMode(false); }

private:
    TBaseComponent& FC;
};

struct TLoadedValue {
    TProperty* Prop;
    std::string Payload;
};

const uint32_t kMaxClassName = 254;

} // namespace

TBaseComponent::TBaseComponent() : FReferenceList(std::make_unique<TReferenceList>(this)) {}

TBaseComponent::~TBaseComponent() = default;

void TBaseComponent::ReferenceRemoved(TObject*) {}
void TBaseComponent::WriteComponentData(TByteWriter&) {}
void TBaseComponent::ReadComponentData(TByteReader&) {}

void TBaseComponent::DefineProperties(TPropertyList& props) {
    props.Binary(
        "ComponentDataValues", [this](TByteWriter& w) { WriteComponentData(w); },
        [this](TByteReader& r) { ReadComponentData(r); });
}

// Rebuilt on each call, so every getter and setter is bound to this component.
TPropertyList TBaseComponent::Properties() {
    TPropertyList props;
    DefineProperties(props);
    return props;
}

// Layout: class name (UInt32 length + bytes), then per stored property:
// UInt8 name length, name, UInt8 kind, UInt32 payload length, payload;
// closed by a zero name length.
void TBaseComponent::SaveToStream(std::ostream& stream) const {
    TByteWriter w;
    std::string cls = ClassName();
    w.UInt32(static_cast<uint32_t>(cls.size()));
    w.Raw(cls.data(), cls.size());
    TPropertyList props = const_cast<TBaseComponent*>(this)->Properties();
    // Properties that are not stored, or that have no getter for their kind, write nothing. A
    // Boolean "Active" set to true is written as UInt8 6, the name, the kind byte, UInt32 8 and an
    // Int64 of 1.
    for (int i = 0; i < props.Count(); ++i) {
        const TProperty& p = props[i];
        if (!p.IsStored()) continue;
        TByteWriter payload;
        switch (p.Kind) {
        case pkInteger:
        case pkBoolean:
            if (!p.GetInt) continue;
            payload.Int64(p.GetInt());
            break;
        case pkDouble:
            if (!p.GetDouble) continue;
            payload.Double(p.GetDouble());
            break;
        case pkString:
            if (!p.GetString) continue;
            payload.Bytes() = p.GetString();
            break;
        case pkBinary:
            if (!p.WriteBinary) continue;
            p.WriteBinary(payload);
            break;
        }
        w.UInt8(static_cast<uint8_t>(p.Name.size()));
        w.Raw(p.Name.data(), p.Name.size() & 0xFF);
        w.UInt8(p.Kind);
        w.UInt32(static_cast<uint32_t>(payload.Size()));
        w.Raw(payload.Bytes().data(), payload.Size());
    }
    w.UInt8(0);
    // The buffer is written in one piece only after every getter has run.
    WriteExact(stream, w.Bytes().data(), w.Size());
}

void TBaseComponent::LoadFromStream(std::istream& stream) {
    uint32_t len;
    ReadExact(stream, &len, sizeof len);
    if (len > kMaxClassName) len = kMaxClassName;
    std::string stored;
    ReadBytes(stream, stored, len);
    // A stream of a class this one derives from is accepted too.
    if (stored != ClassName() && !InheritsFrom(stored))
        throw std::runtime_error("Data format type missmatch: " + stored + " <> " + ClassName());

    // Parse everything first so a truncated stream changes nothing.
    TPropertyList props = Properties();
    std::vector<TLoadedValue> values;
    for (;;) {
        uint8_t nameLen;
        ReadExact(stream, &nameLen, 1);
        if (nameLen == 0) break;
        std::string name;
        ReadBytes(stream, name, nameLen);
        uint8_t kind;
        ReadExact(stream, &kind, 1);
        uint32_t size;
        ReadExact(stream, &size, sizeof size);
        std::string payload;
        ReadBytes(stream, payload, size);
        TProperty* p = props.Find(name);
        // Unknown or retyped properties are skipped: an older or newer stream
        // still loads what it has in common with this class.
        if (p && p->Kind == kind) values.push_back({p, std::move(payload)});
    }

    // The component's name is kept across a load.
    std::string ownName = FName;
    // A value a setter refuses (a negative length, say) must not leave the
    // component half loaded: keep what it was and put it back on error.
    std::stringstream snapshot(std::ios::in | std::ios::out | std::ios::binary);
    // Snapshot of the current values, used to undo a failed apply.
    SaveToStream(snapshot);
    try {
        ResetToDefaults();
        for (auto& v : values)
            ApplyValue(*v.Prop, v.Payload);
    } catch (...) {
        FName = ownName;
        // FRestoring stops the restore from restoring again if the snapshot itself fails. Errors
        // from the restore are swallowed and the original error is rethrown.
        if (!FRestoring) {
            FRestoring = true;
            try {
                snapshot.seekg(0);
                LoadFromStream(snapshot);
            } catch (...) {
            }
            FRestoring = false;
        }
        throw;
    }
    FName = ownName;
}

void TBaseComponent::ApplyValue(TProperty& p, const std::string& payload) {
    if (!p.IsStored()) return;
    TByteReader r(payload);
    switch (p.Kind) {
    case pkInteger:
    case pkBoolean:
        if (p.SetInt) p.SetInt(r.Int64());
        break;
    case pkDouble:
        if (p.SetDouble) p.SetDouble(r.Double());
        break;
    case pkString:
        // A string property receives the whole payload as its bytes.
        if (p.SetString) p.SetString(payload);
        break;
    case pkBinary:
        if (p.ReadBinary) p.ReadBinary(r);
        break;
    }
}

void TBaseComponent::SaveToFile(const std::string& fileName) const {
    std::ofstream f(fileName, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("Cannot create file \"" + fileName + "\"");
    SaveToStream(f);
    // Write failures may only appear on close, so the state is checked after closing.
    f.close();
    if (!f) throw std::runtime_error("Cannot write file \"" + fileName + "\"");
}

void TBaseComponent::LoadFromFile(const std::string& fileName) {
    std::error_code ec;
    // The error_code overload does not throw, and a missing path or a non-regular file returns
    // without any change.
    if (!std::filesystem::is_regular_file(fileName, ec)) return;
    std::ifstream f(fileName, std::ios::binary);
    if (!f) throw std::runtime_error("Cannot open file \"" + fileName + "\"");
    LoadFromStream(f);
}

void TBaseComponent::Assign(const TBaseComponent& source) {
    if (&source == this) return;
    // The target must derive from the source class: a TAnalysis accepts a TBaseComponent, but not
    // the other way round. The copy goes through a memory stream, so the load's class check passes
    // by the same rule.
    if (!InheritsFrom(source.ClassName()))
        throw std::runtime_error(std::string("Cannot assign a ") + source.ClassName() + " to a " +
                                 ClassName());
    std::stringstream s(std::ios::in | std::ios::out | std::ios::binary);
    source.SaveToStream(s);
    s.seekg(0);
    LoadFromStream(s);
}

void TBaseComponent::AssignTemplate(TBaseComponent& source) {
    // Both components report StoresData false for the duration, so only settings are copied.
    TTemplateScope a(*this);
    TTemplateScope b(source);
    Assign(source);
}

void TBaseComponent::SaveTemplateToStream(std::ostream& stream) {
    TTemplateScope t(*this);
    SaveToStream(stream);
}

void TBaseComponent::LoadTemplateFromStream(std::istream& stream) {
    TTemplateScope t(*this);
    LoadFromStream(stream);
}

void TBaseComponent::SaveTemplateToFile(const std::string& fileName) {
    TTemplateScope t(*this);
    SaveToFile(fileName);
}

void TBaseComponent::LoadTemplateFromFile(const std::string& fileName) {
    TTemplateScope t(*this);
    LoadFromFile(fileName);
}

void TBaseComponent::ResetToDefaults() {
    TPropertyList props = Properties();
    for (int i = 0; i < props.Count(); ++i) {
        TProperty& p = props[i];
        if (!p.IsStored()) continue;
        switch (p.Kind) {
        case pkInteger:
        case pkBoolean:
            // Integer and Boolean properties change only with a declared default and both
            // accessors. Doubles become 0, and strings and binary are left unchanged.
            if (p.Default && p.SetInt && p.GetInt) p.SetInt(*p.Default);
            break;
        case pkDouble:
            if (p.SetDouble && p.GetDouble) p.SetDouble(0.0);
            break;
        default:
            break;
        }
    }
}
