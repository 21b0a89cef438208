/*
 * Tests the conversion of TinyXML nodes into Lua tables and the guards around parsing:
 * XmlElementToLuaTable pushes a table only for element nodes, ParseXmlDocument refuses documents
 * nested deeper than kMaxXmlDepth before building any node, and DIVAXmlParser.parseString groups a
 * hundred thousand distinct child names within the test timeout.
 */
#include <gtest/gtest.h>

#include <string>

#include <tinyxml.h>

#include "data/DIVAXmlParser.h"
#include "support/EngineFixture.h"

namespace {

using XmlParserTest = EngineTest;

TEST_F(XmlParserTest, ElementToTablePushesOnlyForElements)
{
    TiXmlDocument document;
    const std::string text = "<!-- note --><root a='1'><child/>text</root>";
    ASSERT_TRUE(ParseXmlDocument(document, text.data(), text.size()));
    LuaStackView view(L());
    int top = lua_gettop(L());

    // A null node, a comment and the document itself are not elements, so none of these three
    // calls may change the stack height.
    XmlElementToLuaTable(view, nullptr);
    XmlElementToLuaTable(view, document.FirstChild());  // the comment
    XmlElementToLuaTable(view, &document);
    EXPECT_EQ(lua_gettop(L()), top);

    // The root becomes one table whose type is its tag, whose attributes hold the attribute
    // strings and whose children map each tag to a list; the text between its children does not
    // set its value.
    XmlElementToLuaTable(view, document.RootElement());
    ASSERT_EQ(lua_gettop(L()), top + 1);
    lua_setglobal(L(), "root");
    EXPECT_EQ(Run("assert(root.type == 'root' and root.attributes.a == '1' and #root.children.child == 1) "
                  "assert(root.value == nil)"),
              "");
}

TEST_F(XmlParserTest, DeepDocumentsAreRefusedBeforeParsing)
{
    // nested(n) builds n opening tags followed by n closing ones, a document of depth n.
    auto nested = [](size_t depth) {
        std::string text;
        for (size_t i = 0; i < depth; ++i)
            text += "<e>";
        for (size_t i = 0; i < depth; ++i)
            text += "</e>";
        return text;
    };
    TiXmlDocument within;
    std::string text = nested(kMaxXmlDepth);
    EXPECT_TRUE(ParseXmlDocument(within, text.data(), text.size()));
    EXPECT_NE(within.RootElement(), nullptr);

    TiXmlDocument beyond;
    // One level past the limit is refused and the document stays empty, with no first child.
    text = nested(kMaxXmlDepth + 1);
    EXPECT_FALSE(ParseXmlDocument(beyond, text.data(), text.size()));
    EXPECT_EQ(beyond.FirstChild(), nullptr);
}

// Grouping children by name takes one pass: a scan per distinct name would
// take many minutes here and run into the test timeout. The speed itself is
// measured in bench/.
TEST_F(XmlParserTest, ManyDistinctChildNamesConvertInLinearTime)
{
    constexpr int kChildren = 100000;
    std::string text = "<root>";
    for (int i = 0; i < kChildren; ++i)
        text += "<c" + std::to_string(i) + "/>";
    // A second c7 makes that one name a list of two while the others stay single, so there are
    // still 100000 distinct names.
    text += "<c7>again</c7></root>";
    lua_pushlstring(L(), text.data(), text.size());
    lua_setglobal(L(), "TEXT");
    EXPECT_EQ(Run("local root = DIVAXmlParser.parseString(TEXT) local n = 0 "
                  "for name, list in pairs(root.children) do n = n + 1 end "
                  "assert(n == 100000 and #root.children.c7 == 2 and root.children.c7[2].value == 'again')"),
              "");
}

}  // namespace
