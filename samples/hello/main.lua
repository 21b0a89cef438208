-- The smallest game: greets, then touches a few of the engine's services the
-- way a game's start-up script would.
local packed = struct.pack("<i", 2026)
print(string.format("Hello from Corvanta! (%d)", struct.unpack("<i", packed)))

-- Data the game keeps: a table saved as JSON and read back.
local settings = { volume = 0.8, name = "hello" }
local text = DIVAJsonParser.encode(settings)
local back = DIVAJsonParser.decode(text)
print("settings round trip: " .. tostring(back.name == "hello" and back.volume == 0.8))

-- Bytes through a data buffer: compressed, encoded, and back.
local buffer = DIVADataBuffer.new()
buffer:setString(string.rep("isometric ", 20))
buffer:deflate()
buffer:base64Encode()
buffer:base64Decode()
buffer:inflate()
print("data buffer round trip: " .. tostring(buffer:getString() == string.rep("isometric ", 20)))

print("running on " .. tostring(DIVAEnvironment.osBrand))
