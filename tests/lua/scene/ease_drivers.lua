-- Ease drivers on the fake clock (dyadic step): timed moves and seeks of
-- nodes, transforms and colours, and drivers built by hand.

DIVASim.setStep(1 / 4)
runFrames(1)

local X = DIVATransform.ATTR_X_LOC
local E = DIVAEaseType

local function x(t) return (t:getLoc()) end
local function near(a, b) return math.abs(a - b) < 1e-5 end

local function driver(mode, links)
  local d = DIVAEaseDriver.new()
  d:reserveLinks(#links)
  for i, l in ipairs(links) do d:setLink(i, unpack(l)) end
  d:setMode(mode)
  d:setSpan(0, 1)
  d:start()
  return d
end

-- Deltas add up whatever the modes; a seek to the current value moves nothing.
do
  local t = DIVATransform.new()
  t:setLoc(2)
  local a = t:moveAttr(X, 10, 1, E.EASE_IN)
  local b = t:moveAttr(X, -4, 1)
  local s = t:seekAttr(X, 2, 1)
  assert(a:getClassName() == "DIVAEaseDriver" and a:isActive() and b:isActive() and s:isActive())
  runFrames(1)
  assert(x(t) == 2, "the first update adds nothing")
  runFrames(4)
  assert(not a:isActive() and not b:isActive() and not s:isActive())
  assert(near(x(t), 8), x(t))

  local u = DIVATransform.new()
  u:setLoc(3)
  u:seekAttr(X, 3, 1, E.LINEAR)
  runFrames(5)
  assert(x(u) == 3)
end

-- moveLoc with a length reaches its goal at the end of the span and stops.
do
  local t = DIVATransform.new()
  local d = t:moveLoc(10, 0, 0, 1)
  runFrames(4)
  assert(d:isActive() and x(t) < 10)
  runFrames(1)
  assert(not d:isActive() and near(x(t), 10), x(t))
end

-- Length 0: a driver that stops at its first update without moving anything;
-- a span emptied while running stops the driver where the attribute was.
do
  local t = DIVATransform.new()
  local d = t:moveAttr(X, 5, 0)
  assert(d:isActive())
  runFrames(1)
  assert(not d:isActive() and x(t) == 0)

  local e = t:moveAttr(X, 5, 1, E.LINEAR)
  runFrames(2)
  assert(x(t) == 1.25)
  e:setSpan(0)
  runFrames(1)
  assert(not e:isActive() and x(t) == 1.25)
end

-- FLAT adds the whole change in the last update.
do
  local t = DIVATransform.new()
  t:moveAttr(X, 5, 1, E.FLAT)
  runFrames(4)
  assert(x(t) == 0)
  runFrames(1)
  assert(x(t) == 5)
end

-- CONTINUE adds the change again every cycle; LOOP returns to the start at
-- each wrap; PING_PONG goes back and forth.
do
  local cases = {
    { DIVAEaseDriver.CONTINUE, { 1, 2, 3, 4, 5, 6, 7, 8 } },
    { DIVAEaseDriver.LOOP, { 1, 2, 3, 0, 1, 2, 3, 0 } },
    { DIVAEaseDriver.PING_PONG, { 1, 2, 3, 4, 3, 2, 1, 0 } },
  }
  for _, case in ipairs(cases) do
    local t = DIVATransform.new()
    local d = driver(case[1], { { t, X, 4, E.LINEAR } })
    runFrames(1)
    for i, want in ipairs(case[2]) do
      runFrames(1)
      assert(x(t) == want, case[1] .. " step " .. i .. ": " .. x(t))
    end
    d:stop()
  end
end

-- A node link eases towards the source's value of each update; under
-- PING_PONG it is skipped while the direction is negative.
do
  local source, t = DIVATransform.new(), DIVATransform.new()
  source:setLoc(10)
  local d = driver(DIVAEaseDriver.NORMAL, { { t, X, source, X, E.LINEAR } })
  runFrames(3)
  assert(x(t) == 5)
  source:setLoc(20)
  runFrames(2)
  assert(not d:isActive() and x(t) == 20, x(t))

  local p = DIVATransform.new()
  local pp = driver(DIVAEaseDriver.PING_PONG, { { p, X, source, X, E.LINEAR } })
  runFrames(5)
  assert(x(p) == 20)
  runFrames(4)
  assert(x(p) == 20, "skipped while going back")
  runFrames(1)
  assert(x(p) == 25)
  pp:stop()
end

-- A collected target is skipped while the other links go on; a collected
-- source turns its link into a value link.
do
  local kept, follower = DIVATransform.new(), DIVATransform.new()
  local gone, source = DIVATransform.new(), DIVATransform.new()
  source:setLoc(8)
  local d = driver(DIVAEaseDriver.NORMAL,
    { { gone, X, 3, E.LINEAR }, { kept, X, 4, E.LINEAR }, { follower, X, source, X, E.LINEAR } })
  gone = nil
  collectgarbage()
  runFrames(3)
  assert(x(kept) == 2 and x(follower) == 4)
  source = nil
  collectgarbage()
  runFrames(2)
  assert(not d:isActive() and x(kept) == 4 and x(follower) == 8)
end

-- Colours: moveColor and seekColor with a length reach the colour at the end.
do
  local c = DIVAColor.new()
  c:setColor(0.25, 0.25, 0.25, 1)
  local m = c:moveColor(0.5, 0, 0, 0, 1)
  local s = c:seekColor(0.75, 0.5, 0, 0.5, 1, E.LINEAR)
  assert(m:getClassName() == "DIVAEaseDriver" and s:getClassName() == "DIVAEaseDriver")
  runFrames(5)
  local want = { 1.25, 0.5, 0, 0.5 }
  for i, id in ipairs { DIVAColor.ATTR_R_COL, DIVAColor.ATTR_G_COL, DIVAColor.ATTR_B_COL, DIVAColor.ATTR_A_COL } do
    assert(near(c:getAttr(id), math.min(want[i], 1)), i .. ": " .. c:getAttr(id))
  end
end

-- reserveLinks with a count whose bytes do not fit in 32 bits makes no links;
-- setLink beyond the links or without a node target does nothing.
do
  local t = DIVATransform.new()
  local d = DIVAEaseDriver.new()
  d:reserveLinks(0x40000000)
  d:setLink(1, t, X, 4, E.LINEAR)
  d:reserveLinks(1)
  d:setLink(2, t, X, 4, E.LINEAR)
  d:setLink(0, t, X, 4, E.LINEAR)
  d:start()
  runFrames(6)
  assert(x(t) == 0)
end
