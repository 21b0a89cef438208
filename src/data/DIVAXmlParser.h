#pragma once
// XML documents from files or strings, through TinyXML, as nested tables.
// XmlElementToLuaTable is shared with the other users of TinyXML documents.

#include <cstddef>

#include "core/ScriptBinding.h"

class TiXmlDocument;
class TiXmlNode;

class DIVAXmlParser : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVAXmlParser)

    DIVAXmlParser();

    void PublishScriptConstants(LuaStackView& view) override;

    static int parseFile(lua_State* L);
    static int parseString(lua_State* L);
};

// TinyXML parses elements recursively: documents nested deeper than this are
// refused before it sees them.
constexpr size_t kMaxXmlDepth = 256;

// TinyXML checks each attribute against the element's others: elements with
// more are refused before it sees them.
constexpr size_t kMaxXmlAttributes = 4096;

// Parses `length` bytes of XML text into the document (text after a zero
// byte is ignored, as TinyXML does). False, with the document left empty,
// when the elements nest deeper than kMaxXmlDepth or an element has more than
// kMaxXmlAttributes attributes; otherwise the parse's own result (false on a
// malformed document). A fault after a complete first element is not one:
// the document then ends with that element.
bool ParseXmlDocument(TiXmlDocument& document, const char* text, size_t length);

// Pushes the table of an element: "type", and "attributes", "children" and
// "value" where the element has them. Pushes nothing for a missing node or a
// node that is not an element.
void XmlElementToLuaTable(LuaStackView& view, const TiXmlNode* node);
