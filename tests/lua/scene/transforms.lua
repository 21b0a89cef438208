-- Transforms: placement fields, their world matrices after the node pass,
-- parents, attributes and serialisation (runFrames runs one step a frame).

local function near(a, b) return math.abs(a - b) <= 1e-4 end
local function same3(what, want, x, y, z)
  assert(near(x, want[1]) and near(y, want[2]) and near(z, want[3]),
    string.format("%s: got %s %s %s, want %s %s %s", what, tostring(x), tostring(y), tostring(z),
      want[1], want[2], want[3]))
end
local function none(...) return select("#", ...) == 0 end

-- Every published id is distinct, and the world ids come from another space.
do
  local seen = {}
  for _, name in ipairs { "ATTR_WORLD_X_LOC", "ATTR_WORLD_Y_LOC", "ATTR_WORLD_Z_LOC", "ATTR_WORLD_Z_ROT",
    "ATTR_WORLD_X_SCL", "ATTR_WORLD_Y_SCL", "ATTR_WORLD_Z_SCL", "TRANSFORM_TRAIT", "ATTR_X_PIV", "ATTR_Y_PIV",
    "ATTR_Z_PIV", "ATTR_X_LOC", "ATTR_Y_LOC", "ATTR_Z_LOC", "ATTR_X_ROT", "ATTR_Y_ROT", "ATTR_Z_ROT",
    "ATTR_X_SCL", "ATTR_Y_SCL", "ATTR_Z_SCL", "ATTR_ROTATE_QUAT", "ATTR_TRANSLATE", "INHERIT_LOC",
    "INHERIT_TRANSFORM" } do
    local id = DIVATransform[name]
    assert(type(id) == "number" and not seen[id], name)
    seen[id] = true
  end
  assert(DIVATransform.ATTR_Y_PIV == DIVATransform.ATTR_X_PIV + 1)
  assert(DIVATransform.INHERIT_TRANSFORM == DIVATransform.ATTR_X_PIV + 15)
  assert(math.floor(DIVATransform.ATTR_X_PIV / 65536) ~= math.floor(DIVATransform.ATTR_WORLD_X_LOC / 65536))
end

-- A new transform is the identity; an unturned x axis reads as 90 degrees.
do
  local t = DIVATransform.new()
  assert(t:getClassName() == "DIVATransform")
  same3("new scale", { 1, 1, 1 }, t:getScl())
  same3("new world scale", { 1, 1, 1 }, t:getWorldScl())
  assert(t:getWorldRot() == 90)
  same3("new world dir", { 1, 0, 0 }, t:getWorldDir())
end

-- The z angle is kept in [0, 360] at the update; x and y are left alone.
do
  local t = DIVATransform.new()
  for _, row in ipairs { { -90, 270 }, { 720, 0 }, { -360, 360 }, { 360, 0 }, { 45, 45 }, { 370.5, 10.5 } } do
    t:setRot(-90, 720, row[1])
    local _, _, z = t:getRot()
    assert(z == row[1], "before the update")
    runFrames(1)
    same3("setRot z " .. row[1], { -90, 720, row[2] }, t:getRot())
  end
end

-- A quarter turn about z: the x axis points along y.
do
  local t = DIVATransform.new()
  t:setRot(0, 0, 90)
  runFrames(1)
  same3("turned dir", { 0, 1, 0 }, t:getWorldDir())
  assert(math.abs(t:getWorldRot()) < 1e-4)
  same3("turned point", { 0, 2, 0 }, t:modelToWorld(2))
  same3("turned back", { 2, 0, 0 }, t:worldToModel(0, 2, 0))
end

-- The pivot is stored only: the world place ignores it.
do
  local t = DIVATransform.new()
  t:setPiv(5, 0, 0)
  runFrames(1)
  same3("pivot", { 5, 0, 0 }, t:getPiv())
  same3("pivot world loc", { 0, 0, 0 }, t:getWorldLoc())
  same3("pivot model point", { 1, 0, 0 }, t:modelToWorld(1, 0, 0))
end

