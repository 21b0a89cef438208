/*
 * Provides the shared machinery of the key-frame curves: turning a time into a span of two
 * neighbouring keys, applying the curve's attributes, sizing the key arrays and exposing a few
 * methods to scripts. FindSpan first maps the time onto the key range with WrapTime, then finds
 * the key with FindKeyIndex, then works out how far the time lies towards the next key.
 * EasedFraction reshapes that fraction with the key's ease curve, and the subclasses blend their
 * values with it. ReserveKeys keeps the key array and the subclass's value array at the same
 * count, including when it fails.
 */
#include "sim/KeyframeCurve.h"

#include <cmath>

#include "core/DIVALogMgr.h"
#include "sim/AttrTypeIdCounter.h"
#include "util/EaseCurve.h"

namespace {

// A wrapped time this close to the time asked for is taken as that time, so
// that evaluating exactly at a key's time finds that key.
constexpr float kWrapSnap = 1e-5f;

}  // namespace

KeyframeCurve::KeyframeCurve()
{
    // Records the type with DIVANode as its parent type.
    DeclareTypeRecord<KeyframeCurve, DIVANode>(this);
}

uint32_t KeyframeCurve::AttrSpace() { return AttrTypeIdCounter::IdOf<KeyframeCurve>(); }

bool KeyframeCurve::HandleAttrOp(AttrId id, AttributeOp& op, AttrOpCode code)
{
    // Ids from another attribute space belong to a base class, so they are passed on unchanged.
    if (AttrSpaceOf(id) != AttrSpace())
        return DIVANode::HandleAttrOp(id, op, code);
    switch (id & ATTR_INDEX_MASK) {
    // The time is readable and writable; node updates evaluate the curve at this value.
    case ATTR_TIME: time_ = op.ApplyToFloat(time_, code, ATTR_READ_WRITE); return true;
    case ATTR_VALUE: ApplyValueAttr(op, code); return true;
    default: return false;
    }
}

// Bisection over keys sorted by time. Keys at 0,1,2,3 with time 1.5: mid 1 sets lo 1, mid 2 sets
// hi 2, mid 1 again equals lo and stops, and key 1 is returned. With count 0, last would wrap to
// the largest uint32_t, so callers need at least one key.
int32_t KeyframeCurve::FindKeyIndex(const CurveKey* keys, uint32_t count, float time)
{
    const uint32_t last = count - 1;
    if (time < keys[0].time || time > keys[last].time)
        return -1;
    uint32_t lo = 0, hi = last;
    while (hi != lo) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (time > keys[mid].time) {
            if (lo == mid)
                break;
            lo = mid;
        } else {
            if (keys[mid].time == time)
                return int32_t(mid);
            if (hi == mid)
                break;
            hi = mid;
        }
    }
    // The bisection never tests the last key itself: a time equal to it
    // would find the key before.
    if (keys[last].time == time)
        return int32_t(last);
    // Steps back one key when the search stopped on a key later than the time.
    return keys[lo].time > time ? int32_t(lo) - 1 : int32_t(lo);
}

// Example with keys at 2 and 6 (length 4) and time 11, so u is 2.25: CLAMP gives 6, WRAP gives 3,
// APPEND gives 3 with cycle 2. For MIRROR, time 11 gives 3 because floor 2 is even, and time 15
// gives 5 because floor 3 is odd and the position is reflected to 0.75.
float KeyframeCurve::WrapTime(float time, float& cycle) const
{
    const float first = keys_[0].time;
    const float length = keys_[keys_.Count() - 1].time - first;
    cycle = 0.0f;
    // Keys that share one time have no range to map onto; dividing by their
    // length would give 0/0 or an infinite position.
    if (length == 0.0f)
        return first;
    const float u = (time - first) / length;
    float mapped;
    switch (wrapMode_) {
    case CLAMP: mapped = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u); break;
    case WRAP: mapped = u - std::floor(u); break;
    case MIRROR: {
        const float n = std::floor(u);
        // fmod keeps the parity of floats beyond any integer type (-1 is odd).
        mapped = std::fmod(n, 2.0f) == 0.0f ? u - n : 1.0f - (u - n);
        break;
    }
    case APPEND: {
        const float n = std::floor(u);
        cycle = n;
        mapped = u - n;
        break;
    }
    // Any mode number outside the four lands on the first key.
    default: mapped = 0.0f; break;
    }
    const float wrapped = mapped * length + first;
    // Dividing and multiplying back can move an exact key time by a rounding step; snapping keeps
    // the exact hit.
    return std::fabs(wrapped - time) < kWrapSnap ? time : wrapped;
}

CurveSpan KeyframeCurve::FindSpan(float time) const
{
    CurveSpan span;
    const uint32_t count = keys_.Count();
    if (count == 0)
        return span;
    // WrapTime writes the APPEND cycle count straight into the span.
    const float wrapped = WrapTime(time, span.cycle);
    span.keyIndex = FindKeyIndex(keys_.Data(), count, wrapped);
    if (span.keyIndex < 0) {
        // Rounding put the wrapped time just outside the keys: take the key at that end.
        span.keyIndex = wrapped > keys_[count - 1].time ? int32_t(count - 1) : 0;
        return span;
    }
    const uint32_t i = uint32_t(span.keyIndex);
    const CurveKey& key = keys_[i];
    // On the last key, a FLAT key or an exact hit, the fraction stays 0, so the key's own value is
    // used.
    if (i == count - 1 || key.easeType == EaseType::FLAT || key.time == wrapped)
        return span;
    const float next = keys_[i + 1].time;
    // Keys sharing a time would divide by zero, so they keep fraction 0. Keys at 2 and 4 with time
    // 3 give 0.5.
    if (next > key.time)
        span.fraction = (wrapped - key.time) / (next - key.time);
    return span;
}

