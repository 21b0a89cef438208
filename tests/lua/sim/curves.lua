-- Key-frame curves as scripts use them: keys counted from 1, values at any
-- time, and the value attribute driven through a link in the node pass.

runFrames(1)

-- The three curve classes share their constants and key methods.
do
  local a, v, q = DIVAAnimCurve.new(), DIVAAnimCurveVec.new(), DIVAAnimCurveQuat.new()
  local A = DIVAAnimCurve
  for _, class in ipairs({ DIVAAnimCurve, DIVAAnimCurveVec, DIVAAnimCurveQuat }) do
    assert(class.ATTR_TIME == A.ATTR_TIME and class.ATTR_VALUE == A.ATTR_VALUE)
    assert(class.ATTR_VALUE == class.ATTR_TIME + 1)
    assert(class.CLAMP == 0 and class.WRAP == 1 and class.MIRROR == 2 and class.APPEND == 3)
  end
  for _, curve in ipairs({ a, v, q }) do
    assert(curve:getLength() == 0)
    curve:reserveKeys(2)
    assert(curve:getLength() == 0)
  end
  a:setKey(1, 0.5, 1)
  a:setKey(2, 2, 4)
  assert(a:getLength() == 1.5)
  -- The default ease type is SMOOTH.
  assert(a:getValueAtTime(1.25) == 2.5)
  a:setWrapMode(A.WRAP)
  assert(a:getValueAtTime(2.75) == 2.5)
  a:setWrapMode()
  assert(a:getValueAtTime(3) == 4)

  v:setKey(1, 0, 1, 2, 3, DIVAEaseType.LINEAR)
  v:setKey(2, 1, 3, 6, 9)
  local x, y, z = v:getValueAtTime(0.5)
  assert(x == 2 and y == 4 and z == 6)

  q:setKey(1, 0, 0, 0, 0, DIVAEaseType.LINEAR)
  q:setKey(2, 1, 90, 0, 0)
  x, y, z = q:getValueAtTime(1)
  assert(math.abs(x - 90) < 1e-3 and math.abs(y) < 1e-3 and math.abs(z) < 1e-3)
  x, y, z = q:getValueAtTime(0.5)
  assert(math.abs(x - 45) < 1e-3, x)
end

-- ATTR_TIME linked to a script node's attribute: ATTR_VALUE follows in the
-- node pass of the step in which the node changed, not before.
do
  local source = DIVAScriptNode.new()
  source:reserveAttrs(1)
  local curve = DIVAAnimCurve.new()
  curve:reserveKeys(2)
  curve:setKey(1, 0, 0, DIVAEaseType.LINEAR)
  curve:setKey(2, 1, 10)
  curve:setAttrLink(DIVAAnimCurve.ATTR_TIME, source, 0)
  runFrames(1)
  source:setAttr(0, 0.25)
  assert(curve:getAttr(DIVAAnimCurve.ATTR_VALUE) == 0)
  runFrames(1)
  assert(curve:getAttr(DIVAAnimCurve.ATTR_TIME) == 0.25)
  assert(curve:getAttr(DIVAAnimCurve.ATTR_VALUE) == 2.5)

  -- Changed by an action during the walk: the same step's node pass.
  local co = DIVACoroutine.new()
  co:run(function()
    source:setAttr(0, 0.5)
    coroutine.yield()
  end)
  runFrames(1)
  assert(curve:getAttr(DIVAAnimCurve.ATTR_VALUE) == 5)
  co:stop()
end
