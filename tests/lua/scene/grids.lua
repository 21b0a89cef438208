-- Grid spaces and tile grids as scripts see them: cells and addresses count
-- from 1, tile values and masks are unsigned.

local function pack(...) return { n = select("#", ...), ... } end
local function same(what, got, want)
  assert(got.n == #want, ("%s: got %d results, want %d"):format(what, got.n, #want))
  for i = 1, #want do
    assert(math.abs(got[i] - want[i]) <= 1e-4,
      ("%s: result %d is %s, want %s"):format(what, i, tostring(got[i]), tostring(want[i])))
  end
end

-- Constants: flags, tile positions and shapes, all non-negative.
do
  local want = { TILE_X_FLIP = 0x20000000, TILE_Y_FLIP = 0x40000000, TILE_XY_FLIP = 0x60000000,
    TILE_HIDE = 0x80000000, TILE_LEFT_TOP = 0, TILE_RIGHT_TOP = 1, TILE_LEFT_BOTTOM = 2,
    TILE_RIGHT_BOTTOM = 3, TILE_LEFT_CENTER = 4, TILE_RIGHT_CENTER = 5, TILE_TOP_CENTER = 6,
    TILE_BOTTOM_CENTER = 7, TILE_CENTER = 8, RECT_SHAPE = 0, DIAMOND_SHAPE = 0x80000001,
    OBLIQUE_SHAPE = 2, HEX_SHAPE = 0x80000003 }
  for _, class in ipairs { DIVAGridSpace, DIVAGrid } do
    for name, value in pairs(want) do
      assert(class[name] == value, class.getClassName() .. "." .. name)
    end
  end
end

-- Locations to cells, by shape. Staggered rows are checked with cell sizes
-- that keep the arithmetic exact.
do
  local function space(setup)
    local g = DIVAGridSpace.new()
    setup(g)
    return g
  end
  local rect = space(function(g) g:setSize(10, 10) end)
  local oblique = space(function(g) g:initObliqueGrid(10, 10) end)
  local diamond = space(function(g) g:initDiamondGrid(10, 10, 64, 32) end)
  local diamond42 = space(function(g) g:setSize(10, 10, 4, 2); g:setShape(DIVAGridSpace.DIAMOND_SHAPE) end)
  local hex = space(function(g) g:setSize(10, 10, 12, 2); g:setShape(DIVAGridSpace.HEX_SHAPE) end)
  local other = space(function(g) g:setSize(10, 10); g:setShape(7) end)
  local cases = {
    { "rect floor of -0.5", rect, -0.5, 0, 0, 1 },
    { "rect inside", rect, 3.5, 2.25, 4, 3 },
    { "oblique left of the slant", oblique, 0.2, 0.6, 0, 1 },
    { "oblique right of the slant", oblique, 0.6, 0.2, 1, 1 },
    { "diamond lower left corner", diamond, 2, 2, 0, 0 },
    { "diamond centre", diamond, 32, 8, 1, 1 },
    { "diamond even row, lower left", diamond42, 0.5, 0.2, 0, 0 },
    { "diamond even row, upper right", diamond42, 3.5, 1.8, 1, 2 },
    { "diamond odd row, centre", diamond42, 4, 3, 1, 2 },
    { "diamond odd row, lower left", diamond42, 2.5, 2.2, 1, 1 },
    { "diamond odd row, upper right", diamond42, 5.5, 3.8, 2, 3 },
    { "hex even row, centre", hex, 6, 1, 1, 1 },
    { "hex even row, flat top edge stays", hex, 6, 0.05, 1, 1 },
    { "hex even row, lower left", hex, 1, 0.2, 0, 0 },
    { "hex even row, upper left", hex, 1, 1.8, 0, 2 },
    { "hex even row, upper right", hex, 11, 1.8, 1, 2 },
    { "hex even row, between the corners", hex, 2.5, 1, 1, 1 },
    { "hex odd row, centre", hex, 12, 3, 1, 2 },
    { "hex odd row, lower left", hex, 7, 2.2, 1, 1 },
    { "hex odd row, upper right", hex, 17, 3.8, 2, 3 },
    { "hex odd row, lower right", hex, 17, 2.2, 2, 1 },
    { "unknown shape", other, 5.5, 5.5, 1, 1 },
  }
  for _, c in ipairs(cases) do
    same(c[1], pack(c[2]:locToCoord(c[3], c[4])), { c[5], c[6] })
  end
  -- The offset takes no part; the address is that of the wrapped cell.
  assert(diamond:locToCellAddr(2, 2) == 1 + 9 + 9 * 10)
  assert(rect:locToCellAddr(-0.5, 0) == 10)
end

-- Addresses and wrapping on a 10 x 10 grid.
do
  local g = DIVAGridSpace.new()
  g:setSize(10, 10)
  for _, c in ipairs { { 0, 1, 10 }, { 11, 1, 1 }, { 1, 1, 1 }, { 10, 10, 100 }, { -10, 1, 10 }, { 3, 12, 13 } } do
    assert(g:getCellAddr(c[1], c[2]) == c[3], ("getCellAddr(%d, %d)"):format(c[1], c[2]))
  end
  for _, c in ipairs { { 12, 2, 2 }, { 1, 1, 1 }, { 100, 10, 10 }, { 101, 1, 1 }, { 0, 0, 1 } } do
    same("cellAddrToCoord " .. c[1], pack(g:cellAddrToCoord(c[1])), { c[2], c[3] })
  end
  for _, c in ipairs { { 0, 0, 10, 10 }, { 11, 21, 1, 1 }, { -9, 5, 1, 5 } } do
    same("wrapCoord " .. c[1] .. "," .. c[2], pack(g:wrapCoord(c[1], c[2])), { c[3], c[4] })
  end
end

-- Tile locations: the diamond example and every position of a rect tile.
do
  local d = DIVAGridSpace.new()
  d:initDiamondGrid(10, 10, 64, 32)
  same("diamond tile centre", pack(d:getTileLoc(1, 2)), { 64, 24 })
  same("diamond even row", pack(d:getTileLoc(1, 1, DIVAGridSpace.TILE_LEFT_TOP)), { 0, -8 })

  local r = DIVAGridSpace.new()
  r:initRectGrid(4, 4, 10, 20, 2, 4)
  same("rect cell size", pack(r:getCellSize()), { 10, 20 })
  same("rect offset", pack(r:getOffset()), { 1, 2 })
  same("rect tile size", pack(r:getTileSize()), { 8, 16 })
  local positions = { { 0, 11, 2 }, { 1, 19, 2 }, { 2, 11, 18 }, { 3, 19, 18 }, { 4, 11, 10 }, { 5, 19, 10 },
    { 6, 15, 2 }, { 7, 15, 18 }, { 8, 15, 10 }, { 99, 15, 10 } }
  for _, p in ipairs(positions) do
    same("position " .. p[1], pack(r:getTileLoc(2, 1, p[1])), { p[2], p[3] })
  end
end

-- The set-up methods' cells, offsets and tiles.
do
  local g = DIVAGridSpace.new()
  local function layout(what, cell, offset, tile)
    same(what .. " cell", pack(g:getCellSize()), cell)
    same(what .. " offset", pack(g:getOffset()), offset)
    same(what .. " tile", pack(g:getTileSize()), tile)
  end
  g:initObliqueGrid(3, 2, 10, 20, 2, 4)
  layout("oblique", { 10, 20 }, { 1, 2 }, { 18, 16 })
  same("oblique size", pack(g:getSize()), { 3, 2 })
  g:initDiamondGrid(3, 2, 64, 32, 2, 4)
  layout("diamond", { 64, 16 }, { 1, -6 }, { 62, 28 })
  g:initHexGrid(3, 2, 2)
  layout("hex", { 6, 1.7320508 }, { 1, -0.8660254 }, { 4, 3.4641016 })
  g:setSize(5, 6, 3, 4, 0.5, 0.25)
  layout("setSize", { 3, 4 }, { 0.5, 0.25 }, { 3, 4 })
  g:setSize(5, 6, 3, 4, 0, 0, 7, 8)
  layout("setSize with tile", { 3, 4 }, { 0, 0 }, { 7, 8 })
  same("defaults", pack(DIVAGridSpace.new():getCellSize()), { 1, 1 })
end

-- setShape after initRectGrid changes only the shape.
do
  local g = DIVAGridSpace.new()
  g:initRectGrid(4, 4, 12, 2)
  g:setShape(DIVAGridSpace.HEX_SHAPE)
  same("cell", pack(g:getCellSize()), { 12, 2 })
  same("tile", pack(g:getTileSize()), { 12, 2 })
  same("offset", pack(g:getOffset()), { 0, 0 })
  same("size", pack(g:getSize()), { 4, 4 })
  same("now staggered", pack(g:locToCoord(1, 0.2)), { 0, 0 })
end

-- Tiles: rows, bounds, flags and the unsigned reading of hidden tiles.
do
  local g = DIVAGrid.new()
  g:setSize(4, 3)
  g:setRow(2, 5, 6, 7, 8, 9)
  for x = 1, 4 do
    assert(g:getTile(x, 2) == 4 + x, "row 2 column " .. x)
    assert(g:getTile(x, 1) == 0 and g:getTile(x, 3) == 0, "other rows, column " .. x)
  end
  g:setRow(4, 1, 1)
  g:setRow(0, 1, 1)
  assert(g:getTile(1, 3) == 0 and g:getTile(1, 1) == 0, "rows outside the grid are ignored")
  g:setRow(3, 1)
  assert(g:getTile(1, 3) == 1 and g:getTile(2, 3) == 0, "a short row sets its leading cells")

  g:setTile(5, 1, 7)
  assert(g:getTile(5, 1) == 0)
  g:setTile(0, 1, 7)
  g:setTile(1, -1, 7)
  for y = 1, 3 do assert(g:getTile(4, y) == (y == 2 and 8 or 0)) end

  g:setTile(1, 1, 3)
  g:setTileFlags(1, 1, 0x20000000)
  assert(g:getTile(1, 1) == 0x20000003)
  assert(g:getTileFlags(1, 1, 0x60000000) == 0x20000000)
  g:toggleTileFlags(1, 1, 0x60000000)
  assert(g:getTile(1, 1) == 0x40000003)
  g:clearTileFlags(1, 1, 0x40000001)
  assert(g:getTile(1, 1) == 2)
  g:setTileFlags(9, 9, 1)
  assert(g:getTileFlags(9, 9, 0xFFFFFFFF) == 0, "flags outside the grid read 0 and write nothing")

  g:setTile(2, 1, DIVAGrid.TILE_HIDE + 5)
  assert(g:getTile(2, 1) == 2 ^ 31 + 5)

  -- The same size again clears every tile; setShape and setRepeat keep them.
  g:setShape(DIVAGrid.DIAMOND_SHAPE)
  g:setRepeat(true)
  assert(g:getTile(2, 1) == 2 ^ 31 + 5)
  g:setSize(4, 3)
  for y = 1, 3 do for x = 1, 4 do assert(g:getTile(x, y) == 0) end end
end

-- Streams: the whole array in one move; short streams fill the leading tiles.
do
  local g = DIVAGrid.new()
  g:setSize(2, 2)
  local m = DIVAMemStream.new()
  m:open()
  m:write(string.char(1, 0, 0, 0, 2, 0, 0, 0x80, 3, 0))
  m:seek(0)
  assert(g:streamTilesIn(m) == 10)
  assert(g:getTile(1, 1) == 1 and g:getTile(2, 1) == 0x80000002 and g:getTile(1, 2) == 3 and g:getTile(2, 2) == 0)

  local out = DIVAMemStream.new()
  out:open()
  assert(g:streamTilesOut(out) == 16)
  out:seek(0)
  assert(out:read(16) == string.char(1, 0, 0, 0, 2, 0, 0, 0x80, 3, 0, 0, 0, 0, 0, 0, 0))

  local closed = DIVAMemStream.new()
  assert(g:streamTilesIn(closed) == 0 and g:streamTilesOut(closed) == 0)
  assert(select("#", g:streamTilesIn(DIVAGrid.new())) == 0, "a grid is no stream")
end

-- A negative size is no size: no tiles, and every method stays defined.
do
  local g = DIVAGrid.new()
  g:setSize(-1, -1)
  same("size", pack(g:getSize()), { 0, 0 })
  g:setTile(1, 1, 5)
  g:setRow(1, 5)
  assert(g:getTile(1, 1) == 0)
  same("cellAddrToCoord", pack(g:cellAddrToCoord(7)), { 1, 1 })
  same("wrapCoord", pack(g:wrapCoord(-3, 4)), { 1, 1 })
  assert(g:getCellAddr(5, 5) == 1 and g:locToCellAddr(3, 3) == 1)
  local m = DIVAMemStream.new()
  m:open()
  m:write("abcd")
  m:seek(0)
  assert(g:streamTilesIn(m) == 0 and g:streamTilesOut(m) == 0)
  local copy = loadstring(DIVASerializer.serializeToString(g))()
  same("copy size", pack(copy:getSize()), { 0, 0 })
  assert(copy:getTile(1, 1) == 0)
end

-- Serialisation keeps dimensions, shape, repeat and every tile exactly.
do
  local seed = 12345
  local function nextValue()
    seed = (seed * 16807) % 2147483647
    return seed
  end
  local function fill(g, value)
    local w, h = g:getSize()
    for y = 1, h do for x = 1, w do g:setTile(x, y, value(x, y)) end end
  end
  local function check(what, g)
    local copy = loadstring(DIVASerializer.serializeToString(g))()
    assert(copy ~= g and copy:getClassName() == "DIVAGrid", what)
    same(what .. " size", pack(copy:getSize()), pack(g:getSize()))
    same(what .. " cell", pack(copy:getCellSize()), pack(g:getCellSize()))
    same(what .. " offset", pack(copy:getOffset()), pack(g:getOffset()))
    same(what .. " tile", pack(copy:getTileSize()), pack(g:getTileSize()))
    same(what .. " staggered", pack(copy:locToCoord(1, 0.2)), pack(g:locToCoord(1, 0.2)))
    local w, h = g:getSize()
    for y = 1, h do
      for x = 1, w do
        assert(copy:getTile(x, y) == g:getTile(x, y), ("%s: tile %d, %d"):format(what, x, y))
      end
    end
  end

  local map = DIVAGrid.new()
  map:initDiamondGrid(64, 64, 64, 32, 2, 2)
  map:setRepeat(true, false)
  fill(map, function(x, y) return (x * 7 + y * 3) % 5 end)
  check("64 x 64 map", map)

  local one = DIVAGrid.new()
  one:setSize(1, 1, 2, 3, 0.5, 0.5)
  one:setTile(1, 1, 0xC0000007)
  check("1 x 1", one)

  local random = DIVAGrid.new()
  random:initHexGrid(37, 23, 5)
  fill(random, function() return nextValue() * 2 + (nextValue() % 2) end)
  check("random tiles", random)
end
