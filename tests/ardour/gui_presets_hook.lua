-- Runs inside Ardour's GUI as a Lua callback hook on its one-second timer, on the GUI thread:
-- chooses each preset of ORVEL_GUI_PRESETS ("A;B") from Ardour's preset list of the session's
-- plug-in, as Ardour's preset menu does, and writes to ORVEL_GUI_RESULT, one tab-separated
-- line each, what it chose, what the load returned and, a second later, Ardour's view of
-- every value. A GUI thread that waits on itself writes nothing more.
local presets = {}
for name in os.getenv ("ORVEL_GUI_PRESETS"):gmatch ("[^;]+") do
	presets[#presets + 1] = name
end

local result = io.open (os.getenv ("ORVEL_GUI_RESULT"), "w")
local processor, plugin = nil, nil
local current = 1
local loaded = false

local function write (...)
	result:write (table.concat ({ ... }, "\t") .. "\n")
	result:flush ()
end

local function findPlugin ()
	for route in Session:get_routes ():iter () do
		if not route:nth_plugin (0):isnil () then
			processor = route:nth_plugin (0)
		end
	end
	if processor then
		plugin = processor:to_insert ():plugin (0)
		write ("plugin", plugin:name ())
	end
end

local function tick ()
	if not plugin then
		findPlugin ()
	elseif current > #presets then
		return
	elseif loaded then
		for i = 0, plugin:parameter_count () - 1 do
			write ("value", presets[current], plugin:parameter_label (i), tostring (ARDOUR.LuaAPI.get_processor_param (processor, i, true)))
		end
		loaded = false
		current = current + 1
		if current > #presets then
			write ("done")
		end
	else
		local record = plugin:preset_by_label (presets[current])
		write ("choose", presets[current])
		write ("loaded", presets[current], tostring (record ~= nil and plugin:load_preset (record)))
		loaded = true
	end
end

return function (signal, ref, ...)
	local ok, message = pcall (tick)
	-- Before the session is loaded there is nothing to find yet.
	if not ok and plugin then
		write ("error", tostring (message))
	end
end
