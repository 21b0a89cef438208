-- The shader manager publishes the ids that scripts name and hands out one
-- shader per built-in id, nothing for any other.

local constants = {
  DECK2D_SHADER = 0, DECK2D_TEX_ONLY_SHADER = 1, DECK2D_YUV_SHADER = 2, FONT_SHADER = 3,
  LINE_SHADER = 5, MESH_SHADER = 6, WALL_SHADER = 7, FLOOR_SHADER = 8, FLOOR_SHADOW_SHADER = 9,
  SOUNDRING_SHADER = 10, SCAN_SHADER = 11, DESATURATION_SHADER = 12, PIXELATE_SHADER = 13,
  FLAT_SHADER = 14, WORLD_MAP_SHADER = 15, QORV_ANIMX_SHADER = 23, QORV_LIGHT_SHADER = 24,
  QORV_SHUTTER = 25, QORV_POST_PROCESS_PASS_THROUGH = 28, QORV_POST_PROCESS_PASS_THROUGH_EASE = 29,
  QORV_ASCII = 32, QORV_DALTONIZE = 33, QORV_DESATURATION = 34, QORV_FUZZ = 35,
  QORV_DALTONIZE_FUZZ = 36, QORV_DALTONIZE_ASCII = 37,
}
local published = 0
for name, id in pairs(constants) do
  assert(DIVAShaderMgr[name] == id, name)
  published = published + 1
end
assert(published == 26)
-- Ids without a constant have none under their program name either.
assert(DIVAShaderMgr.FONT_SHADER_SDF == nil and DIVAShaderMgr.QORV_SHADOWMAP_SHADER == nil)

local deck = DIVAShaderMgr.getShader(DIVAShaderMgr.DECK2D_SHADER)
assert(deck ~= nil and deck:getClassName() == "DIVAShader")
assert(rawequal(deck, DIVAShaderMgr.getShader(DIVAShaderMgr.DECK2D_SHADER)), "one shader per id")
assert(not rawequal(deck, DIVAShaderMgr.getShader(1)))
assert(DIVAShaderMgr.getShader(44) ~= nil, "the last id")

for _, id in ipairs({45, -1, 1000}) do
  assert(select("#", DIVAShaderMgr.getShader(id)) == 0, "id " .. id)
end
assert(select("#", DIVAShaderMgr.getShader()) == 0, "no id reads -1")
