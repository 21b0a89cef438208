-- The action tree as scripts drive it, frame by frame (runFrames runs frames
-- of one step each on the fake clock; the first frame runs a zero step).

local log
local function record(name)
  return function() log[#log + 1] = name end
end
local function same(got, want)
  local text = table.concat(got, ",")
  assert(text == table.concat(want, ","), "got " .. text .. ", want " .. table.concat(want, ","))
end
local function named(names)
  local actions = {}
  for _, name in ipairs(names) do
    actions[name] = DIVAAction.new()
    actions[name]:setListener(DIVAAction.EVENT_STOP, record(name))
  end
  return actions
end

-- Every method answers self, except the queries and pause.
do
  local a, b = DIVAAction.new(), DIVAAction.new()
  for _, call in ipairs({ "addChild", "attach", "clear", "detach", "start", "stop", "throttle" }) do
    assert(rawequal(a[call](a, b), a), call)
  end
  assert(select("#", a:pause()) == 0)
  -- A receiver of another class: nothing at all.
  assert(select("#", a.start(DIVAMemStream.new())) == 0)
end

-- A plain action with no children stops at its first update, and its
-- listener gets it and nothing else.
do
  local a = DIVAAction.new()
  local got
  a:setListener(DIVAAction.EVENT_STOP, function(self, ...)
    got = { self = self, extra = select("#", ...) }
  end)
  a:start()
  assert(a:isActive() and a:isDone() and not a:isBusy())
  runFrames(1)
  assert(got and rawequal(got.self, a) and got.extra == 0)
  assert(not a:isActive())
end

-- A group stops in the update in which its last child stops, after it.
do
  log = {}
  local t = named({ "group", "sub", "leaf", "quick" })
  t.leaf:pause()
  t.group:addChild(t.sub):addChild(t.quick)
  t.sub:addChild(t.leaf)
  t.group:start()
  assert(t.group:isBusy())
  runFrames(2)
  same(log, { "quick" })
  t.leaf:pause(false)
  runFrames(1)
  same(log, { "quick", "leaf", "sub", "group" })
end

-- A paused parent's child never stops; the parent stays busy.
do
  log = {}
  local t = named({ "parent", "child" })
  t.parent:addChild(t.child):start():pause()
  runFrames(5)
  same(log, {})
  assert(t.parent:isBusy() and t.child:isActive())
  t.parent:pause(false)
  runFrames(1)
  same(log, { "child", "parent" })
end

-- Listeners that stop other actions during the walk.
do
  -- The following sibling: skipped, the walk goes on with the next one.
  log = {}
  local t = named({ "g", "a", "b", "c" })
  t.g:addChild(t.a):addChild(t.b):addChild(t.c):start()
  t.a:setListener(DIVAAction.EVENT_STOP, function() log[#log + 1] = "a"; t.b:stop() end)
  runFrames(1)
  same(log, { "a", "b", "c", "g" })

  -- The action being updated (the parent of the child that stops).
  log = {}
  t = named({ "g", "x", "x1", "y" })
  t.x:addChild(t.x1)
  t.g:addChild(t.x):addChild(t.y):start()
  t.x1:setListener(DIVAAction.EVENT_STOP, function() log[#log + 1] = "x1"; t.x:stop() end)
  runFrames(1)
  same(log, { "x1", "x", "y", "g" })

  -- The parent whose children are being walked: they are still walked.
  log = {}
  t = named({ "g", "a", "b" })
  t.g:addChild(t.a):addChild(t.b):start()
  t.a:setListener(DIVAAction.EVENT_STOP, function() log[#log + 1] = "a"; t.g:stop() end)
  runFrames(1)
  same(log, { "a", "g", "b" })
end

-- An action whose last reference goes inside its own listener: its siblings
-- are still updated.
do
  log = {}
  local t = named({ "g", "after" })
  local victim = DIVAAction.new()
  victim:setListener(DIVAAction.EVENT_STOP, function()
    log[#log + 1] = "victim"
    victim = nil
    collectgarbage()
  end)
  t.after:setListener(DIVAAction.EVENT_STOP, function()
    log[#log + 1] = "after"
    collectgarbage()
  end)
  t.g:addChild(victim):addChild(t.after):start()
  victim = nil
  runFrames(1)
  same(log, { "victim", "after", "g" })
end

-- Moving, stopping and the argument forms of start and attach.
do
  log = {}
  local t = named({ "p", "q", "a" })
  t.p:addChild(DIVAAction.new()):pause()
  t.q:addChild(DIVAAction.new()):pause()
  t.p:start(); t.q:start()
  t.p:pause(); t.q:pause()
  t.a:start(t.p)
  t.a:start(t.q)             -- moved: no stop
  t.a:attach(t.p)
  same(log, {})
  t.a:attach(DIVAMemStream.new())  -- another class counts as none: stopped
  same(log, { "a" })
  assert(not t.a:isActive())
  t.a:start(DIVAMemStream.new())   -- none: under the root
  assert(t.a:isActive())
  t.a:detach()
  same(log, { "a", "a" })
  t.p:clear()
  assert(not t.p:isBusy())
  t.p:stop(); t.q:stop()
end

-- Without a root the walk does nothing; the old tree waits.
do
  log = {}
  local t = named({ "a" })
  t.a:start()
  local root = DIVAActionMgr.getRoot()
  DIVAActionMgr.setRoot(nil)
  runFrames(3)
  same(log, {})
  assert(t.a:isActive())
  DIVAActionMgr.setRoot(root)
  runFrames(1)
  same(log, { "a" })
end
