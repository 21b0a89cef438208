/*
 * Tests DIVASerializer and DIVADeserializer from Lua scripts and from native code. TestPiece gives
 * the serializer native state to handle. WriteSerialized writes its weight, its label in a nested
 * table and its partner's serializer id into the object's state table. ReadSerialized reads them
 * back and finds the partner again through the deserializer's id map. SerializerTest publishes
 * TestPiece's factory before each test, and Eval returns a Lua expression's value as text. The
 * tests check exact document text, then load documents back with loadstring to compare values and
 * shared identities, ids, file output and skipped values.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "data/DIVADeserializer.h"
#include "data/DIVASerializer.h"
#include "support/EngineFixture.h"

namespace {

// A class with native state: a weight, a label kept in a nested table, and a
// partner object that it refers to by id.
class TestPiece : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(TestPiece)

    TestPiece() { DeclareTypeRecord<TestPiece, DIVALuaObject>(this); }
    ~TestPiece() override { ReleaseHeldObject(partner); }

    // The hold on the new partner is taken before the old one is released, so setting the same
    // partner again never drops its count even briefly. A null argument takes no hold and only
    // clears the partner.
    void SetPartner(TestPiece* other)
    {
        if (other)
            HoldObject(other);
        ReleaseHeldObject(partner);
        partner = other;
    }

    // The state table is on top of the stack when this is called. Pushing a value and setting it
    // at -2 stores it in that table. The partner is written as the number the serializer gives it,
    // not as the object. With cyclicState the labels table also holds itself under "again".
    void WriteSerialized(LuaStackView& view, DIVASerializer* serializer) override
    {
        lua_State* L = view.State();
        lua_pushnumber(L, weight);
        lua_setfield(L, -2, "weight");
        if (partner) {
            lua_pushnumber(L, serializer->IdForObject(partner));
            lua_setfield(L, -2, "partner");
        }
        lua_newtable(L);
        lua_pushstring(L, label.c_str());
        lua_rawseti(L, -2, 1);
        if (cyclicState) {
            // The labels table is copied so that setting the copy at -2 stores the table inside
            // itself; the original stays on top for the final setfield.
            lua_pushvalue(L, -1);
            lua_setfield(L, -2, "again");
        }
        lua_setfield(L, -2, "labels");
    }

    // The state table sits at stack index 4, and every getfield pushes one value above it. reads
    // counts the calls, and the round-trip tests expect each rebuilt piece to be read exactly
    // once.
    void ReadSerialized(LuaStackView& view, DIVADeserializer* deserializer) override
    {
        lua_State* L = view.State();
        ++reads;
        lua_getfield(L, 4, "weight");
        weight = lua_tonumber(L, -1);
        lua_getfield(L, 4, "partner");
        // A missing partner field leaves the current partner untouched; an id with no object, or
        // an object that is not a TestPiece, clears it.
        if (lua_isnumber(L, -1)) {
            DIVALuaObject* other = deserializer->ObjectForId(uint32_t(lua_tonumber(L, -1)));
            SetPartner(other ? other->CastTo<TestPiece>() : nullptr);
        }
        lua_getfield(L, 4, "labels");
        if (lua_istable(L, -1)) {
            lua_rawgeti(L, -1, 1);
            // A labels table without a string at [1] resets the label to "".
            label = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        }
        // Drops everything the reads pushed, leaving the stack as it was on entry.
        lua_settop(L, 4);
    }

    void RegisterScriptMethods(LuaStackView& view) override
    {
        // The null pair ends the list; luaL_register with a null name adds the functions to the
        // table on top of the stack.
        static const luaL_Reg methods[] = {
            {"setWeight", &setWeight}, {"getWeight", &getWeight},   {"setLabel", &setLabel},
            {"getLabel", &getLabel},   {"setPartner", &setPartner}, {"getPartner", &getPartner},
            {"getReads", &getReads},   {"makeStateCyclic", &makeStateCyclic}, {nullptr, nullptr},
        };
        luaL_register(view.State(), nullptr, methods);
    }

    static int setWeight(lua_State* L)
    {
        LuaStackView view(L);
        // When ScriptSelf gives null the call changes nothing. The getters then return no values
        // rather than a default.
        if (TestPiece* self = ScriptSelf<TestPiece>(view, "UN"))
            self->weight = lua_tonumber(L, 2);
        return 0;
    }
    static int getWeight(lua_State* L)
    {
        LuaStackView view(L);
        TestPiece* self = ScriptSelf<TestPiece>(view, "U");
        if (!self)
            return 0;
        lua_pushnumber(L, self->weight);
        return 1;
    }
    static int setLabel(lua_State* L)
    {
        LuaStackView view(L);
        if (TestPiece* self = ScriptSelf<TestPiece>(view, "US"))
            self->label = lua_tostring(L, 2);
        return 0;
    }
    static int getLabel(lua_State* L)
    {
        LuaStackView view(L);
        TestPiece* self = ScriptSelf<TestPiece>(view, "U");
        if (!self)
            return 0;
        lua_pushstring(L, self->label.c_str());
        return 1;
    }
    static int setPartner(lua_State* L)
    {
        LuaStackView view(L);
        if (TestPiece* self = ScriptSelf<TestPiece>(view, "U"))
            self->SetPartner(view.GetObject<TestPiece>(2));
        return 0;
    }
    static int getPartner(lua_State* L)
    {
        LuaStackView view(L);
        TestPiece* self = ScriptSelf<TestPiece>(view, "U");
        if (!self)
            return 0;
        view.PushObject(self->partner);
        return 1;
    }
    static int getReads(lua_State* L)
    {
        LuaStackView view(L);
        TestPiece* self = ScriptSelf<TestPiece>(view, "U");
        if (!self)
            return 0;
        lua_pushnumber(L, self->reads);
        return 1;
    }
    static int makeStateCyclic(lua_State* L)
    {
        LuaStackView view(L);
        if (TestPiece* self = ScriptSelf<TestPiece>(view, "U"))
            self->cyclicState = true;
        return 0;
    }

    double weight = 0;
    std::string label;
    TestPiece* partner = nullptr;
    // Counts ReadSerialized calls on this object.
    int reads = 0;
    // When set, the written labels table contains itself, which tests that a cyclic state table is
    // written once and still loads.
    bool cyclicState = false;
};

class SerializerTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Publishing the factory makes TestPiece.new and TestPiece.extend usable from the test
        // scripts.
        RegistryGetOrCreate<FactoryClassHolder<TestPiece>>()->Publish();
    }

    // The value of a Lua expression as a string ("" when it is not one).
    std::string Eval(const std::string& expression)
    {
        lua_State* state = L();
        std::string code = "return " + expression;
        // A load or run failure comes back as "error: " plus Lua's message, so the comparison that
        // fails shows why.
        if (luaL_loadstring(state, code.c_str()) != 0 || lua_pcall(state, 0, 1, 0) != 0) {
            std::string message = lua_tostring(state, -1);
            lua_pop(state, 1);
            return "error: " + message;
        }
        size_t length = 0;
        // Taking the length keeps embedded zero bytes. Numbers convert to text, and any other
        // non-string gives null and so "".
        const char* text = lua_tolstring(state, -1, &length);
        std::string result = text ? std::string(text, length) : "";
        lua_pop(state, 1);
        return result;
    }
};

TEST_F(SerializerTest, EmptyTableGivesTheExactDocument)
{
    const std::string expected =
        "--DIVA\n"
        "serializer = ... or DIVADeserializer.new ()\n"
        "\n"
        "local function init ( objects )\n\n"
        "\t--Initializing Tables\n"
        "\tlocal table\n\n"
        "\ttable = objects [ 0x00000001 ]\n"
        "\n"
        "end\n\n"
        "--Declaring Objects\n"
        "local objects = {\n\n"
        "\t--Declaring Tables\n"
        "\t[ 0x00000001 ] = {},\n"
        "\n"
        "}\n\n"
        "init ( objects )\n"
        "\n"
        "--Returning Tables\n"
        "return objects [ 0x00000001 ]\n";
    // The root table gets id 1 and is declared empty, filled in init, and returned by that id.
    EXPECT_EQ(Eval("DIVASerializer.serializeToString({})"), expected);
}

TEST_F(SerializerTest, IdsFollowRegistrationWithOneIdForAllPlainValues)
{
    // Ids go out in registration order: the root takes 1 and the plain values 1 and 2 share id 2,
    // so the inner table is 3.
    std::string document = Eval("DIVASerializer.serializeToString({ 1, 2, {} })");
    EXPECT_NE(document.find("\ttable = objects [ 0x00000001 ]\n"
                            "\ttable [ 1 ]\t= 1\n"
                            "\ttable [ 2 ]\t= 2\n"
                            "\ttable [ 3 ]\t= objects [ 0x00000003 ]\n\n"
                            "\ttable = objects [ 0x00000003 ]\n\n"),
              std::string::npos)
        << document;
    EXPECT_NE(document.find("\t[ 0x00000001 ] = {},\n\t[ 0x00000003 ] = {},\n\n}"), std::string::npos);
}

TEST_F(SerializerTest, PlainValuesKeepTheirUsualText)
{
    // Strings are written in [==[ ]==] brackets, and the infinities as math.huge and -math.huge.
    std::string document = Eval(R"(DIVASerializer.serializeToString({ name = "plain text", half = 0.5,
        yes = true, up = 1/0, down = -1/0 }))");
    for (const char* line : {"\ttable [ \"name\" ] = [==[plain text]==]\n", "\ttable [ \"half\" ] = 0.5\n",
                             "\ttable [ \"yes\" ] = true\n", "\ttable [ \"up\" ] = math.huge\n",
                             "\ttable [ \"down\" ] = -math.huge\n"})
        EXPECT_NE(document.find(line), std::string::npos) << line << document;
}

TEST_F(SerializerTest, GraphRoundTripsWithIdentitiesKept)
{
    // partner is reached only through piece's native state, yet it is rebuilt, as is FancyPiece's
    // script-defined method. The singleton DIVAJsonParser comes back as itself, not as a copy.
    ASSERT_EQ(Run(R"(
        TestPiece.extend("FancyPiece", function(interface) function interface:fancy() return "fancy" end end)
        local shared = { tag = "shared" }
        local piece = TestPiece.new()
        piece:setWeight(2.5)
        piece:setLabel("first")
        piece.note = "instance field"
        piece.shared = shared
        local partner = TestPiece.new()       -- reached only through piece's native state
        partner:setWeight(7)
        piece:setPartner(partner)
        local fancy = FancyPiece.new()
        fancy:setWeight(1/0)
        local root = { a = shared, b = shared, piece = piece, fancy = fancy,
                       json = DIVAJsonParser, list = { 1, "two", true } }

        local copy = loadstring(DIVASerializer.serializeToString(root))()
        assert(copy ~= root and copy.a == copy.b and copy.a ~= shared and copy.a.tag == "shared")
        assert(copy.list[1] == 1 and copy.list[2] == "two" and copy.list[3] == true)
        local p = copy.piece
        assert(p ~= piece and p:getClassName() == "TestPiece" and p:getReads() == 1)
        assert(p:getWeight() == 2.5 and p:getLabel() == "first")
        assert(p.note == "instance field" and p.shared == copy.a)
        local q = p:getPartner()
        assert(q and q ~= partner and q:getWeight() == 7 and q:getReads() == 1)
        assert(copy.fancy:getClassName() == "FancyPiece" and copy.fancy:fancy() == "fancy")
        assert(copy.fancy:getWeight() == 1/0)
        assert(copy.json == DIVAJsonParser)
    )"),
              "");
}

TEST_F(SerializerTest, StringsAndKeysReadBackExactlyAndRunNoCode)
{
    // Each text, key and class name tries to close the quoting it would be written in. ran staying
    // nil after loading shows that none of them ran as code.
    ASSERT_EQ(Run(R"(
        local texts = { "]==]", "x]==]y", "]===]", "a]==", "a]=", "a]", "]]", "[==[", "\nlead", "\n\ntwo",
                        "\r\n", "cr\rlf", "a\0b", "", "--", '"quoted"', "back\\slash", "\t\1\127\200" }
        local t = {}
        for i, s in ipairs(texts) do t[i] = s; t[s] = i end
        t['k"] = 1 ran = true --'] = "]==] ran = true --[==["
        t["]==] ran = true --[==["] = 'x" ran = true --'
        TestPiece.extend("odd\nran = true --name")
        t.odd = _G["odd\nran = true --name"].new()
        t.odd:setLabel("]==] ran = true --")
        ran = nil
        local copy = loadstring(DIVASerializer.serializeToString(t))()
        assert(ran == nil)
        for k, v in pairs(t) do
            if k ~= "odd" then assert(copy[k] == v, k) end
        end
        for k, v in pairs(copy) do assert(t[k] ~= nil, k) end
        assert(copy.odd:getClassName() == "odd\nran = true --name" and copy.odd:getLabel() == "]==] ran = true --")
    )"),
              "");
}

TEST_F(SerializerTest, NumbersReadBackExactly)
{
    // Dividing 1 by a zero gives inf or -inf, which tells 0 from -0 where == cannot. Both orders
    // are tried, so a value written once and reused for the other zero would be caught, and the
    // native weight is checked as well.
    ASSERT_EQ(Run(R"(
        local numbers = { 1/3, 0.1, 2^53 + 2, 1e300, -0.5, 123456789012345678, 1/0, -1/0 }
        local t = { nan = 0/0, [2^60] = "big key", [1/0] = "huge key", [-1/0] = "tiny key", [0.1] = "tenth" }
        for i, n in ipairs(numbers) do t[i] = n end
        local copy = loadstring(DIVASerializer.serializeToString(t))()
        for i, n in ipairs(numbers) do assert(copy[i] == n, i) end
        assert(copy.nan ~= copy.nan)
        assert(copy[2^60] == "big key" and copy[1/0] == "huge key" and copy[-1/0] == "tiny key")
        assert(copy[0.1] == "tenth")

        local negativeZero = -1 / math.huge
        for _, zeros in ipairs({ { 0, negativeZero }, { negativeZero, 0 } }) do
            local piece = TestPiece.new()
            piece:setWeight(zeros[2])
            copy = loadstring(DIVASerializer.serializeToString({ zeros[1], zeros[2], piece = piece }))()
            assert(1 / copy[1] == 1 / zeros[1] and 1 / copy[2] == 1 / zeros[2])
            assert(1 / copy.piece:getWeight() == 1 / zeros[2])
        end
    )"),
              "");
}

TEST_F(SerializerTest, SingletonRootIsReturnedByItsGlobal)
{
    // A singleton root is passed to initObject by its global name and returned by it; it is never
    // given an id through registerObjectID.
    std::string document = Eval("DIVASerializer.serializeToString(DIVAJsonParser)");
    EXPECT_NE(document.find("\t--DIVAJsonParser\n\tserializer:initObject (\n\t\tDIVAJsonParser,\n\t\tnil,\n\t\t{}\n\t)\n"),
              std::string::npos)
        << document;
    EXPECT_EQ(document.find("registerObjectID"), std::string::npos);
    EXPECT_NE(document.find("return DIVAJsonParser\n"), std::string::npos);
    EXPECT_EQ(Run("assert(loadstring(DIVASerializer.serializeToString(DIVAJsonParser))() == DIVAJsonParser)"), "");
}

TEST_F(SerializerTest, ExtendedClassIsDeclaredUnderItsOwnName)
{
    // An object of an extended class is declared with its own class's new, not the class it came
    // from.
    ASSERT_EQ(Run("TestPiece.extend('Gadget') gadget = Gadget.new()"), "");
    std::string document = Eval("DIVASerializer.serializeToString(gadget)");
    EXPECT_NE(document.find("serializer:registerObjectID ( Gadget.new (), 0x00000001 ),\n"), std::string::npos)
        << document;
}

TEST_F(SerializerTest, StateTablesNestInlineAndReferToRegisteredTables)
{
    ASSERT_EQ(Run("piece = TestPiece.new() piece:setWeight(4) piece:setLabel('lbl')"), "");
    std::string document = Eval("DIVASerializer.serializeToString(piece)");
    // State tables are written inline inside the initObject call, three tabs deep, with the labels
    // table nested one level further.
    EXPECT_NE(document.find("\t\t\t[ \"weight\" ] = 4,\n"), std::string::npos) << document;
    EXPECT_NE(document.find("\t\t\t[ \"labels\" ] = {\n\t\t\t\t[ 1 ]\t= [==[lbl]==],\n\t\t\t},\n"), std::string::npos)
        << document;

    // A state table that contains itself is written once and still loads.
    ASSERT_EQ(Run("piece:makeStateCyclic() copy = loadstring(DIVASerializer.serializeToString(piece))()"), "");
    EXPECT_EQ(Eval("copy:getLabel()"), "lbl");
}

TEST_F(SerializerTest, ObjectsMetWhileWritingAreInitialisedAndDeclared)
{
    // The partner is met only while the owner's state is written. It still gets its own initObject
    // and registerObjectID, so each appears twice.
    ASSERT_EQ(Run("owner = TestPiece.new() owner:setPartner(TestPiece.new())"), "");
    std::string document = Eval("DIVASerializer.serializeToString(owner)");
    size_t first = document.find("serializer:initObject");
    EXPECT_NE(first, std::string::npos);
    EXPECT_NE(document.find("serializer:initObject", first + 1), std::string::npos) << document;
    size_t declared = document.find("serializer:registerObjectID ( TestPiece.new ()");
    EXPECT_NE(declared, std::string::npos);
    EXPECT_NE(document.find("serializer:registerObjectID ( TestPiece.new ()", declared + 1), std::string::npos)
        << document;
}

TEST_F(SerializerTest, SecondExportDeclaresAgainButInitialisesOnlyOnce)
{
    // One serializer is given two roots and exported twice.
    ASSERT_EQ(Run("s = DIVASerializer.new() s:serialize(TestPiece.new()) s:serialize({}) "
                  "first = s:exportToString() second = s:exportToString()"),
              "");
    std::string first = Eval("first");
    std::string second = Eval("second");
    EXPECT_NE(first.find("serializer:initObject"), std::string::npos);
    // Objects are declared again on the second export but initialised only on the first, and the
    // return lists both roots.
    EXPECT_EQ(second.find("serializer:initObject"), std::string::npos);
    EXPECT_NE(second.find("serializer:registerObjectID ( TestPiece.new (), 0x00000001 )"), std::string::npos);
    EXPECT_NE(second.find("return objects [ 0x00000001 ], objects [ 0x"), std::string::npos) << second;
}

TEST_F(SerializerTest, DeepTableChainsRoundTrip)
{
    // A 3000-table chain checks that writing and loading cope with deep nesting.
    ASSERT_EQ(Run(R"(
        local root = {}
        local t = root
        for i = 1, 3000 do t.next = {}; t = t.next end
        t.value = "bottom"
        local copy = loadstring(DIVASerializer.serializeToString(root))()
        for i = 1, 3000 do copy = copy.next end
        assert(copy.value == "bottom")
    )"),
              "");
}

TEST_F(SerializerTest, DocumentsGoToFilesInNewFolders)
{
    // The process id keeps the folder apart from other runs, and removing it first and last leaves
    // nothing behind.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("corvanta-serializer-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::string first = (folder / "a" / "b" / "save.lua").string();
    std::string second = (folder / "export.lua").string();
    // serializeToFile writes under folders that do not yet exist, and dofile reads both documents
    // back.
    ASSERT_EQ(Run("DIVASerializer.serializeToFile('" + first + "', { answer = 42 }) "
                  "local s = DIVASerializer.new() s:serialize({ 'x' }) s:exportToFile('" + second + "') "
                  "assert(dofile('" + first + "').answer == 42) "
                  "assert(dofile('" + second + "')[1] == 'x')"),
              "");
    std::filesystem::remove_all(folder);
}

TEST_F(SerializerTest, UnusableArgumentsAndValuesAreSkipped)
{
    // A number or string root gives no return value at all, and a number as the file path raises
    // no error.
    EXPECT_EQ(Run("assert(select('#', DIVASerializer.serializeToString(5)) == 0) "
                  "assert(select('#', DIVASerializer.serializeToString('text')) == 0) "
                  "DIVASerializer.serializeToFile(7, {})"),
              "");
    // Functions, coroutines and userdata of other libraries cannot be rebuilt.
    EXPECT_EQ(Run("local t = { file = io.stdout, f = print, co = coroutine.create(function() end), keep = 1 } "
                  "local copy = loadstring(DIVASerializer.serializeToString(t))() "
                  "assert(copy.keep == 1 and copy.file == nil and copy.f == nil and copy.co == nil)"),
              "");
}

TEST_F(SerializerTest, IdForMissingObjectNamesNoObject)
{
    DIVASerializer serializer;
    DIVADeserializer deserializer;
    // Even a null object gets a nonzero id, and the deserializer maps that id to no object.
    uint32_t id = serializer.IdForObject(nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(deserializer.ObjectForId(id), nullptr);
}

TEST_F(SerializerTest, DeserializerRecordsObjectsUnderTheirIds)
{
    // registerObjectID returns its argument. Without an id it records the object under 0, and a
    // value that is not a DIVA object is not recorded. The type check is turned off only to pass a
    // table and a string. initObject with nil and a state table runs ReadSerialized once and keeps
    // the object's Lua fields.
    ASSERT_EQ(Run(R"(
        d = DIVADeserializer.new()
        p = TestPiece.new()
        assert(d:registerObjectID(p) == p)                 -- no id: id 0
        assert(d:registerObjectID(io.stdout, 5) == io.stdout)
        DIVALogMgr.setTypeCheckLuaParams(false)
        local t = {}
        assert(d:registerObjectID(t, 6) == t and d:registerObjectID("text", 7) == "text")
        DIVALogMgr.setTypeCheckLuaParams(true)
        p.field = 1
        d:initObject(p, nil, { weight = 9 })
        assert(p.field == 1 and p:getWeight() == 9 and p:getReads() == 1)
    )"),
              "");
    DIVADeserializer* deserializer = GlobalObject<DIVADeserializer>("d");
    TestPiece* piece = GlobalObject<TestPiece>("p");
    ASSERT_TRUE(deserializer && piece);
    EXPECT_EQ(deserializer->ObjectForId(0), static_cast<DIVALuaObject*>(piece));
    for (uint32_t id : {5u, 6u, 7u})
        EXPECT_EQ(deserializer->ObjectForId(id), nullptr);

    // The map does not keep objects alive: a collected object is no longer found.
    ASSERT_EQ(Run("p = nil collectgarbage() collectgarbage()"), "");
    EXPECT_EQ(deserializer->ObjectForId(0), nullptr);
}

TEST_F(SerializerTest, RunningAChunkAgainReplacesItsRegistrations)
{
    // The same chunk is run twice with one deserializer, building two distinct pieces.
    ASSERT_EQ(Run(R"(
        local doc = DIVASerializer.serializeToString({ piece = TestPiece.new() })
        d = DIVADeserializer.new()
        local chunk = loadstring(doc)
        first = chunk(d).piece
        second = chunk(d).piece
        assert(first ~= second)
    )"),
              "");
    DIVADeserializer* deserializer = GlobalObject<DIVADeserializer>("d");
    TestPiece* second = GlobalObject<TestPiece>("second");
    ASSERT_TRUE(deserializer && second);
    // The piece's id, 2 here, now maps to the piece from the second run.
    EXPECT_EQ(deserializer->ObjectForId(2), static_cast<DIVALuaObject*>(second));
}

}  // namespace
