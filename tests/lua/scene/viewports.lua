-- Viewports and cameras as scripts see them.

local function near(a, b, tolerance) return math.abs(a - b) <= (tolerance or 1e-4) end
local function rect(what, want, ...)
  local got = { ... }
  assert(#got == 4, what .. ": four values")
  for i = 1, 4 do
    assert(got[i] == want[i], string.format("%s: value %d is %s, want %s", what, i, tostring(got[i]), want[i]))
  end
end

-- setSize takes a width and height, or all four edges.
do
  local vp = DIVAViewport.new()
  assert(vp:getClassName() == "DIVAViewport")
  rect("new", { 0, 0, 1, 1 }, vp:getRect())
  vp:setSize(1280, 720)
  rect("width and height", { 0, 0, 1280, 720 }, vp:getRect())
  vp:setSize(10, 20, 110, 220)
  rect("edges", { 10, 20, 110, 220 }, vp:getRect())
  -- Only a 4th and a 5th number make edges.
  vp:setSize(300, 200, 50)
  rect("three numbers", { 0, 0, 300, 200 }, vp:getRect())
end

-- setSize and setScale check their arguments even with type checking off.
do
  local vp = DIVAViewport.new()
  vp:setSize(64, 32)
  DIVALogMgr.setTypeCheckLuaParams(false)
  local ok = pcall(function() vp:setSize("wide", {}) end)
  DIVALogMgr.setTypeCheckLuaParams(true)
  assert(ok)
  rect("refused size", { 0, 0, 64, 32 }, vp:getRect())
end

-- A camera is a transform with a lens.
do
  local camera = DIVACamera.new()
  assert(camera:getClassName() == "DIVACamera")
  assert(DIVACamera.ATTR_X_LOC == DIVATransform.ATTR_X_LOC)
  assert(camera:getFieldOfView() == 60 and camera:getNearPlane() == 1 and camera:getFarPlane() == 10000)
  assert(near(camera:getFocalLength(1280), 1108.51, 0.01), "focal length " .. camera:getFocalLength(1280))
  camera:setFieldOfView(90)
  camera:setNearPlane(0.5)
  camera:setFarPlane(20)
  assert(camera:getFieldOfView() == 90 and camera:getNearPlane() == 0.5 and camera:getFarPlane() == 20)
  assert(near(camera:getFocalLength(100), 50))
  camera:setFieldOfView()
  camera:setNearPlane()
  camera:setFarPlane()
  assert(camera:getFieldOfView() == 60 and camera:getNearPlane() == 1 and camera:getFarPlane() == 10000)
  camera:setOrtho()
  camera:setLoc(100, 0)
  runFrames(1)
  local x = camera:getWorldLoc()
  assert(x == 100)
end
