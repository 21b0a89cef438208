-- Layers as scripts see them: membership, settings and the window/world
-- conversions. Drawing and sorting are tested natively, where pixels can be read.

local function near(a, b) return math.abs(a - b) <= 1e-3 end
local function xy(x, y) return x, y end
local function values(what, want, ...)
  local got = { ... }
  assert(select("#", ...) == #want, string.format("%s: %d values, want %d", what, select("#", ...), #want))
  for i = 1, #want do
    assert(near(got[i], want[i]), string.format("%s: value %d is %s, want %s", what, i, tostring(got[i]), want[i]))
  end
end

-- A prop with a box of its own, brought up to date.
local function boxProp(x0, y0, x1, y1)
  local prop = DIVAProp.new()
  prop:setBounds(x0, y0, 0, x1, y1, 0)
  prop:forceUpdate()
  return prop
end

-- A 200 x 100 window showing 200 x 100 world units, world y up.
local function windowLayer()
  local layer = DIVALayer.new()
  local viewport = DIVAViewport.new()
  viewport:setSize(200, 100)
  viewport:setScale(200, 100)
  layer:setViewport(viewport)
  return layer, viewport
end

-- The class: a prop with the sort constants.
do
  local layer = DIVALayer.new()
  assert(layer:getClassName() == "DIVALayer")
  assert(DIVALayer.ATTR_INDEX == DIVAProp.ATTR_INDEX and DIVALayer.BLEND_ADD == DIVAProp.BLEND_ADD)
  local constants = { SORT_NONE = 0, SORT_ISO_SLOW = 1, SORT_ISO = 2, SORT_ISO_DBG = 3,
                      SORT_PRIORITY_ASCENDING = 4, SORT_PRIORITY_DESCENDING = 5 }
  for name, value in pairs(constants) do
    assert(DIVALayer[name] == value, name)
  end
  assert(layer:getSortMode() == DIVALayer.SORT_PRIORITY_ASCENDING)
  layer:setSortMode(9)
  assert(layer:getSortMode() == 9)
  layer:setSortMode()
  assert(layer:getSortMode() == 4)
  values("new sort scale", { 0, 0, 0 }, layer:getSortScale())
  layer:setSortScale(1, 2, 3, 4)
  values("sort scale", { 1, 2, 4 }, layer:getSortScale())
  layer:setSortScale()
  values("default sort scale", { 0, 0, 1 }, layer:getSortScale())
  layer:setBox2DWorld(DIVAProp.new())
  layer:setCpSpace(DIVAProp.new())
  layer:showDebugLines()
  layer:showDebugLines(false)
end

-- Membership: insertion order, no doubles, not itself; removal takes effect
-- at the next flush.
do
  local layer = DIVALayer.new()
  assert(select("#", layer:propList()) == 0, "an empty layer returns no value")
  local a, b, c = DIVAProp.new(), DIVAProp.new(), DIVAProp.new()
  c:setPriority(7)
  layer:insertProp(a)
  layer:insertProp(b)
  layer:insertProp(a)
  layer:insertProp(layer)
  layer:insertProp(c)
  local list = layer:propList()
  assert(#list == 3 and list[1] == a and list[2] == b and list[3] == c, "membership order")
  assert(a:getPriority() == 1 and b:getPriority() == 2 and c:getPriority() == 7)

  layer:removeProp(b)
  layer:removeProp(layer)
  assert(#layer:propList() == 3, "a removed prop stays a member until the flush")
  layer:insertProp(b)
  layer:removeProp(a)
  layer:propListForPoint(0, 0)  -- flushes
  list = layer:propList()
  assert(#list == 2 and list[1] == b and list[2] == c, "b kept its place")
  assert(b:getPriority() == 2)
  layer:removeProp(a)  -- not a member: logged, nothing changes
  assert(#layer:propList() == 2)

  layer:clear()
  assert(select("#", layer:propList()) == 0)
  local d = DIVAProp.new()
  layer:insertProp(d)
  assert(d:getPriority() == 3, "clear keeps the priority counter")
end

-- A prop in two layers leaves one without leaving the other.
do
  local one, two = DIVALayer.new(), DIVALayer.new()
  local prop = DIVAProp.new()
  one:insertProp(prop)
  two:insertProp(prop)
  one:removeProp(prop)
  one:clear()
  assert(select("#", one:propList()) == 0 and two:propList()[1] == prop)
end

-- Points: mode 0 gathers nothing; 4 and 5 gather every member under the
-- point by priority, shown or not.
do
  local layer = DIVALayer.new()
  local low, high, away = boxProp(0, 0, 10, 10), boxProp(5, 5, 20, 20), boxProp(50, 50, 60, 60)
  high:setPriority(9)
  low:setPriority(3)
  low:setVisible(false)
  for _, prop in ipairs({ high, away, low }) do layer:insertProp(prop) end
  assert(select("#", layer:propListForPoint(7, 7)) == 0)
  assert(select("#", layer:propListForPoint(7, 7, 0, 0)) == 0)
  local up = layer:propListForPoint(7, 7, 0, DIVALayer.SORT_PRIORITY_ASCENDING)
  assert(#up == 2 and up[1] == low and up[2] == high)
  local down = layer:propListForPoint(7, 7, 0, DIVALayer.SORT_PRIORITY_DESCENDING)
  assert(#down == 2 and down[1] == high and down[2] == low)
  assert(select("#", layer:propListForPoint(100, 100, 0, 4)) == 0)
end

-- Window and world: the window's centre is the world origin, y grows up in
-- the world and down in the window.
do
  local layer, viewport = windowLayer()
  values("origin", { 100, 50, 0 }, layer:worldToWnd(0, 0))
  values("corner", { 200, 0, 0 }, layer:worldToWnd(100, 50))
  values("2D back", { 100, 50 }, layer:wndToWorld2D(200, 0))
  values("3D back", { -100, -50, 0, 0, 0, -1 }, layer:wndToWorld(0, 100))

  -- The camera moves the view; parallax scales only its translation.
  local camera = DIVACamera.new()
  camera:setOrtho(true)
  camera:setLoc(20, 10)
  camera:forceUpdate()
  layer:setCamera(camera)
  values("camera", { 100, 50 }, xy(layer:worldToWnd(20, 10)))
  layer:setParallax(0.5, 0.5)
  values("parallax", { 100, 50 }, xy(layer:worldToWnd(10, 5)))
  layer:setCamera()
  values("no camera", { 100, 50, 0 }, layer:worldToWnd(0, 0))

  -- The layer's own location moves its picture in the window.
  layer:setLoc(5, 7)
  layer:forceUpdate()
  values("moved layer", { 105, 57, 0 }, layer:worldToWnd(0, 0))
  values("its bounds", { 0, 0, 0, 200, 100, 0 }, layer:getBounds())
  assert(select("#", DIVALayer.new():getBounds()) == 0, "no viewport, no bounds")
end

-- Fitting: the centre always, the scale only with a camera and a viewport.
do
  local layer = windowLayer()
  values("no camera", { 15, 25, 1 }, layer:getFitting(20, 30, 10, 20))
  layer:setCamera(DIVACamera.new())
  values("camera", { 25, 10, 4 }, layer:getFitting(0, 0, 50, 20))
  values("padded", { 25, 10, 2 }, layer:getFitting(0, 0, 50, 20, 50, 10))
end

-- On screen: only the box's two corners are tested, and the answer is a number.
do
  local layer = windowLayer()
  local cases = {
    { "inside", { 0, 0, 10, 10 }, 1 },
    { "one corner in", { 90, -60, 150, 40 }, 1 },
    { "far away", { 500, 500, 510, 510 }, 0 },
    { "straddling", { -150, -80, 150, 80 }, 0 },
  }
  for _, case in ipairs(cases) do
    local prop = boxProp(unpack(case[2]))
    assert(layer:isOnscreen(prop) == case[3], case[1])
  end
  assert(layer:isOnscreen(layer) == 0)
  assert(DIVALayer.new():isOnscreen(boxProp(0, 0, 1, 1)) == 0, "no viewport")
end
