-- DIVAXmlParser: XML documents as nested tables.
local X = DIVAXmlParser

local function count(...) return select("#", ...) end

-- Children are grouped by name in document order; attributes by name.
local r = X.parseString([[<root id="7" kind="test"><item n="1">first</item><name>n</name><item n="2"/></root>]])
assert(r.type == "root" and r.attributes.id == "7" and r.attributes.kind == "test")
assert(#r.children.item == 2 and #r.children.name == 1)
assert(r.children.item[1].value == "first" and r.children.item[1].attributes.n == "1")
assert(r.children.item[2].attributes.n == "2" and r.children.item[2].value == nil)
assert(r.value == nil)

-- An element with only text has a type and a value and nothing else.
local leaf = X.parseString("<leaf>hello</leaf>")
assert(leaf.type == "leaf" and leaf.value == "hello" and leaf.attributes == nil and leaf.children == nil)

-- Only a text first child gives a value.
assert(X.parseString("<a><b/>later text</a>").value == nil)
assert(X.parseString("<a>early<b/></a>").value == "early")
assert(X.parseString("<a><![CDATA[<raw>]]></a>").value == "<raw>")

-- The first element after a declaration and comments is the root.
assert(X.parseString('<?xml version="1.0"?><!-- note --><top/>').type == "top")

-- No root element, or a malformed document: nil.
for _, text in ipairs({ "", "   ", "<!-- only -->", "<a>", "<a></b>", "<a x='1></a>", "plain text" }) do
  local result = X.parseString(text)
  assert(count(X.parseString(text)) == 1 and result == nil, text)
end

-- A fault after a complete first element leaves that element as the document.
for _, text in ipairs({ "<a/><b", "<a>x</a><!-- open", "<a><b/></a><", "<a/><a x='1></a>" }) do
  local result = X.parseString(text)
  assert(result and result.type == "a", text)
end
assert(#X.parseString("<a><b/></a><").children.b == 1 and X.parseString("<a>x</a><!-- open").value == "x")

-- An element with more attributes than the limit is refused.
local function withAttributes(n)
  local parts = {}
  for i = 1, n do parts[i] = "a" .. i .. "='" .. i .. "'" end
  return "<e " .. table.concat(parts, " ") .. "/>"
end
assert(X.parseString(withAttributes(4096)).attributes.a4096 == "4096")
assert(count(X.parseString(withAttributes(4097))) == 1 and X.parseString(withAttributes(4097)) == nil)

-- Arguments are checked: anything but a string gives nothing.
assert(count(X.parseString(5)) == 0 and count(X.parseString()) == 0 and count(X.parseFile({})) == 0)

-- Files: a missing file gives nothing; a present one is parsed.
assert(count(X.parseFile("no such file.xml")) == 0)
local name = os.tmpname()
local file = assert(io.open(name, "wb"))
file:write('<?xml version="1.0"?>\r\n<config>\r\n  <entry key="a">1</entry>\r\n</config>\r\n')
file:close()
local config = X.parseFile(name)
assert(config.type == "config" and config.children.entry[1].attributes.key == "a")
assert(config.children.entry[1].value == "1")
file = assert(io.open(name, "wb"))
file:write("<broken>")
file:close()
assert(count(X.parseFile(name)) == 1 and X.parseFile(name) == nil)
os.remove(name)

-- Nesting within the limit is read; deeper nesting is refused, also when
-- hidden from a naive scan by comments, attribute values, declarations or
-- UTF-8 lead bytes that swallow the bytes after them.
local ok = X.parseString(string.rep("<a>", 200) .. "deep" .. string.rep("</a>", 200))
local depth = 1
while ok.children do ok = ok.children.a[1]; depth = depth + 1 end
assert(depth == 200 and ok.value == "deep")
local n = 100000
local refused = {
  string.rep("<a>", n) .. string.rep("</a>", n),
  string.rep("<a><!-- </a> -->", n),
  string.rep("<a b='</a>'>", n),
  string.rep('<a><?xml version="</a>"?>', n),
  '<?xml version="1.0" encoding="UTF-8"?>' .. string.rep("<a>\224</a>", n),
  "\239\187\191" .. string.rep("<a>\240</a>", n),
}
for i, text in ipairs(refused) do
  assert(count(X.parseString(text)) == 1 and X.parseString(text) == nil, i)
end
