-- The four decks that are not quad decks, as scripts see them: the deck
-- methods first, then their own, none of which returns a value; the
-- immediate-drawing and debug-line class functions.

local function none(...) return select("#", ...) == 0 end

local own = {
  [DIVASurfaceDeck2D] = { "reserveSurfaceLists", "reserveSurfaces", "setSurface" },
  [DIVABoundsDeck] = { "reserveBounds", "reserveIndices", "setBounds", "setIndex" },
  [DIVAScriptDeck] = { "setDrawCallback", "setRect", "setRectCallback", "setTotalRectCallback" },
  [DIVAGridDeck2D] = { "reserveBrushes", "setBrush", "setDeck", "setGrid", "setRemapper" },
}
for class, methods in pairs(own) do
  local d = class.new()
  for _, name in ipairs { "setBoundsDeck", "setShader", "setTexture" } do
    assert(type(d[name]) == "function", class.getClassName() .. ": " .. name)
  end
  for _, name in ipairs(methods) do
    assert(type(d[name]) == "function", class.getClassName() .. ": " .. name)
    assert(none(d[name](d, 1, 1, 1, 1, 1, 1, 1)), class.getClassName() .. ": " .. name .. " returns nothing")
  end
  assert(none(d:setBoundsDeck(DIVABoundsDeck.new())))
end

for _, name in ipairs { "drawAnimCurve", "drawBoxOutline", "drawCircle", "drawEllipse", "drawLine", "drawPoints",
  "drawRay", "drawRect", "fillCircle", "fillEllipse", "fillFan", "fillRect" } do
  assert(type(DIVADraw[name]) == "function", "DIVADraw." .. name)
end

local L = DIVADebugLines
assert(L.PARTITION_CELLS == 0 and L.PARTITION_PADDED_CELLS == 1 and L.PROP_MODEL_BOUNDS == 2)
assert(L.PROP_WORLD_BOUNDS == 3 and L.TEXT_BOX == 4 and L.TEXT_BOX_BASELINES == 5 and L.TEXT_BOX_LAYOUT == 6)
assert(none(L.setStyle(L.TEXT_BOX)) and none(L.showStyle(L.TEXT_BOX, false)))
