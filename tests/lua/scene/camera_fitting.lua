-- Camera anchors and fitters on the fake clock (one step a frame): damping,
-- fitting to anchors, bounds, modes, snapping, and the order of the node
-- pass between a moving parent, its anchor and the fitter.

DIVASim.setStep(1 / 4)
runFrames(1)

local function near(a, b, tolerance) return math.abs(a - b) <= (tolerance or 1e-4) end
local function check(what, got, want, tolerance)
  assert(near(got, want, tolerance), string.format("%s: got %s, want %s", what, tostring(got), tostring(want)))
end
local function checkLoc(what, wantX, wantY, x, y)
  check(what .. " x", x, wantX)
  check(what .. " y", y, wantY)
end

-- A viewport of 1600 x 900 pixels showing 16 x 9 world units.
local function wideViewport()
  local vp = DIVAViewport.new()
  vp:setSize(1600, 900)
  vp:setScale(16, 9)
  return vp
end

local function newFitter(camera, viewport)
  local f = DIVACameraFitter2D.new()
  if camera then f:setCamera(camera) end
  if viewport then f:setViewport(viewport) end
  return f
end

local function anchor(x0, y0, x1, y1)
  local a = DIVACameraAnchor2D.new()
  a:setRect(x0, y0, x1, y1)
  return a
end

-- Defaults and constants; the mode constants live on the instances' table.
do
  local f = DIVACameraFitter2D.new()
  assert(f:getClassName() == "DIVACameraFitter2D")
  assert(f.FITTING_MODE_SEEK_LOC == 1 and f.FITTING_MODE_SEEK_SCALE == 2 and f.FITTING_MODE_APPLY_ANCHORS == 4)
  assert(f.FITTING_MODE_APPLY_BOUNDS == 8 and f.FITTING_MODE_DEFAULT == 7 and f.FITTING_MODE_MASK == 15)
  assert(f:getFitMode() == 7 and f:getFitScale() == 1 and f:getTargetScale() == 1 and f:getFitDistance() == 0)
  checkLoc("new fit", 0, 0, f:getFitLoc())
  checkLoc("new target", 0, 0, f:getTargetLoc())
  assert(type(DIVACameraAnchor2D.INHERIT_LOC) == "number")
  assert(DIVACameraAnchor2D.new():getClassName() == "DIVACameraAnchor2D")
end

-- The damper: each step covers 1 - damper of what is left; above 1 the
-- camera stays, below 0 it arrives at once.
do
  local rows = {
    { damper = 0.5, xs = { 50, 75, 87.5 }, scales = { 2, 2.5, 2.75 } },
    { damper = 0, xs = { 100, 100 }, scales = { 3, 3 } },
    { damper = 1.5, xs = { 0, 0 }, scales = { 1, 1 } },
    { damper = -2, xs = { 100, 100 }, scales = { 3, 3 } },
  }
  for _, row in ipairs(rows) do
    local camera = DIVATransform.new()
    local f = newFitter(camera, wideViewport())
    f:setDamper(row.damper)
    f:setFitLoc(100, 0)
    f:setFitScale(3)
    checkLoc("target", 100, 0, f:getTargetLoc())
    f:start()
    for step, want in ipairs(row.xs) do
      runFrames(1)
      local what = string.format("damper %s, step %d", row.damper, step)
      local x, y, z = camera:getLoc()
      check(what .. " x", x, want)
      assert(y == 0 and z == 0, what)
      local sx, sy, sz = camera:getScl()
      check(what .. " scale", sx, row.scales[step])
      assert(sx == sy and sz == 1, what)
    end
    f:stop()
  end
end

-- getFitDistance measures location and scale together, and reads 0 within
-- 0.000001 of the target.
do
  local camera = DIVATransform.new()
  local f = newFitter(camera, wideViewport())
  f:setFitLoc(0, 0)
  camera:setLoc(3, 0)
  camera:setScl(5, 5)
  check("3-4-5", f:getFitDistance(), 5)
  camera:setScl(1, 1)
  camera:setLoc(0.0000005, 0)
  assert(f:getFitDistance() == 0)
  camera:setLoc(0.00001, 0)
  assert(f:getFitDistance() > 0)
  assert(DIVACameraFitter2D.new():getFitDistance() == 0, "no camera")
end

