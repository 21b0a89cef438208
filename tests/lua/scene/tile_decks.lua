-- Tile decks, nine-patches and grid props as scripts see them: the methods
-- and constants each class offers, the tile deck's size defaults, and the
-- bounds and serialisation of a prop with a grid.

local function none(...) return select("#", ...) == 0 end
local function pack(...) return { n = select("#", ...), ... } end
local function same(what, got, want)
  assert(#got == #want, what .. ": " .. #got .. " values")
  for i = 1, #want do
    assert(got[i] == want[i], what .. " value " .. i .. ": " .. tostring(got[i]) .. " ~= " .. tostring(want[i]))
  end
end

-- Deck methods first, the grid space's, then the tile deck's own setSize.
do
  local d = DIVATileDeck2D.new()
  for _, name in ipairs { "setBoundsDeck", "setShader", "setTexture", "setQuad", "setRect", "setUVQuad",
    "setUVRect", "setSize", "transform", "transformUV", "locToCoord", "getTileLoc", "setShape", "initRectGrid" } do
    assert(type(d[name]) == "function", "DIVATileDeck2D: " .. name)
  end
  assert(DIVATileDeck2D.TILE_HIDE == 2 ^ 31 and DIVATileDeck2D.HEX_SHAPE == 0x80000003)
  assert(DIVATileDeck2D.TILE_CENTER == 8)
  same("no size yet", pack(d:getSize()), { 0, 0 })
  assert(none(d:setSize(4, 2)))
  same("size", pack(d:getSize()), { 4, 2 })
  same("cells divide the texture", pack(d:getCellSize()), { 0.25, 0.5 })
  same("tiles fill the cells", pack(d:getTileSize()), { 0.25, 0.5 })
  same("the grid space converts", pack(d:locToCoord(0.3, 0.6)), { 2, 2 })
  d:setSize(8, 4, 0.125, 0.25, 0.5, 0.25, 0.0625, 0.125)
  same("explicit cells", pack(d:getCellSize()), { 0.125, 0.25 })
  same("explicit offset", pack(d:getOffset()), { 0.5, 0.25 })
  same("explicit tiles", pack(d:getTileSize()), { 0.0625, 0.125 })

  -- Item bounds are the quad's, whatever the item.
  local p = DIVAProp.new()
  p:setDeck(d)
  same("unit quad", pack(p:getBounds()), { -0.5, -0.5, 0, 0.5, 0.5, 0 })
  d:setRect(0, 0, 2, 3)
  p:setIndex(7)
  same("rect", pack(p:getBounds()), { 0, 0, 0, 2, 3, 0 })
  local t = DIVATransform.new()
  t:setLoc(1, 0)
  d:transform(t)
  same("transformed", pack(p:getBounds()), { 1, 0, 0, 3, 3, 0 })
  d:setQuad(0, 1, 1, 1, 1, 0, 0, 0)
  same("quad", pack(p:getBounds()), { 0, 0, 0, 1, 1, 0 })
  assert(none(d:setUVQuad(0, 0, 1, 0, 1, 1, 0, 1)) and none(d:transformUV(t)))
end

do
  local n = DIVAStretchPatch2D.new()
  for _, name in ipairs { "setBoundsDeck", "setShader", "setTexture", "reserveRows", "reserveColumns",
    "reserveUVRects", "setRow", "setColumn", "setRect", "setUVRect" } do
    assert(type(n[name]) == "function", "DIVAStretchPatch2D: " .. name)
  end
  assert(DIVAStretchPatch2D.TILE_HIDE == nil, "a nine-patch publishes no constants")
  local p = DIVAProp.new()
  p:setDeck(n)
  n:setRect(10, 20, -10, 40)
  same("the rect as stored", pack(p:getBounds()), { 10, 20, 0, -10, 40, 0 })
end

-- A grid prop is bounded by its grid's frame, unbounded while it repeats,
-- and explicit bounds win over both.
do
  local p, d, g = DIVAProp.new(), DIVATileDeck2D.new(), DIVAGrid.new()
  p:setDeck(d)
  assert(none(p:setGrid(d)) and none(p:getGrid()), "a deck is no grid")
  p:setGrid(g)
  assert(p:getGrid() == g)
  g:initRectGrid(4, 3, 32, 16)
  same("frame", pack(p:getBounds()), { 0, 0, 0, 128, 48, 0 })
  assert(p:inside(127, 47, 0) and not p:inside(129, 10, 0))
  g:setShape(DIVAGrid.DIAMOND_SHAPE)
  same("staggered frame", pack(p:getBounds()), { 0, -8, 0, 144, 56, 0 })
  g:setRepeat(true, false)
  assert(none(p:getBounds()) and p:inside(1e6, -1e6, 0), "repeating: unbounded")
  p:setBounds(1, 2, 3, 4, 5, 6)
  same("explicit", pack(p:getBounds()), { 1, 2, 3, 4, 5, 6 })
  p:setBounds()
  p:setGrid(nil)
  assert(p:getGrid() == g, "only a grid replaces the grid")
end

-- The grid survives serialisation with the prop.
do
  local p, d, g = DIVAProp.new(), DIVATileDeck2D.new(), DIVAGrid.new()
  p:setDeck(d)
  p:setGrid(g)
  g:initRectGrid(3, 2, 8, 8)
  g:setTile(2, 2, 5)
  local text = DIVASerializer.serializeToString({ p, d, g })
  assert(string.find(text, "mGrid"), text)
  local copy = loadstring(text)()
  local p2, g2 = copy[1], copy[3]
  assert(p2 ~= p and g2 ~= g and p2:getGrid() == g2)
  assert(g2:getTile(2, 2) == 5)
  same("copy frame", pack(p2:getBounds()), { 0, 0, 0, 24, 16, 0 })
  local bare = loadstring(DIVASerializer.serializeToString(DIVAProp.new()))()
  assert(none(bare:getGrid()), "no grid reads back as none")
end
