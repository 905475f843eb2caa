-- Reopens the session create_session.lua saved and prints what came back as
-- "orvel KEY VALUE" lines.

local function setting (name)
	local value = os.getenv (name)
	assert (value and value ~= "", name .. " is not set")
	return value
end

local folder = setting ("ORVEL_SESSION_DIR")
local name = setting ("ORVEL_SESSION_NAME")
local parameters = setting ("ORVEL_PARAMETERS") -- "Label=normalised;Label=normalised"

local function report (key, value)
	print ("orvel " .. key .. " " .. tostring (value))
end

AudioEngine:set_backend ("None (Dummy)", "", "")
assert (load_session (folder, name), "cannot load the session")

local track = Session:route_by_name ("Audio 1")
assert (not track:isnil (), "the track is gone")
local processor = track:nth_plugin (0)
assert (not processor:isnil (), "the plug-in is gone")

local plugin = processor:to_insert ():plugin (0)
report ("plugin-name", plugin:name ())
report ("plugin-id", plugin:unique_id ())

local count = 0
for label in parameters:gmatch ("([^;=]+)=[^;]+") do
	count = count + 1
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_label (i) == label then
			report ("parameter-" .. count, ARDOUR.LuaAPI.get_processor_param (processor, i, true))
		end
	end
end

plugin = nil; processor = nil; track = nil
collectgarbage ()
close_session ()
report ("closed", true)
