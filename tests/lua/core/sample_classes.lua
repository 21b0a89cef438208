-- The two sample classes show the tables that publication builds.

local function keys(t)
  local names = {}
  for k in pairs(t) do names[#names + 1] = k end
  table.sort(names)
  return table.concat(names, " ")
end

assert(type(DIVAFoo) == "table" and getmetatable(DIVAFoo) == nil)
assert(keys(DIVAFoo) == "classHello extend getClassName getInterfaceTable new", keys(DIVAFoo))
assert(keys(DIVAFoo.getInterfaceTable()) == "getClass getClassName instanceHello setInterface")
assert(DIVAFoo.getClassName() == "DIVAFoo")

local foo = DIVAFoo.new()
assert(type(foo) == "userdata" and foo ~= DIVAFoo.new())
assert(foo:getClassName() == "DIVAFoo" and foo:getClass() == DIVAFoo)
assert(tostring(foo):match("^0x%x+ <DIVAFoo>$") or tostring(foo):match("<DIVAFoo>$"))

assert(type(DIVAFooMgr) == "userdata")
local mgrClass = getmetatable(DIVAFooMgr)
assert(keys(mgrClass) == "__index __newindex extend getClassName singletonHello", keys(mgrClass))
assert(DIVAFooMgr.getClassName() == "DIVAFooMgr")
assert(DIVAFooMgr.new == nil)

-- The log manager is a singleton class too.
assert(type(DIVALogMgr) == "userdata" and DIVALogMgr.getClassName() == "DIVALogMgr")
for _, name in ipairs({"closeFile", "flush", "isDebugBuild", "log", "openFile",
                       "registerLogMessage", "setLogLevel", "setTypeCheckLuaParams"}) do
  assert(type(DIVALogMgr[name]) == "function", name)
end
assert(DIVALogMgr.DIVA_ParamTypeMismatch_DSS == 7 and DIVALogMgr.LOG_WARNING == 2)
