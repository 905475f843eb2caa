-- Builds a session with a MIDI track (strict I/O, as Ardour's dialog makes one): the note
-- source (note_source.lua) first, Orvel v3 after it (ORVEL_PLUGIN_TYPE, VST3 or LV2) with
-- its parameters set; exports the master from 0 for ORVEL_EXPORT_SAMPLES samples as 32-bit
-- float WAV. Results are printed as "orvel KEY VALUE" lines.

local helpers = dofile (os.getenv ("ORVEL_SCRIPTS") .. "/session_helpers.lua")
local setting, report = helpers.setting, helpers.report

local pluginType = setting ("ORVEL_PLUGIN_TYPE")

AudioEngine:set_backend ("None (Dummy)", "", "")
assert (create_session (setting ("ORVEL_SESSION_DIR"), setting ("ORVEL_SESSION_NAME"), 48000), "cannot create the session")

local track = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
                                      ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
                                      true, ARDOUR.PluginInfo (), nil, nil, 1, "MIDI",
                                      ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
assert (not track:isnil (), "cannot add a MIDI track")
track:input ():disconnect_all (nil) -- only the note source's note

local source = ARDOUR.LuaAPI.new_luaproc (Session, "Orvel Test Note Source")
assert (not source:isnil (), "the note source is not among Ardour's Lua scripts")
assert (track:add_processor_by_index (source, 0, nil, true) == 0, "cannot add the note source")
assert (ARDOUR.LuaAPI.set_processor_param (source, 0, tonumber (setting ("ORVEL_NOTE_SAMPLE"))), "cannot set the note")

local processor = ARDOUR.LuaAPI.new_plugin (Session, "Orvel v3", ARDOUR.PluginType[pluginType], "")
assert (not processor:isnil (), "Orvel v3 is not among Ardour's " .. pluginType .. " plug-ins")
assert (track:add_processor_by_index (processor, 1, nil, true) == 0, "cannot add the plug-in")
helpers.setParameters (processor, setting ("ORVEL_PARAMETERS"))

-- The plug-in's own inputs (audio channels + MIDI streams) and whether Ardour connects its
-- MIDI input to the track's MIDI.
local insert = processor:to_insert ()
local inputs = insert:natural_input_streams ()
report ("plugin-inputs", inputs:n_audio () .. "+" .. inputs:n_midi ())
report ("midi-connected", insert:input_map (0):get (ARDOUR.DataType ("midi"), 0) ~= ARDOUR.ChanMapping.Invalid)

local export = Session:simple_export ()
assert (export:set_preset (setting ("ORVEL_EXPORT_PRESET")), "no export preset")
export:set_name ("master")
export:set_folder (setting ("ORVEL_EXPORT_DIR"))
export:set_range (0, tonumber (setting ("ORVEL_EXPORT_SAMPLES")))
report ("export-preroll-samples", math.ceil (ARDOUR.config ():get_export_preroll () * Session:nominal_sample_rate ()))
report ("export", export:run_export ())

-- As create_session.lua: the export's teardown may damage the heap; the file is complete.
io.stdout:flush ()
os.exit (0, false)
