-- A session where the plug-in's program was chosen from Ardour's preset menu and then
-- edited: loads the preset by its label, lets the engine run, sets the parameters and
-- saves. Settings come from the environment; results are printed as "orvel KEY VALUE".

local helpers = dofile (os.getenv ("ORVEL_SCRIPTS") .. "/session_helpers.lua")
local setting, report = helpers.setting, helpers.report

local _, processor = helpers.createSessionWithPlugin (setting ("ORVEL_SESSION_DIR"), setting ("ORVEL_SESSION_NAME"))
local plugin = processor:to_insert ():plugin (0)

local record = plugin:preset_by_label (setting ("ORVEL_HOST_PRESET"))
assert (record, "no preset " .. setting ("ORVEL_HOST_PRESET"))
report ("preset-loaded", plugin:load_preset (record))
ARDOUR.LuaAPI.usleep (1000000) -- the program's values travel through the process cycles

report ("parameters-set", helpers.setParameters (processor, setting ("ORVEL_PARAMETERS")))
ARDOUR.LuaAPI.usleep (500000)

report ("save", Session:save_state ("", false, false, false, false, false) == 0)
io.stdout:flush ()
os.exit (0, false) -- as create_session.lua: the session is saved, the teardown is not needed
