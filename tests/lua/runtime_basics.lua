-- The runtime opens every standard library and the debug module "diva".
assert(type(string.format) == "function" and type(io) == "table" and type(os.time) == "function")
assert(type(diva) == "table" and package.loaded.diva == diva)
assert(type(diva.traceback) == "function" and type(diva.debugCall) == "function")

-- debugCall reports an error through the handler and returns normally.
local reached = false
diva.debugCall(function() reached = true end)
assert(reached)

-- traceback formats the levels of a coroutine when given one.
local co = coroutine.create(function() coroutine.yield() end)
coroutine.resume(co)
assert(select("#", diva.traceback("from a coroutine", co)) == 0)
