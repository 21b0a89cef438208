-- Coroutines as scripts drive them, frame by frame (runFrames runs frames of
-- one step each on the fake clock; the first update after a start gets a
-- zero step).

DIVASim.setStep(1 / 64)
local step = 1 / 64
runFrames(1)

local function new(f, ...)
  local co = DIVACoroutine.new()
  co:run(f, ...)
  return co
end

-- run(f, 1, 2) starts f with (1, 2) in its first update, whose step is 0;
-- later yields return the throttled step.
do
  local got = {}
  local co = new(function(a, b)
    got.args = { a, b }
    got.first = true
    for i = 1, 3 do
      got[i] = coroutine.yield()
    end
  end, 1, 2)
  assert(got.first == nil, "nothing runs before the walk")
  runFrames(1)
  assert(got.args[1] == 1 and got.args[2] == 2 and #got.args == 2)
  runFrames(1)
  assert(got[1] == step, tostring(got[1]))
  co:throttle(0.5)
  runFrames(1)
  assert(got[2] == step / 2, tostring(got[2]))
  co:stop()
  assert(not co:isActive() and select("#", co:getThread()) == 0)
end

-- The first update of a start is a zero step, also for a function that
-- yields at once; one that returns without yielding stops in that update.
do
  local stopped = 0
  local steps = {}
  local quick = new(function() end)
  quick:setListener(DIVAAction.EVENT_STOP, function(self)
    assert(rawequal(self, quick))
    stopped = stopped + 1
  end)
  local slow = new(function()
    while true do steps[#steps + 1] = coroutine.yield() end
  end)
  assert(quick:isBusy() and not quick:isDone())
  runFrames(1)
  assert(stopped == 1 and not quick:isActive() and quick:isDone())
  runFrames(1)
  assert(#steps == 1 and steps[1] == step)
  slow:stop()
end

-- blockOnAction: the first coroutine is skipped until the second stops, then
-- continues after its yield at the walk's next visit (released waiters are
-- not marked new: the yield returns the step).
do
  local log = {}
  local second = new(function()
    for i = 1, 2 do
      log[#log + 1] = "second" .. i
      coroutine.yield()
    end
  end)
  local first = new(function()
    log[#log + 1] = "block"
    local r = DIVACoroutine.blockOnAction(second)
    log[#log + 1] = "after " .. tostring(r)
    log[#log + 1] = "resumed " .. coroutine.yield()
  end)
  runFrames(1)
  assert(table.concat(log, ",") == "second1,block", table.concat(log, ","))
  runFrames(1)
  assert(table.concat(log, ",") == "second1,block,second2", table.concat(log, ","))
  runFrames(1)
  assert(table.concat(log, ",") == "second1,block,second2,after " .. step, table.concat(log, ","))
  runFrames(1)
  assert(log[5] == "resumed " .. step, tostring(log[5]))
  assert(not first:isActive())
end

-- blockOnAction outside any action, or with something that is not an
-- action, returns nothing and does not yield.
do
  assert(select("#", DIVACoroutine.blockOnAction(DIVAAction.new())) == 0)
  local results
  local co = new(function()
    results = {
      select("#", DIVACoroutine.blockOnAction({})),
      select("#", DIVACoroutine.blockOnAction(DIVAMemStream.new())),
      select("#", DIVACoroutine.blockOnAction()),
    }
  end)
  runFrames(1)
  assert(results and results[1] == 0 and results[2] == 0 and results[3] == 0)
  assert(not co:isActive())
  -- Its argument is checked even with type checking off.
  DIVALogMgr.setTypeCheckLuaParams(false)
  local count
  co = new(function() count = select("#", DIVACoroutine.blockOnAction(42)) end)
  runFrames(1)
  DIVALogMgr.setTypeCheckLuaParams(true)
  assert(count == 0 and not co:isActive())
end

-- An error stops the coroutine and reaches the script traceback function
-- once with its message; the rest of the walk goes on. A table as error
-- value stops it the same way.
do
  local reported = {}
  DIVASim.setTraceback(function(message) reported[#reported + 1] = message == nil and "nil" or message end)
  local after = 0
  local failing = new(function() error("boom") end)
  local tabled = new(function() error({}) end)
  local later = new(function() while true do after = after + 1; coroutine.yield() end end)
  local stops = 0
  failing:setListener(DIVAAction.EVENT_STOP, function() stops = stops + 1 end)
  tabled:setListener(DIVAAction.EVENT_STOP, function() stops = stops + 1 end)
  runFrames(1)
  assert(#reported == 2, #reported)
  assert(reported[1]:find("boom", 1, true), reported[1])
  assert(reported[2] == "nil", reported[2])
  assert(stops == 2 and not failing:isActive() and not tabled:isActive())
  assert(select("#", failing:getThread()) == 0)
  assert(after == 1)
  runFrames(1)
  assert(after == 2 and #reported == 2)
  later:stop()
  DIVASim.setTraceback(nil)
end

-- The traceback function may stop the failing coroutine itself: its thread
-- stays until the error is handled.
do
  local co
  local stops = 0
  DIVASim.setTraceback(function()
    co:stop()
    collectgarbage()
  end)
  co = new(function() error("stop me") end)
  co:setListener(DIVAAction.EVENT_STOP, function() stops = stops + 1 end)
  runFrames(1)
  DIVASim.setTraceback(nil)
  assert(stops == 1 and not co:isActive() and select("#", co:getThread()) == 0)
end

-- getThread: nothing before run; the thread, also from inside another
-- coroutine.
do
  local co = DIVACoroutine.new()
  assert(select("#", co:getThread()) == 0)
  co:run(function() while true do coroutine.yield() end end)
  local thread = co:getThread()
  assert(type(thread) == "thread")
  local seen
  local other = new(function() seen = co:getThread() end)
  runFrames(1)
  assert(rawequal(seen, thread))
  assert(co.create == coroutine.create)
  co:stop()
end

-- resume runs one resumption at once and returns its last argument; the
-- pending yield gets 0.
do
  local got = {}
  local co = new(function(x)
    got[#got + 1] = x
    while true do got[#got + 1] = coroutine.yield() end
  end, "start")
  assert(rawequal(co:resume(), co))
  assert(got[1] == "start")
  assert(co:resume(1, 2, 3) == 3)
  assert(got[2] == 0)
  co:stop()
end

-- currentThread: the coroutine inside its own update in the walk; nothing
-- between walks, also inside a resume called between walks.
do
  local inWalk, inResume = "unset", "unset"
  local co
  co = new(function()
    inWalk = DIVACoroutine.currentThread()
    coroutine.yield()
    inResume = select("#", DIVACoroutine.currentThread())
    coroutine.yield()
  end)
  runFrames(1)
  assert(rawequal(inWalk, co))
  assert(select("#", DIVACoroutine.currentThread()) == 0)
  co:resume()
  assert(inResume == 0)
  co:stop()
end

-- A second run behaves like the first: the new function starts with its own
-- arguments. One called inside the coroutine's own resumption starts the new
-- function at the next update, after the running one finished its resumption.
do
  local log = {}
  local co = new(function(a)
    log[#log + 1] = "f" .. a
    coroutine.yield()
    log[#log + 1] = "f again"
  end, 1)
  runFrames(1)
  local firstThread = co:getThread()
  co:run(function(a, b)
    log[#log + 1] = "g" .. a .. b
    local s = coroutine.yield()
    log[#log + 1] = "g step " .. s
    co:run(function(c) log[#log + 1] = "h" .. c end, "!")
    log[#log + 1] = "g goes on"
    coroutine.yield()
    log[#log + 1] = "g never"
  end, 2, 3)
  assert(not rawequal(co:getThread(), firstThread))
  runFrames(1)
  runFrames(1)
  assert(table.concat(log, ",") == "f1,g23,g step " .. step .. ",g goes on", table.concat(log, ","))
  runFrames(1)
  assert(table.concat(log, ",") == "f1,g23,g step " .. step .. ",g goes on,h!", table.concat(log, ","))
  assert(not co:isActive())
end

-- A coroutine that stops itself finishes its resumption, then lets its
-- thread go; in the walk and inside resume alike.
do
  local log = {}
  local co
  local function body(tag)
    return function()
      co:stop()
      collectgarbage()
      log[#log + 1] = tag .. " still running " .. tostring(co:isActive())
      coroutine.yield()
      log[#log + 1] = tag .. " never"
    end
  end
  co = new(body("walk"))
  runFrames(1)
  assert(log[1] == "walk still running false", log[1])
  assert(select("#", co:getThread()) == 0)
  co:run(body("resume"))
  co:resume()
  assert(log[2] == "resume still running false", log[2])
  assert(select("#", co:getThread()) == 0)
  -- Resumed by another coroutine in the walk: that one is the current action.
  co:run(body("nested"))
  co:pause()
  local outer = new(function() co:resume() end)
  runFrames(1)
  assert(log[3] == "nested still running false", log[3])
  assert(select("#", co:getThread()) == 0 and not outer:isActive())
  collectgarbage()
  runFrames(2)
  assert(#log == 3)
end
