-- Hello: sets CH1 to 500 mV/div, takes one capture and says how many points it holds.
local dso = dsodevice

dso.channelscale(1, 0.5)
if dso.acquiresingle(40) == 1 then
    print("HELLO: " .. #dso.acquirememory("CH1") .. " points on CH1")
end
