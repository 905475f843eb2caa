-- A session with a stereo track and Orvel v3 on it at its defaults, saved. Settings come from
-- the environment; results are printed as "orvel KEY VALUE" lines.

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

report ("save", Session:save_state ("", false, false, false, false, false) == 0)
io.stdout:flush ()
os.exit (0, false) -- as create_session.lua: the session is saved, the teardown is not needed
