#pragma once
// The base of the key-frame curves: keys sorted by time (scripts set them in
// order; nothing sorts them), the wrap mode that maps any time onto the key
// range, the search that turns a time into a span, and the curve's own time
// attribute. The value per key and the interpolation belong to subclasses.
//
// Scripts meet it only through its subclasses, which publish its constants
// and methods. All three share one attribute space: ATTR_TIME and ATTR_VALUE.
//
// Evaluation never reads past the keys: a curve without keys gives its zero
// value, and a span always names an existing key.

#include <cstddef>
#include <cstdint>
#include <new>

#include "sim/DIVANode.h"
#include "util/DynArray.h"
#include "util/Quaternion.h"
#include "util/Vec3.h"

struct CurveKey {
    float time;
    uint32_t easeType;  // an EaseType, for the span that follows the key
    float weight;       // 1: the pure ease shape; 0: a straight line
};

struct CurveSpan {
    int32_t keyIndex = -1;
    float fraction = 0.0f;  // 0 at the key, towards 1 at the next
    float cycle = 0.0f;     // whole lengths removed by APPEND, else 0
};

class KeyframeCurve : public DIVANode {
public:
    static constexpr const char* kTypeName = "KeyframeCurve";

    enum Attr : uint32_t { ATTR_TIME, ATTR_VALUE };
    enum WrapMode : uint32_t { CLAMP, WRAP, MIRROR, APPEND };

    KeyframeCurve();

    static uint32_t AttrSpace();
    static AttrId MakeAttrId(uint32_t index) { return PackAttrId(AttrSpace(), index); }

    // The value kind's operations.
    virtual void ApplyValueAttr(AttributeOp& op, AttrOpCode code) = 0;
    // value(s1) - value(s0).
    virtual void GetValueDelta(AttributeOp& out, const CurveSpan& s0, const CurveSpan& s1) = 0;
    virtual void GetValueAt(AttributeOp& out, const CurveSpan& span) = 0;
    virtual void GetZeroValue(AttributeOp& out) = 0;
    // Sizes the value array to `count` zeroed values; false (no values) when
    // they cannot be had.
    virtual bool ReserveSamples(uint32_t count) = 0;
    virtual void DrawLineStrip(uint32_t resolution) {}

    bool HandleAttrOp(AttrId id, AttributeOp& op, AttrOpCode code) override;

    // The key whose time equals `time`, else the last key before it; -1
    // outside the keys' times. `count` is at least 1.
    static int32_t FindKeyIndex(const CurveKey* keys, uint32_t count, float time);
    // `time` mapped onto the key range by the wrap mode, with the whole
    // lengths APPEND removed in `cycle`. The curve has keys.
    float WrapTime(float time, float& cycle) const;
    // Key index -1 only for a curve without keys.
    CurveSpan FindSpan(float time) const;
    void GetDeltaBetween(float t0, float t1, AttributeOp& out);

    float GetLength() const;
    // Empties the keys and values, then makes `count` zeroed ones. A count
    // whose bytes do not fit in 32 bits, or that cannot be had, leaves none.
    bool ReserveKeys(uint32_t count);
    void SetWrapMode(uint32_t mode) { wrapMode_ = mode; }
    uint32_t WrapMode() const { return wrapMode_; }
    uint32_t KeyCount() const { return keys_.Count(); }
    const CurveKey& Key(uint32_t index) const { return keys_[index]; }
    float Time() const { return time_; }

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    static int getLength(lua_State* L);
    static int reserveKeys(lua_State* L);
    static int setWrapMode(lua_State* L);

protected:
    // The arguments of a script's setKey: index (from 1 in the script, from
    // 0 here; 0 becomes 2^32 - 1), time, `components` values (0 each), ease
    // type (SMOOTH) and weight (1).
    struct ScriptKey {
        uint32_t index;
        float time;
        float values[3];
        uint32_t easeType;
        float weight;
    };
    static ScriptKey ReadScriptKey(LuaStackView& view, int components);

    // Stores key `index` (from 0) after checking it against the keys,
    // logging the index message on `L` when it fails.
    bool SetKeyRecord(uint32_t index, float time, uint32_t easeType, float weight, lua_State* L);
    // The span's factor towards the next key: the ease shape blended with a
    // straight line by the key's weight. 0 at the key.
    float EasedFraction(const CurveSpan& span) const;
    // Whether `count` values of `valueSize` bytes take at most 2^32 - 1 bytes.
    static bool FitsIn32Bits(uint32_t count, size_t valueSize)
    {
        return uint64_t(count) * valueSize <= 0xFFFFFFFFu;
    }

    DynArray<CurveKey> keys_;
    float time_ = 0.0f;
    uint32_t wrapMode_ = CLAMP;
};

