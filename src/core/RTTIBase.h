#pragma once
// The engine's own type records. Every engine class that takes part in casts
// declares its direct bases to its TypeRecord the first time one of its
// objects is constructed; the record then answers derivation tests and
// converts an object pointer to any base, virtual bases included, without the
// compiler's RTTI.

#include <cstdint>

class TypeRecord;

// One declared direct base of a class. GetOffset measures, on a live object,
// the byte offset from the derived class's view of it to the base part.
class BaseLink {
public:
    explicit BaseLink(TypeRecord* base) : base_(base) {}
    virtual ~BaseLink() = default;
    virtual intptr_t GetOffset(void* castPointer) const = 0;
    TypeRecord* BaseRecord() const { return base_; }

private:
    TypeRecord* base_;
};

template <class Derived, class Base>
class BaseLinkOf final : public BaseLink {
public:
    using BaseLink::BaseLink;
    // A static_cast through the object handles virtual bases too (it reads the
    // object's virtual-base table), so it needs a live object.
    intptr_t GetOffset(void* castPointer) const override
    {
        if (castPointer == nullptr)
            return 0;
        auto* derived = static_cast<Derived*>(castPointer);
        return reinterpret_cast<char*>(static_cast<Base*>(derived)) - reinterpret_cast<char*>(derived);
    }
};

class TypeRecord {
public:
    static constexpr uint32_t kMaxBases = 16;

    explicit TypeRecord(const char* name) : name_(name) {}
    TypeRecord(const TypeRecord&) = delete;
    TypeRecord& operator=(const TypeRecord&) = delete;

    // Pointer to the `target` part of the object whose cast pointer is `p`,
    // or null when the object's class does not derive from `target`.
    void* CastPointer(TypeRecord* target, void* p);
    bool DerivesFrom(TypeRecord* target, void* p);

    bool HasDeclaredBases() const { return declared_; }
    void DeclareBase(BaseLink* link);
    void MarkDeclared() { declared_ = true; }

    const char* Name() const { return name_; }
    uint32_t FlattenedCount() const { return flattenedCount_; }

private:
    void Flatten(void* p);
    void CollectBases(TypeRecord* record, void* p, intptr_t offset);

    const char* name_;
    BaseLink* declaredBases_[kMaxBases] = {};
    uint32_t declaredCount_ = 0;
    bool declared_ = false;
    TypeRecord* flattened_[kMaxBases] = {};
    intptr_t offsets_[kMaxBases] = {};
    uint32_t flattenedCount_ = 0;
    bool flattenedDone_ = false;
    // The last base a cast found: fetches of one base class come in runs.
    TypeRecord* lastTarget_ = nullptr;
    intptr_t lastOffset_ = 0;
};

// The record of class T: one function-local static per class, made on first use.
template <class T>
TypeRecord& TypeRecordOf()
{
    static TypeRecord record(T::kTypeName);
    return record;
}

// The root of every engine object: the type record of its most-derived
// recorded class and that class's view of the object.
class RTTIBase {
public:
    static constexpr const char* kTypeName = "RTTIBase";

    RTTIBase();
    virtual ~RTTIBase() = default;
    RTTIBase(const RTTIBase&) = delete;
    RTTIBase& operator=(const RTTIBase&) = delete;

    // The class's name; script-visible classes answer their Lua type name.
    virtual const char* ClassName() const { return "RTTIBase"; }

    TypeRecord* GetTypeRecord() const { return typeRecord_; }
    void* GetCastPointer() const { return castPointer_; }

    // Converts this object to T, or null when its class does not derive from T.
    template <class T>
    T* CastTo()
    {
        return static_cast<T*>(typeRecord_->CastPointer(&TypeRecordOf<T>(), castPointer_));
    }
    template <class T>
    bool IsA()
    {
        return typeRecord_->DerivesFrom(&TypeRecordOf<T>(), castPointer_);
    }

    void SetTypeRecord(TypeRecord* record, void* castPointer)
    {
        typeRecord_ = record;
        castPointer_ = castPointer;
    }

private:
    TypeRecord* typeRecord_;
    void* castPointer_;
};

template <class Self, class Base>
BaseLink* BaseLinkFor()
{
    static BaseLinkOf<Self, Base> link(&TypeRecordOf<Base>());
    return &link;
}

// Called first thing in the constructor of every recorded class C with its
// direct bases: stores C's record and view, and declares the bases once.
template <class Self, class... Bases>
void DeclareTypeRecord(Self* self)
{
    TypeRecord& record = TypeRecordOf<Self>();
    static_cast<RTTIBase*>(self)->SetTypeRecord(&record, static_cast<void*>(self));
    if (!record.HasDeclaredBases()) {
        (record.DeclareBase(BaseLinkFor<Self, Bases>()), ...);
        record.MarkDeclared();
    }
}
