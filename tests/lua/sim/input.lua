-- The host's input as scripts find it after start-up, and the sensors'
-- queries without events.

assert(DIVAInputMgr.configuration == "REZWin32")
local device = DIVAInputMgr.device
assert(device:getClassName() == "DIVAInputDevice")

local names = {
  keyboard = "DIVAKeyboardSensor", pointer = "DIVAPointerSensor", wheel = "DIVAWheelSensor",
  mouseLeft = "DIVAButtonSensor", mouseMiddle = "DIVAButtonSensor", mouseRight = "DIVAButtonSensor",
}
for field, class in pairs(names) do
  assert(device[field] and device[field]:getClassName() == class, field)
end
assert(device.mouseLeft ~= device.mouseRight)

-- Scripts cannot make devices or sensors.
assert(select("#", DIVAInputDevice.new()) == 0)
assert(select("#", DIVATouchSensor.new()) == 0)

assert(DIVAKeyboardSensor.SHIFT == 256 and DIVAKeyboardSensor.CONTROL == 257 and DIVAKeyboardSensor.ALT == 258)
assert(DIVATouchSensor.TOUCH_DOWN == 0 and DIVATouchSensor.TOUCH_MOVE == 1)
assert(DIVATouchSensor.TOUCH_UP == 2 and DIVATouchSensor.TOUCH_CANCEL == 3)

-- Keyboard queries: one boolean per character of a string, one for a code,
-- nothing for a code beyond the table or a value of another kind.
local keyboard = device.keyboard
local a, b, c, d = keyboard:keyIsUp("WASD")
assert(a == true and b == true and c == true and d == true)
assert(select("#", keyboard:keyIsDown("WASD")) == 4)
assert(keyboard:keyIsDown(DIVAKeyboardSensor.SHIFT) == false)
assert(keyboard:keyDown(258) == false and keyboard:keyUp(0) == false)
for _, code in ipairs({ 259, 300, -1 }) do
  assert(select("#", keyboard:keyDown(code)) == 0, code)
  assert(select("#", keyboard:keyIsUp(code)) == 0, code)
end
assert(select("#", keyboard:keyDown({})) == 0)
assert(select("#", keyboard:keyDown("")) == 0)

-- Buttons, the pointer and the wheel start at rest.
local left = device.mouseLeft
assert(left:isUp() and not left:isDown() and not left:down() and not left:up())
local x, y = device.pointer:getLoc()
assert(x == 0 and y == 0)
assert(device.wheel:getValue() == 0 and device.wheel:getDelta() == 0)

-- A callback may be set and cleared; steps without events call nothing.
local calls = 0
left:setCallback(function() calls = calls + 1 end)
runFrames(2)
left:setCallback(nil)
assert(calls == 0)

-- A method called on a sensor of another class answers nothing.
assert(select("#", DIVAPointerSensor.getInterfaceTable().getLoc(device.wheel)) == 0)
