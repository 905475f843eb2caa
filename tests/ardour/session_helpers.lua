-- What the session scripts share: settings from the environment, the "orvel KEY VALUE"
-- lines they print for the test, and the plug-in's parameters found and set by label.
local helpers = {}

function helpers.setting (name)
	local value = os.getenv (name)
	assert (value and value ~= "", name .. " is not set")
	return value
end

function helpers.report (key, value)
	print ("orvel " .. key .. " " .. tostring (value))
end

-- The index of the plug-in's parameter with this label among its controls, as
-- set_processor_param counts them, or -1. (An LV2's ports are numbered with its audio and
-- atom ports among them.)
function helpers.parameterIndex (plugin, label)
	local parameter, controls = -1, 0
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_is_control (i) then
			if plugin:parameter_label (i) == label then parameter = controls end
			controls = controls + 1
		end
	end
	return parameter
end

-- Sets each "Label=normalised" of a list separated by ";", calling afterEach (count, index)
-- after each; returns how many were set.
function helpers.setParameters (processor, list, afterEach)
	local plugin = processor:to_insert ():plugin (0)
	local count = 0
	for label, value in list:gmatch ("([^;=]+)=([^;]+)") do
		local parameter = helpers.parameterIndex (plugin, label)
		assert (parameter >= 0, "no parameter " .. label)
		assert (ARDOUR.LuaAPI.set_processor_param (processor, parameter, tonumber (value)), "cannot set " .. label)
		count = count + 1
		if afterEach then afterEach (count, parameter) end
	end
	return count
end

-- Arms or disarms a track and waits until the process thread has taken the change (at most
-- ten seconds): record enable is a real-time control, which set_value only queues, and the
-- session holds such changes back while its butler thread has work of its own, such as
-- writing a take after the transport stopped.
function helpers.setRecordEnabled (track, enabled)
	local control = track:rec_enable_control ()
	control:set_value (enabled and 1 or 0, PBD.GroupControlDisposition.NoGroup)
	for _ = 1, 1000 do
		if (control:get_value () ~= 0) == enabled then return end
		ARDOUR.LuaAPI.usleep (10000)
	end
	error ("the track's record enable stayed " .. tostring (not enabled))
end

-- A new session at 48 kHz on the dummy backend with a stereo track "Audio" and Orvel v3 on
-- it; gives the track and the plug-in's processor.
function helpers.createSessionWithPlugin (folder, name)
	AudioEngine:set_backend ("None (Dummy)", "", "")
	assert (create_session (folder, name, 48000), "cannot create the session")

	local track = Session:new_audio_track (2, 2, nil, 1, "Audio", ARDOUR.PresentationInfo.max_order,
	                                       ARDOUR.TrackMode.Normal, true):front ()
	assert (not track:isnil (), "cannot add a track")

	local processor = ARDOUR.LuaAPI.new_plugin (Session, "Orvel v3", ARDOUR.PluginType.VST3, "")
	assert (not processor:isnil (), "Orvel v3 is not among Ardour's VST3 plug-ins")
	assert (track:add_processor_by_index (processor, 0, nil, true) == 0, "cannot add the plug-in")
	return track, processor
end

return helpers
