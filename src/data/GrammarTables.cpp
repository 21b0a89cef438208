#include "data/GrammarTables.h"

#include <array>
#include <utility>

#include "util/ByteOrder.h"
#include "util/StreamBase.h"

// File layout: the header text as a bare string, then records to the end.
// A record is a type byte ('M'), a u16 entry count (the kind letter's entry
// included) and the entries; an entry is a type byte and its data:
// 'E' nothing, 'b' and 'B' one byte, 'I' a u16, 'S' a UTF-16LE string with
// its zero unit. The first entry holds the record's kind letter, which fixes
// the layout of the rest.

namespace {

constexpr uint32_t kStringChunk = 1024;

// Entries of each record kind, the kind letter's included; the variable
// tails of rules, DFA and LALR states come on top.
constexpr uint32_t kParametersEntries = 7;
constexpr uint32_t kCountsEntries = 6;
constexpr uint32_t kInitialEntries = 3;
constexpr uint32_t kSymbolEntries = 4;
constexpr uint32_t kCharSetEntries = 3;
constexpr uint32_t kRuleEntries = 4;
constexpr uint32_t kDfaEntries = 5;
constexpr uint32_t kDfaEdgeEntries = 3;
constexpr uint32_t kLalrEntries = 3;
constexpr uint32_t kLalrActionEntries = 4;

// The entries of one record after its kind letter. The caller has checked
// that the record holds at least its layout, so each read here consumes one
// counted entry; a value that cannot be read (end of file) counts as 0.
class RecordEntries {
public:
    RecordEntries(StreamBase& stream, uint32_t count) : stream_(stream), left_(count - 1) {}

    uint32_t Left() const { return left_; }

    uint16_t Integer()
    {
        SkipTypeByte();
        return LoadLE16(ReadRaw<2>().data());
    }
    bool Boolean()
    {
        SkipTypeByte();
        return ReadRaw<1>()[0] != 0;
    }
    std::string String()
    {
        --left_;
        return GrammarTables::ReadStringEntry(stream_);
    }
    std::string CharacterSet()
    {
        SkipTypeByte();
        return GrammarTables::ReadCharacterSet(stream_);
    }
    void Empty() { SkipTypeByte(); }

    // Skips the entries the layout did not read, by their type bytes. False
    // for an entry type that gives no length; the end of file ends quietly.
    bool SkipRest()
    {
        for (; left_ != 0; --left_) {
            uint8_t type;
            if (stream_.ReadBytes(&type, 1) != 1)
                return true;
            switch (type) {
            case 'E':
                break;
            case 'b':
            case 'B':
                ReadRaw<1>();
                break;
            case 'I':
                ReadRaw<2>();
                break;
            case 'S':
                GrammarTables::ReadString(stream_);
                break;
            default:
                return false;
            }
        }
        return true;
    }

private:
    template <uint32_t N>
    std::array<uint8_t, N> ReadRaw()
    {
        std::array<uint8_t, N> bytes{};
        if (stream_.ReadBytes(bytes.data(), N) != N)
            bytes.fill(0);
        return bytes;
    }
    void SkipTypeByte()
    {
        --left_;
        ReadRaw<1>();
    }

    StreamBase& stream_;
    uint32_t left_;
};

std::string Outside(const char* what, uint32_t index, const char* table, uint32_t count)
{
    return std::string(what) + " " + std::to_string(index) + " outside the " + std::to_string(count) + " " + table;
}

std::string TooFewEntries(char kind, uint32_t count)
{
    return std::string("record '") + kind + "' with " + std::to_string(count) + " entries is shorter than its layout";
}

}  // namespace

namespace {

// UTF-16LE code units up to a zero unit (or a failed read); each unit that
// `keep` accepts is stored as its low eight bits.
template <class Keep>
std::string ReadUnits(StreamBase& stream, Keep keep)
{
    std::string text;
    char chunk[kStringChunk];
    uint32_t used = 0;
    for (;;) {
        uint8_t unit[2];
        if (stream.ReadBytes(unit, 2) != 2)
            break;
        const uint16_t code = LoadLE16(unit);
        if (code == 0)
            break;
        if (!keep(code))
            continue;
        chunk[used++] = char(code & 0xFF);
        if (used == kStringChunk) {
            text.append(chunk, used);
            used = 0;
        }
    }
    text.append(chunk, used);
    return text;
}

}  // namespace

