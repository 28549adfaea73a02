#pragma once
// TBaseComponent: base of every analysis component. Owns the reference list
// through which other components and connector items point at it, and streams
// its published properties (see PropertyList.h) so that Save/Load/Assign
// round-trip and ResetToDefaults restores declared defaults.
//
// A subclass names itself with HK_COMPONENT_CLASS(TMyClass, TBase) in its
// public section; the name is written into streams and checked on load.

#include "analysis/ByteStream.h"
#include "analysis/Object.h"
#include "analysis/PropertyList.h"
#include "analysis/ReferenceList.h"

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#define HK_COMPONENT_CLASS(Class, Base)                                                            \
    const char* ClassName() const override {                                                       \
        return #Class;                                                                             \
    }                                                                                              \
    bool InheritsFrom(std::string_view name) const override {                                      \
        return name == #Class || Base::InheritsFrom(name);                                         \
    }

class TBaseComponent : public TObject {
public:
    TBaseComponent();
    ~TBaseComponent() override;

    virtual const char* ClassName() const { return "TBaseComponent"; }
    // True when this class is the named class or derives from it.
    virtual bool InheritsFrom(std::string_view name) const { return name == "TBaseComponent"; }

    const std::string& Name() const { return FName; }
    void SetName(const std::string& name) { FName = name; }

    TReferenceList* ReferenceList() const { return FReferenceList.get(); }

    virtual bool TemplateMode() const { return FTemplateMode; }
    virtual void SetTemplateMode(bool value) { FTemplateMode = value; }
    // Whether data (as opposed to settings) is written and read.
    virtual bool StoresData() const { return !FTemplateMode; }

    // Class name, then the published properties; the name is not stored.
    virtual void SaveToStream(std::ostream& stream) const;
    // Errors: "Data format type missmatch: <stored> <> <own>", "Stream read error".
    // A stream that cannot be parsed leaves the component unchanged.
    virtual void LoadFromStream(std::istream& stream);
    virtual void SaveToFile(const std::string& fileName) const;
    // A missing file is silently ignored.
    virtual void LoadFromFile(const std::string& fileName);

    // Copies the published properties of source, which must be of this class
    // or of one it derives from. Keeps this component's name.
    virtual void Assign(const TBaseComponent& source);
    void AssignTemplate(TBaseComponent& source);
    void SaveTemplateToStream(std::ostream& stream);
    void LoadTemplateFromStream(std::istream& stream);
    void SaveTemplateToFile(const std::string& fileName);
    void LoadTemplateFromFile(const std::string& fileName);

    // Integer/enumeration/Boolean properties with a declared default get it,
    // doubles get 0; others are left as they are.
    virtual void ResetToDefaults();

    // A component that this one references is being destroyed.
    virtual void ReferenceRemoved(TObject* component);

    // The published property table of this component.
    TPropertyList Properties();

protected:
    virtual void DefineProperties(TPropertyList& props);
    // The binary property "ComponentDataValues" every component stores.
    virtual void WriteComponentData(TByteWriter& writer);
    virtual void ReadComponentData(TByteReader& reader);
    // Lets a subclass end its references while it is still fully alive.
    void DestroyReferenceList() { FReferenceList.reset(); }

private:
    void ApplyValue(TProperty& p, const std::string& payload);

    std::string FName;
    std::unique_ptr<TReferenceList> FReferenceList;
    bool FTemplateMode = false;
    bool FRestoring = false;
};
