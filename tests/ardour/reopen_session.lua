-- Reopens the session create_session.lua saved and prints what came back as
-- "orvel KEY VALUE" lines.

local helpers = dofile (os.getenv ("ORVEL_SCRIPTS") .. "/session_helpers.lua")
local setting, report = helpers.setting, helpers.report

local folder = setting ("ORVEL_SESSION_DIR")
local name = setting ("ORVEL_SESSION_NAME")
local parameters = setting ("ORVEL_PARAMETERS") -- "Label=normalised;Label=normalised"

AudioEngine:set_backend ("None (Dummy)", "", "")
assert (load_session (folder, name), "cannot load the session")

local track = Session:route_by_name ("Audio 1")
assert (not track:isnil (), "the track is gone")
local processor = track:nth_plugin (0)
assert (not processor:isnil (), "the plug-in is gone")

local plugin = processor:to_insert ():plugin (0)
report ("plugin-name", plugin:name ())
report ("plugin-id", plugin:unique_id ())

-- Values the plug-in hands back through its first process cycles reach Ardour's copy
-- there: they are read after the engine has run.
ARDOUR.LuaAPI.usleep (1000000)

local count = 0
for label in parameters:gmatch ("([^;=]+)=[^;]+") do
	count = count + 1
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_label (i) == label then
			report ("parameter-" .. count, ARDOUR.LuaAPI.get_processor_param (processor, i, true))
		end
	end
end

if os.getenv ("ORVEL_PRESETS") then
	-- The host's preset menu: Ardour 7.3's Lua API looks presets up by label or URI but
	-- does not list them, so each expected label is looked up (its URI holds the program
	-- number) and the URI one past the last number must find nothing. Then one is loaded,
	-- after the parameter reports, so the saved values are read first.
	local presetCount = 0
	for label in setting ("ORVEL_PRESETS"):gmatch ("[^;]+") do
		presetCount = presetCount + 1
		local record = plugin:preset_by_label (label)
		report ("preset-" .. presetCount, record and record.uri or "missing")
	end
	report ("preset-past-end", plugin:preset_by_uri (string.format ("VST3-P:%s:%04d", plugin:unique_id (), presetCount)) and "found" or "none")

	-- The plug-in hands the program's values back through its next process cycles, so the
	-- host's copy changes a few cycles after the load.
	local loadLabel, loadParameter = setting ("ORVEL_LOAD_PRESET"):match ("([^=]+)=(.+)")
	local loadIndex = helpers.parameterIndex (plugin, loadParameter)
	assert (loadIndex >= 0, "no parameter " .. loadParameter)
	local record = plugin:preset_by_label (loadLabel)
	assert (record, "no preset " .. loadLabel)
	local before = ARDOUR.LuaAPI.get_processor_param (processor, loadIndex, true)
	report ("preset-loaded", plugin:load_preset (record))
	local after = before
	for _ = 1, 200 do
		after = ARDOUR.LuaAPI.get_processor_param (processor, loadIndex, true)
		if after ~= before then break end
		ARDOUR.LuaAPI.usleep (10000)
	end
	report ("preset-parameter", after)
end

plugin = nil; processor = nil; track = nil
collectgarbage ()
close_session ()
report ("closed", true)