-- Fitting to anchors: the anchors' union at the view's aspect, centred on it.
do
  local rows = {
    -- Two anchors spanning 100 x 10: a fit 100 wide and 56.25 high.
    { rects = { { 0, 0, 10, 10 }, { 90, 0, 100, 5 } }, scale = 6.25, x = 50, y = 5 },
    -- The rectangle is ordered when used: both give 10 x 20, kept at its height.
    { rects = { { 10, 20, 0, 0 } }, scale = 20 * 16 / 9 / 16, x = 5, y = 10 },
    { rects = { { 0, 0, 10, 20 } }, scale = 20 * 16 / 9 / 16, x = 5, y = 10 },
    -- A point widened to the minimum size.
    { rects = { { 3, 3, 3, 3 } }, min = 4, scale = 4 * 16 / 9 / 16, x = 3, y = 3 },
    -- Anchors clamped into the bounds first, then the view placed inside them.
    { rects = { { 0, 0, 100, 10 } }, bounds = { 0, 0, 50, 50 }, scale = 3.125, x = 25, y = 5,
      target = { 25, 14.0625 } },
  }
  for i, row in ipairs(rows) do
    local what = "fit row " .. i
    local camera = DIVATransform.new()
    local f = newFitter(camera, wideViewport())
    for _, r in ipairs(row.rects) do f:insertAnchor(anchor(unpack(r))) end
    if row.min then f:setMin(row.min) end
    if row.bounds then f:setBounds(unpack(row.bounds)) end
    f:start()
    runFrames(1)
    check(what .. " scale", f:getFitScale(), row.scale)
    checkLoc(what, row.x, row.y, f:getFitLoc())
    local target = row.target or { row.x, row.y }
    checkLoc(what .. " target", target[1], target[2], f:getTargetLoc())
    check(what .. " target scale", f:getTargetScale(), row.scale)
    checkLoc(what .. " camera", target[1], target[2], camera:getLoc())
    check(what .. " camera scale", (camera:getScl()), row.scale)
    f:stop()
  end
end

-- Bounds: the view at the fit is moved inside them, and shrunk at its aspect
-- to their limiting side when it does not fit. Unordered bounds are used as
-- given.
do
  local rows = {
    { bounds = { 0, 0, 8, 9 }, scale = 0.5, x = 4, y = 2.25 },
    { bounds = { 0, 0, 100, 100 }, scale = 1, x = 8, y = 4.5 },
    { bounds = { 10, 0, 26, 50 }, scale = 1, x = 18, y = 4.5 },
    { bounds = { 0, 0, 100, 4.5 }, scale = 0.5, x = 4, y = 2.25 },
    { bounds = { 0, 9, 8, 0 }, scale = 0.5, x = 4, y = -2.25 },
  }
  for i, row in ipairs(rows) do
    local what = "bounds row " .. i
    local f = newFitter(nil, wideViewport())
    f:setBounds(unpack(row.bounds))
    assert(f:getFitMode() == 15, what)
    f:setFitLoc(0, 0)
    check(what .. " fit scale", f:getFitScale(), 1)
    check(what .. " scale", f:getTargetScale(), row.scale)
    checkLoc(what, row.x, row.y, f:getTargetLoc())
  end

  -- A turned camera turns the view before it is bounded.
  local camera = DIVATransform.new()
  camera:setRot(0, 0, 90)
  local f = newFitter(camera, wideViewport())
  f:setBounds(0, 0, 100, 100)
  f:setFitLoc(0, 0)
  checkLoc("turned", 4.5, 8, f:getTargetLoc())

  -- setBounds without four numbers switches the bounds off.
  f:setBounds(0, 0, 8)
  assert(f:getFitMode() == 3)
  f:setFitLoc(0, 0)
  checkLoc("bounds off", 0, 0, f:getTargetLoc())
end

-- setFitLoc and setFitScale switch anchor fitting off; setFitMode(4) switches
-- it back on. clearFitMode clears all bits by default, setFitMode sets 7.
do
  local camera = DIVATransform.new()
  local f = newFitter(camera, wideViewport())
  local a = anchor(0, 0, 16, 9)
  f:insertAnchor(a)
  f:insertAnchor(a)
  f:start()
  runFrames(1)
  checkLoc("anchored", 8, 4.5, f:getFitLoc())
  f:setFitLoc(-1, -2, true)
  assert(f:getFitMode() == 3)
  checkLoc("snapped at once", -1, -2, camera:getLoc())
  runFrames(1)
  checkLoc("anchors ignored", -1, -2, f:getFitLoc())
  f:setFitMode(4)
  assert(f:getFitMode() == 7)
  runFrames(1)
  checkLoc("anchors again", 8, 4.5, f:getFitLoc())
  f:setFitScale(2, true)
  assert(f:getFitMode() == 3 and (camera:getScl()) == 2)
  f:clearFitMode()
  assert(f:getFitMode() == 0)
  f:setFitMode()
  assert(f:getFitMode() == 7)
  f:clearFitMode(f.FITTING_MODE_SEEK_LOC)
  assert(f:getFitMode() == 6)

  -- A removed anchor no longer counts; removing it twice is harmless.
  f:insertAnchor(anchor(100, 100, 116, 109))
  f:removeAnchor(a)
  f:removeAnchor(a)
  runFrames(1)
  checkLoc("other anchor", 108, 104.5, f:getFitLoc())
  f:stop()
end

