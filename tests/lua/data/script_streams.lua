-- Script streams: typed and formatted reads and writes, positioning, and the
-- reader, writer and hash writer filters over other script streams.

local function bytes(...) return string.char(...) end

local function memWith(text)
  local m = DIVAMemStream.new()
  assert(m:open() == true)
  if text then
    assert(m:write(text) == #text)
    m:seek(0)
  end
  return m
end

local function pack(...) return { n = select("#", ...), ... } end

local function sameList(got, want)
  assert(got.n == want.n, ("got %d results, want %d"):format(got.n, want.n))
  for i = 1, want.n do
    assert(got[i] == want[i], ("result %d: got %s, want %s"):format(i, tostring(got[i]), tostring(want[i])))
  end
end

-- Every stream class has the seek constants and the 25 shared methods.
local shared = { "flush", "getCursor", "getLength", "read", "read8", "read16", "read32", "readU8",
  "readU16", "readU32", "readFloat", "readDouble", "readFormat", "seek", "write", "write8",
  "writeU8", "write16", "write32", "writeU16", "writeU32", "writeFloat", "writeDouble",
  "writeFormat", "writeStream" }
for _, class in ipairs({ DIVAMemStream, DIVADataBufferStream, DIVAStreamReader, DIVAStreamWriter,
                         DIVAHashWriter, DIVAFileStream }) do
  assert(class.SEEK_SET == 0 and class.SEEK_CUR == 1 and class.SEEK_END == 2)
  local object = class.new()
  for _, name in ipairs(shared) do
    assert(type(object[name]) == "function", class.getClassName() .. " lacks " .. name)
  end
end
assert(DIVAMemStream.DEFAULT_CHUNK_SIZE == 2048)
assert(DIVAStreamReader.DEFAULT_WBITS == -15)
assert(DIVAStreamWriter.DEFAULT_LEVEL == 9 and DIVAStreamWriter.DEFAULT_WBITS == -15)

-- A script writes typed values by format and reads them back alike.
do
  local m = memWith()
  local format = "s8,u8,s16,u16,s32,u32,f,d"
  assert(m:writeFormat(format, -5, 250, -30000, 65000, -2000000000, 4000000000, 1.5, 1 / 3) == 26)
  assert(m:getLength() == 26 and m:getCursor() == 26)
  m:seek(0)
  sameList(pack(m:readFormat(format)), pack(-5, 250, -30000, 65000, -2000000000, 4000000000, 1.5, 1 / 3, 26))
  -- The same values through the counted methods, and the scanner's other spellings.
  m:seek(0)
  sameList(pack(m:read8()), pack(-5, 1))
  sameList(pack(m:readU8()), pack(250, 1))
  sameList(pack(m:read16(1)), pack(-30000, 2))
  sameList(pack(m:readU16()), pack(65000, 2))
  sameList(pack(m:read32()), pack(-2000000000, 4))
  sameList(pack(m:readU32()), pack(4000000000, 4))
  sameList(pack(m:readFloat()), pack(1.5, 4))
  sameList(pack(m:readDouble()), pack(1 / 3, 8))
  m:seek(0)
  sameList(pack(m:readFormat("8 u8 16 u16 32 u32 f d")), pack(-5, 250, -30000, 65000, -2000000000, 4000000000, 1.5, 1 / 3, 26))
  m:seek(0)
  sameList(pack(m:readFormat("s8u8")), pack(-5, 250, 2))
end

-- Counted writes convert through the typed reads: low bits, 0 for non-numbers.
do
  local m = memWith()
  assert(m:write8(1, 2, 300) == 3)
  assert(m:writeU8(-1, "7", 2.9) == 3)
  assert(m:write16(-2, 70000) == 4)
  assert(m:writeU32(-1) == 4)
  assert(m:writeFloat("1") == 4 and m:writeDouble(2.5, nil) == 16)
  m:seek(0)
  assert(m:read(6) == bytes(1, 2, 0x2C, 0xFF, 0, 2))
  sameList(pack(m:readU16(2)), pack(65534, 70000 % 65536, 4))
  sameList(pack(m:readU32()), pack(4294967295, 4))
  sameList(pack(m:readFloat()), pack(0, 4))
  sameList(pack(m:readDouble(2)), pack(2.5, 0, 16))
end

-- Short reads: nil for the missing values, and the bytes that did come.
do
  sameList(pack(memWith(bytes(1, 2, 3)):readFormat("u8,u16")), pack(1, 770, 3))
  sameList(pack(memWith(bytes(1, 2)):readFormat("u8,u16")), pack(1, nil, 2))
  sameList(pack(memWith(bytes(1, 0, 2, 0)):read16(3)), pack(1, 2, nil, 4))
  sameList(pack(memWith(bytes(1, 2, 3)):readU16(3)), pack(513, nil, nil, 3))
  -- reading goes on after a short token in a format
  sameList(pack(memWith(bytes(1, 2, 3)):readFormat("u32,u8")), pack(nil, nil, 3))
end

-- Formats: skipped characters, empty formats.
do
  local m = memWith()
  assert(m:writeFormat("s8,x,u16", 1, 2) == 3)
  m:seek(0)
  assert(m:read() == bytes(1, 2, 0))
  assert(m:writeFormat("", 1) == 0)
  sameList(pack(memWith(bytes(1)):readFormat("")), pack(0))
  -- extra arguments come back first
  sameList(pack(memWith(bytes(9)):readFormat("u8", "extra")), pack("extra", 9, 1))
end

-- Without a current stream nothing moves.
do
  local m = DIVAMemStream.new()
  assert(m:getLength() == nil and m:getCursor() == nil)
  sameList(pack(m:read()), pack(nil, 0))
  sameList(pack(m:read8(2)), pack(nil, nil, 0))
  sameList(pack(m:readFormat("u8,f")), pack(nil, nil, 0))
  assert(m:write8(1) == 0 and m:writeFormat("u8", 1) == 0)
  assert(m:write("abc") == nil)
  assert(m:writeStream(memWith("abc")) == 0)
  m:seek(0)
  m:flush()
end

-- Positioning and raw reads and writes.
do
  local m = memWith("0123456789")
  m:seek(5)
  m:seek(100)
  assert(m:getCursor() == 5)
  m:seek(-2, DIVAMemStream.SEEK_CUR)
  assert(m:getCursor() == 3)
  m:seek(0, DIVAMemStream.SEEK_END)
  assert(m:getCursor() == 10)

  local w = memWith()
  assert(w:write("abcdef", 3) == 3)
  w:seek(0)
  sameList(pack(w:read()), pack("abc", 3))
  sameList(pack(w:read()), pack(nil, 0))

  local five = memWith("12345")
  sameList(pack(five:read()), pack("12345", 5))
  assert(five:getCursor() == 5)
  sameList(pack(five:read()), pack(nil, 0))
  -- a size far beyond the bytes reads what there is
  five:seek(0)
  sameList(pack(five:read(4294967295)), pack("12345", 5))
  -- more results than a function may return: nothing, and nothing read
  five:seek(0)
  assert(select("#", five:read8(100000)) == 0 and five:getCursor() == 0)
end

-- Chunked memory streams.
do
  local m = DIVAMemStream.new()
  assert(m:open(0, 0) == false)
  assert(m:getLength() == nil)
  assert(m:open(100, 16) == true)
  local parts = {}
  for i = 1, 5000 do parts[i] = string.char((i * 7) % 256) end
  local text = table.concat(parts)
  assert(m:write(text) == 5000)
  m:seek(0)
  assert(m:read() == text)
  -- opening again discards the bytes
  assert(m:open() and m:getLength() == 0)
  m:close()
  assert(m:getLength() == nil)
end

-- writeStream copies the whole source or a given size.
do
  local source = memWith("hello world")
  local target = memWith()
  assert(target:writeStream(source, 5) == 5)
  assert(target:writeStream(source, 0) == 0)
  assert(target:writeStream(source) == 6)
  target:seek(0)
  assert(target:read() == "hello world")
  assert(target:writeStream(DIVATimer.new()) == 0)
end

-- Base64 writer and reader.
do
  local m = memWith()
  local w = DIVAStreamWriter.new()
  assert(w:openBase64(m) == true)
  assert(w:write(bytes(0xFB, 0xFF)) == 2)
  w:close()
  m:seek(0)
  assert(m:read() == "+/8=")

  for _, text in ipairs({ "", "f", "fo", "foo", "foob", "fooba", "foobar", string.rep("\0\255", 700) }) do
    local store = memWith()
    local enc = DIVAStreamWriter.new()
    assert(enc:openBase64(store))
    enc:write(text)
    enc:close()
    store:seek(0)
    local dec = DIVAStreamReader.new()
    assert(dec:openBase64(store) == true)
    assert(dec:getLength() == 0)
    local got = dec:read(#text + 10)
    assert((got or "") == text, "base64 round trip of " .. #text .. " bytes")
  end
  local plain = memWith("Zm9vYmFy")
  local dec = DIVAStreamReader.new()
  dec:openBase64(plain)
  sameList(pack(dec:readFormat("u8,u8")), pack(("f"):byte(), ("o"):byte(), 2))
end

-- Deflate writer, then inflate reader over the same memory stream.
do
  local parts = {}
  for i = 1, 3000 do parts[i] = tostring(i * i) .. "," end
  local text = table.concat(parts)
  local m = memWith()
  local w = DIVAStreamWriter.new()
  assert(w:openDeflate(m) == true)
  -- the deflater's cursor stays 0, yet every value of a format is written
  assert(w:writeFormat("u8,u16,u32", 1, 2, 3) == 7)
  assert(w:write(text) == #text)
  w:close()
  assert(m:getLength() < #text)
  m:seek(0)
  local r = DIVAStreamReader.new()
  assert(r:openDeflate(m) == true)
  sameList(pack(r:readFormat("u8,u16,u32")), pack(1, 2, 3, 7))
  assert(r:read(#text) == text)
  sameList(pack(r:read(10)), pack(nil, 0))
  -- the whole-data deflate agrees
  assert(DIVADataBuffer.inflate(DIVADataBuffer.deflate(text)) == text)
  -- an invalid level opens nothing: the writer moves no bytes
  local bad = DIVAStreamWriter.new()
  assert(bad:openDeflate(memWith(), 42) == true)
  assert(bad:write("abc") == 0)
end

-- Filters need a target with a current stream, and a stream object at all.
do
  local w = DIVAStreamWriter.new()
  assert(w:openBase64(DIVAMemStream.new()) == false)
  assert(w:write("x") == nil)
  assert(w:openBase64(DIVATimer.new()) == nil)
  assert(w:openBase64(w) == false)
end

-- A filter whose target is closed or reopened under it moves nothing more.
do
  local m = memWith()
  local inner = DIVAStreamWriter.new()
  inner:openBase64(m)
  local outer = DIVAStreamWriter.new()
  assert(outer:openBase64(inner))
  outer:write("abc")
  inner:close()
  assert(outer:write("defghi") == 0)
  inner:openBase64(m)
  assert(outer:write("jkl") == 0)
  outer:close()
  collectgarbage()
  m:seek(0)
  -- "abc" -> "YWJj" -> base64 again
  assert(m:read() == "WVdKag==")
end

-- MD5 digests of known vectors, through the hash writer.
do
  local vectors = {
    [""] = "d41d8cd98f00b204e9800998ecf8427e",
    ["a"] = "0cc175b9c0f1b6a831c399e269772661",
    ["abc"] = "900150983cd24fb0d6963f7d28e17f72",
    ["message digest"] = "f96b697d7cb7938d525a2f31aaf161d0",
    ["12345678901234567890123456789012345678901234567890123456789012345678901234567890"] =
      "57edf4a22be3c955ac49da2e2107b67a",
  }
  for text, digest in pairs(vectors) do
    -- the content the target already holds is hashed on open
    local h = DIVAHashWriter.new()
    assert(h:openMD5(memWith(text)) == true)
    assert(h:close() == digest)
    assert(h:close() == nil)
    -- and what is written through it later
    local target = memWith()
    local h2 = DIVAHashWriter.new()
    assert(h2:openMD5(target))
    assert(h2:write(text) == #text)
    assert(h2:getCursor() == 0)
    assert(h2:close() == digest)
    target:seek(0)
    assert((target:read() or "") == text)
  end
  local h = DIVAHashWriter.new()
  assert(h:openMD5(DIVAMemStream.new()) == false)
  assert(h:close() == nil)
  assert(h:close() == nil)
  -- a target that cannot read: false, yet close answers the digest of nothing
  local w = DIVAStreamWriter.new()
  w:openBase64(memWith())
  assert(h:openMD5(w) == false)
  assert(h:write("abc") == nil)
  assert(h:close() == "d41d8cd98f00b204e9800998ecf8427e")
end

-- A reader without a size reads nothing from a Base64 decoder (length 0).
do
  local r = DIVAStreamReader.new()
  r:openBase64(memWith("Zm9v"))
  sameList(pack(r:read()), pack(nil, 0))
  sameList(pack(r:read(3)), pack("foo", 3))
end

-- An open filter keeps its target alive; closing it lets the target go.
do
  local weak = setmetatable({}, { __mode = "v" })
  local w = DIVAStreamWriter.new()
  do
    local m = memWith()
    weak[1] = m
    assert(w:openBase64(m))
  end
  collectgarbage()
  collectgarbage()
  assert(weak[1] ~= nil)
  assert(w:write("abc") == 3)
  w:close()
  collectgarbage()
  collectgarbage()
  assert(weak[1] == nil)
end
