-- Props as scripts see them: constants, bounds, index words, visibility,
-- priority, parents, debug names, textures and serialisation
-- (runFrames runs one step a frame).

local function near(a, b) return math.abs(a - b) <= 1e-4 end
local function none(...) return select("#", ...) == 0 end
local function same(what, want, ...)
  local got = { ... }
  assert(#got == #want, string.format("%s: %d values, want %d", what, #got, #want))
  for i = 1, #want do
    assert(near(got[i], want[i]), string.format("%s: value %d is %s, want %s", what, i, tostring(got[i]), want[i]))
  end
end

-- Constants: the attribute ids follow the transform's and colour's, and the
-- GL values are the ES enums.
do
  assert(DIVAProp.ATTR_SHADER == DIVAProp.ATTR_INDEX + 1 and DIVAProp.FRAME_TRAIT == DIVAProp.ATTR_INDEX + 6)
  for _, name in ipairs { "ATTR_X_LOC", "INHERIT_TRANSFORM", "TRANSFORM_TRAIT", "ATTR_R_COL", "COLOR_TRAIT" } do
    assert(type(DIVAProp[name]) == "number", name)
  end
  local want = {
    BLEND_NORMAL = 0, BLEND_ADD = 1, BLEND_MULTIPLY = 2, GL_ONE = 1, GL_ZERO = 0, GL_SRC_COLOR = 768,
    GL_ONE_MINUS_SRC_COLOR = 769, GL_SRC_ALPHA = 770, GL_ONE_MINUS_SRC_ALPHA = 771, GL_DST_ALPHA = 772,
    GL_ONE_MINUS_DST_ALPHA = 773, GL_DST_COLOR = 774, GL_ONE_MINUS_DST_COLOR = 775, GL_SRC_ALPHA_SATURATE = 776,
    DEPTH_TEST_DISABLE = 0, DEPTH_TEST_NEVER = 512, DEPTH_TEST_LESS = 513, DEPTH_TEST_EQUAL = 514,
    DEPTH_TEST_LESS_EQUAL = 515, DEPTH_TEST_GREATER = 516, DEPTH_TEST_NOTEQUAL = 517,
    DEPTH_TEST_GREATER_EQUAL = 518, DEPTH_TEST_ALWAYS = 519, STENCIL_FUNC_ALWAYS = 519, STENCIL_FUNC_NEVER = 512,
    STENCIL_FUNC_LESS = 513, STENCIL_FUNC_LEQUAL = 515, STENCIL_FUNC_GREATER = 516, STENCIL_FUNC_GEQUAL = 518,
    STENCIL_FUNC_NOTEQUAL = 517, STENCIL_OP_KEEP = 7680, STENCIL_OP_ZERO = 0, STENCIL_OP_REPLACE = 7681,
    STENCIL_OP_INCR = 7682, STENCIL_OP_INCR_WRAP = 34055, STENCIL_OP_DECR = 7683, STENCIL_OP_DECR_WRAP = 34056,
    STENCIL_OP_INVERT = 5386, CULL_NONE = 0, CULL_ALL = 1032, CULL_BACK = 1029, CULL_FRONT = 1028,
    FLAGS_BILLBOARD = 8, FLAGS_QUASI_BILLBOARD = 32,
  }
  for name, value in pairs(want) do
    assert(DIVAProp[name] == value, name)
  end
  assert(DIVAProp.STENCIL_FUNC_EQUAL == nil)
end

-- Bounds come from the deck's item at the prop's index; explicit bounds win.
do
  local p = DIVAProp.new()
  assert(none(p:getBounds()) and none(p:getDims()), "no deck: no bounds")
  assert(not p:inside(0, 0, 0), "no deck: never inside")
  local d = DIVAGfxQuadDeck2D.new()
  d:reserve(2)
  d:setRect(2, 0, 0, 4, 2)
  p:setDeck(d)
  same("item 1", { -0.5, -0.5, 0, 0.5, 0.5, 0 }, p:getBounds())
  p:setIndex(2)
  same("item 2", { 0, 0, 0, 4, 2, 0 }, p:getBounds())
  same("dims", { 4, 2, 0 }, p:getDims())
  p:setIndex(0x20000002)
  same("mirrored", { -4, 0, 0, 0, 2, 0 }, p:getBounds())
  assert(p:getIndex() == 0x20000002)
  p:setBounds(-1, -2, -3, 3, 2, 1)
  same("explicit", { -1, -2, -3, 3, 2, 1 }, p:getBounds())
  p:setBounds(5, 5, 5, -5, -5, -5)
  same("explicit, ordered", { -5, -5, -5, 5, 5, 5 }, p:getBounds())
  assert(p:inside(5, 5, 5) and not p:inside(5.5, 0, 0) and p:inside(5.5, 0, 0, 1), "inside with pad")
  p:setBounds()
  same("dropped", { -4, 0, 0, 0, 2, 0 }, p:getBounds())
  p:setDeck(DIVATransform.new())
  assert(none(p:getBounds()), "a non-deck sets no deck")
end

-- World bounds follow the node update; getWorldBounds brings the prop up to
-- date first, and setWorldBounds takes a world box into model space.
do
  local p = DIVAProp.new()
  p:setDeck(DIVAGfxQuad2D.new())
  same("new world bounds", { -0.5, -0.5, 0, 0.5, 0.5, 0 }, p:getWorldBounds())
  p:setLoc(10, 20)
  p:setScl(2, 4)
  same("moved and scaled", { 9, 18, 0, 11, 22, 0 }, p:getWorldBounds())
  p:setWorldBounds(10, 20, 0, 12, 24, 1)
  same("world box in model space", { 0, 0, 0, 1, 1, 1 }, p:getBounds())
  assert(p:inside(11.5, 23, 0.5) and not p:inside(9.5, 23, 0.5), "inside works in world space")
end

-- Index words: numbers beyond 32 bits keep their low bits; NaN, infinities
-- and values no 64-bit integer holds give 0.
do
  local p = DIVAProp.new()
  assert(p:getIndex() == 1)
  for _, row in ipairs { { 7.9, 7 }, { -1, 0xFFFFFFFF }, { 2 ^ 32 + 3, 3 }, { 0 / 0, 0 }, { 1 / 0, 0 },
    { -1 / 0, 0 }, { 1e30, 0 }, { -1e30, 0 } } do
    p:setIndex(row[1])
    assert(p:getIndex() == row[2], string.format("setIndex(%s) gave %s", tostring(row[1]), tostring(p:getIndex())))
  end
  p:setIndex()
  assert(p:getIndex() == 1, "default index")
  -- The attribute goes through a float: flagged words lose their low bits.
  p:setIndex(0x20000001)
  assert(p:getAttr(DIVAProp.ATTR_INDEX) == 0x20000000)
  p:setAttr(DIVAProp.ATTR_INDEX, p:getAttr(DIVAProp.ATTR_INDEX))
  assert(p:getIndex() == 0x20000000, "the float round trip drops item 1")
  p:setAttr(DIVAProp.ATTR_INDEX, 0 / 0)
  assert(p:getIndex() == 0)
end

-- Visibility: both bits must be set; ATTR_VISIBLE carries the second.
do
  local p = DIVAProp.new()
  assert(p:getVisible() and p:shouldDraw() and p:getAttr(DIVAProp.ATTR_VISIBLE) == 1)
  p:setVisible(false)
  assert(not p:getVisible() and not p:shouldDraw() and p:getAttr(DIVAProp.ATTR_VISIBLE) == 0)
  p:setVisible()
  assert(p:shouldDraw())
  p:setAttr(DIVAProp.ATTR_VISIBLE, 0)
  assert(p:getVisible() and not p:shouldDraw(), "the attribute clears the other bit")
  p:setAttr(DIVAProp.ATTR_VISIBLE, 0 / 0)
  assert(p:shouldDraw(), "NaN is not 0")

  -- A hidden parent hides its child at the next update; clearing the parent
  -- keeps the bit as last copied.
  local parent, child = DIVAProp.new(), DIVAProp.new()
  parent:setVisible(false)
  child:setParent(parent)
  assert(child:shouldDraw(), "not before the update")
  runFrames(1)
  assert(child:getVisible() and not child:shouldDraw(), "hidden through the link")
  child:setParent(nil)
  parent:setVisible(true)
  runFrames(1)
  assert(not child:shouldDraw(), "the copied bit stays")
  child:setAttr(DIVAProp.ATTR_VISIBLE, 1)
  assert(child:shouldDraw())
end

-- Parents pass transform and colour: the child's world place and final
-- colour follow the parent's.
do
  local parent, child = DIVAProp.new(), DIVAProp.new()
  child:setDeck(DIVAGfxQuad2D.new())
  parent:setLoc(100, 0)
  child:setLoc(1, 2)
  child:setParent(parent)
  runFrames(1)
  same("child world loc", { 101, 2, 0 }, child:getWorldLoc())
  same("child world bounds", { 100.5, 1.5, 0, 101.5, 2.5, 0 }, child:getWorldBounds())
  child:setParent(DIVAColor.new())
  runFrames(1)
  same("a colour parent passes no transform", { 1, 2, 0 }, child:getWorldLoc())
end

-- Priority: unset until set; nil unsets it again.
do
  local p = DIVAProp.new()
  assert(none(p:getPriority()))
  p:setPriority(-7)
  assert(p:getPriority() == -7)
  p:setPriority(nil)
  assert(none(p:getPriority()))
end

-- Debug names keep 31 characters.
do
  local p = DIVAProp.new()
  assert(p:getDebugName() == "")
  p:setDebugName(string.rep("abcd", 10))
  assert(p:getDebugName() == string.sub(string.rep("abcd", 10), 1, 31))
  p:setDebugName("short")
  assert(p:getDebugName() == "short")
end

-- Textures: nil clears the prop's and returns nothing; decks the same.
do
  local p, d = DIVAProp.new(), DIVAGfxQuad2D.new()
  assert(none(p:setTexture(nil)) and none(d:setTexture()))
  assert(none(p:getGrid()) and none(p:setGrid(DIVAGrid.new())))
end

-- Serialisation writes the deck only; the copy holds the deck rebuilt by
-- the same document.
do
  local p, d = DIVAProp.new(), DIVAGfxQuadDeck2D.new()
  p:setDeck(d)
  p:setLoc(3, 4)
  local text = DIVASerializer.serializeToString({ p, d })
  assert(string.find(text, "mDeck") and not string.find(text, "mLoc"), text)
  local copy = loadstring(text)()
  local p2, d2 = copy[1], copy[2]
  assert(p2 ~= p and p2:getClassName() == "DIVAProp" and d2 ~= d)
  d2:reserve(1)
  d2:setRect(1, 0, 0, 8, 8)
  same("the copy draws the copied deck", { 0, 0, 0, 8, 8, 0 }, p2:getBounds())
  same("no transform read", { 0, 0, 0 }, p2:getLoc())
  local bare = loadstring(DIVASerializer.serializeToString(DIVAProp.new()))()
  assert(none(bare:getBounds()), "no deck reads back as none")
end
