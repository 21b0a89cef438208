#pragma once
// The base of every object that lives in a resource package: the package
// itself, raw blobs and the animation, model, texture and surface resources.
// A package creates a resource for an entry and hands it a ResourceEntry;
// Load keeps the entry's name and a stream placed on its header, so the
// resource's bytes stay mapped for as long as the resource lives.

#include <cstdint>
#include <string>

#include "core/ScriptBinding.h"
#include "util/MMapStream.h"

class QORVResource;

// How a resource reaches the other entries of the package that loads it.
class ResourceLookup {
public:
    virtual ~ResourceLookup() = default;
    // The entry's resource, created on the first request; none when the index
    // is out of range or the entry cannot be created.
    virtual QORVResource* GetResourceByIndex(uint32_t index) = 0;
    // The tag in the entry's resource header, read without creating the
    // resource; 0 when the index is out of range or the header is not one.
    virtual uint32_t EntryTag(uint32_t index) const = 0;
    // The resource of a name that begins with the package's mount prefix.
    virtual QORVResource* GetResource(const char* name) = 0;
};

// What a package hands to QORVResource::Load.
struct ResourceEntry {
    MMapStream stream;                 // shares the slab's mapping, placed at the header
    ResourceLookup* owner = nullptr;   // the creating package; none for a package's own entry
    std::string name;
    // Bytes of the entry from the header on: a loader never reads past them.
    uint32_t size = 0;
};

class QORVResource : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVResource)

    QORVResource();
    ~QORVResource() override;

    // Takes over the entry: its name, its stream (sharing the mapping) and its
    // position as the start. Overrides call it first, then read their body
    // from the stream of the entry they were given.
    virtual bool Load(ResourceEntry entry);

    const std::string& Name() const { return name_; }
    // Placed at the resource's header; closed until loaded.
    const MMapStream& EntryStream() const { return entryStream_; }
    uint32_t Start() const { return start_; }

protected:
    void DestroyMembers();

    std::string name_;
    MMapStream entryStream_;
    uint32_t start_ = 0;
    // Valid only while Load runs: a resource may outlive its package.
    ResourceLookup* owner_ = nullptr;
};