float KeyframeCurve::EasedFraction(const CurveSpan& span) const
{
    const CurveKey& key = keys_[uint32_t(span.keyIndex)];
    const float f = span.fraction;
    // An ease type past the table gives e = 0, so with weight 1 the span holds the key's value.
    const float e = key.easeType < EaseType::EASE_TYPE_COUNT ? EaseCurveValue(key.easeType, f) : 0.0f;
    // Blend by weight: f 0.5, e 0.8 and weight 0.5 give 0.65.
    return f + (e - f) * key.weight;
}

void KeyframeCurve::GetDeltaBetween(float t0, float t1, AttributeOp& out)
{
    // Equal times or fewer than two keys skip both searches and give the zero value.
    if (t0 == t1 || keys_.Count() < 2)
        GetZeroValue(out);
    else
        GetValueDelta(out, FindSpan(t0), FindSpan(t1));
}

float KeyframeCurve::GetLength() const
{
    if (keys_.Empty())
        return 0.0f;
    // Correct only while the keys stay sorted, since it reads the two ends.
    return keys_[keys_.Count() - 1].time - keys_[0].time;
}

bool KeyframeCurve::ReserveKeys(uint32_t count)
{
    // Clearing first means every failure path below leaves no keys.
    keys_.Clear();
    // Both sizes are checked before either array is allocated.
    if (!FitsIn32Bits(count, sizeof(CurveKey)) || !ReserveSamples(count)) {
        ReserveSamples(0);
        return false;
    }
    try {
        keys_.Init(count);
    } catch (const std::bad_alloc&) {
        ReserveSamples(0);
        return false;
    }
    for (CurveKey& key : keys_)
        key = CurveKey{0.0f, 0, 0.0f};
    return true;
}

bool KeyframeCurve::SetKeyRecord(uint32_t index, float time, uint32_t easeType, float weight, lua_State* L)
{
    // An out-of-range index stops here, before anything is written.
    if (!VerifyIndexInRange(index, keys_.Count(), L))
        return false;
    keys_[index] = CurveKey{time, easeType, weight};
    return true;
}

// Script methods ------------------------------------------------------------------

KeyframeCurve::ScriptKey KeyframeCurve::ReadScriptKey(LuaStackView& view, int components)
{
    ScriptKey key{};
    // Slot 1 holds the curve itself, so the arguments start at slot 2. A missing index reads 1 and
    // becomes key 0.
    key.index = view.ReadUInt32(2, 1) - 1;
    key.time = view.ReadFloat(3, 0.0f);
    // `components` may be at most 3, the size of values.
    for (int i = 0; i < components; ++i)
        key.values[i] = view.ReadFloat(4 + i, 0.0f);
    // The ease type and weight follow the values, so with 3 components they sit in slots 7 and 8.
    key.easeType = view.ReadUInt32(4 + components, EaseType::SMOOTH);
    key.weight = view.ReadFloat(5 + components, 1.0f);
    return key;
}

int KeyframeCurve::getLength(lua_State* L)
{
    LuaStackView view(L);
    KeyframeCurve* self = ScriptSelf<KeyframeCurve>(view, "U");
    // When the first argument is not a curve, nothing is returned to the script.
    if (!self)
        return 0;
    view.PushFloat(self->GetLength());
    return 1;
}

int KeyframeCurve::reserveKeys(lua_State* L)
{
    LuaStackView view(L);
    if (KeyframeCurve* self = ScriptSelf<KeyframeCurve>(view, "UN"))
        self->ReserveKeys(view.ReadUInt32(2, 0));
    return 0;
}

int KeyframeCurve::setWrapMode(lua_State* L)
{
    LuaStackView view(L);
    if (KeyframeCurve* self = ScriptSelf<KeyframeCurve>(view, "U"))
        self->SetWrapMode(view.ReadUInt32(2, CLAMP));
    return 0;
}

void KeyframeCurve::PublishScriptConstants(LuaStackView& view)
{
    DIVANode::PublishScriptConstants(view);
    // Names the two attribute ids inside this class's attribute space for scripts.
    PublishAttrIds(view, AttrSpace(), {"ATTR_TIME", "ATTR_VALUE"});
    PublishConstants(view, {{"CLAMP", CLAMP}, {"WRAP", WRAP}, {"MIRROR", MIRROR}, {"APPEND", APPEND}});
}

void KeyframeCurve::RegisterScriptMethods(LuaStackView& view)
{
    DIVANode::RegisterScriptMethods(view);
    // luaL_register reads the table up to the null pair.
    static const luaL_Reg methods[] = {
        {"getLength", &KeyframeCurve::getLength},
        {"reserveKeys", &KeyframeCurve::reserveKeys},
        {"setWrapMode", &KeyframeCurve::setWrapMode},
        {nullptr, nullptr},
    };
    // A null name registers the methods into the table on top of the stack.
    luaL_register(view.State(), nullptr, methods);
}
