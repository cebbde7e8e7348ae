-- Hello: sets CH1 to 500 mV/div, takes one capture and says how many points it holds.
channelscale(1, 0.5)
if acquiresingle(40) == 1 then
    print("HELLO: " .. #acquirememory("CH1") .. " points on CH1")
end