std::string GrammarTables::ReadString(StreamBase& stream)
{
    return ReadUnits(stream, [](uint16_t code) { return (code & 0xFF) != 0; });
}

std::string GrammarTables::ReadCharacterSet(StreamBase& stream)
{
    return ReadUnits(stream, [](uint16_t code) { return code <= 0xFF; });
}

std::string GrammarTables::ReadStringEntry(StreamBase& stream)
{
    uint8_t type;
    stream.ReadBytes(&type, 1);
    return ReadString(stream);
}

void GrammarTables::Reset()
{
    headerText.clear();
    name.clear();
    version.clear();
    author.clear();
    about.clear();
    caseSensitive = false;
    startSymbol = 0;
    initialDfaState = 0;
    initialLalrState = 0;
    symbols.Clear();
    characterSets.Clear();
    rules.Clear();
    dfaStates.Clear();
    lalrStates.Clear();
}

bool GrammarTables::Fail(std::string reason)
{
    Reset();
    loadFailure_ = std::move(reason);
    return false;
}

bool GrammarTables::LoadCompiled(StreamBase& stream)
{
    loadFailure_.clear();
    const uint32_t length = stream.GetLength();
    headerText = ReadString(stream);
    while (stream.GetCursor() < length) {
        uint8_t start[3];  // record type (ignored) and entry count
        if (stream.ReadBytes(start, 3) != 3)
            break;  // the file ends before a whole record start
        if (!ReadRecord(stream, LoadLE16(start + 1)))
            return false;
    }
    return CheckReferences();
}

// Reads the rest of a record of `count` entries. False only when the record
// is refused (Fail was called); the end of the stream inside a record is not
// a failure: what is missing reads as zeros.
bool GrammarTables::ReadRecord(StreamBase& stream, uint32_t count)
{
    uint8_t letter[2] = {};  // entry type, then the kind letter; 0 when missing
    if (stream.ReadBytes(letter, 2) != 2)
        letter[1] = 0;
    const char kind = char(letter[1]);
    if (count == 0)
        return Fail("record with no entries");
    RecordEntries in(stream, count);

    switch (kind) {
    case 'P':
        if (count < kParametersEntries)
            return Fail(TooFewEntries(kind, count));
        name = in.String();
        version = in.String();
        author = in.String();
        about = in.String();
        caseSensitive = in.Boolean();
        startSymbol = in.Integer();
        break;
    case 'T': {
        if (count < kCountsEntries)
            return Fail(TooFewEntries(kind, count));
        const uint16_t symbolCount = in.Integer();
        const uint16_t setCount = in.Integer();
        const uint16_t ruleCount = in.Integer();
        const uint16_t dfaCount = in.Integer();
        const uint16_t lalrCount = in.Integer();
        symbols.Init(symbolCount);
        characterSets.Init(setCount);
        rules.Init(ruleCount);
        dfaStates.Init(dfaCount);
        lalrStates.Init(lalrCount);
        break;
    }
    case 'I':
        if (count < kInitialEntries)
            return Fail(TooFewEntries(kind, count));
        initialDfaState = in.Integer();
        initialLalrState = in.Integer();
        break;
    case 'S': {
        if (count < kSymbolEntries)
            return Fail(TooFewEntries(kind, count));
        const uint16_t index = in.Integer();
        std::string symbolName = in.String();
        const uint16_t symbolKind = in.Integer();
        if (index >= symbols.Count())
            return Fail(Outside("symbol record", index, "symbols", symbols.Count()));
        symbols[index].index = index;
        symbols[index].name = std::move(symbolName);
        symbols[index].kind = symbolKind;
        break;
    }
    case 'C': {
        if (count < kCharSetEntries)
            return Fail(TooFewEntries(kind, count));
        const uint16_t index = in.Integer();
        std::string characters = in.CharacterSet();
        if (index >= characterSets.Count())
            return Fail(Outside("character set record", index, "character sets", characterSets.Count()));
        characterSets[index] = std::move(characters);
        break;
    }
    case 'R': {
        if (count < kRuleEntries)
            return Fail(TooFewEntries(kind, count));
        const uint16_t index = in.Integer();
        const uint16_t head = in.Integer();
        in.Empty();
        DynArray<uint16_t> body;
        body.Init(count - kRuleEntries);
        for (uint16_t& symbol : body)
            symbol = in.Integer();
        if (index >= rules.Count())
            return Fail(Outside("rule record", index, "rules", rules.Count()));
        rules[index].head = head;
        rules[index].body = std::move(body);
        break;
    }
    case 'D': {
        if (count < kDfaEntries)
            return Fail(TooFewEntries(kind, count));
        const uint16_t index = in.Integer();
        const bool accepting = in.Boolean();
        const uint16_t accepted = in.Integer();
        in.Empty();
        DynArray<DfaEdge> edges;
        edges.Init((count - kDfaEntries) / kDfaEdgeEntries);
        for (DfaEdge& edge : edges) {
            edge.charSet = in.Integer();
            edge.target = in.Integer();
            in.Empty();
        }
        if (index >= dfaStates.Count())
            return Fail(Outside("DFA state record", index, "DFA states", dfaStates.Count()));
        ParserWordListEntry& state = dfaStates[index];
        state.index = index;
        state.accepting = accepting;
        state.acceptedSymbol = accepted;
        state.edges = std::move(edges);
        break;
    }
    case 'L': {
        if (count < kLalrEntries)
            return Fail(TooFewEntries(kind, count));
        const uint16_t index = in.Integer();
        in.Empty();
        DynArray<Pod6> actions;
        actions.Init((count - kLalrEntries) / kLalrActionEntries);
        for (Pod6& action : actions) {
            action.symbol = in.Integer();
            action.action = in.Integer();
            action.target = in.Integer();
            in.Empty();
        }
        if (index >= lalrStates.Count())
            return Fail(Outside("LALR state record", index, "LALR states", lalrStates.Count()));
        lalrStates[index].index = index;
        lalrStates[index].actions = std::move(actions);
        break;
    }
    default:
        break;  // unknown kinds are skipped whole
    }
    if (!in.SkipRest())
        return Fail(std::string("record '") + kind + "' holds an entry of unknown type");
    return true;
}

