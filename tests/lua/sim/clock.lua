-- The simulation clock and loop flags as scripts see them (runFrames runs
-- frames of one step each on the fake clock).

local step = DIVASim.getStep()
assert(step == 1 / 60)

-- The first frame resynchronises with a zero step; then one step per frame.
runFrames(1)
assert(DIVASim.getElapsedTime() == 0)
runFrames(3)
assert(math.abs(DIVASim.getElapsedTime() - 3 * step) < 1e-12)
assert(math.abs(DIVASim.getElapsedFrames() - 3) < 1e-9)
local frameTime, count = DIVASim.getTimings()
assert(frameTime >= 0 and count == 1)
assert(DIVASim.getPerformance() > 0)

-- pauseTimer with no argument pauses; false resumes.
local before = DIVASim.getElapsedTime()
DIVASim.pauseTimer()
runFrames(4)
assert(DIVASim.getElapsedTime() == before)
DIVASim.pauseTimer(false)
runFrames(2)
assert(math.abs(DIVASim.getElapsedTime() - (before + step)) < 1e-12)

-- The reset bit acts once, at the next frame.
DIVASim.setLoopFlags(DIVASim.SIM_LOOP_RESET_CLOCK)
assert(DIVASim.getLoopFlags() == DIVASim.LOOP_FLAGS_DEFAULT + DIVASim.SIM_LOOP_RESET_CLOCK)
runFrames(1)
assert(DIVASim.getLoopFlags() == DIVASim.LOOP_FLAGS_DEFAULT)

-- clearLoopFlags with no argument clears every flag.
DIVASim.setLoopFlags(0xFF)
DIVASim.clearLoopFlags()
assert(DIVASim.getLoopFlags() == 0)

-- A fixed loop with three sub-steps advances three steps per frame.
DIVASim.setLoopFlags(DIVASim.LOOP_FLAGS_FIXED)
DIVASim.setStepMultiplier(3)
before = DIVASim.getElapsedTime()
runFrames(2)
assert(math.abs(DIVASim.getElapsedTime() - (before + 6 * step)) < 1e-12)

assert(DIVASim.framesToTime(30) == 30 * step)
assert(DIVASim.timeToFrames(0.5) == 0.5 / step)
