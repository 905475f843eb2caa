-- Builds the session the Ardour test checks: a stereo track with a take recorded from
-- the dummy backend's pink noise (Ardour 7.3's Lua API imports files only through the
-- GUI editor), Orvel v3 on the track (the VST3, or the LV2 with ORVEL_PLUGIN_TYPE=LV2)
-- with its parameters set; saves it, then exports the master as 32-bit float WAV.
-- Settings come from the environment; results are printed as "orvel KEY VALUE" lines
-- for the test to check.

local helpers = dofile (os.getenv ("ORVEL_SCRIPTS") .. "/session_helpers.lua")
local setting, report = helpers.setting, helpers.report

local folder = setting ("ORVEL_SESSION_DIR")
local name = setting ("ORVEL_SESSION_NAME")
local exportFolder = setting ("ORVEL_EXPORT_DIR")
local exportPreset = setting ("ORVEL_EXPORT_PRESET")
local parameters = setting ("ORVEL_PARAMETERS") -- "Label=normalised;Label=normalised"
local recordSeconds = tonumber (setting ("ORVEL_RECORD_SECONDS"))

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_device_name ("Pink Noise")
assert (create_session (folder, name, 48000), "cannot create the session")

local track = Session:new_audio_track (2, 2, nil, 1, "Audio", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true):front ()
assert (not track:isnil (), "cannot add a track")

-- Record a take. The track is disarmed while the transport still rolls, so the take ends on
-- the process thread before the stop: Ardour 7.3 also ends a take when the transport stops,
-- on its butler thread, and now and then both threads end the same take (the playlist then
-- holds a second copy of the region, past the end of the take's files, over the take).
-- The disarm is taken before anything else, too: an export that begins while the track is
-- still armed runs its pre-roll with the track silent (a stopped armed track plays its input
-- only under software monitoring), and the track's output then fades in over the first
-- 4096 samples of the export.
helpers.setRecordEnabled (track, true)
Session:maybe_enable_record (false)
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (math.floor (recordSeconds * 1000000))
helpers.setRecordEnabled (track, false)
ARDOUR.LuaAPI.usleep (100000)
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
while not Session:transport_stopped () do ARDOUR.LuaAPI.usleep (10000) end
-- The butler makes the take's region once it has written the take.
for _ = 1, 1000 do
	if not track:playlist ():region_list ():empty () then break end
	ARDOUR.LuaAPI.usleep (10000)
end
ARDOUR.LuaAPI.usleep (200000)

-- Regions fade in and out over 64 samples by default: switch that off so the track
-- plays the take as it is.
local regions = 0
for region in track:playlist ():region_list ():iter () do
	local audio = region:to_audioregion ()
	audio:set_fade_in_active (false)
	audio:set_fade_out_active (false)
	regions = regions + 1
	report ("region-length", region:length ():samples ())
end
report ("regions", regions)

local pluginType = os.getenv ("ORVEL_PLUGIN_TYPE") or "VST3" -- or LV2
local processor = ARDOUR.LuaAPI.new_plugin (Session, "Orvel v3", ARDOUR.PluginType[pluginType], "")
assert (not processor:isnil (), "Orvel v3 is not among Ardour's " .. pluginType .. " plug-ins")
assert (track:add_processor_by_index (processor, 0, nil, true) == 0, "cannot add the plug-in")

helpers.setParameters (processor, parameters, function (count, parameter)
	report ("parameter-set-" .. count, ARDOUR.LuaAPI.get_processor_param (processor, parameter, true))
end)

report ("save", Session:save_state ("", false, false, false, false, false) == 0)

local range = Session:locations ():session_range_location ()
local export = Session:simple_export ()
assert (export:set_preset (exportPreset), "no export preset " .. exportPreset)
export:set_name ("master")
export:set_folder (exportFolder)
export:set_range (range:start ():samples (), range:_end ():samples ())
report ("export-range", range:start ():samples () .. ".." .. range:_end ():samples ())
-- Before it writes, the export runs the session for its pre-roll, in freewheel, stopped.
report ("export-preroll-samples", math.ceil (ARDOUR.config ():get_export_preroll () * Session:nominal_sample_rate ()))
report ("export", export:run_export ())

-- Ardour 7.3's export corrupts the heap now and then, with or without a plug-in on the
-- track; the damage shows later inside malloc: at the next save, the close, the garbage
-- collection of the export object, even the exit. The file is complete once
-- run_export () returns, so the session was saved before it and this process ends here,
-- skipping the teardown. (The test closes and reopens the session in a process of its own.)
io.stdout:flush ()
os.exit (0, false)
