-- DIVAJsonParser: JSON text to Lua values and back.
local J = DIVAJsonParser

local function count(...) return select("#", ...) end

-- The published constants.
assert(J.JSON_NULL ~= nil and type(J.JSON_NULL) == "userdata")
assert(J.JSON_INDENT == 4 and J.JSON_COMPACT == 32 and J.JSON_ENSURE_ASCII == 64)
assert(J.JSON_SORT_KEYS == 128 and J.JSON_PRESERVE_ORDER == 256 and J.JSON_ENCODE_ANY == 512)

-- Decoding: null keeps its place, integers and reals are numbers.
local t = J.decode("[1, null, 3]")
assert(#t == 3 and t[1] == 1 and t[2] == J.JSON_NULL and t[3] == 3)
local doc = J.decode('{"name": "x", "n": 12345678901, "r": 0.25, "yes": true, "no": false, "list": [], "obj": {"a": [1, {"b": "c"}]}}')
assert(doc.name == "x" and doc.n == 12345678901 and doc.r == 0.25 and doc.yes == true and doc.no == false)
assert(type(doc.list) == "table" and next(doc.list) == nil and doc.obj.a[2].b == "c")

-- A zero character ends its string or key, and the document still decodes.
assert(J.decode('["a\\u0000b", "\\u0000"]')[1] == "a" and J.decode('["\\u0000"]')[1] == "")
local zeros = J.decode('{"k\\u0000ey": "v\\u0000w", "n": 1, "deep": [{"x\\u0000\\u0000": "\\"\\u0000"}]}')
assert(zeros.k == "v" and zeros.n == 1 and zeros.deep[1].x == '"')
local back = J.decode(J.encode({ s = "x\0y", n = 2 }))
assert(back.s == "x" and back.n == 2)
-- Text after the zero must still be valid JSON string text.
for _, text in ipairs({ '{"a\\u0000\\q": 1}', '{"a\\u0000\255": 1}', '{"a\\u0000b": 1', '{"a\\u0000": 1,}' }) do
  assert(count(J.decode(text)) == 0, text)
end

-- Only an object or an array at the top; broken text gives nothing.
for _, text in ipairs({ "5", '"text"', "true", "null", "", "[1, 2", "{'a': 1}", "[1,]" }) do
  assert(count(J.decode(text)) == 0, text)
end
assert(count(J.decode(5)) == 0 and count(J.decode()) == 0 and count(J.decode({})) == 0)

-- Nesting deeper than the parser allows gives nothing, not a crash.
assert(count(J.decode(string.rep("[", 100000) .. string.rep("]", 100000))) == 0)

-- Encoding: tables with a length are arrays of reals, others objects.
assert(J.encode({}) == "{}")
assert(J.encode({ 1, 2, x = 3 }) == "[1.0, 2.0]")
assert(J.encode({ [1] = true, [3] = false }) == "[true]")
assert(J.encode({ 1, J.JSON_NULL, 3 }) == "[1.0, null, 3.0]")
assert(J.encode({ a = "b" }) == '{"a": "b"}')
assert(J.encode({ [5] = "number key", s = "kept" }) == '{"s": "kept"}')

-- Text that is not UTF-8 is dropped from an object and ends an array.
assert(J.encode({ "ok", "bad\255", "after" }) == '["ok"]')
assert(J.encode({ bad = "\255", good = "x", ["\255"] = "bad key" }) == '{"good": "x"}')

-- Functions, full userdata and infinities have no JSON form.
assert(J.encode({ f = print, u = io.stdout, inf = 1/0, keep = 1 }) == '{"keep": 1.0}')

-- Only a table is encoded.
assert(count(J.encode("text")) == 0 and count(J.encode(5)) == 0 and count(J.encode()) == 0)

-- A table that contains itself, directly or further down, cannot be encoded.
local cyclic = { a = {} }
cyclic.a.back = cyclic
assert(count(J.encode(cyclic)) == 0)
local shared = { 1 }
assert(J.encode({ shared, shared }) == "[[1.0], [1.0]]")

-- So cannot a table nested deeper than the parser would read back.
local deep = {}
local level = deep
for i = 1, 5000 do level[1] = {}; level = level[1] end
assert(count(J.encode(deep)) == 0)

-- The second argument: nil indents by one space, a number gives the flags,
-- anything else (or nothing) writes one line.
assert(J.encode({ a = 1 }, nil) == '{\n "a": 1.0\n}')
assert(J.encode({ b = 1, a = 2 }, J.JSON_COMPACT + J.JSON_SORT_KEYS) == '{"a":2.0,"b":1.0}')
assert(J.encode({ a = 1 }, "x") == '{"a": 1.0}')

-- A decoded document encodes back to the same values.
local again = J.decode(J.encode(doc))
assert(again.name == "x" and again.n == 12345678901 and again.obj.a[2].b == "c")
