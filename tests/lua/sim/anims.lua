-- Animations on the fake clock (dyadic step and speeds): curves written into
-- transform fields, absolutely or by their change over each step.

DIVASim.setStep(1 / 4)
local step = 1 / 4
runFrames(1)

local X, Y = DIVATransform.ATTR_X_LOC, DIVATransform.ATTR_Y_LOC

local function curve(keys)
  local c = DIVAAnimCurve.new()
  c:reserveKeys(#keys)
  for i, k in ipairs(keys) do c:setKey(i, k[1], k[2], DIVAEaseType.LINEAR) end
  return c
end

local function x(t) return (t:getLoc()) end
local function y(t) return select(2, t:getLoc()) end

local function anim(links, perStep)
  local a = DIVAAnim.new()
  a:reserveLinks(#links)
  for i, l in ipairs(links) do a:setLink(i, l[1], l[2], l[3], l[4]) end
  a:setSpeed((perStep or 0.5) / step)
  return a
end

-- The span ends at the longest curve; NORMAL stops in the step reaching it.
do
  local t = DIVATransform.new()
  local a = anim { { curve { { 0, 0 }, { 2, 8 } }, t, X }, { curve { { 0, 0 }, { 1, 1 } }, t, Y } }
  assert(a:getLength() == 2 and a:getPeriod() == 2)
  a:start()
  runFrames(4)
  assert(a:isActive() and x(t) == 6 and y(t) == 1)
  runFrames(1)
  assert(not a:isActive() and a:getTime() == 2 and x(t) == 8)
  -- reserveLinks keeps the length and the span.
  a:reserveLinks(1)
  assert(a:getLength() == 2 and a:getPeriod() == 2)
end

-- A single-key curve bound first: length 0; the first step stops the
-- animation after setting the absolute link to its value at 0.
do
  local t = DIVATransform.new()
  local a = anim { { curve { { 0.5, 7 } }, t, X } }
  assert(a:getLength() == 0 and a:getPeriod() == 0)
  a:start()
  runFrames(1)
  assert(not a:isActive() and x(t) == 7)
end

-- apply(1) sets absolute links only; apply(0, 1) adds the relative change too.
do
  local t = DIVATransform.new()
  t:setLoc(0, 10)
  local a = anim { { curve { { 0, 0 }, { 2, 8 } }, t, X }, { curve { { 0, 0 }, { 1, 4 } }, t, Y, true } }
  a:apply(1)
  assert(x(t) == 4 and y(t) == 10)
  a:apply(0, 1)
  assert(x(t) == 4 and y(t) == 14)
end

-- Relative animations on one attribute add up; a collected target is skipped.
do
  local t = DIVATransform.new()
  t:setLoc(1)
  local gone = DIVATransform.new()
  local a = anim { { curve { { 0, 0 }, { 1, 2 } }, gone, X, true }, { curve { { 0, 0 }, { 1, 2 } }, t, X, true } }
  local b = anim { { curve { { 0, 0 }, { 1, 3 } }, t, X, true } }
  gone = nil
  collectgarbage()
  a:start()
  b:start()
  runFrames(3)
  assert(not a:isActive() and not b:isActive())
  assert(x(t) == 6, x(t))
end

-- setLink changes nothing for a target without the attribute, an index
-- beyond the links, or a value that is not a curve; links whose bytes do
-- not fit in 32 bits are refused.
do
  local t = DIVATransform.new()
  local c = curve { { 0, 0 }, { 3, 3 } }
  local a = DIVAAnim.new()
  a:reserveLinks(1)
  a:setLink(1, c, DIVAColor.new(), X)
  a:setLink(2, c, t, X)
  a:setLink(1, DIVATransform.new(), t, X)
  a:reserveLinks(0x40000000)
  a:setLink(1, c, t, X)
  assert(a:getLength() == 0 and a:getPeriod() == 1)
  a:apply(2)
  assert(x(t) == 0)
end

-- A bound length that ends below the span's start leaves a reversed span:
-- a looping animation stops on its first step instead of wrapping forever.
do
  local t = DIVATransform.new()
  local a = DIVAAnim.new()
  a:setSpan(2, 5)
  a:setMode(DIVAAnim.LOOP)
  a:reserveLinks(1)
  a:setLink(1, curve { { 0, 0 }, { 1, 1 } }, t, X)
  assert(a:getPeriod() == -1)
  a:start()
  runFrames(1)
  assert(not a:isActive())
end
