-- Creating a context publishes every script-visible class under its Lua type
-- name: factory classes as class tables with "new", singleton classes as a
-- userdata whose metatable is the class table.

local factories = {
  "DIVAAction", "DIVAAnim", "DIVAAnimCurve", "DIVAAnimCurveQuat", "DIVAAnimCurveVec",
  "DIVABitmapFontReader", "DIVABoundsDeck", "DIVAButtonSensor", "DIVACamera", "DIVACameraAnchor2D",
  "DIVACameraFitter2D", "DIVAColor", "DIVACompassSensor", "DIVACoroutine", "DIVADataBuffer",
  "DIVADataBufferStream", "DIVADataIOAction", "DIVADeckRemapper", "DIVADeserializer",
  "DIVAGlyphCache", "DIVAEaseDriver", "DIVAFileStream", "DIVAFoo", "DIVAFont", "DIVAFrameBuffer",
  "DIVAGfxQuad2D", "DIVAGfxQuadDeck2D", "DIVAGfxQuadListDeck2D", "DIVAGrid", "DIVAGridDeck2D",
  "DIVAGridSpace", "DIVAGridPathGraph", "DIVAHashWriter", "DIVAImage", "DIVAImageTexture",
  "DIVAIndexBuffer", "DIVAInputDevice", "DIVAJoystickSensor", "DIVAKeyboardSensor", "DIVALayer",
  "DIVALayerBridge", "DIVALocationSensor", "DIVAMemStream", "DIVAMesh", "DIVAMotionSensor",
  "DIVAMultiTexture", "DIVAParser", "DIVAParticleCallbackPlugin", "DIVAParticleDistanceEmitter",
  "DIVAParticleForce", "DIVAParticlePexPlugin", "DIVAParticleScript", "DIVAParticleState",
  "DIVAParticleSystem", "DIVAParticleTimedEmitter", "DIVAPathFinder", "DIVAPathTerrainDeck",
  "DIVAPointerSensor", "DIVAProp", "DIVAScissorRect", "DIVAScriptDeck", "DIVAScriptNode",
  "DIVASerializer", "DIVAShader", "DIVAStaticGlyphCache", "DIVAStreamReader", "DIVAStreamWriter",
  "DIVAStretchPatch2D", "DIVASurfaceDeck2D", "DIVATextBundle", "DIVATextBox", "DIVATextStyle",
  "DIVATexture", "DIVATileDeck2D", "DIVATimer", "DIVATouchSensor", "DIVATransform",
  "DIVAVertexBuffer", "DIVAVertexFormat", "DIVAViewport", "DIVAWheelSensor",
  "DIVAFreeTypeFontReader", "DIVAHttpTaskCurl", "QORVResource", "QORVAnimBuild", "QORVAnimDef",
  "QORVAnim", "QORVAnimX", "QORVAnimDefX", "QORVMesh", "QORVTexture", "QORVTriangulator2D",
  "QORVModel", "QORVSightMap", "QORVBitMatrix", "QORVTextModule", "QORVRenderTarget",
  "QORVRenderGroup", "QORVPostProcess", "QORVMetric", "QORVShaderUniforms", "QORVShadowMap",
  "QORVTheoraDeck", "QORVDynamicTexture", "QORVFullscreenProp",
}

local singletons = {
  "DIVAActionMgr", "DIVADebugLines", "DIVADraw", "DIVAEnvironment", "DIVAEaseType",
  "DIVAFileSystem", "DIVAFooMgr", "DIVAGfxDevice", "DIVAInputMgr", "DIVAJsonParser", "DIVALogMgr", "DIVARenderMgr",
  "DIVAShaderMgr", "DIVASim", "DIVAXmlParser", "QORVResourceMgr", "QORVProfiler",
  "QORVPersistentStorage", "QORVAchievements", "QORVSteamWorkshop",
}

-- Made only by the engine: their "new" logs and answers nothing.
local engineMade = {
  DIVAInputDevice = true, DIVAButtonSensor = true, DIVACompassSensor = true, DIVAJoystickSensor = true,
  DIVAKeyboardSensor = true, DIVALocationSensor = true, DIVAMotionSensor = true, DIVAPointerSensor = true,
  DIVATouchSensor = true, DIVAWheelSensor = true,
}

for _, name in ipairs(factories) do
  local class = _G[name]
  assert(type(class) == "table", name .. " is not published as a factory")
  assert(class.getClassName() == name, name .. ": class name")
  assert(type(class.new) == "function" and type(class.extend) == "function", name .. ": class functions")
  assert(type(class.getInterfaceTable()) == "table", name .. ": interface table")
  if engineMade[name] then
    assert(select("#", class.new()) == 0, name .. ": new must answer nothing")
  else
    local object = class.new()
    assert(type(object) == "userdata", name .. ": new")
    assert(object:getClassName() == name, name .. ": instance class name")
    assert(object:getClass() == class, name .. ": instance class")
  end
end

for _, name in ipairs(singletons) do
  local global = _G[name]
  assert(type(global) == "userdata", name .. " is not published as a singleton")
  assert(global.getClassName() == name, name .. ": class name")
  assert(type(getmetatable(global)) == "table" and global.new == nil, name .. ": class table")
end

-- Published by the host after the context exists, and never published.
for _, name in ipairs({"DIVAFmodDesigner", "DIVANode", "DIVAParticleEmitter", "QORVFileBlob", "QORVSurface"}) do
  assert(_G[name] == nil, name .. " must not be a global here")
end

assert(#factories + #singletons == 125)