-- Shear pairs: each moves one model axis along the others.
do
  for _, row in ipairs {
    { "setShearByX", { 1, 0 }, { 1, 0, 0 }, { 1, 1, 0 } },
    { "setShearByX", { 0, 2 }, { 1, 0, 0 }, { 1, 0, 2 } },
    { "setShearByY", { 1, 0 }, { 0, 1, 0 }, { 1, 1, 0 } },
    { "setShearByY", { 0, 3 }, { 0, 1, 0 }, { 0, 1, 3 } },
    { "setShearByZ", { 1, 0 }, { 0, 0, 1 }, { 1, 0, 1 } },
    { "setShearByZ", { 0, 1 }, { 0, 0, 1 }, { 0, 1, 1 } },
  } do
    local t = DIVATransform.new()
    t[row[1]](t, unpack(row[2]))
    runFrames(1)
    same3(row[1] .. "(" .. table.concat(row[2], ", ") .. ")", row[4], t:modelToWorld(unpack(row[3])))
  end
end

-- setScl: y defaults to x, z to 1; setters default missing numbers to 0.
do
  local t = DIVATransform.new()
  t:setScl(2)
  same3("setScl(2)", { 2, 2, 1 }, t:getScl())
  t:setScl()
  same3("setScl()", { 0, 0, 1 }, t:getScl())
  t:setLoc(7)
  same3("setLoc(7)", { 7, 0, 0 }, t:getLoc())
  t:addLoc(1, 2, 3)
  t:addPiv(1)
  t:addRot(0, 0, 30)
  t:addScl(1, 1, 1)
  same3("addLoc", { 8, 2, 3 }, t:getLoc())
  same3("addPiv", { 1, 0, 0 }, t:getPiv())
  same3("addRot", { 0, 0, 30 }, t:getRot())
  same3("addScl", { 1, 1, 2 }, t:getScl())
  -- The world state is that of the last update.
  same3("not yet updated", { 0, 0, 0 }, t:getWorldLoc())
  runFrames(1)
  same3("updated", { 8, 2, 3 }, t:getWorldLoc())
end

-- Moves and seeks without a length change the fields at once.
do
  local t = DIVATransform.new()
  t:setLoc(1, 2, 3)
  assert(none(t:moveLoc(1, 0, 0, 0)))
  same3("moveLoc length 0", { 2, 2, 3 }, t:getLoc())
  assert(none(t:moveLoc(0, 1)))
  same3("moveLoc no length", { 2, 3, 3 }, t:getLoc())
  t:move(1, 1, 1, 10, 20, 30, 1, 1, 1)
  same3("move loc", { 3, 4, 4 }, t:getLoc())
  same3("move rot", { 10, 20, 30 }, t:getRot())
  same3("move scl", { 2, 2, 2 }, t:getScl())
  t:movePiv(1, 1, 1, 0)
  t:moveRot(0, 0, 5)
  t:moveScl(-1)
  same3("movePiv", { 1, 1, 1 }, t:getPiv())
  same3("moveRot", { 10, 20, 35 }, t:getRot())
  same3("moveScl", { 1, 2, 2 }, t:getScl())

  t:seekLoc(5)
  t:seekPiv(0, 6)
  t:seekRot(0, 0, 45, 0)
  same3("seekLoc", { 5, 0, 0 }, t:getLoc())
  same3("seekPiv", { 0, 6, 0 }, t:getPiv())
  same3("seekRot", { 0, 0, 45 }, t:getRot())
  t:seekScl(2, 2, 2)
  same3("seekScl", { 2, 2, 2 }, t:getScl())
  t:seekScl()
  same3("seekScl()", { 1, 1, 1 }, t:getScl())
  -- seek's missing values are 0, the scale's too.
  t:seek(0, 0, 0, 0, 0, 0)
  same3("seek six zeros", { 0, 0, 0 }, t:getScl())
  t:seek(1, 2, 3, 4, 5, 6, 7, 8, 9, 0)
  same3("seek loc", { 1, 2, 3 }, t:getLoc())
  same3("seek rot", { 4, 5, 6 }, t:getRot())
  same3("seek scl", { 7, 8, 9 }, t:getScl())
  runFrames(1)
  same3("moved world loc", { 1, 2, 3 }, t:getWorldLoc())
end

-- A parent's whole matrix applies to its child, after one frame's pass; no
-- parent gives the child its own matrix back.
do
  local parent, child = DIVATransform.new(), DIVATransform.new()
  parent:setLoc(10, 0, 0)
  parent:setRot(0, 0, 90)
  child:setLoc(1, 0, 0)
  child:setParent(parent)
  runFrames(1)
  same3("child under parent", { 10, 1, 0 }, child:getWorldLoc())
  assert(math.abs(child:getWorldRot()) < 1e-4)
  same3("child model point", { 10, 3, 0 }, child:modelToWorld(2, 0, 0))
  same3("child world point", { 2, 0, 0 }, child:worldToModel(10, 3, 0))
  -- Only the parent changes: the child follows in the same pass.
  parent:setLoc(20, 0, 0)
  runFrames(1)
  same3("child follows", { 20, 1, 0 }, child:getWorldLoc())
  child:setParent(nil)
  runFrames(1)
  same3("child unparented", { 1, 0, 0 }, child:getWorldLoc())
  assert(child:getWorldRot() == 90)
  -- A parent that is no transform clears the link as well.
  child:setParent(parent)
  child:setParent(DIVAScriptNode.new())
  runFrames(1)
  same3("non-transform parent", { 1, 0, 0 }, child:getWorldLoc())
