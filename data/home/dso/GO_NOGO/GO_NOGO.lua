-- Go/No-Go: judges one acquisition after another against the templates of the template mode.
-- Bottom key 6 runs and stops the test; bottom key 7 leaves the application.
local dso = dsodevice

local RunKey = 5          -- keyget's number of bottom key 6
local RunImage, StopImage = 1, 2
local WaitTicks = 40      -- for one acquisition, 50 ms each

local function showkey(image)
    if dso.drawmenukey then dso.drawmenukey(RunKey, image) end
end

if dso.menub6imgset then
    dso.menub6maxvalueset(2)
    dso.menub6imgset(RunImage, "run.bmp")
    dso.menub6imgset(StopImage, "stop.bmp")
    dso.drawmenu()
    showkey(RunImage)
end

-- The templates of the mode in force, and the source channel on.
dso.gonogofunction(nil)

local function running()
    return dso.gonogoexecute("?") == "ON"
end

while true do
    -- Bottom key 7 ends the script here.
    dso.scriptstop()
    local key = dso.keyget()
    if key == RunKey then
        if running() then
            dso.gonogoexecute("OFF")
        else
            dso.gonogoexecute("SFLAG")
        end
        showkey(running() and StopImage or RunImage)
    end
    if running() then
        dso.acquiresingle(WaitTicks)
        dso.gonogoexecute("ON")
        -- A failure that stops the test shows the run key again.
        if not running() then showkey(RunImage) end
    end
end
