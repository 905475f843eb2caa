-- A session where the plug-in's program was chosen from Ardour's preset menu and then
-- edited: loads the preset by its label, lets the engine run, sets the parameters and
-- saves. Settings come from the environment; results are printed as "orvel KEY VALUE".

local helpers = dofile (os.getenv ("ORVEL_SCRIPTS") .. "/session_helpers.lua")
local setting, report = helpers.setting, helpers.report

AudioEngine:set_backend ("None (Dummy)", "", "")
assert (create_session (setting ("ORVEL_SESSION_DIR"), setting ("ORVEL_SESSION_NAME"), 48000), "cannot create the session")

local track = Session:new_audio_track (2, 2, nil, 1, "Audio", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true):front ()
assert (not track:isnil (), "cannot add a track")

local processor = ARDOUR.LuaAPI.new_plugin (Session, "Orvel v3", ARDOUR.PluginType.VST3, "")
assert (not processor:isnil (), "Orvel v3 is not among Ardour's VST3 plug-ins")
assert (track:add_processor_by_index (processor, 0, nil, true) == 0, "cannot add the plug-in")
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
