#pragma once
// Parses text with a grammar loaded from compiled tables and walks the
// resulting syntax tree with three callbacks: start and end around every
// node with children, terminal at every node without.
//
// The script face (loadRules, loadFile, loadString, setCallbacks, traverse)
// marshals onto the members here: the path methods open the file and hand
// the stream to LoadRules and LoadFile, and setCallbacks installs
// callbacks that call the kept script values.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "data/GrammarTables.h"
#include "data/LalrParser.h"
#include "core/ScriptBinding.h"

class StreamBase;

class DIVAParser : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAParser)

    using StartCallback = std::function<void(uint16_t id, uint32_t line, const std::string& name)>;
    using EndCallback = std::function<void(uint16_t id)>;
    using TerminalCallback = std::function<void(uint16_t id, uint32_t line, const std::string& text)>;

    DIVAParser();
    ~DIVAParser() override;

    // Loads compiled tables into the grammar; the tree stays. False when the
    // tables were refused (the grammar is then empty).
    bool LoadRules(StreamBase& stream);
    // Parses the stream and replaces the tree with the result, also with no
    // tree when the parse fails. True when a tree resulted.
    bool LoadStream(StreamBase& input);
    // As LoadStream, over the rest of a file read into memory first: the
    // lexer reads byte by byte, which a file would answer with a system call
    // each.
    bool LoadFile(StreamBase& file);
    bool LoadString(std::string_view text);

    // An empty callback is skipped, like a callback set to nil.
    void SetCallbacks(StartCallback start, EndCallback end, TerminalCallback terminal);

    // Walks the whole tree in order. Callbacks may load, reload or traverse
    // this parser: the walk keeps the tree it started on alive.
    void Traverse();

    // Keeps the script functions at arguments 2 to 4 as the callbacks.
    void SetScriptCallbacks(LuaStackView& view);

    void RegisterScriptMethods(LuaStackView& view) override;

    static int loadRules(lua_State* L);
    static int loadFile(lua_State* L);
    static int loadString(lua_State* L);
    static int setCallbacks(lua_State* L);
    static int traverse(lua_State* L);

    const SyntaxNode* Tree() const { return tree_.get(); }
    GrammarTables& Grammar() { return grammar_; }
    const GrammarTables& Grammar() const { return grammar_; }

private:
    void Traverse(const SyntaxNode* node);
    template <class Push>
    void CallScriptCallback(int32_t id, Push push);
    void OnStartNonterminal(const SyntaxNode& node);
    void OnEndNonterminal(const SyntaxNode& node);
    void OnTerminal(const SyntaxNode& node);

    GrammarTables grammar_;
    // Shared only with walks in progress, which hold it while they run.
    std::shared_ptr<const SyntaxNode> tree_;
    StartCallback start_;
    EndCallback end_;
    TerminalCallback terminal_;
    int32_t startId_ = kNoValue;
    int32_t endId_ = kNoValue;
    int32_t terminalId_ = kNoValue;
};
