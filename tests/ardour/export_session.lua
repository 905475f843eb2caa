-- Opens the saved session and exports the master as 32-bit float WAV, then leaves at
-- once. Ardour 7.3's export corrupts the heap now and then (with or without a plug-in on
-- the track; found later inside malloc, at the next save, close or garbage collection),
-- so nothing else happens in this process: the file is complete once run_export ()
-- returns, and os.exit skips the teardown that would trip over the damage.

local function setting (name)
	local value = os.getenv (name)
	assert (value and value ~= "", name .. " is not set")
	return value
end

local folder = setting ("ORVEL_SESSION_DIR")
local name = setting ("ORVEL_SESSION_NAME")
local exportFolder = setting ("ORVEL_EXPORT_DIR")
local exportPreset = setting ("ORVEL_EXPORT_PRESET")

local function report (key, value)
	print ("orvel " .. key .. " " .. tostring (value))
end

AudioEngine:set_backend ("None (Dummy)", "", "")
assert (load_session (folder, name), "cannot load the session")
report ("block-size", Session:get_block_size ())

local range = Session:locations ():session_range_location ()
local export = Session:simple_export ()
assert (export:set_preset (exportPreset), "no export preset " .. exportPreset)
export:set_name ("master")
export:set_folder (exportFolder)
export:set_range (range:start ():samples (), range:_end ():samples ())
report ("export-range", range:start ():samples () .. ".." .. range:_end ():samples ())
-- The plug-in has run since the session loaded; before it writes, the export runs the
-- session for its pre-roll in freewheel.
report ("engine-samples-before-export", AudioEngine:processed_samples ())
report ("export-preroll-samples", math.ceil (ARDOUR.config ():get_export_preroll () * Session:nominal_sample_rate ()))
report ("export", export:run_export ())
io.stdout:flush ()
os.exit (0, false)
