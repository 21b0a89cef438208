-- Data buffers: bytes from strings, Base64 and deflate on strings and in
-- place, the C header dump, and streams over a buffer's bytes.

local function pack(...) return { n = select("#", ...), ... } end

local function binary()
  local parts = {}
  for i = 0, 1023 do parts[#parts + 1] = string.char(i % 256, (i * 37) % 256) end
  return table.concat(parts) .. "\0tail"
end

-- setString and getString keep every byte, zero bytes included.
do
  local b = DIVADataBuffer.new()
  assert(b:getSize() == 0 and b:getString() == "")
  local text = binary()
  b:setString(text)
  assert(b:getSize() == #text and b:getString() == text)
  b:setString("")
  assert(b:getSize() == 0)
end

-- The class forms convert strings and return the result.
do
  local B = DIVADataBuffer
  assert(B.base64Encode("foobar") == "Zm9vYmFy" and B.base64Encode("f") == "Zg==")
  assert(B.base64Decode("Zm9vYg==") == "foob")
  for _, text in ipairs({ "a", "ab", "abc", binary() }) do
    assert(B.base64Decode(B.base64Encode(text)) == text)
    assert(B.inflate(B.deflate(text)) == text)
    assert(B.inflate(B.deflate(text, 1)) == text)
  end
  -- an empty or missing string gives no result
  for _, f in ipairs({ B.base64Encode, B.base64Decode, B.deflate, B.inflate }) do
    assert(select("#", f("")) == 0)
    assert(select("#", f()) == 0)
  end
  -- bad deflate parameters give no result rather than an empty one
  assert(select("#", B.deflate("abc", 42)) == 0)
  assert(select("#", B.inflate("abc", 99)) == 0)
  -- broken input decodes as far as it goes
  local packed = B.deflate(binary())
  local cut = B.inflate(packed:sub(1, math.floor(#packed / 2)))
  assert(#cut < #binary() and binary():sub(1, #cut) == cut)
  assert(B.inflate("\255\255\255\255") == "")
  -- a lone character of a cut group still gives the byte its 6 bits make
  assert(B.base64Decode("Zm9vY") == "foo`")
  assert(B.base64Decode("Zm9v!!!!") == "foo\0\0\0")
end

-- The in-place forms convert the buffer and return nothing.
do
  local text = binary()
  local b = DIVADataBuffer.new()
  b:setString(text)
  assert(select("#", b:deflate()) == 0)
  assert(b:getSize() < #text and b:getString() == DIVADataBuffer.deflate(text))
  b:inflate()
  assert(b:getString() == text)
  b:base64Encode()
  assert(b:getString() == DIVADataBuffer.base64Encode(text))
  b:base64Decode()
  assert(b:getString() == text)
  -- with a string, the buffer is set to it first
  assert(select("#", b:base64Encode("foobar")) == 0)
  assert(b:getString() == "Zm9vYmFy")
  b:base64Decode("Zg==")
  assert(b:getString() == "f")
  -- a failed conversion leaves the bytes alone
  b:setString("keep")
  b:deflate(42)
  assert(b:getString() == "keep")
  -- an empty buffer stays empty
  local e = DIVADataBuffer.new()
  e:base64Encode()
  assert(e:getSize() == 0)
  e:deflate()
  e:inflate()
  assert(e:getSize() == 0)
end

-- toCppHeader on strings and buffers.
do
  local expected = "#ifndef _x_H\n#define _x_H\n\n#define x_SIZE 0x00000003\n\n" ..
    "unsigned char x [] = {\n\t0x01, 0x02, 0x03,\n};\n\n#endif\n"
  assert(DIVADataBuffer.toCppHeader("\1\2\3", "x") == expected)
  local b = DIVADataBuffer.new()
  b:setString("\1\2\3")
  assert(DIVADataBuffer.toCppHeader(b, "x") == expected)
  assert(DIVADataBuffer.toCppHeader("\1\2\3", "x", 2) ==
    "#ifndef _x_H\n#define _x_H\n\n#define x_SIZE 0x00000003\n\n" ..
    "unsigned char x [] = {\n\t0x01, 0x02,\n\t0x03,};\n\n#endif\n")
  -- zero bytes per line counts as one
  assert(DIVADataBuffer.toCppHeader("\1\2", "y", 0):find("0x01,\n\t0x02,", 1, true))
  assert(select("#", DIVADataBuffer.toCppHeader("\1\2\3")) == 0)
  assert(select("#", DIVADataBuffer.toCppHeader("\1\2\3", "")) == 0)
  assert(select("#", DIVADataBuffer.toCppHeader(42, "x")) == 0)
  -- the buffer is unlocked afterwards
  b:setString("after")
  assert(b:getString() == "after")
  -- and it is no instance method
  assert(b.toCppHeader == nil)
end

-- A stream over a buffer reads and writes its bytes in place.
do
  local b = DIVADataBuffer.new()
  b:setString("abcdef")
  local s = DIVADataBufferStream.new()
  assert(s:open(b) == true)
  assert(s:getLength() == 6)
  assert(s:read(2) == "ab")
  assert(s:write("XYZWVU") == 4)
  assert(b:getString() == "abXYZW")
  -- while open the buffer's bytes cannot be replaced under the stream
  b:setString("other")
  b:base64Encode()
  assert(b:getString() == "abXYZW")
  assert(s:open(DIVATimer.new()) == nil)
  s:close()
  assert(s:getLength() == nil)
  b:setString("other")
  assert(b:getString() == "other")

  -- a filter reads through a buffer stream
  local packed = DIVADataBuffer.new()
  packed:setString(DIVADataBuffer.deflate(binary()))
  assert(s:open(packed))
  local r = DIVAStreamReader.new()
  assert(r:openDeflate(s))
  assert(r:read(#binary()) == binary())
  r:close()
  s:close()

  -- an empty buffer gives a stream that moves nothing
  assert(s:open(DIVADataBuffer.new()))
  assert(s:write("x") == 0 and s:getLength() == 0)
  s:close()
end

-- A buffer stream left open is closed (and its buffer unlocked) when collected.
do
  local b = DIVADataBuffer.new()
  b:setString("abc")
  do
    local s = DIVADataBufferStream.new()
    s:open(b)
  end
  collectgarbage()
  collectgarbage()
  b:setString("free")
  assert(b:getString() == "free")
end
