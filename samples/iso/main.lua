-- An isometric scene: a floor of 8 x 8 tiles seen from above one corner,
-- pillars standing on it and pawns walking between them, passing behind some
-- pillars and in front of others. Every texture is drawn here, pixel by pixel.
-- The world is the map: x and y along the floor, z up, one unit per tile.

local WIDTH, HEIGHT = 1024, 768
local MAP = 8

DIVASim.openWindow("Corvanta isometric sample", { width = WIDTH, height = HEIGHT })

-- Textures ------------------------------------------------------------------

local function texture(width, height, paint)
  local image = DIVAImage.new()
  image:init(width, height)
  for y = 0, height - 1 do
    for x = 0, width - 1 do
      local r, g, b, a = paint(x, y)
      image:setRGBA(x, y, r, g, b, a)
    end
  end
  local result = DIVATexture.new()
  result:load(image)
  return result
end

-- A tile: a light face with a darker rim.
local tileTexture = texture(32, 32, function(x, y)
  local rim = x < 2 or y < 2 or x > 29 or y > 29
  local shade = rim and 0.55 or 0.85 + 0.1 * (((x + y) % 8) / 8)
  return shade, shade, shade, 1
end)

-- A pillar seen from the front: lit on the left, a cap on top.
local pillarTexture = texture(16, 48, function(x, y)
  if y < 6 then return 0.95, 0.9, 0.8, 1 end
  local light = 1 - x / 20
  return 0.75 * light, 0.65 * light, 0.55 * light, 1
end)

-- A pawn: a round head on a tapering body, transparent around it.
local pawnTexture = texture(16, 32, function(x, y)
  local cx = x - 7.5
  local head = cx * cx + (y - 6) ^ 2 <= 30
  local body = y >= 11 and y <= 30 and math.abs(cx) <= 3 + (y - 11) * 0.2
  if head or body then
    local light = 1 - (x / 24)
    return light, light, light, 1
  end
  return 0, 0, 0, 0
end)

-- View: an orthographic camera above the map's near corner ---------------------

local viewport = DIVAViewport.new()
viewport:setSize(WIDTH, HEIGHT)
viewport:setScale(13, 13 * HEIGHT / WIDTH)

-- Turned 60 degrees about x, then 135 about z: the camera looks at the map
-- from above the corner where x and y are largest, 30 degrees over the floor.
local camera = DIVACamera.new()
camera:setOrtho(true)
camera:setRot(60, 0, 135)
local centre = MAP / 2
camera:setLoc(centre + 40 * 0.612, centre + 40 * 0.612, 40 * 0.5 + 0.6)

local function layerOf(sortMode)
  local layer = DIVALayer.new()
  layer:setViewport(viewport)
  layer:setCamera(camera)
  layer:setSortMode(sortMode)
  return layer
end

-- The floor lies under everything, so it draws first, in a layer of its own.
local floor = layerOf(DIVALayer.SORT_NONE)
local scene = layerOf(DIVALayer.SORT_ISO)

local tile = DIVAGfxQuad2D.new()
tile:setTexture(tileTexture)
tile:setRect(-0.5, -0.5, 0.5, 0.5)
for x = 0, MAP - 1 do
  for y = 0, MAP - 1 do
    local prop = DIVAProp.new()
    prop:setDeck(tile)
    prop:setLoc(x + 0.5, y + 0.5, 0)
    if (x + y) % 2 == 0 then prop:setColor(0.45, 0.7, 0.45, 1) else prop:setColor(0.35, 0.55, 0.4, 1) end
    floor:insertProp(prop)
  end
end

-- Standing things face the camera; their boxes on the map decide what hides
-- what.
local function standing(deck, x, y, width, height, r, g, b)
  local prop = DIVAProp.new()
  prop:setDeck(deck)
  prop:setBillboard(true)
  prop:setBounds(-width / 2, -width / 2, 0, width / 2, width / 2, height)
  prop:setLoc(x, y, 0)
  prop:setColor(r, g, b, 1)
  scene:insertProp(prop)
  return prop
end

local pillar = DIVAGfxQuad2D.new()
pillar:setTexture(pillarTexture)
pillar:setRect(-0.35, 0, 0.35, 2.1)
for _, at in ipairs({ { 2.5, 4.5 }, { 5.5, 2.5 }, { 1.5, 1.5 }, { 6.5, 6.5 }, { 4.5, 5.5 } }) do
  standing(pillar, at[1], at[2], 0.7, 2.1, 1, 1, 1)
end

local pawn = DIVAGfxQuad2D.new()
pawn:setTexture(pawnTexture)
pawn:setRect(-0.3, 0, 0.3, 1.2)

-- Across the map along y = 3.5: behind the pillar at (2.5, 4.5), in front of
-- the one at (5.5, 2.5). The other walks along x = 4.5 the other way.
local red = standing(pawn, 0.5, 3.5, 0.6, 1.2, 1, 0.35, 0.3)
red:moveLoc(7, 0, 0, 2.5)
local blue = standing(pawn, 4.5, 7.5, 0.6, 1.2, 0.35, 0.5, 1)
blue:moveLoc(0, -6, 0, 2.5)
local yellow = standing(pawn, 3.5, 1.5, 0.6, 1.2, 1, 0.9, 0.3)
yellow:moveLoc(2, 4, 0, 2.5)

DIVAGfxDevice.setClearColor(0.12, 0.14, 0.2, 1)
DIVARenderMgr.setRenderTable({ floor, scene })
print("isometric sample: " .. #scene:propList() .. " standing props over " .. #floor:propList() .. " tiles")
