-- Script nodes in the node update pass: links pull values in dependency
-- order, each frame (runFrames runs frames of one step each).

local log
local function same(want)
  local text, wanted = table.concat(log, ","), table.concat(want, ",")
  assert(text == wanted, "got " .. text .. ", want " .. wanted)
  log = {}
end

-- A script node with `count` attributes whose callback logs its name and the
-- value of attribute 0. The callback reaches the node only through its
-- argument: a node kept by its own callback would never be collected.
local function node(name, count)
  local n = DIVAScriptNode.new()
  n:reserveAttrs(count or 1)
  n:setCallback(function(self)
    assert(self:getClassName() == "DIVAScriptNode")
    log[#log + 1] = name .. "=" .. self:getAttr(0)
  end)
  return n
end

runFrames(1)
log = {}

-- Attributes: reserved ones read 0, a second reserve zeroes them all, and
-- ids beyond the count are no attributes.
do
  local n = DIVAScriptNode.new()
  assert(select("#", n:getAttr(0)) == 0)
  n:reserveAttrs(3)
  n:setAttr(2, 1.5)
  assert(n:getAttr(2) == 1.5 and n:getAttr(0) == 0)
  assert(select("#", n:getAttr(3)) == 0)
  assert(select("#", n:getAttr(-1)) == 0)
  n:reserveAttrs(3)
  assert(n:getAttr(2) == 0)
  n:reserveAttrs(0)
  assert(select("#", n:getAttr(0)) == 0)
  assert(getmetatable(n) and DIVAScriptNode.new and DIVANode == nil)
end

-- A -> B -> C: all three update in one frame, sources first, even when C
-- was scheduled before its sources; the value flows down the chain.
do
  local a, b, c = node("a"), node("b"), node("c")
  b:setAttrLink(0, a)
  c:setAttrLink(0, b, 0)
  runFrames(1)
  log = {}
  c:scheduleUpdate()
  a:setAttr(0, 7)
  runFrames(1)
  same({ "a=7", "b=7", "c=7" })
  -- Only A changed: the pass appends B, then C.
  a:setAttr(0, 8)
  runFrames(1)
  same({ "a=8", "b=8", "c=8" })
  runFrames(1)
  same({})

  -- getAttrLink answers the source and its id with READ|WRITE.
  local source, id = c:getAttrLink(0)
  assert(rawequal(source, b) and id == 0xC0000000, tostring(id))
  assert(select("#", a:getAttrLink(0)) == 0)

  -- setAttr on a linked destination breaks the link and keeps its value.
  b:setAttr(0, 1)
  runFrames(1)
  same({ "b=1", "c=1" })
  assert(select("#", b:getAttrLink(0)) == 0)
  a:setAttr(0, 9)
  runFrames(1)
  same({ "a=9" })
  assert(b:getAttr(0) == 1)

  -- Linking again replaces the source.
  c:setAttrLink(0, a)
  assert(rawequal(c:getAttrLink(0), a))
  runFrames(1)
  same({ "c=9" })

  -- clearAttrLink schedules the node; its value stays.
  c:clearAttrLink(0)
  runFrames(1)
  same({ "c=9" })
  assert(select("#", c:getAttrLink(0)) == 0)
end

-- A node re-scheduled by a callback after its update in the running pass is
-- marked but not updated again, and the request is lost when the pass ends.
-- Its own request from inside its update is ignored.
do
  local a, b = node("a"), node("b")
  a:setCallback(function(self)
    log[#log + 1] = "a"
    self:scheduleUpdate()
  end)
  b:setCallback(function()
    log[#log + 1] = "b"
    a:scheduleUpdate()
  end)
  a:scheduleUpdate()
  b:scheduleUpdate()
  runFrames(1)
  same({ "a", "b" })
  runFrames(1)
  same({})
end

-- A new link into a node that stands ahead of its new source moves the node
-- right after that source. (A node link pulls no value, so only the order of
-- the list decides which updates first.)
do
  local x, y, z = node("x"), node("y"), node("z")
  x:scheduleUpdate()
  y:scheduleUpdate()
  z:scheduleUpdate()
  x:setNodeLink(y)
  runFrames(1)
  same({ "y=0", "x=0", "z=0" })
end

-- forceUpdate updates a scheduled source first, at once; the dependants of
-- both wait for the next pass.
do
  local a, b, c = node("a"), node("b"), node("c")
  b:setAttrLink(0, a)
  c:setAttrLink(0, b)
  runFrames(1)
  log = {}
  a:setAttr(0, 3)
  b:forceUpdate()
  same({ "a=3", "b=3" })
  runFrames(1)
  same({ "c=3" })
  -- An idle node alone updates at once, and not again in the pass.
  c:forceUpdate()
  same({ "c=3" })
  runFrames(1)
  same({})
end

-- Node links only order updates; setNodeLink twice makes one link, with
-- itself none; clearNodeLink removes it.
do
  local a, b = node("a"), node("b")
  b:setNodeLink(a)
  b:setNodeLink(a)
  b:setNodeLink(b)
  b:scheduleUpdate()
  a:scheduleUpdate()
  runFrames(1)
  same({ "a=0", "b=0" })
  a:scheduleUpdate()
  runFrames(1)
  same({ "a=0", "b=0" })
  b:clearNodeLink(a)
  a:scheduleUpdate()
  runFrames(1)
  same({ "a=0" })
end

-- Linking from a missing source attribute does nothing.
do
  local a, b = node("a"), node("b")
  b:setAttrLink(0, a, 5)
  assert(select("#", b:getAttrLink(0)) == 0)
  -- A non-node third argument does nothing either.
  b:setAttrLink(0, 5)
  assert(select("#", b:getAttrLink(0)) == 0)
end

-- A node destroyed while linked both ways leaves no link behind.
do
  local a, b, c = node("a"), node("b"), node("c")
  b:setAttrLink(0, a)
  c:setAttrLink(0, b)
  runFrames(1)
  log = {}
  b = nil
  DIVASim.forceGarbageCollection()
  a:setAttr(0, 4)
  runFrames(1)
  same({ "a=4" })
  assert(select("#", c:getAttrLink(0)) == 0)
  c:scheduleUpdate()
  runFrames(1)
  same({ "c=0" })
end

-- forceGarbageCollection runs the update pass before it collects.
do
  local n = node("n")
  n:scheduleUpdate()
  DIVASim.forceGarbageCollection()
  same({ "n=0" })
end

-- A scheduled node that scripts drop is held by the list until the pass;
-- its callback went with its Lua side.
do
  local a, b = node("a"), node("dropped")
  b:setAttrLink(0, a)
  a:setAttr(0, 2)
  b = nil
  collectgarbage("collect")
  runFrames(1)
  same({ "a=2" })
end

-- An error in a callback does not stop the pass.
do
  local bad, good = DIVAScriptNode.new(), node("good")
  bad:setCallback(function() error("callback failed") end)
  bad:scheduleUpdate()
  good:scheduleUpdate()
  runFrames(1)
  same({ "good=0" })
end
