-- A session with a stereo track and Orvel v3 on it at its defaults, saved. Settings come from
-- the environment; results are printed as "orvel KEY VALUE" lines.

local helpers = dofile (os.getenv ("ORVEL_SCRIPTS") .. "/session_helpers.lua")
local setting, report = helpers.setting, helpers.report

helpers.createSessionWithPlugin (setting ("ORVEL_SESSION_DIR"), setting ("ORVEL_SESSION_NAME"))

report ("save", Session:save_state ("", false, false, false, false, false) == 0)
io.stdout:flush ()
os.exit (0, false) -- as create_session.lua: the session is saved, the teardown is not needed
