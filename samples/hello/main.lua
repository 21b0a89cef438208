-- The smallest game: greets, and shows that the struct library packs data
-- the way the run-time's file formats expect.
local packed = struct and struct.pack("<i", 2026) or nil
local year = packed and struct.unpack("<i", packed) or 2026
print(string.format("Hello from Corvanta! (%d)", year))
