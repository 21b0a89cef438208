-- Deck remappers as scripts see them: entries are attributes addressed by
-- their 1-based number, from the base on.

local function none(...) return select("#", ...) == 0 end

do
  local r = DIVADeckRemapper.new()
  assert(none(r:getAttr(1)), "nothing reserved: no attributes")
  r:reserve(4)
  for i = 1, 4 do
    assert(r:getAttr(i) == i, "identity entry " .. i)
  end
  assert(none(r:getAttr(5)) and none(r:getAttr(0)))
  r:setRemap(2, 9)
  assert(r:getAttr(2) == 9)
  r:setRemap(2)
  assert(r:getAttr(2) == 2, "the index alone restores the identity")
  r:setRemap(9, 1)
  r:setRemap(3, 7)
  r:setBase(2)
  assert(none(r:getAttr(2)), "entries below the base are no attributes")
  assert(r:getAttr(3) == 7)
  r:setAttr(3, 5.75)
  assert(r:getAttr(3) == 5)
  for _, value in ipairs { 0 / 0, 1 / 0, -1 / 0, 1e30 } do
    r:setAttr(3, value)
    assert(r:getAttr(3) == 0, tostring(value))
  end
  r:reserve()
  assert(none(r:getAttr(3)), "reserve without a count empties the table")
end

-- Every deck class offers the deck methods before its own.
for _, class in ipairs { DIVAGfxQuad2D, DIVAGfxQuadDeck2D, DIVAGfxQuadListDeck2D } do
  local d = class.new()
  for _, name in ipairs { "setBoundsDeck", "setShader", "setTexture", "setQuad", "setRect", "setUVQuad",
    "setUVRect", "transform", "transformUV" } do
    assert(type(d[name]) == "function", class.getClassName() .. ": " .. name)
  end
  d:setShader(DIVAShader.new())
  assert(none(d:setBoundsDeck(nil)))
end
