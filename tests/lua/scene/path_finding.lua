-- Path finding as scripts see it: finders over grids, graphs and terrain
-- decks; node ids and path entries count from 1.

local function count(...) return select("#", ...) end
local function list(...) return { n = select("#", ...), ... } end

local function gridOf(w, h, tile)
  local g = DIVAGrid.new()
  g:setSize(w, h)
  for y = 1, h do for x = 1, w do g:setTile(x, y, tile or 1) end end
  return g
end

local function path(f)
  local ids = {}
  for i = 1, f:getPathSize() do ids[i] = f:getPathEntry(i) end
  return table.concat(ids, ",")
end

assert(DIVAGridPathGraph.MANHATTAN_DISTANCE == 0 and DIVAGridPathGraph.DIAGONAL_DISTANCE == 1)
assert(DIVAGridPathGraph.EUCLIDEAN_DISTANCE == 2 and DIVAGridPathGraph.NO_DIAGONALS == 1)

-- The worked example: along the top row of a 3 x 3 grid.
do
  local f = DIVAPathFinder.new()
  f:setGraph(gridOf(3, 3))
  f:init(1, 3)
  assert(f:findPath(1) == true)
  assert(f:findPath() == false)
  assert(path(f) == "1,2,3", path(f))
  assert(count(f:getPathEntry(0)) == 0 and count(f:getPathEntry(4)) == 0)
  assert(f:findPath() == false and path(f) == "1,2,3", "ended until init")
end

-- A finder without init searches from node 1 to node 1; init(1, 1) as well.
do
  local f = DIVAPathFinder.new()
  f:setGraph(gridOf(2, 2))
  assert(f:findPath() == false and f:getPathSize() == 1 and f:getPathEntry(1) == 1)
  f:init(4, 4)
  assert(f:getPathSize() == 0)
  f:init(1, 1)
  assert(f:findPath(1) == false and path(f) == "1")
end

-- Budgets: five expansions, then the same search goes on.
do
  local f = DIVAPathFinder.new()
  f:setGraph(gridOf(60, 60))
  f:setFlags(DIVAGridPathGraph.NO_DIAGONALS)
  f:init(1, 3600)
  assert(f:findPath(5) == true and f:getPathSize() == 0)
  assert(f:findPath(5) == true)
  assert(f:findPath(-1) == false)
  local ids = list(f:getPathEntry(1), f:getPathEntry(f:getPathSize()))
  assert(ids[1] == 1 and ids[2] == 3600 and f:getPathSize() == 119)
end

-- setGraph: a grid gets a new graph, a graph is used as it is, anything else
-- leaves none.
do
  local f = DIVAPathFinder.new()
  local g = gridOf(2, 1)
  f:setGraph(g)
  local made = f:getGraph()
  assert(made:getClassName() == "DIVAGridPathGraph")
  f:setGraph(g)
  assert(f:getGraph() ~= made, "a new graph each time")
  local graph = DIVAGridPathGraph.new()
  graph:setGrid(g)
  f:setGraph(graph)
  assert(f:getGraph() == graph)
  for _, other in ipairs { DIVAPathTerrainDeck.new(), 5, "grid" } do
    f:setGraph(graph)
    f:setGraph(other)
    assert(count(f:getGraph()) == 0, tostring(other))
  end
  f:setGraph()
  assert(count(f:getGraph()) == 0)

  -- A graph without a grid expands nothing: the search ends after the start.
  graph:setGrid(DIVAPathTerrainDeck.new())
  f:setGraph(graph)
  f:init(1, 2)
  assert(f:findPath() == false and f:getPathSize() == 0)
  graph:setGrid(g)
  f:init(1, 2)
  assert(f:findPath() == false and path(f) == "1,2")
end

-- Terrain decks: masks, vectors and their bad indices.
do
  local d = DIVAPathTerrainDeck.new()
  assert(count(d:getMask(1)) == 0 and count(d:getTerrainVec(1)) == 0, "empty deck")
  d:reserve(2, 3)
  assert(d:getMask(1) == 4294967295 and d:getMask(2) == 4294967295)
  local v = list(d:getTerrainVec(2))
  assert(v.n == 3 and v[1] == 0 and v[2] == 0 and v[3] == 0)
  d:setTerrainVec(1, 5, "x", 7, 8)
  v = list(d:getTerrainVec(1))
  assert(v.n == 3 and v[1] == 5 and v[2] == 0 and v[3] == 7)
  d:setTerrainVec(1, 9)
  v = list(d:getTerrainVec(1))
  assert(v[1] == 9 and v[2] == 0 and v[3] == 7, "later components keep their values")
  d:setMask(2, -1)
  assert(d:getMask(2) == 4294967295)
  d:setMask(2, 6)
  assert(d:getMask(2) == 6)
  for _, bad in ipairs { 0, 3, -1 } do
    d:setMask(bad, 1)
    d:setTerrainVec(bad, 1, 1, 1)
    assert(count(d:getMask(bad)) == 0 and count(d:getTerrainVec(bad)) == 0, "terrain " .. bad)
  end
  assert(d:getMask(1) == 4294967295 and d:getMask(2) == 6)
  v = list(d:getTerrainVec(2))
  assert(v[1] == 0 and v[2] == 0 and v[3] == 0)

  -- A count whose bytes do not fit leaves an empty deck.
  d:reserve(65536, 65536)
  assert(count(d:getMask(1)) == 0 and count(d:getTerrainVec(1)) == 0)

  local f = DIVAPathFinder.new()
  f:reserveTerrainWeights(2)
  for _, bad in ipairs { 0, 3 } do
    assert(count(f:setTerrainScale(bad, 1, 1)) == 0)
  end
  assert(count(f:setTerrainDeck(d)) == 0 and count(f:setWeight(2, 0)) == 0 and count(f:setHeuristic(2)) == 0)
  assert(count(f:reserveTerrainWeights(4294967295)) == 0)
end

-- A terrain whose mask is 0 closes its cells; the path goes round.
do
  local g = gridOf(3, 3)
  g:setRow(1, 1, 2, 1)
  g:setRow(2, 1, 2, 1)
  local d = DIVAPathTerrainDeck.new()
  d:reserve(2, 0)
  local f = DIVAPathFinder.new()
  f:setGraph(g)
  f:setFlags(DIVAGridPathGraph.NO_DIAGONALS)
  f:setTerrainDeck(d)
  f:init(1, 3)
  f:findPath()
  assert(path(f) == "1,2,3", path(f))
  d:setMask(2, 0)
  f:init(1, 3)
  f:findPath()
  assert(path(f) == "1,4,7,8,9,6,3", path(f))
  f:init(1, 2)
  assert(f:findPath() == false and f:getPathSize() == 0, "a closed target is never reached")
end
