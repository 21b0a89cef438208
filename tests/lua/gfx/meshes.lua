-- Script faces of buffers, meshes and uniform sets: every method and constant
-- a script may name, and nothing a class does not have.

local constants = {
  GL_POINTS = 0, GL_LINES = 1, GL_LINE_LOOP = 2, GL_LINE_STRIP = 3,
  GL_TRIANGLES = 4, GL_TRIANGLE_STRIP = 5, GL_TRIANGLE_FAN = 6,
}
for name, value in pairs(constants) do
  assert(DIVAMesh[name] == value, name)
end

local faces = {
  DIVAVertexBuffer = { "bless", "release", "reserve", "reserveVerts", "reset", "setFormat", "writeColor32",
                       "writeFloat", "writeInt8", "writeInt16", "writeInt32" },
  DIVAIndexBuffer = { "release", "reserve", "setIndex" },
  DIVAMesh = { "setVertexBuffer", "setIndexBuffer", "setPrimType", "setPenWidth", "setPointSize",
               "setElementOffset", "setElementCount", "setShader", "setTexture", "setBoundsDeck" },
  QORVMesh = { "getAge", "softRelease" },
  QORVShaderUniforms = { "clearUniforms", "setUniformSampler", "setUniformInt", "setUniformFloat",
                         "setUniformVector2", "setUniformVector3", "setUniformVector4", "setUniformColor",
                         "setUniformMat4x4", "setUniformDriver" },
}
for class, methods in pairs(faces) do
  local object = _G[class].new()
  for _, method in ipairs(methods) do
    assert(type(object[method]) == "function", class .. "." .. method)
  end
end
local indices = DIVAIndexBuffer.new()
assert(indices.getAge == nil and indices.softRelease == nil, "index buffers have no resource methods")

-- Setters return nothing.
local mesh = DIVAMesh.new()
for _, call in ipairs({ "setPrimType", "setPenWidth", "setPointSize", "setElementOffset", "setElementCount" }) do
  assert(select("#", mesh[call](mesh, 1)) == 0, call)
end
assert(select("#", mesh:setVertexBuffer(DIVAVertexBuffer.new())) == 0)
assert(select("#", mesh:setIndexBuffer()) == 0)
local buffer = DIVAVertexBuffer.new()
assert(select("#", buffer:reserve(4)) == 0 and select("#", buffer:writeFloat(1)) == 0)