// The value kinds of the curves: how a value moves towards the next key's by
// a factor g, climbs by its rise per APPEND cycle, differs from another, and
// travels in an operation record. Numbers and vectors move in a straight line
// component by component; rotations along the arc between them.
namespace CurveValue {

inline float Zero(float) { return 0.0f; }
inline Vec3 Zero(const Vec3&) { return Vec3{}; }
inline Quaternion Zero(const Quaternion&) { return Quaternion{0.0f, 0.0f, 0.0f, 0.0f}; }

inline float Blend(float a, float b, float g) { return a + g * (b - a); }
inline Vec3 Blend(const Vec3& a, const Vec3& b, float g) { return {Blend(a.x, b.x, g), Blend(a.y, b.y, g), Blend(a.z, b.z, g)}; }
inline Quaternion Blend(const Quaternion& a, const Quaternion& b, float g)
{
    Quaternion q;
    Quaternion::Slerp(q, g, a, b);
    return q;
}

// v + cycle x (last - first), per component.
inline float Rise(float v, float cycle, float first, float last) { return v + cycle * (last - first); }
inline Vec3 Rise(const Vec3& v, float cycle, const Vec3& first, const Vec3& last)
{
    return {Rise(v.x, cycle, first.x, last.x), Rise(v.y, cycle, first.y, last.y), Rise(v.z, cycle, first.z, last.z)};
}
inline Quaternion Rise(const Quaternion& v, float cycle, const Quaternion& first, const Quaternion& last)
{
    return {Rise(v.w, cycle, first.w, last.w), Rise(v.x, cycle, first.x, last.x), Rise(v.y, cycle, first.y, last.y),
            Rise(v.z, cycle, first.z, last.z)};
}

// b - a, per component.
inline float Difference(float a, float b) { return b - a; }
inline Vec3 Difference(const Vec3& a, const Vec3& b) { return {b.x - a.x, b.y - a.y, b.z - a.z}; }
inline Quaternion Difference(const Quaternion& a, const Quaternion& b)
{
    return {b.w - a.w, b.x - a.x, b.y - a.y, b.z - a.z};
}

inline void Put(AttributeOp& op, float v) { op.SetFloat(v); }
inline void Put(AttributeOp& op, const Vec3& v) { op.SetVec3(v); }
inline void Put(AttributeOp& op, const Quaternion& v) { op.SetQuaternion(v); }

inline void Apply(AttributeOp& op, float& v, AttrOpCode code) { v = op.ApplyToFloat(v, code, ATTR_READ_WRITE); }
inline void Apply(AttributeOp& op, Vec3& v, AttrOpCode code) { v = op.ApplyToVec3(v, code); }
inline void Apply(AttributeOp& op, Quaternion& v, AttrOpCode code) { v = op.ApplyToQuaternion(v, code, ATTR_READ_WRITE); }

}  // namespace CurveValue

// A curve with one value of kind V per key, kept beside the keys: both
// arrays always have the same count.
template <class V>
class TypedKeyframeCurve : public KeyframeCurve {
public:
    V ValueOfSpan(const CurveSpan& span) const
    {
        if (span.keyIndex < 0 || uint32_t(span.keyIndex) >= values_.Count())
            return CurveValue::Zero(V{});
        const uint32_t i = uint32_t(span.keyIndex);
        V v = values_[i];
        if (span.fraction > 0.0f && i + 1 < values_.Count())
            v = CurveValue::Blend(v, values_[i + 1], EasedFraction(span));
        // With fewer than two keys there is no rise.
        if (values_.Count() >= 2)
            v = CurveValue::Rise(v, span.cycle, values_[0], values_[values_.Count() - 1]);
        return v;
    }
    V ValueAtTime(float time) const { return ValueOfSpan(FindSpan(time)); }
    const V& CurrentValue() const { return current_; }

    void ApplyValueAttr(AttributeOp& op, AttrOpCode code) override { CurveValue::Apply(op, current_, code); }
    void GetValueDelta(AttributeOp& out, const CurveSpan& s0, const CurveSpan& s1) override
    {
        CurveValue::Put(out, CurveValue::Difference(ValueOfSpan(s0), ValueOfSpan(s1)));
    }
    void GetValueAt(AttributeOp& out, const CurveSpan& span) override { CurveValue::Put(out, ValueOfSpan(span)); }
    void GetZeroValue(AttributeOp& out) override { CurveValue::Put(out, CurveValue::Zero(V{})); }
    bool ReserveSamples(uint32_t count) override
    {
        values_.Clear();
        if (!FitsIn32Bits(count, sizeof(V)))
            return false;
        try {
            values_.Init(count);
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (V& value : values_)
            value = CurveValue::Zero(V{});
        return true;
    }
    void OnNodeUpdate() override { current_ = ValueAtTime(time_); }

    // Stores key `index` (from 0) and its value; false, after logging the
    // index message on `L`, when there is no such key.
    bool SetKey(uint32_t index, float time, const V& value, uint32_t easeType, float weight, lua_State* L)
    {
        if (!SetKeyRecord(index, time, easeType, weight, L))
            return false;
        values_[index] = value;
        return true;
    }

protected:
    DynArray<V> values_;
    V current_{};
};
