/*
 * Holds a grammar and the last parse tree, and walks that tree with an explicit stack. The start
 * and end callbacks run around each node with children, and the terminal callback runs at each
 * leaf. Files and strings reach the LALR parser through a fixed in-memory buffer, and each parse
 * replaces the tree. The script face keeps Lua functions by id and installs native callbacks that
 * push the node's fields and call those functions with a traceback.
 */
#include "data/DIVAParser.h"

#include <utility>
#include <vector>

#include "util/FixedBufferStream.h"
#include "core/DIVALogMgr.h"
#include "core/ScriptRuntime.h"
#include "vfs/VfsFileStream.h"

DIVAParser::DIVAParser()
{
    DeclareTypeRecord<DIVAParser, DIVALuaObject>(this);
}

DIVAParser::~DIVAParser() = default;

bool DIVAParser::LoadRules(StreamBase& stream)
{
    return grammar_.LoadCompiled(stream);
}

bool DIVAParser::LoadStream(StreamBase& input)
{
    // A new parser is built over the current grammar for each load, so rules loaded later affect
    // only later loads.
    LalrParser parser(&grammar_);
    tree_ = parser.Parse(input);
    return tree_ != nullptr;
}

bool DIVAParser::LoadFile(StreamBase& file)
{
    std::string text;
    char chunk[16384];
    // Reads in 16 KiB chunks until a read returns 0.
    while (uint32_t got = file.ReadBytes(chunk, sizeof chunk))
        text.append(chunk, got);
    return LoadString(text);
}

bool DIVAParser::LoadString(std::string_view text)
{
    // Stream lengths are 32-bit, all bits set meaning unknown.
    if (text.size() >= kStreamUnknownLength) {
        // A refused text leaves no tree, just like a failed parse, so a later traverse walks
        // nothing.
        tree_.reset();
        return false;
    }
    FixedBufferStream stream;
    stream.OpenReadOnly(text.data(), uint32_t(text.size()));
    return LoadStream(stream);
}

void DIVAParser::SetCallbacks(StartCallback start, EndCallback end, TerminalCallback terminal)
{
    start_ = std::move(start);
    end_ = std::move(end);
    terminal_ = std::move(terminal);
}

void DIVAParser::Traverse()
{
    // The local copy owns the tree for the whole walk, even if a callback reloads and resets
    // tree_.
    std::shared_ptr<const SyntaxNode> tree = tree_;
    Traverse(tree.get());
}

// Iterative, so the depth of the tree never reaches the native stack.
void DIVAParser::Traverse(const SyntaxNode* node)
{
    if (node == nullptr)
        return;
    struct Visit {
        const SyntaxNode* node;
        uint32_t nextChild;
    };
    std::vector<Visit> path;
    // A leaf gets only the terminal callback and is never pushed. A node with children gets its
    // start callback at once and waits on the path for its children. For example, A(B, C(D))
    // gives: start A, terminal B, start C, terminal D, end C, end A.
    auto enter = [&](const SyntaxNode* n) {
        if (n->children.Empty()) {
            OnTerminal(*n);
            return;
        }
        OnStartNonterminal(*n);
        path.push_back({n, 0});
    };
    enter(node);
    while (!path.empty()) {
        Visit& visit = path.back();
        if (visit.nextChild == visit.node->children.Count()) {
            // The node is copied out because visit refers into the vector and is gone after
            // pop_back.
            const SyntaxNode* done = visit.node;
            path.pop_back();
            OnEndNonterminal(*done);
            continue;
        }
        // The index advances before enter, whose push_back may move the vector and leave visit
        // dangling. A null child is skipped with no callback.
        const SyntaxNode* child = visit.node->children[visit.nextChild++].get();
        if (child != nullptr)
            enter(child);
    }
}

// Each callback runs on a copy, so a callback that replaces the callbacks
// does not destroy itself while it runs.
void DIVAParser::OnStartNonterminal(const SyntaxNode& node)
{
    if (StartCallback callback = start_)
        callback(node.id, node.line, node.name);
}

void DIVAParser::OnEndNonterminal(const SyntaxNode& node)
{
    if (EndCallback callback = end_)
        callback(node.id);
}

void DIVAParser::OnTerminal(const SyntaxNode& node)
{
    if (TerminalCallback callback = terminal_)
        callback(node.id, node.line, node.text);
}

// Script face ------------------------------------------------------------------