-- clearAnchors drops the camera and the viewport as well: the fit, the
-- target and the old camera stay until they are set again.
do
  local camera = DIVATransform.new()
  local f = newFitter(camera, wideViewport())
  local a = anchor(0, 0, 16, 9)
  f:insertAnchor(a)
  f:start()
  runFrames(1)
  f:clearAnchors()
  a:setRect(0, 0, 32, 18)
  f:setFitLoc(50, 50)
  checkLoc("no viewport: target kept", 8, 4.5, f:getTargetLoc())
  camera:setLoc(1, 1)
  runFrames(1)
  checkLoc("no camera: nothing moves", 1, 1, camera:getLoc())
  assert(f:getFitDistance() == 0)
  f:setCamera(camera)
  f:setViewport(wideViewport())
  f:setFitMode(4)
  runFrames(1)
  checkLoc("no anchors: fit kept", 50, 50, f:getFitLoc())
  checkLoc("camera again", 50, 50, camera:getLoc())
  f:stop()
end

-- snapToTarget places a given transform, or else the fitter's camera, at the
-- target at once.
do
  local camera = DIVATransform.new()
  local f = newFitter(camera, wideViewport())
  f:setFitLoc(3, 4)
  f:setFitScale(2)
  local t = DIVATransform.new()
  t:setLoc(9, 9, 7)
  f:snapToTarget(t)
  local x, y, z = t:getLoc()
  assert(x == 3 and y == 4 and z == 0)
  local sx, sy, sz = t:getScl()
  assert(sx == 2 and sy == 2 and sz == 1)
  checkLoc("camera untouched", 0, 0, camera:getLoc())
  f:snapToTarget()
  checkLoc("camera snapped", 3, 4, camera:getLoc())
  assert((camera:getScl()) == 2)
  runFrames(1)
  check("world follows", (t:getWorldLoc()), 3)
end

-- A fitter without a viewport keeps fit and target; without a camera it only
-- computes.
do
  local f = newFitter(nil, nil)
  f:insertAnchor(anchor(0, 0, 16, 9))
  f:setFitScale(2)
  f:setFitMode(4)
  f:start()
  runFrames(1)
  assert(f:getFitScale() == 2 and f:getTargetScale() == 1)
  f:setViewport(wideViewport())
  runFrames(1)
  assert(f:getFitScale() == 1 and f:getTargetScale() == 1)
  checkLoc("computed", 8, 4.5, f:getTargetLoc())
  f:stop()
end

-- An anchor follows its parent within the step the parent moves in, whether a
-- script moved it between frames or an action after the fitter moved it.
do
  local prop = DIVAProp.new()
  local camera = DIVATransform.new()
  local f = newFitter(camera, wideViewport())
  local a = anchor(-8, -4.5, 8, 4.5)
  a:setParent(prop)
  f:insertAnchor(a)
  f:start()
  for step = 1, 3 do
    prop:setLoc(step * 10, -step)
    runFrames(1)
    checkLoc("scripted step " .. step, step * 10, -step, camera:getLoc())
  end
  -- The driver's first update, with a zero step, moves nothing.
  local driver = prop:moveLoc(40, 0, 0, 1, DIVAEaseType.LINEAR)
  for step = 1, 5 do
    runFrames(1)
    local x, y = prop:getWorldLoc()
    check("driven prop " .. step, x, 20 + step * 10)
    checkLoc("driven step " .. step, x, y, camera:getLoc())
  end
  assert(not driver:isActive())

  -- Without a parent the anchor stays where it was.
  a:setParent()
  prop:setLoc(0, 0)
  runFrames(2)
  checkLoc("unparented", 70, -3, camera:getLoc())
  f:stop()
end

-- A bounds bit set before any setBounds uses bounds at zero: the view shrinks
-- to nothing at the origin.
do
  local f = newFitter(nil, wideViewport())
  f:setFitMode(8)
  f:setFitLoc(5, 5)
  assert(f:getTargetScale() == 0)
  checkLoc("zero bounds", 0, 0, f:getTargetLoc())
end

-- A view without width or height gives no finite fit: fit, target and camera
-- keep their values.
do
  local rows = {
    { size = { 0, 900 }, mode = 4 },
    { size = { 1600, 0 }, mode = 4 },
    { size = { 1600, 0 }, bounds = true },
  }
  for i, row in ipairs(rows) do
    local what = "flat view " .. i
    local vp = DIVAViewport.new()
    vp:setSize(unpack(row.size))
    vp:setScale(16, 9)
    local camera = DIVATransform.new()
    camera:setLoc(1, 2)
    local f = newFitter(camera, vp)
    f:insertAnchor(anchor(0, 0, 16, 9))
    if row.bounds then
      f:setBounds(0, 0, 8, 9)
      f:setFitLoc(3, 3)
    end
    f:start()
    runFrames(2)
    local fx, fy = f:getFitLoc()
    local tx, ty = f:getTargetLoc()
    assert(f:getFitScale() == 1 and f:getTargetScale() == 1, what)
    assert(tx == 0 and ty == 0, what .. ": target " .. tx .. ", " .. ty)
    assert(fx == (row.bounds and 3 or 0) and fy == fx, what)
    local x, y = camera:getLoc()
    assert(x == 1 and y == 2 and (camera:getScl()) == 1, what)
    f:stop()
  end
end
