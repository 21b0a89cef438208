-- Environment values are fields of the class table; every change through
-- setValue reaches the listener of EVENT_VALUE_CHANGED with key and value.

local seen = {}
DIVAEnvironment.setListener(DIVAEnvironment.EVENT_VALUE_CHANGED, function(...)
  seen[#seen + 1] = { n = select("#", ...), ... }
end)

local function expectCall(index, key, value)
  local call = seen[index]
  assert(call, "listener call " .. index .. " missing")
  assert(call.n == 2, "listener gets key and value only, got " .. call.n)
  assert(call[1] == key and call[2] == value,
         ("call %d: %s=%s"):format(index, tostring(call[1]), tostring(call[2])))
end

DIVAEnvironment.setValue("level", 5)
assert(DIVAEnvironment.level == 5)
expectCall(1, "level", 5)

DIVAEnvironment.setValue("level", nil)
assert(DIVAEnvironment.level == nil)
expectCall(2, "level", nil)

-- With three arguments the last two are key and value.
DIVAEnvironment.setValue("ignored", "name", "Ada")
assert(DIVAEnvironment.name == "Ada" and DIVAEnvironment.ignored == nil)
expectCall(3, "name", "Ada")

-- A first argument that is no string is ignored, so is the colon form.
DIVAEnvironment.setValue(1, "x")
DIVAEnvironment:setValue("colon", 1)
assert(DIVAEnvironment.colon == nil and #seen == 3)

-- A key alone removes its value.
DIVAEnvironment.setValue("name")
assert(DIVAEnvironment.name == nil)
expectCall(4, "name", nil)

-- From inside a coroutine the listener gets the same values.
local co = coroutine.create(function()
  DIVAEnvironment.setValue("fromCoroutine", true)
  coroutine.yield()
end)
assert(coroutine.resume(co))
assert(DIVAEnvironment.fromCoroutine == true)
expectCall(5, "fromCoroutine", true)

-- A listener's error does not undo the store.
DIVAEnvironment.setListener(DIVAEnvironment.EVENT_VALUE_CHANGED, function() error("listener failed") end)
DIVAEnvironment.setValue("stored", 3)
assert(DIVAEnvironment.stored == 3)

-- Without a listener values are still stored.
DIVAEnvironment.setListener(DIVAEnvironment.EVENT_VALUE_CHANGED, nil)
DIVAEnvironment.setValue("quiet", "yes")
assert(DIVAEnvironment.quiet == "yes")

assert(DIVAEnvironment.isVerified() == false)
local guid = DIVAEnvironment.generateGUID()
assert(guid:match("^%x+%-%x+%-4%x+%-[89ab]%x+%-%x+$") and #guid == 36, guid)
assert(guid ~= DIVAEnvironment.generateGUID())
