-- An image texture drawn by a sprite prop over pixels 4 to 11 of a 16 x 16
-- frame: the image shows after its first bind and changes show only after
-- invalidate.

startGraphics(16, 16)

local function centre()
  runFrames(1)
  renderFrame()
  local r, g, b = readPixel(8, 8)
  return string.format("%d %d %d", r, g, b)
end

local tex = DIVAImageTexture.new()
assert(tex:getClassName() == "DIVAImageTexture")
assert(DIVAImageTexture.TF_R8G8B8A8 == 17 and DIVAImageTexture.COLOR_FMT_RGBA_8888 ~= nil, "constants of both bases")
tex:init(8, 8)
tex:fillRect(0, 0, 8, 8, 1, 0, 0, 1)
local deck = DIVAGfxQuad2D.new()
deck:setTexture(tex)
local prop = DIVAProp.new()
prop:setDeck(deck)
DIVARenderMgr.setRenderTable({ prop })

assert(centre() == "255 0 0", centre())
for y = 0, 7 do
  for x = 0, 7 do
    tex:setRGBA(x, y, 0, 1, 0, 1)
  end
end
assert(centre() == "255 0 0", "not invalidated yet")
tex:invalidate(0, 0, 8, 8)
assert(centre() == "0 255 0", centre())

-- A multi texture given to the prop draws its first entry.
local multi = DIVAMultiTexture.new()
multi:reserve(2)
multi:setTexture(1, tex)
assert(prop:setTexture(multi) == multi)
tex:fillRect(0, 0, 8, 8, 0, 0, 1, 1)
tex:invalidate()
assert(centre() == "0 0 255", centre())
