-- Shows a content update or module download on the terminal: each stage as it begins, a progress bar
-- with the handler's size and speed texts, and the update's questions, asked on the terminal or
-- accepted when nobody can answer them.
local Stage = CS.XUpdater.UpdateStage

local stageNames = {}
for name, value in pairs(Stage) do stageNames[value] = name end

-- CS.Terminal comes from the gameshell command; a host without it has no one to ask.
local terminal = CS.Terminal
local inputIsTerminal = terminal ~= nil and terminal.inputIsTerminal
local outputIsTerminal = terminal ~= nil and terminal.outputIsTerminal

local BAR_WIDTH = 24
-- A log gets a bar line only at this many more percent, so a slow download does not flood it.
local LOG_STEP_PERCENT = 10

local QUESTIONS = {
  UPDATE_DOWNLOAD_CONFIRM = "Download %s of new content?",
  DOWNLOAD_WITHOUT_WIFI = "You are not on Wi-Fi. Download %s of new content anyway?",
  RETRY_DOWNLOAD_FILE = "Downloading %s keeps failing. Try again?",
}

local UpdateView = {}
UpdateView.__index = UpdateView

-- Kilobytes below a megabyte, so that a small download does not read "0.00M".
local function sizeText(bytes)
  if bytes < 1024 * 1024 then return string.format("%.1f KB", bytes / 1024) end
  return string.format("%.2f MB", bytes / (1024 * 1024))
end

function UpdateView.stageName(stage)
  return stageNames[stage] or tostring(stage)
end

-- `title` starts every line ("update", "mods").
function UpdateView.new(title)
  return setmetatable({ title = title, stage = nil, loggedPercent = nil, barOnLine = false }, UpdateView)
end

local function bar(progress)
  local fraction = math.max(0, math.min(1, progress))
  local filled = math.floor(fraction * BAR_WIDTH + 0.5)
  return string.format("[%s%s] %3d%%", string.rep("#", filled), string.rep("-", BAR_WIDTH - filled),
    math.floor(fraction * 100 + 0.5))
end

function UpdateView:_endBarLine()
  if self.barOnLine then
    io.write("\n")
    self.barOnLine = false
  end
end

-- The bar, the handler's size and speed text, and for a download the bytes so far.
function UpdateView:_showProgress(hander, stage)
  local line = "  " .. bar(hander.progress) .. "  " .. hander.lastInfo
  if stage == Stage.DownloadRes and hander.totalByte > 0 then
    line = line:gsub("%s+$", "") .. string.format("  (%s of %s)", sizeText(hander.downloadedByte), sizeText(hander.totalByte))
  end
  if outputIsTerminal then
    io.write("\r", line, "\27[K")
    io.flush()
    self.barOnLine = true
    return
  end
  local percent = math.floor(math.max(0, math.min(1, hander.progress)) * 100 + 0.5)
  local logged = self.loggedPercent
  if logged == nil or percent >= logged + LOG_STEP_PERCENT or (percent == 100 and logged < 100) then
    print(line)
    self.loggedPercent = percent
  end
end

-- For onUpdateStageChanged: the handler holds the figures of the report.
function UpdateView:show(hander, stage)
  if stage ~= self.stage then
    self:_endBarLine()
    self.stage = stage
    self.loggedPercent = nil
    print(self.title .. ": " .. UpdateView.stageName(stage))
  end
  if stage == Stage.FetchChecklist or stage == Stage.DownloadRes then self:_showProgress(hander, stage) end
end

-- For onHandleComfirm: answers with exactly one of the two callbacks.
function UpdateView:ask(hander, state, ok, cancel)
  self:_endBarLine()
  local subject = state == "RETRY_DOWNLOAD_FILE" and hander.lastInfo or sizeText(hander.totalByte)
  local question = string.format(QUESTIONS[state] or (state .. " (%s)?"), subject)
  if not inputIsTerminal then
    print(self.title .. ": " .. question .. " yes (the input is not a terminal)")
    ok()
    return
  end
  io.write(self.title, ": ", question, " [Y/n] ")
  io.flush()
  local answer = io.read("l")
  if answer == nil then io.write("\n") end
  if answer == nil or answer == "" or answer:sub(1, 1):lower() == "y" then
    ok()
  else
    print(self.title .. ": declined")
    cancel()
  end
end

return UpdateView
