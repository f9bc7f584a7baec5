-- Drives one Ardour session through the headless Lua session tool (ardour7-lua).
--
--   ardour7-lua session.lua create DIR NAME FORMAT
--   ardour7-lua session.lua run    DIR NAME FORMAT ACTION...
--
-- FORMAT is lv2 or vst3. create makes a session with one stereo track that holds
-- the plug-in and feeds the master bus; run loads it and does each ACTION in order:
--   set=KEY=VALUE            set a plug-in control (KEY as find_control takes it)
--   automate=KEY=S:V,S:V...  write Play-mode automation, points at sample S with value V
--   save                     save the session
--   export=FOLDER            export the session range through the float WAV preset
-- Every line that starts with "glintcraft:" is read by the driver.

local command, dir, name, format = arg[1], arg[2], arg[3], arg[4]
local exportPreset = "9a2cbd7e-7a02-4f0e-b7f9-2d9c6d2c8d11"
local pluginUri = "urn:ostrel:glintcraft"

-- Ardour's type number for LV2 patch properties; 7.3 does not export it to Lua.
local pluginPropertyAutomation = 8

-- Flushed at once: when 7.3 crashes, whatever waits in the buffer is lost.
local function report (text)
	io.stdout:write ("glintcraft: " .. text .. "\n")
	io.stdout:flush ()
end

local function fail (message)
	report ("error " .. message)
	quit ()
end

local function pluginInsert (track)
	local proc = track:nth_plugin (0)
	if proc:isnil () then fail ("the track holds no plug-in") end
	return proc:to_insert ()
end

-- LV2: KEY is a parameter ID; its control is the patch property that Ardour
-- names after the property's URI. VST3: KEY is the parameter's display name.
local function find_control (insert, key)
	local automatable = insert:to_automatable ()
	if format == "lv2" then
		local wanted = "property-" .. pluginUri .. ":" .. key
		for param in automatable:all_automatable_params ():iter () do
			if param:type () == pluginPropertyAutomation then
				local control = automatable:automation_control (param, false)
				if not control:isnil () and control:name () == wanted then return control end
			end
		end
	else
		local plugin = insert:plugin (0)
		for i = 0, plugin:parameter_count () - 1 do
			if plugin:parameter_is_control (i) and plugin:parameter_is_input (i) and plugin:parameter_label (i) == key then
				return automatable:automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, i), false)
			end
		end
	end
	fail ("no control " .. key)
end

local function split_assignment (text)
	local key, value = text:match ("^(.-)=(.*)$")
	if not key then fail ("expected KEY=VALUE, got " .. text) end
	return key, value
end

local function set_control (insert, text)
	local key, value = split_assignment (text)
	find_control (insert, key):set_value (tonumber (value), PBD.GroupControlDisposition.NoGroup)
end

local function automate (insert, text)
	local key, points = split_assignment (text)
	local control = find_control (insert, key)
	local list = control:alist ()
	list:clear_list ()
	for sample, value in points:gmatch ("(%d+):([^,]+)") do
		list:add (Temporal.timepos_t (tonumber (sample)), tonumber (value), false, false)
	end
	control:set_automation_state (ARDOUR.AutoState.Play)
end

local function export (folder)
	local range = Session:locations ():session_range_location ()
	local job = Session:simple_export ()
	if not job:set_preset (exportPreset) then fail ("the float WAV export preset is missing") end
	job:set_folder (folder)
	job:set_range (range:start ():samples (), range:_end ():samples ())
	if not job:check_outputs () then fail ("the export has no outputs") end
	if not job:run_export () then fail ("the export failed") end
	report ("exported " .. range:_end ():samples () - range:start ():samples () .. " samples")
end

local function save ()
	Session:save_state ("", false, false, false, false, false)
	report ("saved")
end

local function create ()
	if not create_session (dir, name, 48000) then fail ("cannot create the session") end
	local track = Session:new_audio_track (2, 2, nil, 1, "Guitar", ARDOUR.PresentationInfo.max_order,
	                                       ARDOUR.TrackMode.Normal, true):front ()

	-- Audio time: without it 7.3 keeps the plug-in's automation in beat time.
	local plugin = format == "lv2"
		and ARDOUR.LuaAPI.new_plugin_with_time_domain (Session, pluginUri, ARDOUR.PluginType.LV2, Temporal.TimeDomain.AudioTime, "")
		or ARDOUR.LuaAPI.new_plugin_with_time_domain (Session, "Glintcraft", ARDOUR.PluginType.VST3, Temporal.TimeDomain.AudioTime, "")
	if plugin:isnil () then fail ("Ardour did not find the " .. format .. " plug-in") end
	if not track:add_processor_by_index (plugin, 0, nil, true) then fail ("cannot add the plug-in") end

	-- Auto-connect runs later on another thread; a session saved now would keep
	-- the track unconnected and export silence. Connect it here instead.
	local master = Session:master_out ()
	track:output ():disconnect_all (nil)
	for c = 0, 1 do
		if track:output ():audio (c):connect (master:input ():audio (c):name ()) ~= 0 then fail ("cannot connect the track") end
	end
	report ("block " .. Session:get_block_size ())
	save ()
end

local function run (actions)
	if not load_session (dir, name) then fail ("cannot load the session") end
	local track = Session:route_by_name ("Guitar"):to_track ()
	local insert = pluginInsert (track)
	for _, action in ipairs (actions) do
		local verb, rest = action:match ("^(%w+)=?(.*)$")
		if verb == "set" then set_control (insert, rest)
		elseif verb == "automate" then automate (insert, rest)
		elseif verb == "save" then save ()
		elseif verb == "export" then export (rest)
		else fail ("unknown action " .. action) end
		-- The engine keeps running: let a few cycles hand the change to the plug-in.
		ARDOUR.LuaAPI.usleep (100000)
	end
end

AudioEngine:set_backend ("None (Dummy)", "", "")
if command == "create" then create ()
elseif command == "run" then run ({ table.unpack (arg, 5) })
else fail ("unknown command " .. tostring (command)) end

-- 7.3 can crash while closing a session that Lua still holds objects of.
collectgarbage ()
close_session ()
report ("closed")
quit ()
