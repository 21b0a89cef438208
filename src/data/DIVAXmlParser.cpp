/*
 * Turns XML text into nested Lua tables for scripts, with TinyXML doing the parse. Each document
 * is first copied into a zero-padded buffer. XmlNestingScan then walks that buffer without
 * recursion and refuses nesting or attribute counts over the limits; it also notes where the first
 * top-level element ends. If the full parse then fails after that point, the buffer is cut there
 * and parsed again. PushElement builds the table from the root element, and parseFile normalises
 * line ends before taking the same path as parseString.
 */
#include "data/DIVAXmlParser.h"

#include <cstring>
#include <memory>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <tinyxml.h>

#include "core/DIVALogMgr.h"
#include "util/LockedByteBuffer.h"
#include "vfs/BufferFiles.h"

namespace {

// Steps over a document exactly as TinyXML's parser will, with TinyXML's own
// tokenising helpers and leaf-node parsers, but keeps the open elements in a
// list instead of recursing. Never instantiated: deriving from TiXmlBase only
// opens its protected helpers to the scan.
class XmlNestingScan : public TiXmlBase {
public:
    struct Result {
        // False when the elements nest deeper than the limit, or an element
        // has more attributes than kMaxXmlAttributes, before the parse ends
        // or fails.
        bool withinLimits = true;
        // Just after the first top-level element, when it is complete.
        const char* rootEnd = nullptr;
    };
    // `p` must be zero-terminated with readable bytes after it; the scan stops at the first limit
    // it breaks, so `rootEnd` may still be null then.
    static Result Scan(const char* p, size_t depthLimit);

private:
    enum class Node { None, Declaration, Comment, CData, Unknown, Element };