namespace {

// Pushes a kept callback; false (nothing pushed) when none is set.
bool PushCallback(DIVAParser& parser, LuaStackView& view, int32_t id)
{
    // kNoValue marks a callback never kept, and LUA_REFNIL one kept as nil; neither is pushed.
    if (id == DIVALuaObject::kNoValue || id == LUA_REFNIL)
        return false;
    if (parser.PushKeptValue(view, id))
        return true;
    // The value left by a failed PushKeptValue is popped so the stack stays even.
    lua_pop(view.State(), 1);
    return false;
}

}  // namespace

// Calls a kept callback with the values `push` puts on the stack.
template <class Push>
void DIVAParser::CallScriptCallback(int32_t id, Push push)
{
    // Uses the runtime's stack instead of a caller's lua_State, so callbacks also run when
    // Traverse is started from native code.
    ScopedLuaStackView stack = Registry<ScriptRuntime>()->ScopedStackView();
    if (!PushCallback(*this, stack, id))
        return;
    // The count that push returns is the argument count; results are discarded.
    stack.CallWithTraceback(push(stack.State()), 0);
}

void DIVAParser::SetScriptCallbacks(LuaStackView& view)
{
    // The native callbacks read these ids through this at each call, so setting them again takes
    // effect without reinstalling.
    KeepValue(view, 2, startId_);
    KeepValue(view, 3, endId_);
    KeepValue(view, 4, terminalId_);
    // The inner lambda holds text by reference; that is valid only because CallScriptCallback runs
    // it before the node's string is released.
    auto idLineText = [](uint16_t id, uint32_t line, const std::string& text) {
        return [=, &text](lua_State* L) {
            lua_pushnumber(L, id);
            lua_pushnumber(L, line);
            lua_pushlstring(L, text.data(), text.size());
            return 3;
        };
    };
    SetCallbacks(
        [this, idLineText](uint16_t id, uint32_t line, const std::string& name) {
            CallScriptCallback(startId_, idLineText(id, line, name));
        },
        [this](uint16_t id) {
            CallScriptCallback(endId_, [id](lua_State* L) {
                lua_pushnumber(L, id);
                return 1;
            });
        },
        [this, idLineText](uint16_t id, uint32_t line, const std::string& text) {
            CallScriptCallback(terminalId_, idLineText(id, line, text));
        });
}

namespace {

// Opens the file named by argument 2 of a path method; a missing file is
// reported and gives false.
bool OpenArgumentFile(LuaStackView& view, VfsFileStream& file)
{
    const char* path = view.ReadString(2, "");
    // A missing file is reported and skips the open. A file that exists but fails to open also
    // gives false.
    return VerifyFileExists(path, view.State()) && file.Open(path, VfsFileStream::READ);
}

}  // namespace

int DIVAParser::loadRules(lua_State* L)
{
    LuaStackView view(L);
    VfsFileStream file;
    // Success is not returned to the script, and a missing self or file leaves the parser as it
    // was.
    if (DIVAParser* self = ScriptSelf<DIVAParser>(view, "US"); self && OpenArgumentFile(view, file))
        self->LoadRules(file);
    return 0;
}

int DIVAParser::loadFile(lua_State* L)
{
    LuaStackView view(L);
    VfsFileStream file;
    if (DIVAParser* self = ScriptSelf<DIVAParser>(view, "US"); self && OpenArgumentFile(view, file))
        self->LoadFile(file);
    return 0;
}

int DIVAParser::loadString(lua_State* L)
{
    LuaStackView view(L);
    DIVAParser* self = ScriptSelf<DIVAParser>(view, "US");
    if (!self)
        return 0;
    size_t length = 0;
    // A non-string argument parses as empty text, because length stays 0.
    const char* text = lua_type(L, 2) == LUA_TSTRING ? lua_tolstring(L, 2, &length) : "";
    self->LoadString(std::string_view(text, length));
    return 0;
}

int DIVAParser::setCallbacks(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAParser* self = ScriptSelf<DIVAParser>(view, "U"))
        self->SetScriptCallbacks(view);
    return 0;
}

int DIVAParser::traverse(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAParser* self = ScriptSelf<DIVAParser>(view, "U"))
        self->Traverse();
    return 0;
}

void DIVAParser::RegisterScriptMethods(LuaStackView& view)
{
    static const luaL_Reg methods[] = {
        {"loadRules", &DIVAParser::loadRules},
        {"loadFile", &DIVAParser::loadFile},
        {"loadString", &DIVAParser::loadString},
        {"setCallbacks", &DIVAParser::setCallbacks},
        {"traverse", &DIVAParser::traverse},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
