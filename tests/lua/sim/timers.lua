-- Timers on the fake clock: one simulation step per frame, a dyadic step and
-- speeds, so times and counts are exact. The first update after a start has
-- a zero step.

DIVASim.setStep(1 / 4)
local step = 1 / 4
runFrames(1)

local T = DIVATimer
local names = {
  [T.EVENT_STOP] = "stop", [T.EVENT_TIMER_KEYFRAME] = "key", [T.EVENT_TIMER_LOOP] = "loop",
  [T.EVENT_TIMER_BEGIN_SPAN] = "begin", [T.EVENT_TIMER_END_SPAN] = "end",
}

-- A timer whose events (all but STEP) are written to its log as "name(args)".
local function timer(mode, first, last, perStep, keys)
  local t = T.new()
  t.log = {}
  for id, name in pairs(names) do
    t:setListener(id, function(self, ...)
      assert(rawequal(self, t))
      local args = { ... }
      for i = 1, #args do args[i] = tostring(args[i]) end
      t.log[#t.log + 1] = #args > 0 and (name .. "(" .. table.concat(args, ",") .. ")") or name
    end)
  end
  t:setMode(mode)
  t:setSpan(first, last)
  t:setSpeed(perStep / step)
  if keys then
    local curve = DIVAAnimCurve.new()
    curve:reserveKeys(#keys)
    for i, k in ipairs(keys) do curve:setKey(i, k[1], k[2]) end
    t:setCurve(curve)
  end
  return t
end

local function started(...)
  local t = timer(...)
  t:start()
  runFrames(1) -- the zero step
  t.log = {}
  return t
end

local function logOf(t)
  local s = table.concat(t.log, " ")
  t.log = {}
  return s
end

local function expectLog(t, expected)
  local got = logOf(t)
  assert(got == expected, "log: " .. got .. "\nexpected: " .. expected)
end

-- Constants.
do
  assert(T.EVENT_STOP == 0 and T.EVENT_TIMER_KEYFRAME == 1 and T.EVENT_TIMER_LOOP == 2 and
    T.EVENT_TIMER_STEP == 3 and T.EVENT_TIMER_BEGIN_SPAN == 4 and T.EVENT_TIMER_END_SPAN == 5)
  assert(T.NORMAL == 0 and T.REVERSE == 1 and T.CONTINUE == 2 and T.CONTINUE_REVERSE == 3 and
    T.LOOP == 4 and T.LOOP_REVERSE == 5 and T.PING_PONG == 6)
  assert(T.ATTR_TIME % 65536 == 0 and T.ATTR_TIME > 0)
  assert(DIVAAnim.LOOP == T.LOOP and DIVAEaseDriver.ATTR_TIME == T.ATTR_TIME)
end

-- Start raises BEGIN_SPAN(0); a LOOP step of 2.5 over [0, 1] wraps twice.
do
  local t = timer(T.LOOP, 0, 1, 2.5)
  local steps = 0
  t:setListener(T.EVENT_TIMER_STEP, function() steps = steps + 1 end)
  t:start()
  expectLog(t, "begin(0)")
  runFrames(1)
  assert(t:getTime() == 0 and steps == 1)
  runFrames(1)
  expectLog(t, "end(0) loop begin(1) end(1) loop begin(2)")
  assert(t:getTime() == 0.5 and t:getTimesExecuted() == 2 and steps == 2)
  assert(t:isActive() and not t:isDone())
  t:stop()
end

-- CONTINUE counts cycles into the time.
do
  local t = started(T.CONTINUE, 0, 2, 2.5)
  runFrames(2)
  assert(t:getTime() == 5, t:getTime())
  assert(t:getAttr(T.ATTR_TIME) == 5)
  t:stop()
end

-- The ends of NORMAL and REVERSE: END_SPAN, then the keys of the last step,
-- the key at the end included, then the stop.
do
  local keys = { { 0, 10 }, { 0.5, 20 }, { 1, 30 } }
  local t = started(T.NORMAL, 0, 1, 0.5, keys)
  runFrames(1)
  expectLog(t, "key(1,0,0,10)")
  runFrames(1)
  expectLog(t, "end(0) key(2,1,0.5,20) key(3,1,1,30) stop")
  assert(t:getTime() == 1 and not t:isActive())

  local r = started(T.REVERSE, 0, 1, 0.5, keys)
  assert(r:getTime() == 1)
  runFrames(1)
  expectLog(r, "key(3,0,1,30)")
  runFrames(1)
  expectLog(r, "end(0) key(2,1,0.5,20) key(1,1,0,10) stop")
  assert(r:getTime() == 0 and not r:isActive())
end

-- Looping modes fire the keys up to the end before END_SPAN, LOOP and
-- BEGIN_SPAN; a key at the start fires on the first advancing step and at
-- every wrap.
do
  local keys = { { 0, 1 }, { 0.5, 2 }, { 1, 3 } }
  local t = started(T.LOOP, 0, 1, 0.75, keys)
  runFrames(1)
  expectLog(t, "key(1,0,0,1) key(2,0,0.5,2)")
  runFrames(1)
  expectLog(t, "key(3,0,1,3) end(0) loop begin(1) key(1,1,0,1)")
  runFrames(1)
  expectLog(t, "key(2,1,0.5,2) key(3,1,1,3) end(1) loop begin(2) key(1,2,0,1)")
  t:stop()

  local r = started(T.LOOP_REVERSE, 0, 1, 0.75, keys)
  runFrames(2)
  expectLog(r, "key(3,0,1,3) key(2,0,0.5,2) key(1,0,0,1) end(0) loop begin(1) key(3,1,1,3)")
  r:stop()

  -- PING_PONG reflects and turns; the keys before the end it crosses do not fire.
  local p = started(T.PING_PONG, 0, 1, 0.75, keys)
  runFrames(2)
  expectLog(p, "key(1,0,0,1) key(2,0,0.5,2) end(0) key(3,1,1,3) loop begin(1)")
  assert(p:getTime() == 0.5)
  runFrames(1)
  assert(p:getTime() == 0.25)
  p:stop()
end

-- A backward sweep that starts after the last key considers only key 1.
do
  local t = started(T.REVERSE, 0, 4, 1.5, { { 0.5, 1 }, { 3, 2 } })
  runFrames(2)
  expectLog(t, "")
  assert(t:getTime() == 1)
  t:stop()
end

-- A zero-length span stops on the first step and raises nothing but the stop;
-- NORMAL with a negative speed passes below the start without END_SPAN.
do
  local t = timer(T.NORMAL, 1, 1, 1)
  local steps = 0
  t:setListener(T.EVENT_TIMER_STEP, function() steps = steps + 1 end)
  t:start()
  t.log = {}
  runFrames(1)
  expectLog(t, "stop")
  assert(steps == 0 and not t:isActive())

  local n = started(T.NORMAL, 0, 1, -0.25)
  runFrames(1)
  expectLog(n, "stop")
  assert(n:getTime() == -0.25 and n:isDone())
end

-- setSpan forms, seen through the period and NORMAL's clamping setTime.
do
  local t = T.new()
  for _, case in ipairs {
    { { 5 }, 0, 5 }, { { 2, 5 }, 2, 5 }, { { 2, "x" }, 0, 2 }, { { -1, 3 }, -1, 3 },
  } do
    t:setSpan(unpack(case[1]))
    t:setTime(-100)
    local first = t:getTime()
    t:setTime(100)
    assert(first == case[2] and t:getTime() == case[3] and t:getPeriod() == case[3] - case[2])
  end
  assert(t:getMode() == T.NORMAL)
  t:setMode(T.PING_PONG)
  assert(t:getMode() == T.PING_PONG)
end

-- setTime on PING_PONG takes the direction from the parity of the span count.
do
  for _, case in ipairs { { 1.25, -1 }, { 2.25, 1 }, { -0.75, -1 } } do
    local t = started(T.PING_PONG, 0, 1, 0.125)
    t:setTime(case[1])
    assert(t:getTime() == 0.25, t:getTime())
    runFrames(1)
    assert(t:getTime() == 0.25 + case[2] * 0.125, case[1] .. ": " .. t:getTime())
    t:stop()
  end
  -- Wrapping setTime: cycles in CONTINUE, none in LOOP; finite for every time.
  local c = timer(T.CONTINUE, 0, 2, 1)
  c:setTime(5)
  assert(c:getTime() == 5)
  local l = timer(T.LOOP, 0, 2, 1)
  l:setTime(5)
  assert(l:getTime() == 1)
  for _, mode in ipairs { T.CONTINUE, T.LOOP, T.PING_PONG, T.LOOP_REVERSE } do
    for _, span in ipairs { { 0, 1 }, { 1, 1 } } do
      for _, time in ipairs { 1e30, -1e30, math.huge, 0.5 } do
        local x = timer(mode, span[1], span[2], 1)
        x:setTime(time)
        local got = x:getTime()
        assert(got == got and got ~= math.huge and got ~= -math.huge, mode .. " " .. time .. ": " .. got)
      end
    end
  end
end

-- ATTR_TIME is read-only; a curve linked to it follows the timer.
do
  local t = started(T.LOOP, 0, 4, 0.5)
  local curve = DIVAAnimCurve.new()
  t:setAttr(T.ATTR_TIME, 3)
  assert(t:getTime() == 0)
  t:setAttrLink(T.ATTR_TIME, curve, DIVAAnimCurve.ATTR_TIME)
  curve:setAttr(DIVAAnimCurve.ATTR_TIME, 2)
  runFrames(1)
  assert(t:getTime() == 0.5)
  t:clearAttrLink(T.ATTR_TIME)
  local follower = DIVAAnimCurve.new()
  follower:setAttrLink(DIVAAnimCurve.ATTR_TIME, t, T.ATTR_TIME)
  runFrames(2)
  assert(follower:getAttr(DIVAAnimCurve.ATTR_TIME) == 1.5)
  t:stop()
end

-- blockOnAction on a timer resumes the coroutine after the timer stops.
do
  local t = started(T.NORMAL, 0, 1, 0.5)
  local resumed
  local co = DIVACoroutine.new()
  co:run(function()
    DIVACoroutine.blockOnAction(t)
    resumed = t:isActive()
  end)
  runFrames(1)
  assert(resumed == nil and t:isActive())
  runFrames(3)
  assert(resumed == false and not t:isActive())
end

-- Steps that used to hang end, stopping the timer: infinite and far times,
-- reversed spans, and a span emptied by a listener inside the wrap loop.
do
  local cases = {
    { T.LOOP, 0, 1, 0.5, speed = math.huge }, { T.CONTINUE, 0, 1, 1e30 },
    { T.LOOP_REVERSE, 0, 1, 0.5, speed = math.huge }, { T.CONTINUE_REVERSE, 0, 1, 1e30 },
    { T.PING_PONG, 0, 1, 1e30 }, { T.PING_PONG, 0, 1, 0.5, speed = -math.huge },
    { T.LOOP, 0, 1, 0.5, reversed = true }, { T.PING_PONG, 0, 1, 0.5, reversed = true },
    { T.CONTINUE_REVERSE, 0, 1, 0.5, reversed = true }, { T.LOOP, 0, 1, 3, emptied = true },
    { T.PING_PONG, 0, 1, 3, emptied = true },
  }
  for i, case in ipairs(cases) do
    local t = started(case[1], case[2], case[3], case[4])
    if case.speed then t:setSpeed(case.speed) end
    if case.reversed then t:setSpan(1, 0) end
    if case.emptied then
      t:setListener(T.EVENT_TIMER_LOOP, function(self) self:setSpan(0) end)
    end
    runFrames(1)
    local active = t:isActive()
    t:stop()
    assert(not active, "case " .. i)
  end
end

-- A keyframe listener may drop the curve and collect it mid-sweep.
do
  local t = started(T.LOOP, 0, 1, 0.75, { { 0, 1 }, { 0.25, 2 }, { 0.5, 3 } })
  local fired = 0
  t:setListener(T.EVENT_TIMER_KEYFRAME, function(self)
    fired = fired + 1
    self:setCurve(nil)
    collectgarbage()
  end)
  runFrames(1)
  assert(fired == 3, fired)
  runFrames(1)
  assert(fired == 3)
  t:stop()
end

-- Left running with a listener: the engine shuts down with it (its stop is
-- raised after Lua has closed, and reaches no listener).
do
  local t = started(T.LOOP, 0, 1, 0.25)
  runFrames(1)
  assert(t:isActive())
end
