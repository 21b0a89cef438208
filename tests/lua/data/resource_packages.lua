-- A script lays out a resource package by hand, mounts it and reads it back
-- through the file system and the resource manager.

local function u32(n) return struct.pack("<I", n) end

local function padded(text)
  return text .. string.rep("\0", (4 - #text % 4) % 4)
end

local payload = "hello from a package"
local entries = {
  {table = "BLOB", bytes = "QORVBLOB" .. u32(#payload) .. payload},
  {table = "TEXT", bytes = "return 'chunk'"},
}
local names = {{"greeting.txt", 1}, {"lib/chunk.lua", 2}}

local nameTable = u32(#names)
for _, n in ipairs(names) do
  nameTable = nameTable .. u32(#n[1]) .. padded(n[1]) .. u32(n[2] - 1)
end
local offset = 20 + 16 * #entries + #nameTable
local entryTable, data = "", ""
for _, e in ipairs(entries) do
  entryTable = entryTable .. u32(0) .. u32(#e.bytes) .. u32(offset + #data) .. e.table  -- a tag is its four characters in file order
  data = data .. padded(e.bytes)
end
local package = string.rep("\0", 12) .. u32(1) .. u32(#entries) .. entryTable .. nameTable .. data

local path = os.tmpname()
local out = assert(io.open(path, "wb"))
out:write(package)
out:close()

local root = "/script-package-" .. tostring(os.time())
assert(QORVResourceMgr.MountPackage(path, root) == true)
assert(QORVResourceMgr.MountPackage(path, "/elsewhere") == true)

local f = assert(io.open(root .. "/greeting.txt", "rb"))
assert(f:read("*a") == payload)
f:close()
assert(dofile(root .. "/lib/chunk.lua") == "chunk")
assert(DIVAFileSystem.checkPathExists(root .. "/lib"))

local blob = QORVResourceMgr.GetResource(root .. "/greeting.txt")
assert(type(blob) == "userdata" and blob == QORVResourceMgr.GetResource(root .. "/greeting.txt"))
assert(QORVResourceMgr.GetResource(root .. "/lib/chunk.lua") == nil)
assert(select("#", QORVResourceMgr.GetResource("/elsewhere/greeting.txt")) == 0)

os.remove(path)