    static Node Identify(const char* p, TiXmlEncoding encoding);
    static const char* OpenTag(const char* p, TiXmlEncoding encoding, std::string& name, bool& empty,
                               size_t& attributes);
    static const char* CloseTag(const char* p, TiXmlEncoding encoding, const std::string& name);
    static TiXmlEncoding DeclaredEncoding(const TiXmlDeclaration& declaration);
};

// The order of the tests matters: the declaration, comment and CDATA openers are matched before
// the generic "<!" form, and "<" counts as an element only when a letter or underscore follows.
XmlNestingScan::Node XmlNestingScan::Identify(const char* p, TiXmlEncoding encoding)
{
    p = SkipWhiteSpace(p, encoding);
    if (!p || *p != '<')
        return Node::None;
    // Only the declaration opener is compared ignoring case, so "<?XML" is a declaration too.
    if (StringEqual(p, "<?xml", true, encoding))
        return Node::Declaration;
    if (StringEqual(p, "<!--", false, encoding))
        return Node::Comment;
    if (StringEqual(p, "<![CDATA[", false, encoding))
        return Node::CData;
    if (StringEqual(p, "<!", false, encoding))
        return Node::Unknown;
    if (IsAlpha(static_cast<unsigned char>(p[1]), encoding) || p[1] == '_')
        return Node::Element;
    return Node::Unknown;
}

// The start tag at `p`; null where TinyXML reports an error.
const char* XmlNestingScan::OpenTag(const char* p, TiXmlEncoding encoding, std::string& name, bool& empty,
                                    size_t& attributes)
{
    empty = false;
    attributes = 0;
    // The `+ 1` steps over the '<' itself.
    p = ReadName(SkipWhiteSpace(p + 1, encoding), &name, encoding);
    while (p && *p) {
        p = SkipWhiteSpace(p, encoding);
        if (!p || !*p)
            return nullptr;
        if (*p == '/') {
            empty = true;
            return p[1] == '>' ? p + 2 : nullptr;
        }
        if (*p == '>')
            return p + 1;
        // The count is raised before each attribute is parsed, so the attribute past the limit
        // makes `attributes` exceed it. Scan reads that as a limit breach; a null return with the
        // count within the limit is only a malformed tag.
        if (++attributes > kMaxXmlAttributes)
            return nullptr;
        TiXmlAttribute attribute;
        // A failed attribute parse leaves `p` null, which ends the loop and falls to the null
        // return below.
        p = attribute.Parse(p, nullptr, encoding);
    }
    return nullptr;
}

const char* XmlNestingScan::CloseTag(const char* p, TiXmlEncoding encoding, const std::string& name)
{
    // For the name "item", this matches "</item>" and also "</item  >", since whitespace is
    // skipped before the '>'.
    std::string endTag = "</" + name;
    if (!StringEqual(p, endTag.c_str(), false, encoding))
        return nullptr;
    p = SkipWhiteSpace(p + endTag.size(), encoding);
    return p && *p == '>' ? p + 1 : nullptr;
}

TiXmlEncoding XmlNestingScan::DeclaredEncoding(const TiXmlDeclaration& declaration)
{
    const char* encoding = declaration.Encoding();
    // Only an empty or UTF-8 encoding name gives UTF-8; any other declared encoding is treated as
    // legacy.
    if (*encoding == '\0' || StringEqual(encoding, "UTF-8", true, TIXML_ENCODING_UNKNOWN) ||
        StringEqual(encoding, "UTF8", true, TIXML_ENCODING_UNKNOWN))
        return TIXML_ENCODING_UTF8;
    return TIXML_ENCODING_LEGACY;
}

XmlNestingScan::Result XmlNestingScan::Scan(const char* p, size_t depthLimit)
{
    Result result;
    TiXmlEncoding encoding = TIXML_ENCODING_UNKNOWN;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(p);
    // The `&&` chain stops at the first mismatch, and the terminator and padding keep the reads of
    // the second and third bytes inside the buffer.
    if (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        encoding = TIXML_ENCODING_UTF8;
    // Names of the elements still open, innermost last; the size of the list is the current depth.
    std::vector<std::string> open;
    p = SkipWhiteSpace(p, encoding);
    while (p && *p) {
        // Text is only read inside an element; at top level, text ends the document in Identify.
        if (!open.empty() && *p != '<') {
            TiXmlText text("");
            p = text.Parse(p, nullptr, encoding);
        } else if (!open.empty() && StringEqual(p, "</", false, encoding)) {
            p = CloseTag(p, encoding, open.back());
            // The element is popped even when its end tag does not match, because a null `p` ends
            // the loop anyway.
            open.pop_back();
            // Only the first top-level element to close is recorded; later ones are left to the
            // parse's own error.
            if (p && open.empty() && !result.rootEnd)
                result.rootEnd = p;
        } else {
            switch (Identify(p, encoding)) {
            case Node::None:
                return result;  // the document ends at text outside any element
            case Node::Element: {
                std::string name;
                bool empty;
                size_t attributes;
                p = OpenTag(p, encoding, name, empty, attributes);
                if (attributes > kMaxXmlAttributes) {
                    result.withinLimits = false;
                    return result;
                }
                // A self-closing top-level element completes the root at once.
                if (p && empty && open.empty() && !result.rootEnd)
                    result.rootEnd = p;
                if (p && !empty) {
                    open.push_back(std::move(name));
                    // With a limit of 256, the 257th element open at once breaks it; self-closing
                    // elements never count.
                    if (open.size() > depthLimit) {
                        result.withinLimits = false;
                        return result;
                    }
                }
                break;
            }
            case Node::Declaration: {
                TiXmlDeclaration declaration;
                p = declaration.Parse(p, nullptr, encoding);
                // Only a top-level declaration seen before any other choice of encoding (a byte
                // order mark or an earlier declaration) sets it.
                if (open.empty() && encoding == TIXML_ENCODING_UNKNOWN)
                    encoding = DeclaredEncoding(declaration);
                break;
            }
            case Node::Comment: {
                TiXmlComment comment;
                p = comment.Parse(p, nullptr, encoding);
                break;
            }
            case Node::CData: {
                TiXmlText text("");
                text.SetCDATA(true);
                p = text.Parse(p, nullptr, encoding);
                break;
            }
            case Node::Unknown: {
                TiXmlUnknown unknown;
                p = unknown.Parse(p, nullptr, encoding);
                break;
            }
            }
        }
        // A null `p` from any step ends the scan, and the result keeps whatever it had found so
        // far.
        p = p ? SkipWhiteSpace(p, encoding) : nullptr;
    }
    return result;
}

// TinyXML steps over a UTF-8 lead byte and up to three bytes after it, even
// past the end of the text: the padding keeps those reads inside the buffer.
constexpr size_t kParsePadding = 4;

// The first child element of the document, unless the parse failed.
void PushRootElement(LuaStackView& view, const TiXmlDocument& document)
{
    // A failed parse yields nil even if TinyXML built part of a tree.
    const TiXmlElement* root = document.Error() ? nullptr : document.RootElement();
    if (root)
        XmlElementToLuaTable(view, root);
    else
        lua_pushnil(view.State());
}

// Line ends as TinyXML's own file loader leaves them: CR LF and CR become LF;
// the text ends at its first zero byte.
void NormalizeLineEnds(std::string& text)
{
    // The copy works in place because `out` never passes `in`; for example, "a\r\nb\rc" becomes
    // "a\nb\nc".
    size_t out = 0;
    for (size_t in = 0; in < text.size() && text[in] != '\0'; ++in) {
        if (text[in] == '\r') {
            text[out++] = '\n';
            if (in + 1 < text.size() && text[in + 1] == '\n')
                ++in;
        } else {
            text[out++] = text[in];
        }
    }
    text.resize(out);
}

void PushElement(lua_State* L, const TiXmlElement* element, size_t depth)
{
    // Past the depth limit, or without room on the Lua stack, the function pushes nothing; callers
    // compare the stack top to notice this.
    if (depth >= kMaxXmlDepth || !lua_checkstack(L, 8))
        return;
    lua_newtable(L);
    lua_pushstring(L, element->Value());
    lua_setfield(L, -2, "type");

    if (const TiXmlAttribute* attribute = element->FirstAttribute()) {
        lua_newtable(L);
        for (; attribute; attribute = attribute->Next()) {
            lua_pushstring(L, attribute->Value());
            lua_setfield(L, -2, attribute->Name());
        }
        lua_setfield(L, -2, "attributes");
    }

    // One pass groups the children by name, each group in document order.
    std::map<std::string_view, std::vector<const TiXmlElement*>> groups;
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        groups[child->Value()].push_back(child);
    if (!groups.empty()) {
        lua_newtable(L);
        for (const auto& [name, children] : groups) {
            lua_newtable(L);
            int next = 1;
            for (const TiXmlElement* child : children) {
                // A child dropped by the depth limit pushes nothing, so `next` only advances for
                // children that were pushed and the array stays without gaps.
                int top = lua_gettop(L);
                PushElement(L, child, depth + 1);
                if (lua_gettop(L) > top)
                    lua_rawseti(L, -2, next++);
            }
            // The stack holds the children table and then the group array; the name goes under the
            // array so that settable stores the array in the children table by name.
            lua_pushlstring(L, name.data(), name.size());
            lua_insert(L, -2);
            lua_settable(L, -3);
        }
        lua_setfield(L, -2, "children");
    }

    // Only text that comes first is kept: "<a>hi<b/></a>" gives a value of "hi", while
    // "<a><b/>hi</a>" gives no value.
    const TiXmlNode* first = element->FirstChild();
    if (first && first->ToText()) {
        lua_pushstring(L, first->Value());
        lua_setfield(L, -2, "value");
    }
}

}  // namespace

bool ParseXmlDocument(TiXmlDocument& document, const char* text, size_t length)
{
    // The input need not be zero-terminated, so it is copied and followed by zeroed padding plus
    // one terminator byte.
    std::unique_ptr<char[]> padded(new char[length + kParsePadding + 1]);
    std::memcpy(padded.get(), text, length);
    std::memset(padded.get() + length, 0, kParsePadding + 1);
    const XmlNestingScan::Result scan = XmlNestingScan::Scan(padded.get(), kMaxXmlDepth);
    if (!scan.withinLimits)
        return false;
    document.Parse(padded.get(), nullptr, TIXML_DEFAULT_ENCODING);
    // This returns when the parse succeeded or when there is no complete root element to fall back
    // on.
    if (!document.Error() || !scan.rootEnd)
        return !document.Error();
    // A fault after a complete root element: the document is what precedes it.
    std::memset(padded.get() + (scan.rootEnd - padded.get()), 0, kParsePadding + 1);
    document.Clear();
    // The tree and error state from the failed parse are dropped before the second parse.
    document.ClearError();
    document.Parse(padded.get(), nullptr, TIXML_DEFAULT_ENCODING);
    return !document.Error();
}

void XmlElementToLuaTable(LuaStackView& view, const TiXmlNode* node)
{
    const TiXmlElement* element = node ? node->ToElement() : nullptr;
    if (element)
        PushElement(view.State(), element, 0);
}

DIVAXmlParser::DIVAXmlParser()
{
    DeclareTypeRecord<DIVAXmlParser, DIVALuaObject>(this);
}

int DIVAXmlParser::parseFile(lua_State* L)
{
    LuaStackView view(L);
    if (!view.VerifyArgTypes(1, "S"))
        return 0;
    const char* path = lua_tostring(L, 1);
    // A missing file returns no values at all, rather than nil.
    if (!VerifyFileExists(path, L))
        return 0;
    TiXmlDocument document;
    LockedByteBuffer file;
    // If the load fails, the document stays empty and nil is pushed.
    if (LoadBufferFile(file, path)) {
        LockedBytes bytes(file);
        std::string text;
        if (bytes.Size())
            text.assign(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
        NormalizeLineEnds(text);
        // The result is not needed here, because PushRootElement checks the document's error state
        // itself.
        ParseXmlDocument(document, text.data(), text.size());
    }
    PushRootElement(view, document);
    return 1;
}

int DIVAXmlParser::parseString(lua_State* L)
{
    LuaStackView view(L);
    if (!view.VerifyArgTypes(1, "S"))
        return 0;
    size_t length;
    const char* text = lua_tolstring(L, 1, &length);
    TiXmlDocument document;
    ParseXmlDocument(document, text, length);
    PushRootElement(view, document);
    return 1;
}

void DIVAXmlParser::PublishScriptConstants(LuaStackView& view)
{
    static const luaL_Reg functions[] = {
        {"parseFile", &DIVAXmlParser::parseFile},
        {"parseString", &DIVAXmlParser::parseString},
        {nullptr, nullptr},
    };
    // A null library name registers the functions into the table already on top of the stack.
    luaL_register(view.State(), nullptr, functions);
}
