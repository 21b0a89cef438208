// JSON and XML text to tables, as two targets: the input is the text given to
// the class function scripts call. Whatever JSON decodes is encoded again,
// and that text must decode to a value that encodes the same way.

#include <string>

#include "fuzz/FuzzSupport.h"

namespace {

// Only tables are re-encoded, with sorted keys so that key order is fixed. Non-table values, and
// tables that fail to encode, end the check without an assertion. Text that does encode must
// decode again and encode to exactly the same text.
const char* const kJsonCheck = R"(
    local J = DIVAJsonParser
    local value = J.decode(...)
    if type(value) ~= "table" then return end
    local text = J.encode(value, J.JSON_SORT_KEYS)
    if text == nil then return end
    local again = J.decode(text)
    assert(again ~= nil, "encoded text does not decode: " .. text)
    assert(J.encode(again, J.JSON_SORT_KEYS) == text, "a second round trip differs: " .. text)
)";

// children is a table of lists. The script walks every list with pairs and then each list's
// elements with ipairs. It asserts that each element has a string type and lies at depth 256 or
// less, so a tree built from the 300-level "nested" seed fails the check.
const char* const kXmlCheck = R"(
    local function walk(element, depth)
      assert(type(element.type) == "string" and depth <= 256)
      for _, list in pairs(element.children or {}) do
        for _, child in ipairs(list) do walk(child, depth + 1) end
      end
    end
    local root = DIVAXmlParser.parseString(...)
    if root ~= nil then walk(root, 1) end
)";

void RunJson(const uint8_t* data, size_t size)
{
    // The raw bytes, including any zero bytes, are handed to the script as its argument.
    RunCheckScript(kJsonCheck, std::string_view(reinterpret_cast<const char*>(data), size));
}

void RunXml(const uint8_t* data, size_t size)
{
    RunCheckScript(kXmlCheck, std::string_view(reinterpret_cast<const char*>(data), size));
}

// Returns text joined times times; zero or a negative count gives an empty string.
std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

std::vector<FuzzSeed> JsonSeeds()
{
    return {
        {"object", BytesOf(R"({"name": "x", "n": 12345678901, "r": 0.25, "yes": true, "no": false, "list": [],)"
                           R"( "obj": {"a": [1, {"b": "c"}]}})")},
        {"nulls", BytesOf("[1, null, 3, -0.0, 1e300, \"\\u00e9\\ud83d\\ude00\"]")},
        {"zeros", BytesOf(R"({"k\u0000ey": "v\u0000w", "n": 1, "deep": [{"x\u0000\u0000": "\"\u0000"}]})")},
        {"nested", BytesOf(Repeat("[", 300) + Repeat("]", 300))},
        {"broken", BytesOf("{'a': 1, [1,]")},
    };
}

std::vector<FuzzSeed> XmlSeeds()
{
    return {
        {"document", BytesOf(R"(<?xml version="1.0"?><!-- note --><root id="7" kind="test"><item n="1">first</item>)"
                             R"(<name>n</name><item n="2"/><![CDATA[<raw>]]></root>)")},
        {"entities", BytesOf("<a x='&lt;&#65;&#x42;&amp;'>&gt;&quot;&apos;</a>")},
        {"nested", BytesOf(Repeat("<e>", 300) + Repeat("</e>", 300))},
        {"trailing-fault", BytesOf("<a>x</a><!-- open")},
        {"declaration-only", BytesOf("<?xml version='1.0' encoding='UTF-8'?>")},
    };
}

}  // namespace

CORVANTA_FUZZ_TARGET(json, RunJson, JsonSeeds)
CORVANTA_FUZZ_TARGET(xml, RunXml, XmlSeeds)
