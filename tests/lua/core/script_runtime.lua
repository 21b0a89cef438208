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

-- The struct library is open under its name and keeps the 32-bit layout.
assert(struct and package.loaded.struct == struct)
assert(struct.size("i") == 4 and struct.size("l") == 4 and struct.size("T") == 4)
assert(struct.unpack("<i", struct.pack("<i", -7)) == -7)

-- The number conversion reads the Windows run-time's infinity texts.
assert(tonumber("1.#INF") == math.huge and "1.#ind" + 0 == math.huge)