end

-- INHERIT_LOC maps only the location through the parent; the child keeps its
-- own rotation.
do
  local parent, child = DIVATransform.new(), DIVATransform.new()
  parent:setLoc(10, 0, 0)
  parent:setRot(0, 0, 90)
  child:setLoc(1, 0, 0)
  child:setAttrLink(DIVATransform.INHERIT_LOC, parent, DIVATransform.TRANSFORM_TRAIT)
  runFrames(1)
  same3("location inherited", { 10, 1, 0 }, child:getWorldLoc())
  assert(child:getWorldRot() == 90)
end

-- World attributes are read-only; placement attributes read and write.
do
  local t = DIVATransform.new()
  t:setLoc(3, 4, 5)
  t:setScl(2, 3, 4)
  runFrames(1)
  assert(t:getAttr(DIVATransform.ATTR_WORLD_X_LOC) == 3)
  assert(t:getAttr(DIVATransform.ATTR_WORLD_Z_LOC) == 5)
  assert(t:getAttr(DIVATransform.ATTR_WORLD_Z_ROT) == 90)
  assert(t:getAttr(DIVATransform.ATTR_WORLD_Y_SCL) == 3)
  t:setAttr(DIVATransform.ATTR_WORLD_X_LOC, 99)
  runFrames(1)
  assert(t:getAttr(DIVATransform.ATTR_WORLD_X_LOC) == 3)
  t:setAttr(DIVATransform.ATTR_Y_LOC, 7)
  same3("setAttr", { 3, 7, 5 }, t:getLoc())
  -- A value link from one transform's location to another's.
  local follower = DIVATransform.new()
  follower:setAttrLink(DIVATransform.ATTR_X_LOC, t, DIVATransform.ATTR_WORLD_X_LOC)
  runFrames(1)
  same3("linked", { 3, 0, 0 }, follower:getLoc())
  t:setLoc(-1, 0, 0)
  runFrames(1)
  same3("linked follows", { -1, 0, 0 }, follower:getLoc())
  -- Reading the rotation as a quaternion changes nothing.
  t:setRot(10, 20, 30)
  t:getAttr(DIVATransform.ATTR_ROTATE_QUAT)
  t:setAttr(DIVATransform.ATTR_ROTATE_QUAT, 5)
  same3("quaternion get", { 10, 20, 30 }, t:getRot())
end

-- The bases are the rows of the world-to-local matrix.
do
  local t = DIVATransform.new()
  t:setLoc(3, 0, 0)
  t:setScl(2, 2, 2)
  runFrames(1)
  local a, b, c, d = t:getXBasis()
  assert(near(a, 0.5) and b == 0 and c == 0 and near(d, -1.5), table.concat({ a, b, c, d }, " "))
  a, b, c, d = t:getYBasis()
  assert(a == 0 and near(b, 0.5) and c == 0 and d == 0)
  a, b, c, d = t:getWBasis()
  assert(a == 0 and b == 0 and c == 0 and d == 1)
end

-- Serialisation keeps x and y of pivot, location and scale and the z angle;
-- reading schedules nothing.
do
  local t = DIVATransform.new()
  t:setPiv(1, 2, 3)
  t:setLoc(3, 4, 5)
  t:setScl(2, 3, 4)
  t:setRot(10, 20, 30)
  local copy = loadstring(DIVASerializer.serializeToString(t))()
  assert(copy ~= t and copy:getClassName() == "DIVATransform")
  same3("read piv", { 1, 2, 0 }, copy:getPiv())
  same3("read loc", { 3, 4, 0 }, copy:getLoc())
  same3("read scl", { 2, 3, 1 }, copy:getScl())
  same3("read rot", { 0, 0, 30 }, copy:getRot())
  runFrames(1)
  same3("read, not updated", { 0, 0, 0 }, copy:getWorldLoc())
  copy:scheduleUpdate()
  runFrames(1)
  same3("read, updated", { 3, 4, 0 }, copy:getWorldLoc())
end