// Cross-references are checked once the whole file is in: a later table-count
// record may have replaced a table that earlier records referred to.
bool GrammarTables::CheckReferences()
{
    const uint32_t symbolCount = symbols.Count();
    const uint32_t dfaCount = dfaStates.Count();
    const uint32_t lalrCount = lalrStates.Count();
    if (startSymbol >= symbolCount)
        return Fail(Outside("start symbol", startSymbol, "symbols", symbolCount));
    if (initialDfaState >= dfaCount)
        return Fail(Outside("initial DFA state", initialDfaState, "DFA states", dfaCount));
    if (initialLalrState >= lalrCount)
        return Fail(Outside("initial LALR state", initialLalrState, "LALR states", lalrCount));
    for (const ParserShortListEntry& rule : rules) {
        if (rule.head >= symbolCount)
            return Fail(Outside("rule head", rule.head, "symbols", symbolCount));
        for (uint16_t symbol : rule.body) {
            if (symbol >= symbolCount)
                return Fail(Outside("rule symbol", symbol, "symbols", symbolCount));
        }
    }
    for (const ParserWordListEntry& state : dfaStates) {
        if (state.accepting && state.acceptedSymbol >= symbolCount)
            return Fail(Outside("accepted symbol", state.acceptedSymbol, "symbols", symbolCount));
        for (const DfaEdge& edge : state.edges) {
            if (edge.charSet >= characterSets.Count())
                return Fail(Outside("DFA edge set", edge.charSet, "character sets", characterSets.Count()));
            if (edge.target >= dfaCount)
                return Fail(Outside("DFA edge target", edge.target, "DFA states", dfaCount));
        }
    }
    for (const ParserTripleListEntry& state : lalrStates) {
        for (const Pod6& action : state.actions) {
            if (action.symbol >= symbolCount)
                return Fail(Outside("LALR action symbol", action.symbol, "symbols", symbolCount));
            const bool toState = action.action == LALR_SHIFT || action.action == LALR_GOTO;
            if (toState && action.target >= lalrCount)
                return Fail(Outside("LALR action target", action.target, "LALR states", lalrCount));
            if (action.action == LALR_REDUCE && action.target >= rules.Count())
                return Fail(Outside("reduced rule", action.target, "rules", rules.Count()));
        }
    }
    return true;
}
