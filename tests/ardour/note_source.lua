-- A Lua DSP processor for the MIDI track of the Ardour test (Ardour 7.3's scripts cannot
-- make a MIDI region with notes): while the transport rolls it plays a sawtooth of the
-- song position into both audio outputs, (position % 160 - 80) / 128, exact in a float,
-- and sends one note-on at the song sample its control names (-1: none). Stopped, the
-- audio is silence. The MIDI coming in passes on in place.
ardour {
	["type"]    = "dsp",
	name        = "Orvel Test Note Source",
	category    = "Utility",
	license     = "MIT",
	author      = "Quillfern",
	description = [[A sawtooth of the song position and one note-on at a given song sample, while the transport rolls.]]
}

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 2 } }
end

function dsp_params ()
	return { { ["type"] = "input", name = "Note", min = -1, max = 16000000, default = -1, integer = true } }
end

function dsp_runmap (bufs, in_map, out_map, n_samples, offset)
	local rolling = Session:transport_rolling ()
	local start = Session:transport_sample () + offset

	for c = 0, 1 do
		local b = out_map:get (ARDOUR.DataType ("audio"), c)
		if b ~= ARDOUR.ChanMapping.Invalid then
			local audio = bufs:get_audio (b):data (offset):array ()
			for i = 1, n_samples do
				audio[i] = rolling and ((start + i - 1) % 160 - 80) / 128 or 0
			end
		end
	end

	local note = math.floor (CtrlPorts:array ()[1])
	local m = out_map:get (ARDOUR.DataType ("midi"), 0)
	if rolling and m ~= ARDOUR.ChanMapping.Invalid and note >= start and note < start + n_samples then
		local bytes = C.ByteVector ()
		bytes:add ({ 0x90, 60, 100 })
		bufs:get_midi (m):push_back (offset + note - start, Evoral.EventType.MIDI_EVENT, bytes:size (), bytes:to_array ())
	end
end
